#pragma once
// The sprite module's state: the table, its names and name map.
#include <cstdint>

class CInstance;
class CSprite;
class QXObjectBase;

struct SpriteNameEntry {
  int32_t index;
  uint32_t hash;  // 31-bit name hash; 0 marks an empty slot
};

struct SpriteState {
  int32_t count = 0;
  CSprite** sprites = nullptr;
  char** names = nullptr;  // owned copies, parallel to sprites
  SpriteNameEntry* map = nullptr;
  int32_t mapCapacity = 0;  // a power of two
  int32_t mapCount = 0;
  CInstance* drawingInstance = nullptr;
  QXObjectBase* nineSlicePrototype = nullptr;
  bool operator==(const SpriteState&) const = default;
};
extern SpriteState g_Sprites;
