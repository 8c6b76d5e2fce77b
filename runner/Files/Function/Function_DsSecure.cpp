// ds_map files bound to the machine that wrote them: an 80-digit machine key followed by
// the Base64 text of the map's JSON (with its terminating zero byte). The key is built
// again on every save and load; a file from another machine, or with its key edited,
// loads as -1.
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Base64.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_DataStructures.h"
#include "Files/Function/Function_Json.h"
#include "Files/Function/Vantreo_Functions.h"
#include "Files/IO/LoadSave.h"
#include "Files/Support/Digest.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int KEY_LENGTH = 80;
// Where in the machine identifier the key's split point is read, and the two masks of
// the character there: any fixed values serve, so long as saving and loading agree.
constexpr size_t KEY_PROBE = 7;
constexpr uint8_t KEY_MASK_EVEN = 0x5A;
constexpr uint8_t KEY_MASK_ODD = 0xC3;

std::string Key() {
  const char* id = GetMachineGUID();
  std::string machine = id && *id ? id : "kettleworks";
  const size_t length = machine.size();
  const size_t p = (uint8_t)machine[KEY_PROBE % length] % length;
  const uint8_t c = (uint8_t)machine[p] ^ (p % 2 == 0 ? KEY_MASK_EVEN : KEY_MASK_ODD);
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03u", (unsigned)c);
  const std::string text = machine.substr(0, p) + digits + machine.substr(p);
  uint32_t first[5], second[5];
  SHA1Context ctx;
  SHA1_Init(&ctx);
  SHA1_Update(&ctx, text.c_str(), text.size() + 1);
  SHA1_Final(&ctx, first);
  SHA1_Init(&ctx);
  SHA1_Update(&ctx, digits, std::strlen(digits) + 1);
  SHA1_Final(&ctx, second);
  char key[KEY_LENGTH + 1];
  for (int i = 0; i < 5; ++i) {
    std::snprintf(key + 16 * i, 9, "%08x", first[i]);
    std::snprintf(key + 16 * i + 8, 9, "%08x", second[i]);
  }
  return std::string(key, KEY_LENGTH);
}

// The key and the Base64 text of the map's JSON and its zero byte.
std::string Stored(int map) {
  char* json = nullptr;
  Json_EncodeMap(map, &json);
  const std::string text = json ? json : "{ }";
  MemFree(json);
  const int count = (int)text.size() + 1;
  const size_t size = 4 * (((size_t)count + 2) / 3) + 1;
  std::string encoded(size, '\0');
  base64_encode(text.c_str(), count, encoded.data(), (int)size);
  encoded.resize(std::strlen(encoded.c_str()));
  return Key() + encoded;
}

int Restore(const char* bytes, size_t size) { return DsMap_SecureRestore(bytes, size); }
}  // namespace

int DsMap_SecureRestore(const char* bytes, unsigned long size) {
  if (!bytes || size < (size_t)KEY_LENGTH) return -1;
  if (!DsMap_SecureKeyMatches(bytes)) return -1;
  const std::string text(bytes + KEY_LENGTH, size - KEY_LENGTH);
  const int length = Base64_DecodedLength(text.c_str());
  if (length <= 0) return -1;
  std::string decoded((size_t)length + 1, '\0');
  base64_decode(text.c_str(), length + 1, decoded.data(), true);
  return Json_DecodeToMap(decoded.c_str(), -1);
}

char* DsMap_SecureKey() { return QXStrDup(Key().c_str()); }

bool DsMap_SecureKeyMatches(const char* stored) {
  if (!stored) return false;
  const std::string key = Key();
  for (int group = 0; group < KEY_LENGTH / 8; ++group) {
    if (std::memcmp(stored + 8 * group, key.data() + 8 * group, 8) != 0) return false;
  }
  return true;
}

void F_DsMapSecureSave(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int map = QXGetArgInt32(args, 0);
  const char* name = QXGetArgString(args, 1);
  const std::string stored = Stored(map);
  LoadSave_WriteSaveFile(name, stored.data(), (int)stored.size());
  RValue_SetReal(&result, 0);
}

void F_DsMapSecureSaveBuffer(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int map = QXGetArgInt32(args, 0);
  const int buffer = QXGetArgInt32(args, 1);
  RValueHolder text;
  RValue_SetStringCopy(text.get(), Stored(map).c_str());
  RValue_SetReal(&result, Buffer_Write(buffer, BUFFER_TEXT, text.get()));
}

void F_DsMapSecureLoad(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  int32_t size = 0;
  char* bytes = LoadSave_ReadSaveFile(QXGetArgString(args, 0), &size);
  RValue_SetReal(&result, bytes ? Restore(bytes, (size_t)size) : -1);
  MemFree(bytes);
}

void F_DsMapSecureLoadBuffer(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  IBuffer* b = Buffer_Get(QXGetArgInt32(args, 0));
  if (!b || !b->m_pData) {
    RValue_SetReal(&result, -1);
    return;
  }
  const int from = b->m_position < 0 ? 0 : b->m_position > b->m_size ? b->m_size : b->m_position;
  RValue_SetReal(&result, Restore((const char*)b->m_pData + from, (size_t)(b->m_size - from)));
}
