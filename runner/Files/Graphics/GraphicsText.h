#pragma once
// Text: the text draw state, line breaking, measuring and drawing. Game thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

class CFontKW;

struct TextState {
  int32_t font = -1;  // current font; -1: the built-in font (the font module owns it)
  int32_t halign = 0, valign = 0;
  CFontKW* inUse = nullptr;  // the font of the running operation
  bool operator==(const TextState&) const = default;
};
extern TextState g_Text;

// Where a line of layer text goes and how it is spaced.
struct TextLineLayout {
  float x = 0, y = 0;        // offsets from the text's position
  float wordSpacing = 0;     // extra after every space (justified lines)
  float width = 0;
  bool paragraphEnd = false;
  int32_t words = 0;
};

// The lines of one text: the decoded buffer, line ends written in as 0, and the start
// of every line in it; layer text also has the layout of every line.
struct TextLines {
  std::vector<uint32_t> buffer;
  std::vector<int> starts;
  std::vector<TextLineLayout> layout;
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
// Sets the font in use: the current font, else the built-in font (made on first need).
CFontKW* Font_ResolveCurrent();
// Game start and room changes: no font, left and top alignment, the default draw
// colour and full alpha. Draw_ResetTextState also lets the built-in font go.
void Draw_ResetDefaults();
void Draw_ResetTextState();

bool Text_IsWhitespace(uint32_t ch);
// Decodes UTF-8 into code points followed by a 0.
void Text_Decode(const char* text, std::vector<uint32_t>* out);
// Breaks a UTF-8 text into lines for drawing with `font`; a negative width, or
// 10,000,000, does not wrap.
void Text_BuildLinesWrapped(CFontKW* font, const char* text, int width, TextLines* lines);
// Lays out the text of a layer text element in a frame: alignment low byte 0 left,
// 1 centre, 2 right, 3 justify; high byte 0 top, 1 middle, 2 bottom. Out: the widest
// line and the total height.
void Text_BuildLines(CFontKW* font, const char* text, TextLines* lines, float frameWidth, float frameHeight,
                     int alignment, bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing,
                     float* widest, float* height);
// Draws laid-out lines at (x, y) in the font in use, the draw colour and alpha.
void GR_Draw_TextLines(float x, float y, const TextLines& lines, float charSpacing);
int Text_Width(const char* text, int width);
int Text_Height(const char* text, int separation, int width);
// Draws text at (x, y) in the current font and alignments: a separation of -1 (and,
// for the plain and transformed forms, 0) is the font's line height; a width of -1
// does not wrap. Colours are 0xBBGGRR: top-left, top-right, bottom-right, bottom-left.
void GR_Draw_Text(float x, float y, const char* text, int separation, int width);
void GR_Draw_Text_Colour(float x, float y, const char* text, int separation, int width, uint32_t c1, uint32_t c2,
                         uint32_t c3, uint32_t c4, float alpha);
void GR_Draw_Text_Transformed(float x, float y, const char* text, int separation, int width, float xscale,
                              float yscale, float angle);
void GR_Draw_Text_Transformed_Colour(float x, float y, const char* text, int separation, int width, float xscale,
                                     float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                     float alpha);
