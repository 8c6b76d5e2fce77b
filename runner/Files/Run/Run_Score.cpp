// The high-score table and its file.
#include "Files/Run/Run_Score.h"

#include <cstring>
#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefString.h"
#include "Files/IO/LoadSave.h"
#include "Platform/MemoryManager.h"

HighScoreState g_HighScores;

namespace {
const char* const FILE_NAME = "hiscore.dat";
const char* const DEFAULT_NAME = "<nobody>";
const uint8_t MAGIC[4] = {'H', 'I', 'S', 'C'};

void SetName(int place, const char* name) {
  char* copy = name ? QXStrDup(name) : nullptr;
  MemFree(g_HighScores.names[place]);
  g_HighScores.names[place] = copy;
}

// A bounds-checked reader over the file's bytes.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool Int(int32_t* out) {
    if (left < 4) return false;
    *out = (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
    p += 4;
    left -= 4;
    return true;
  }
  bool Bytes(size_t n, const uint8_t** out) {
    if (left < n) return false;
    *out = p;
    p += n;
    left -= n;
    return true;
  }
};

void PutInt(std::string* out, int32_t v) {
  const uint32_t u = (uint32_t)v;
  const char b[4] = {(char)(u & 0xFF), (char)(u >> 8 & 0xFF), (char)(u >> 16 & 0xFF), (char)(u >> 24 & 0xFF)};
  out->append(b, 4);
}
}  // namespace

void HighScore_Clear() {
  for (int i = 1; i <= HIGHSCORE_PLACES; ++i) {
    SetName(i, DEFAULT_NAME);
    g_HighScores.scores[i] = 0;
  }
}

void HighScore_Load() {
  int32_t size = 0;
  char* block = LoadSave_ReadSaveFile(FILE_NAME, &size);
  HighScore_LoadFromBytes(block, block ? (size_t)size : 0);
  MemFree(block);
}

void HighScore_LoadFromBytes(const void* bytes, size_t size) {
  g_HighScores.changed = false;
  if (!bytes) return;
  Reader r{(const uint8_t*)bytes, size};
  const uint8_t* magic = nullptr;
  int32_t total = 0;
  if (r.Bytes(4, &magic) && std::memcmp(magic, MAGIC, 4) == 0 && r.Int(&total) && (int64_t)total <= (int64_t)size) {
    for (int place = 1; place <= HIGHSCORE_PLACES; ++place) {
      // A record that does not hold together ends the reading: this place and the
      // ones after it keep what they had.
      Reader at = r;
      int32_t length = 0;
      const uint8_t* name = nullptr;
      const uint8_t* padding = nullptr;
      int32_t score = 0;
      if (!at.Int(&length) || length < 0 || length > HIGHSCORE_MAX_NAME) break;
      const size_t pad = (size_t)((4 - length % 4) % 4);
      if (!at.Bytes((size_t)length, &name) || !at.Bytes(pad, &padding) || !at.Int(&score)) break;
      if (length == 0) {
        SetName(place, nullptr);
      } else {
        SetName(place, std::string((const char*)name, (size_t)length).c_str());
      }
      g_HighScores.scores[place] = score;
      r = at;
    }
  }
}

void HighScore_Save() {
  if (!g_HighScores.changed) return;
  g_HighScores.changed = false;
  std::string out(MAGIC, MAGIC + 4);
  PutInt(&out, 0);
  for (int place = 1; place <= HIGHSCORE_PLACES; ++place) {
    const char* name = g_HighScores.names[place];
    if (!name) {
      PutInt(&out, 0);
      PutInt(&out, 0);
      continue;
    }
    size_t length = std::strlen(name);
    if (length > HIGHSCORE_MAX_NAME) length = HIGHSCORE_MAX_NAME;  // what the reader takes back
    PutInt(&out, (int32_t)length);
    out.append(name, length);
    out.append((4 - length % 4) % 4, (char)0xF0);
    PutInt(&out, g_HighScores.scores[place]);
  }
  const int32_t total = (int32_t)out.size();
  for (int i = 0; i < 4; ++i) out[4 + i] = (char)((uint32_t)total >> (8 * i) & 0xFF);
  LoadSave_WriteSaveFile(FILE_NAME, out.data(), (int)out.size());
}

void HighScore_Add(const char* name, int32_t score) {
  int place = 1;
  while (place <= HIGHSCORE_PLACES && g_HighScores.scores[place] >= score) ++place;
  if (place > HIGHSCORE_PLACES) return;
  MemFree(g_HighScores.names[HIGHSCORE_PLACES]);
  for (int i = HIGHSCORE_PLACES; i > place; --i) {
    g_HighScores.names[i] = g_HighScores.names[i - 1];
    g_HighScores.scores[i] = g_HighScores.scores[i - 1];
  }
  g_HighScores.names[place] = QXStrDup(name ? name : "");
  g_HighScores.scores[place] = score;
  g_HighScores.changed = true;
}

const char* HighScore_Name(int n) {
  return n >= 1 && n <= HIGHSCORE_PLACES ? g_HighScores.names[n] : nullptr;
}

int32_t HighScore_Value(int n) { return n >= 1 && n <= HIGHSCORE_PLACES ? g_HighScores.scores[n] : 0; }

void HighScore_Reset() {
  for (char*& name : g_HighScores.names) MemFree(name);
  g_HighScores = HighScoreState{};
}

void F_HighscoreClear(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { HighScore_Clear(); }

void F_HighscoreAdd(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* name = QXGetArgString(args, 0);
  HighScore_Add(name, QXGetArgInt32(args, 1));
}

void F_HighscoreValue(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, HighScore_Value(QXGetArgInt32(args, 0)));
}

void F_HighscoreName(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* name = HighScore_Name(QXGetArgInt32(args, 0));
  RValue_SetStringCopy(&result, name ? name : "");
}
