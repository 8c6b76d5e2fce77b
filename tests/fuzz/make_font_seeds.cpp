// Seeds of font_fuzz: a tiny TrueType font written here byte by byte (a box for
// missing glyphs, a space, 'A' and 'B' above the baseline, 'g' below it, and a kerning
// table), behind the fuzzer's mode byte, once per mode.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Bytes {
  std::vector<uint8_t> b;
  void U8(int v) { b.push_back(uint8_t(v)); }
  void U16(int v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(uint32_t v) {
    U16(int(v >> 16));
    U16(int(v & 0xFFFF));
  }
  void Pad() {
    while (b.size() % 4) U8(0);
  }
};

// A glyph of one closed outline of on-curve points (font units).
std::vector<uint8_t> Glyph(const std::vector<std::pair<int, int>>& points) {
  Bytes g;
  if (points.empty()) return {};
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
  for (auto [x, y] : points) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  g.U16(1);
  g.U16(x0), g.U16(y0), g.U16(x1), g.U16(y1);
  g.U16(int(points.size()) - 1);
  g.U16(0);  // no instructions
  for (size_t i = 0; i < points.size(); ++i) g.U8(0x01);
  int px = 0, py = 0;
  for (auto [x, y] : points) g.U16(x - px), px = x;
  for (auto [x, y] : points) g.U16(y - py), py = y;
  if (g.b.size() % 2) g.U8(0);
  return g.b;
}

std::vector<uint8_t> TinyFont() {
  const std::vector<std::vector<uint8_t>> glyphs = {
      Glyph({{50, 0}, {50, 700}, {450, 700}, {450, 0}}),      // missing-glyph box
      {},                                                     // space
      Glyph({{0, 0}, {250, 700}, {500, 0}}),                  // A
      Glyph({{60, 0}, {60, 700}, {420, 350}}),                // B
      Glyph({{60, -200}, {60, 500}, {440, 500}, {440, -200}}),  // g
  };
  const int n = int(glyphs.size());
  std::map<std::string, std::vector<uint8_t>> tables;
  Bytes head;
  head.U32(0x00010000), head.U32(0x00010000), head.U32(0), head.U32(0x5F0F3CF5);
  head.U16(0x000B), head.U16(1024);
  for (int i = 0; i < 4; ++i) head.U32(0);  // created, modified
  head.U16(0), head.U16(uint16_t(-200)), head.U16(500), head.U16(700);
  head.U16(0), head.U16(8), head.U16(2), head.U16(0), head.U16(0);
  tables["head"] = head.b;
  Bytes hhea;
  hhea.U32(0x00010000), hhea.U16(800), hhea.U16(uint16_t(-200)), hhea.U16(0), hhea.U16(600);
  hhea.U16(0), hhea.U16(0), hhea.U16(500), hhea.U16(1), hhea.U16(0), hhea.U16(0);
  for (int i = 0; i < 4; ++i) hhea.U16(0);
  hhea.U16(0), hhea.U16(n);
  tables["hhea"] = hhea.b;
  Bytes maxp;
  maxp.U32(0x00010000), maxp.U16(n), maxp.U16(8), maxp.U16(1), maxp.U16(0), maxp.U16(0), maxp.U16(2);
  for (int i = 0; i < 8; ++i) maxp.U16(0);
  tables["maxp"] = maxp.b;
  Bytes hmtx;
  const int advances[] = {500, 300, 520, 480, 500};
  for (int i = 0; i < n; ++i) hmtx.U16(advances[i]), hmtx.U16(50);
  tables["hmtx"] = hmtx.b;
  Bytes glyf, loca;
  for (const auto& g : glyphs) {
    loca.U16(int(glyf.b.size() / 2));
    glyf.b.insert(glyf.b.end(), g.begin(), g.end());
  }
  loca.U16(int(glyf.b.size() / 2));
  tables["glyf"] = glyf.b;
  tables["loca"] = loca.b;
  // Character map (format 4): space, A-B, g, and the closing segment.
  const int segs[][3] = {{32, 32, 1 - 32}, {65, 66, 2 - 65}, {103, 103, 4 - 103}, {0xFFFF, 0xFFFF, 1}};
  const int segCount = 4;
  Bytes cmap;
  cmap.U16(0), cmap.U16(1), cmap.U16(3), cmap.U16(1), cmap.U32(12);
  cmap.U16(4), cmap.U16(16 + 8 * segCount), cmap.U16(0), cmap.U16(2 * segCount), cmap.U16(8), cmap.U16(2), cmap.U16(0);
  for (auto& s : segs) cmap.U16(s[1]);
  cmap.U16(0);
  for (auto& s : segs) cmap.U16(s[0]);
  for (auto& s : segs) cmap.U16(s[2] & 0xFFFF);
  for (int i = 0; i < segCount; ++i) cmap.U16(0);
  tables["cmap"] = cmap.b;
  // Kerning: A then B, g then A.
  Bytes kern;
  kern.U16(0), kern.U16(1);
  kern.U16(0), kern.U16(6 + 8 + 2 * 6), kern.U16(0x0001), kern.U16(2), kern.U16(12), kern.U16(1), kern.U16(0);
  kern.U16(2), kern.U16(3), kern.U16(uint16_t(-50));
  kern.U16(4), kern.U16(2), kern.U16(uint16_t(-30));
  tables["kern"] = kern.b;
  Bytes post;
  post.U32(0x00030000), post.U32(0), post.U16(uint16_t(-100)), post.U16(50);
  for (int i = 0; i < 5; ++i) post.U32(0);
  tables["post"] = post.b;

  Bytes font;
  const int count = int(tables.size());
  font.U32(0x00010000), font.U16(count), font.U16(128), font.U16(3), font.U16(count * 16 - 128);
  uint32_t at = 12 + 16 * uint32_t(count);
  for (auto& [tag, data] : tables) {
    for (char c : tag) font.U8(c);
    font.U32(0), font.U32(at), font.U32(uint32_t(data.size()));
    at += (uint32_t(data.size()) + 3) & ~3u;
  }
  for (auto& [tag, data] : tables) {
    font.b.insert(font.b.end(), data.begin(), data.end());
    font.Pad();
  }
  return font.b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_font_seeds <font corpus folder>\n");
    return 2;
  }
  const std::vector<uint8_t> font = TinyFont();
  // Mode bytes: anti-aliased at 12, monochrome at 5, distance fields at 20.
  for (uint8_t mode : {uint8_t(0x40 | 10), uint8_t(3), uint8_t(0xC0 | 18)}) {
    std::ofstream out(std::string(argv[1]) + "/tiny_" + std::to_string(mode) + ".ttf", std::ios::binary);
    out.put(char(mode));
    out.write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
  }
  return 0;
}
