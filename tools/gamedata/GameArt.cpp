// Sprites, fonts and texture pages of the game's data file from the generated art.
#include "tools/gamedata/GameArt.h"

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/gamedata/ImageWriter.h"

namespace gamedata {

std::string ArtFile_Sprite(const ManifestSprite& sprite) { return "sprites/" + sprite.name + ".png"; }
std::string ArtFile_FontSheet(const ManifestFont& font) { return "fonts/" + font.name + ".png"; }
std::string ArtFile_FontMetrics(const ManifestFont& font) { return "fonts/" + font.name + ".txt"; }
std::string ArtFile_Runtime(const ManifestFile& file) { return "files/" + file.path; }

bool DecodePNG(const std::vector<uint8_t>& bytes, int maxSide, int* width, int* height, std::vector<uint8_t>* rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  if (image.width == 0 || image.height == 0 || image.width > (png_uint_32)maxSide || image.height > (png_uint_32)maxSide) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  rgba->assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *width = (int)image.width;
  *height = (int)image.height;
  return true;
}

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  if (!std::filesystem::is_regular_file(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A rectangle to place: a sprite's frame or a font's sheet, cut from its source image.
struct Piece {
  const std::vector<uint8_t>* texels;  // the source image
  int sourceWidth;
  int sx, w, h;  // the rectangle's left and size in the source (its top is 0)
  int32_t* item;  // receives the page item's index
  int page = -1, x = 0, y = 0;
};

// Shelf packing, tallest first, with two texels around every rectangle so that a
// filtered draw never reads a neighbour. A rectangle larger than a page gets a page of
// its own size.
struct Packer {
  struct Page {
    int width = 0, height = 0;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    bool own = false;
  };
  std::vector<Page> pages;

  void Place(Piece* p) {
    constexpr int gap = 2;
    const int w = p->w + gap, h = p->h + gap;
    if (w > kArtPageSide || h > kArtPageSide) {
      pages.push_back(Page{p->w, p->h, 0, 0, 0, true});
      p->page = int(pages.size()) - 1, p->x = 0, p->y = 0;
      return;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
      Page& g = pages[i];
      if (g.own) continue;
      if (g.shelfX + w > kArtPageSide) g.shelfX = 0, g.shelfY += g.shelfH, g.shelfH = 0;
      if (g.shelfY + h > kArtPageSide) continue;
      p->page = int(i), p->x = g.shelfX, p->y = g.shelfY;
      g.shelfX += w;
      g.shelfH = std::max(g.shelfH, h);
      g.width = std::max(g.width, g.shelfX);
      g.height = std::max(g.height, g.shelfY + g.shelfH);
      return;
    }
    pages.push_back(Page{});
    Place(p);
  }
};

int Pow2(int n) {
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

bool Game_AddArt(const Manifest& m, const std::string& folder, GameData* g, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](const ManifestLine& at, const std::string& why) {
    if (error) *error = at.Where() + ": " + why;
    return false;
  };
  int groups = 1;
  for (const ManifestAsset& t : m.textureGroups) groups = std::max(groups, t.index + 1);
  std::map<std::string, int> groupIndex;
  for (const ManifestAsset& t : m.textureGroups) groupIndex[t.name] = t.index;
  auto groupOf = [&](const std::string& name) {
    auto it = groupIndex.find(name.empty() ? "Default" : name);
    return it == groupIndex.end() ? 0 : it->second;
  };

  // The images, kept whole while the pages are made.
  std::vector<std::vector<uint8_t>> images;
  images.reserve(m.sprites.size() + m.fonts.size());
  std::vector<std::vector<Piece>> pieces((size_t)groups);
  std::vector<TextureGroup> tgs((size_t)groups);
  for (const ManifestAsset& t : m.textureGroups) tgs[(size_t)t.index].name = t.name;
  for (size_t i = 0; i < tgs.size(); ++i) {
    if (tgs[i].name.empty()) tgs[i].name = i == 0 ? "Default" : "group_" + std::to_string(i);
  }

  int sprites = 0;
  for (const ManifestSprite& s : m.sprites) sprites = std::max(sprites, s.index + 1);
  g->sprites.assign((size_t)sprites, Sprite{});
  for (Sprite& s : g->sprites) s.present = false;
  for (const ManifestSprite& a : m.sprites) {
    const std::string path = (fs::path(folder) / ArtFile_Sprite(a)).string();
    std::vector<uint8_t> bytes, texels;
    if (!ReadFile(path, &bytes)) return fail(a.at, a.name + " has no generated image (" + path + ")");
    int w = 0, h = 0;
    // No larger than the line asks: a damaged header cannot ask for more memory.
    if (!DecodePNG(bytes, std::max(a.width * a.frames, a.height), &w, &h, &texels)) {
      return fail(a.at, path + " is not a PNG image of at most " + std::to_string(a.frames) + " frames of " +
                            std::to_string(a.width) + "x" + std::to_string(a.height));
    }
    if (w != a.width * a.frames || h != a.height) {
      return fail(a.at, path + " is " + std::to_string(w) + "x" + std::to_string(h) + ", not " + std::to_string(a.frames) +
                            " frames of " + std::to_string(a.width) + "x" + std::to_string(a.height));
    }
    images.push_back(std::move(texels));
    Sprite& s = g->sprites[(size_t)a.index];
    s.present = true;
    s.name = a.name;
    s.width = a.width, s.height = a.height;
    s.bboxLeft = 0, s.bboxTop = 0, s.bboxRight = a.width - 1, s.bboxBottom = a.height - 1;
    s.xorigin = a.originX, s.yorigin = a.originY;
    s.frames.assign((size_t)a.frames, -1);
    const int group = groupOf(a.group);
    tgs[(size_t)group].sprites.push_back((uint32_t)a.index);
    for (int f = 0; f < a.frames; ++f) {
      pieces[(size_t)group].push_back(Piece{&images.back(), w, f * a.width, a.width, a.height, nullptr});
    }
  }
  // Frames get their page items once every sprite's frame list has its final place.
  {
    std::vector<size_t> next((size_t)groups, 0);
    for (const ManifestSprite& a : m.sprites) {
      const int group = groupOf(a.group);
      for (int32_t& item : g->sprites[(size_t)a.index].frames) pieces[(size_t)group][next[(size_t)group]++].item = &item;
    }
  }

  int fonts = 0;
  for (const ManifestFont& f : m.fonts) fonts = std::max(fonts, f.index + 1);
  g->fonts.assign((size_t)fonts, Font{});
  for (Font& f : g->fonts) f.present = false;
  std::vector<std::pair<const ManifestFont*, FontMetrics>> metrics;
  for (const ManifestFont& a : m.fonts) {
    const std::string sheetPath = (fs::path(folder) / ArtFile_FontSheet(a)).string();
    const std::string textPath = (fs::path(folder) / ArtFile_FontMetrics(a)).string();
    std::vector<uint8_t> bytes, texels, text;
    if (!ReadFile(sheetPath, &bytes) || !ReadFile(textPath, &text)) {
      return fail(a.at, a.name + " has no generated glyph sheet (" + sheetPath + ")");
    }
    FontMetrics fm;
    std::string why;
    if (!FontMetrics_Parse(std::string(text.begin(), text.end()), &fm, &why)) return fail(a.at, textPath + " " + why);
    int w = 0, h = 0;
    if (!DecodePNG(bytes, kArtPageSide, &w, &h, &texels)) return fail(a.at, sheetPath + " is not a PNG image");
    if (w != fm.width || h != fm.height) return fail(a.at, sheetPath + " is not the size its metrics give");
    images.push_back(std::move(texels));
    Font& f = g->fonts[(size_t)a.index];
    f.present = true;
    f.name = a.name;
    f.face = a.face.empty() ? "DejaVu Sans" : a.face;
    f.size = (float)fm.size;
    f.bold = a.bold, f.italic = a.italic;
    f.packed = (fm.glyphs.empty() ? 32u : fm.glyphs.front().ch) | (2u << 24);  // anti-aliased
    f.last = fm.glyphs.empty() ? 32u : fm.glyphs.back().ch;
    f.ascenderOffset = 0;
    f.ascender = fm.ascender;
    f.lineHeight = fm.lineHeight;
    for (const FontGlyphCell& c : fm.glyphs) {
      FontGlyph glyph;
      glyph.ch = (uint16_t)c.ch;
      glyph.x = (int16_t)c.x, glyph.y = (int16_t)c.y, glyph.w = (int16_t)c.w, glyph.h = (int16_t)c.h;
      glyph.shift = (int16_t)c.shift, glyph.offset = (int16_t)c.offset;
      f.glyphs.push_back(glyph);
    }
    const int group = groupOf(a.group);
    tgs[(size_t)group].fonts.push_back((uint32_t)a.index);
    pieces[(size_t)group].push_back(Piece{&images.back(), w, 0, w, h, &f.page});
  }

  // Pages, group by group; page items in the order of the pieces' placing.
  for (size_t group = 0; group < pieces.size(); ++group) {
    std::vector<Piece>& list = pieces[group];
    std::vector<Piece*> order;
    for (Piece& p : list) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Piece* a, const Piece* b) { return a->h > b->h; });
    Packer packer;
    for (Piece* p : order) packer.Place(p);
    const size_t firstPage = g->textures.size();
    std::vector<std::vector<uint8_t>> texels(packer.pages.size());
    for (size_t i = 0; i < packer.pages.size(); ++i) {
      Packer::Page& pg = packer.pages[i];
      if (!pg.own) pg.width = Pow2(pg.width), pg.height = Pow2(pg.height);
      texels[i].assign((size_t)pg.width * (size_t)pg.height * 4, 0);
    }
    for (Piece* p : order) {
      std::vector<uint8_t>& page = texels[(size_t)p->page];
      const int pw = packer.pages[(size_t)p->page].width;
      for (int y = 0; y < p->h; ++y) {
        const uint8_t* src = p->texels->data() + ((size_t)y * (size_t)p->sourceWidth + (size_t)p->sx) * 4;
        std::copy(src, src + (size_t)p->w * 4, page.begin() + (ptrdiff_t)(((size_t)(p->y + y) * (size_t)pw + (size_t)p->x) * 4));
      }
      PageItem item;
      const int16_t fields[11] = {(int16_t)p->x, (int16_t)p->y, (int16_t)p->w, (int16_t)p->h, 0, 0, (int16_t)p->w,
                                  (int16_t)p->h, (int16_t)p->w, (int16_t)p->h, (int16_t)(firstPage + (size_t)p->page)};
      std::copy(fields, fields + 11, item.fields);
      *p->item = (int32_t)g->pages.size();
      g->pages.push_back(item);
    }
    for (size_t i = 0; i < packer.pages.size(); ++i) {
      Texture t;
      t.width = (uint32_t)packer.pages[i].width;
      t.height = (uint32_t)packer.pages[i].height;
      t.group = (uint32_t)i;
      t.blob = EncodeQOIF(packer.pages[i].width, packer.pages[i].height, texels[i]);
      tgs[group].textures.push_back((uint32_t)g->textures.size());
      g->textures.push_back(std::move(t));
    }
  }
  g->textureGroups = std::move(tgs);
  return true;
}

}  // namespace gamedata
