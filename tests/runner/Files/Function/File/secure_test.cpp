// Machine-bound map files: the stored form, the round trip on one machine, and the files
// that must not load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Base64.h"
#include "Files/Function/Function_DataStructures.h"
#include "Files/Support/Digest.h"
#include "FileWorld.h"
#include "Platform/MemoryManager.h"
#include "host/HostShell.h"

namespace {
using filetest::FileWorld;
using filetest::MapText;
using filetest::Real;

class SecureTest : public FileWorld {
 protected:
  int MapOf(const char* key, double value) {
    const int map = (int)Call("ds_map_create", {}).val;
    Call("ds_map_add", {Real(map), Str(key), Real(value)});
    return map;
  }
};

TEST_F(SecureTest, TheKeyIsEightyHexDigitsMadeFromTheMachine) {
  char* key = DsMap_SecureKey();
  ASSERT_EQ(std::strlen(key), 80u);
  for (const char* c = key; *c; ++c) EXPECT_TRUE((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f')) << key;
  // The second digest of each pair is SHA-1 of three decimal digits and a zero byte.
  bool found = false;
  for (int d = 0; d < 256 && !found; ++d) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", d);
    SHA1Context c;
    SHA1_Init(&c);
    SHA1_Update(&c, digits, 4);
    uint32_t words[5];
    SHA1_Final(&c, words);
    char second[9];
    std::snprintf(second, sizeof second, "%08x", words[0]);
    found = std::strncmp(key + 8, second, 8) == 0;
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(DsMap_SecureKeyMatches(key));
  key[79] = key[79] == '0' ? '1' : '0';
  EXPECT_FALSE(DsMap_SecureKeyMatches(key));
  MemFree(key);
  // The machine's own id never shows: the key is a hash of it.
  EXPECT_EQ(std::strlen(Host_MachineKey()), 32u);
}

TEST_F(SecureTest, RoundTripThroughAFileOnOneMachine) {
  const int map = MapOf("hp", 10);
  EXPECT_EQ(Text("ds_map_secure_save", {Real(map), Str("saves/secure.dat")}), "real 0");
  const std::string stored = area.Read(Save("saves/secure.dat"));
  ASSERT_GT(stored.size(), 80u);
  // After the key: the Base64 of the JSON text and its zero byte.
  std::string decoded(stored.size(), '\0');
  const int n = base64_decode(stored.c_str() + 80, (int)decoded.size(), decoded.data(), false);
  EXPECT_EQ(std::string(decoded.data(), (size_t)n), std::string("{ \"hp\": 10.0 }") + '\0');
  const int loaded = (int)Call("ds_map_secure_load", {Str("saves/secure.dat")}).val;
  ASSERT_GE(loaded, 0);
  EXPECT_NE(loaded, map);
  EXPECT_EQ(MapText(loaded), "hp=10");
  EXPECT_EQ(MapText(map), "hp=10");
  // Saved twice: the same key.
  Call("ds_map_secure_save", {Real(map), Str("again.dat")});
  EXPECT_EQ(area.Read(Save("again.dat")).substr(0, 80), stored.substr(0, 80));
  // No map: an empty one is stored, and loads as a new empty map.
  Call("ds_map_secure_save", {Real(999), Str("none.dat")});
  const int empty = (int)Call("ds_map_secure_load", {Str("none.dat")}).val;
  ASSERT_GE(empty, 0);
  EXPECT_EQ(MapText(empty), "");
}

TEST_F(SecureTest, EditedShortOrForeignFilesLoadAsMinusOne) {
  Call("ds_map_secure_save", {Real(MapOf("gold", 5)), Str("s.dat")});
  std::string stored = area.Read(Save("s.dat"));
  std::string edited = stored;
  edited[0] = edited[0] == 'a' ? 'b' : 'a';
  area.Write(Save("edited.dat"), edited);
  area.Write(Save("short.dat"), stored.substr(0, 79));
  area.Write(Save("exact.dat"), stored.substr(0, 80));
  area.Write(Save("notjson.dat"), stored.substr(0, 80) + "bm90IGpzb24A");  // "not json"
  for (const char* name : {"edited.dat", "short.dat", "exact.dat", "notjson.dat", "missing.dat"}) {
    EXPECT_EQ(Text("ds_map_secure_load", {Str(name)}), "real -1") << name;
  }
}

TEST_F(SecureTest, RoundTripThroughABuffer) {
  const int map = MapOf("lives", 3);
  const int buffer = Buffer_Create(16, BUFFER_GROW, 1);
  EXPECT_EQ(Text("ds_map_secure_save_buffer", {Real(map), Real(buffer)}), "real 0");
  Call("buffer_seek", {Real(buffer), Real(0), Real(0)});
  const int loaded = (int)Call("ds_map_secure_load_buffer", {Real(buffer)}).val;
  ASSERT_GE(loaded, 0);
  EXPECT_EQ(MapText(loaded), "lives=3");
  EXPECT_EQ(Text("ds_map_secure_load_buffer", {Real(77)}), "real -1");
}

}  // namespace
