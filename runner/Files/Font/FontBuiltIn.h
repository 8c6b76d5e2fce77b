#pragma once
// The built-in font's stored description (Font_BuiltInData.cpp, written by
// tools/fontbake): glyph records in the runner's layout and a PNG image.
#include <cstdint>

extern const char* const kBuiltInFontName;
extern const int kBuiltInFontSize;
extern const int kBuiltInFontLineHeight;
extern const int kBuiltInFontGlyphCount;
extern const int16_t kBuiltInFontGlyphs[];
extern const int kBuiltInFontImageSize;
extern const uint8_t kBuiltInFontImage[];
