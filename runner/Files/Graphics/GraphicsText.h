#pragma once
// Text: the text draw state, line breaking, measuring and drawing. Game thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

class CFontKW;

struct TextState {
  int32_t font = -1;  // current font; -1: the built-in font
  int32_t halign = 0, valign = 0;
  CFontKW* inUse = nullptr;  // the font of the running operation
  bool operator==(const TextState&) const = default;
};
extern TextState g_Text;

// The lines of one text: the decoded buffer, line ends written in as 0, and the start
// of every line in it.
struct TextLines {
  std::vector<uint32_t> buffer;
  std::vector<int> starts;
  const uint32_t* Line(size_t i) const { return buffer.data() + starts[i]; }
  size_t Count() const { return starts.size(); }
};

void Text_ResetState();
bool Text_StateIsFresh();
void Font_SetCurrent(int index);
int Draw_GetFont();
int Text_GetHAlign();
int Text_GetVAlign();
void Text_SetHAlign(int align);
void Text_SetVAlign(int align);
// Sets the font in use: the current font, or none while no font exists (the built-in
// fonts are not made by this runner yet).
CFontKW* Font_ResolveCurrent();

bool Text_IsWhitespace(uint32_t ch);
// Decodes UTF-8 into code points followed by a 0.
void Text_Decode(const char* text, std::vector<uint32_t>* out);
// Breaks a UTF-8 text into lines for drawing with `font`; a negative width, or
// 10,000,000, does not wrap.
void Text_BuildLinesWrapped(CFontKW* font, const char* text, int width, TextLines* lines);
int Text_Width(const char* text, int width);
int Text_Height(const char* text, int separation, int width);
void GR_Draw_Text(float x, float y, const char* text, int separation, int width);
