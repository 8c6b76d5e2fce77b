// The font metrics file of the asset generator: the text form and its strict reader.
#include <cstdlib>
#include <sstream>

#include "tools/gamedata/GameArt.h"

namespace gamedata {

std::string FontMetrics_Text(const FontMetrics& s) {
  std::ostringstream out;
  out << "font " << s.size << ' ' << s.ascender << ' ' << s.lineHeight << ' ' << s.width << ' ' << s.height << '\n';
  for (const FontGlyphCell& g : s.glyphs) {
    out << "glyph " << g.ch << ' ' << g.x << ' ' << g.y << ' ' << g.w << ' ' << g.h << ' ' << g.shift << ' ' << g.offset
        << '\n';
  }
  return out.str();
}

bool FontMetrics_Parse(const std::string& text, FontMetrics* metrics, std::string* error) {
  std::istringstream in(text);
  std::string line;
  FontMetrics s;
  bool head = false;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    std::istringstream f(line);
    std::string kind, rest;
    if (!(f >> kind)) continue;
    if (kind == "font" && !head) {
      if (!(f >> s.size >> s.ascender >> s.lineHeight >> s.width >> s.height) || (f >> rest)) return fail("not a font line");
      if (s.width < 1 || s.height < 1 || s.width > kArtPageSide || s.height > kArtPageSide || s.lineHeight < 1 ||
          s.lineHeight > 1024 || s.size < 0 || s.size > 1024 || std::abs(s.ascender) > 1024) {
        return fail("a size of the font is out of range");
      }
      head = true;
    } else if (kind == "glyph" && head) {
      FontGlyphCell g;
      long long ch = 0;
      if (!(f >> ch >> g.x >> g.y >> g.w >> g.h >> g.shift >> g.offset) || (f >> rest)) return fail("not a glyph line");
      if (ch < 0 || ch > 0xFFFF) return fail("a character above U+FFFF");
      g.ch = uint32_t(ch);
      if (g.x < 0 || g.y < 0 || g.w < 0 || g.h < 0 || g.x > s.width - g.w || g.y > s.height - g.h) {
        return fail("a glyph outside the sheet");
      }
      if (std::abs(g.shift) > 4096 || std::abs(g.offset) > 4096) return fail("a glyph's advance is out of range");
      if (!s.glyphs.empty() && s.glyphs.back().ch >= g.ch) return fail("glyphs out of character order");
      s.glyphs.push_back(g);
    } else {
      return fail("unknown line '" + kind + "'");
    }
  }
  if (!head) return fail("no font line");
  *metrics = std::move(s);
  return true;
}

}  // namespace gamedata
