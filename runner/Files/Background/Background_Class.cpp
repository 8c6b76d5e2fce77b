// The background record: reading a BGND entry, its own texture and page entry, drawing
// a part of it.
#include <cstring>

#include "Files/Background/Background.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Texture.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

bool CBackground::LoadFromChunk(const GameFileChunk& chunk, uint32_t entry) {
  Clear();
  const GameFileReader& file = *chunk.file;
  GameFileCursor c(file, entry, chunk.End());
  c.U32();  // the name: the table keeps its own copy
  transparent = c.U32() != 0;
  smooth = c.U32() != 0;
  preload = c.U32() != 0;
  const uint32_t tpeAt = c.U32();
  if (!c.Ok()) return false;
  if (tpeAt != 0) {
    // The entry is kept in place, so it must be aligned as well as inside the file.
    uint8_t* p = file.Bytes(tpeAt, sizeof(TPE));
    if (!p || (reinterpret_cast<uintptr_t>(p) % alignof(TPE)) != 0) return false;
    tpe = reinterpret_cast<TPE*>(p);
    // The whole image, not the trimmed part on the page; read through the file, as an
    // entry offset need not be aligned.
    uint16_t w = 0, h = 0;
    file.U16(uint64_t(tpeAt) + 16, &w);
    file.U16(uint64_t(tpeAt) + 18, &h);
    width = int16_t(w);
    height = int16_t(h);
  }
  if (!g_GameFile.modernRuntime) return true;
  const uint32_t version = c.U32();
  if (!c.Ok()) return false;
  if (version < 2) return true;
  const uint32_t words[8] = {c.U32(), c.U32(), c.U32(), c.U32(), c.U32(), c.U32(), c.U32(), c.U32()};
  const uint64_t time = c.U64();
  if (!c.Ok()) return false;
  // Tile counts are stored unsigned; the record keeps them as signed, so larger ones
  // are refused rather than turned negative.
  for (int i = 0; i < 7; ++i) {
    if (words[i] > 0x7FFFFFFFu) return false;
  }
  const uint64_t ids = uint64_t(words[6]) * uint64_t(words[5]);
  if (ids > (c.Remaining() / 4)) return false;
  tileWidth = int32_t(words[0]);
  tileHeight = int32_t(words[1]);
  borderX = int32_t(words[2]);
  borderY = int32_t(words[3]);
  columns = int32_t(words[4]);
  framesPerTile = int32_t(words[5]);
  tileCount = int32_t(words[6]);
  frameTime = int64_t(time);
  tileIds = ids ? file.Base() + c.Pos() : nullptr;
  return true;
}

void CBackground::Clear() {
  delete bitmap;
  bitmap = nullptr;
  if (tpeOwned) MemFree(tpe);
  tpe = nullptr;
  tpeOwned = 0;
  FreeTexture();
  width = height = 0;
  transparent = smooth = preload = 0;
  tileWidth = tileHeight = borderX = borderY = columns = framesPerTile = tileCount = 0;
  frameTime = 0;
  tileIds = nullptr;
}

void CBackground_Delete(CBackground* record) {
  if (!record) return;
  record->Clear();
  delete record;
}

void CBackground::FreeTexture() {
  if (texture >= 0) GR_Texture_Free(texture);
  texture = -1;
}

int64_t CBackground::GetTexture() const { return tpe ? int64_t(reinterpret_cast<intptr_t>(tpe)) : int64_t(texture); }

void CBackground::CreateTexture() {
  FreeTexture();
  if (!bitmap) return;
  texture = GR_Texture_Create_From_Bitmap32(bitmap);
  if (texture >= 0 && preload) GR_Texture_Preload(texture);
}

void CBackground::MakeTPE() {
  if (tpe && !tpeOwned) return;
  if (tpeOwned) MemFree(tpe);
  tpe = nullptr;
  tpeOwned = 0;
  if (!bitmap) return;
  TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
  const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
  t->w = t->cropWidth = t->fullWidth = int16_t(w);
  t->h = t->cropHeight = t->fullHeight = int16_t(h);
  t->tp = int16_t(texture & 0xFFFF);
  tpe = t;
  tpeOwned = 1;
}
