// ds_map: key hashing and equality, the set and replace family, nested handles,
// iteration order, arrays of keys and values, copies, the engine's map makers and the
// extension interface's map and list services.
#include <cstring>

#include "DSWorld.h"
#include "Files/Code/Array.h"
#include "Files/Extension/RunnerInterface.h"
#include "Files/Function/CRC32.h"

namespace dstest {
namespace {

// CRC-32 bit by bit, without the final complement: the map's key hash from its formula.
uint32_t BitwiseCRC(const void* data, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  const unsigned char* p = (const unsigned char*)data;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c;
}

class MapTest : public DSWorld {
 protected:
  std::string Find(int map, RValue key) { return Text("ds_map_find_value", {Real(map), key}); }
};

TEST_F(MapTest, CRC32IsTheComplementOfTheStandardOne) {
  EXPECT_EQ(CalcCRC32("abc", 3), 0xCADBBE3Du);
  EXPECT_EQ(CalcCRC32("abc", 0), 0xFFFFFFFFu);
  EXPECT_EQ(CalcCRC32("abc", -4), 0xFFFFFFFFu);
  EXPECT_EQ(CalcCRC32String(""), 0xFFFFFFFFu);
  // Every length, so that the eight-byte steps and the bytes left after them both count.
  const char text[] = "The quick brown fox jumps over the lazy dog";
  for (size_t n = 0; n <= std::strlen(text); ++n) EXPECT_EQ(CalcCRC32(text, (int64_t)n), BitwiseCRC(text, n)) << n;
  EXPECT_EQ(CalcCRC32String(text), ~0x414FA339u);
}

TEST_F(MapTest, NumericKeysOfAnyKindAreOneKeyButBytesDecide) {
  const int map = New("ds_map_create");
  EXPECT_EQ(Number("ds_map_add", {Real(map), Real(3), Str("a")}), 1);
  EXPECT_EQ(Find(map, Int64(3)), "string a");
  EXPECT_EQ(Find(map, Int32(3)), "string a");
  EXPECT_EQ(Number("ds_map_add", {Real(map), Real(3), Str("b")}), 0);
  EXPECT_EQ(Find(map, Real(3)), "string a");
  Call("ds_map_add", {Real(map), Real(1), Str("one")});
  EXPECT_EQ(Find(map, Bool(true)), "string one");

  // Equal within the precision but different bytes: different keys for lookup, while
  // the walk of find_next compares without hashing.
  Call("ds_map_add", {Real(map), Real(0), Str("zero")});
  EXPECT_EQ(Number("ds_map_exists", {Real(map), Real(-0.0)}), 0);
  Call("ds_map_add", {Real(map), Real(0.3), Str("point three")});
  EXPECT_EQ(Find(map, Real(0.1 + 0.2)), "undefined");
  const RValue after = Call("ds_map_find_next", {Real(map), Real(0.1 + 0.2)});
  const RValue expected = Call("ds_map_find_next", {Real(map), Real(0.3)});
  EXPECT_EQ(Describe(after), Describe(expected));
}

TEST_F(MapTest, SetReplacesKeyAndValueReplaceKeepsTheKey) {
  const int map = New("ds_map_create");
  Call("ds_map_add", {Real(map), Real(3), Str("a")});
  Call("ds_map_set", {Real(map), Int64(3), Str("b")});
  EXPECT_EQ(Text("ds_map_find_first", {Real(map)}), "int64 3");
  EXPECT_EQ(Number("ds_map_replace", {Real(map), Real(3), Str("c")}), 1);
  EXPECT_EQ(Text("ds_map_find_first", {Real(map)}), "int64 3");
  EXPECT_EQ(Find(map, Real(3)), "string c");
  EXPECT_EQ(Number("ds_map_replace", {Real(map), Str("new"), Real(1)}), 0);
  EXPECT_EQ(Find(map, Str("new")), "real 1");

  EXPECT_EQ(Text("ds_map_set_post", {Real(map), Str("k"), Real(1)}), "real 1");
  EXPECT_EQ(Text("ds_map_set_post", {Real(map), Str("k"), Real(2)}), "real 1");
  EXPECT_EQ(Text("ds_map_set_pre", {Real(map), Str("k"), Real(3)}), "real 3");
  EXPECT_EQ(Find(map, Str("k")), "real 3");

  // An undefined key hashes to 0 and is a key like any other; null is refused.
  Call("ds_map_set", {Real(map), Undefined(), Str("u")});
  EXPECT_EQ(Find(map, Undefined()), "string u");
  RValue null;
  RValue_InitNull(&null);
  EXPECT_EQ(ErrorOf([&] { Call("ds_map_set", {Real(map), null, Real(1)}); }), "Illegal key type for ds_map");
  Call("ds_map_delete", {Real(map), Str("k")});
  Call("ds_map_delete", {Real(map), Str("absent")});
  EXPECT_EQ(Number("ds_map_exists", {Real(map), Str("k")}), 0);
  EXPECT_EQ(Number("ds_map_size", {Real(map)}), 3);
}

TEST_F(MapTest, NestedHandlesAreCheckedAndMarked) {
  const int map = New("ds_map_create");
  const int list = New("ds_list_create");
  const int other = New("ds_map_create");
  EXPECT_EQ(ErrorOf([&] { Call("ds_map_add_list", {Real(map), Str("l"), Int32(list)}); }),
            "Invalid list index for value");
  EXPECT_EQ(ErrorOf([&] { Call("ds_map_add_map", {Real(map), Str("m"), Real(9)}); }), "Invalid map index for value");
  EXPECT_EQ(Number("ds_map_add_list", {Real(map), Str("l"), Real(list)}), 1);
  EXPECT_EQ(Number("ds_map_replace_list", {Real(map), Str("l2"), Int32(list)}), 0);
  EXPECT_EQ(Text("ds_map_is_list", {Real(map), Str("l2")}), "bool 1");
  EXPECT_EQ(Text("ds_map_find_value", {Real(map), Str("l2")}), "int32 0");
  EXPECT_EQ(ErrorOf([&] { Call("ds_map_replace_map", {Real(map), Str("me"), Real(map)}); }),
            "Unable to use same map for replace");
  EXPECT_EQ(Number("ds_map_replace_map", {Real(map), Str("m"), Real(other)}), 0);
  EXPECT_EQ(Text("ds_map_is_map", {Real(map), Str("m")}), "bool 1");
  EXPECT_EQ(Text("ds_map_is_map", {Real(map), Str("l")}), "bool 0");
  EXPECT_EQ(Text("ds_map_is_map", {Real(map), Str("absent")}), "undefined");
  // Values come out as stored in an array of values, marks and all.
  const RValue values = Call("ds_map_values_to_array", {Real(map)});
  bool marked = false;
  for (int i = 0; i < values.pArray->m_length; ++i) marked |= (values.pArray->m_pElements[i].kind & DS_MARK_MAP) != 0;
  EXPECT_TRUE(marked);
  Call("ds_map_destroy", {Real(map)});
  EXPECT_EQ(Number("ds_exists", {Real(list), Real(2)}), 0);
  EXPECT_EQ(Number("ds_exists", {Real(other), Real(1)}), 0);
}

TEST_F(MapTest, IterationRunsBucketByBucketThenInInsertionOrder) {
  // Real keys whose hashes fall into buckets 5, 2 and 5 of the 256.
  std::vector<double> five, two;
  for (double k = 0; five.size() < 2 || two.empty(); ++k) {
    const uint32_t bucket = BitwiseCRC(&k, 8) & 255;
    if (bucket == 5 && five.size() < 2) five.push_back(k);
    if (bucket == 2 && two.empty()) two.push_back(k);
  }
  const int map = New("ds_map_create");
  for (double k : {five[0], two[0], five[1]}) Call("ds_map_add", {Real(map), Real(k), Real(0)});
  EXPECT_EQ(Text("ds_map_keys_to_array", {Real(map)}),
            "array [" + Describe(Real(two[0])) + ", " + Describe(Real(five[0])) + ", " + Describe(Real(five[1])) + "]");
  EXPECT_EQ(Text("ds_map_find_first", {Real(map)}), Describe(Real(two[0])));
  EXPECT_EQ(Text("ds_map_find_last", {Real(map)}), Describe(Real(five[1])));
  EXPECT_EQ(Text("ds_map_find_next", {Real(map), Real(two[0])}), Describe(Real(five[0])));
  EXPECT_EQ(Text("ds_map_find_previous", {Real(map), Real(five[0])}), Describe(Real(two[0])));
  EXPECT_EQ(Text("ds_map_find_previous", {Real(map), Real(two[0])}), "undefined");
  EXPECT_EQ(Text("ds_map_find_next", {Real(map), Real(five[1])}), "undefined");
  EXPECT_EQ(Text("ds_map_find_next", {Real(map), Str("absent")}), "undefined");

  // Sixteen buckets hold the same keys in their own order.
  const int small = (int)Number("ds_map_create", {Real(16)});
  for (double k : {five[0], two[0], five[1]}) Call("ds_map_add", {Real(small), Real(k), Real(k)});
  for (double k : {five[0], two[0], five[1]}) EXPECT_EQ(Find(small, Real(k)), Describe(Real(k)));
  EXPECT_EQ(DsMap_Get(small)->m_pTable->mask, 15);
  EXPECT_EQ(DsMap_Get((int)Number("ds_map_create", {Real(0)}))->m_pTable->mask, 255);
}

TEST_F(MapTest, ArraysOfKeysStartAfterAGivenArray) {
  const int empty = New("ds_map_create");
  EXPECT_EQ(Text("ds_map_keys_to_array", {Real(empty)}), "undefined");
  const int map = New("ds_map_create");
  Call("ds_map_add", {Real(map), Str("k"), Real(1)});
  RValue given;
  RValue_InitUndefined(&given);
  RValue e0 = Real(7), e1 = Real(8);
  RefArray_SetElement(&given, &e0, nullptr, 0);
  RefArray_SetElement(&given, &e1, nullptr, 1);
  EXPECT_EQ(Text("ds_map_keys_to_array", {Real(map), given}), "array [real 7, real 8, string k]");
  EXPECT_EQ(ErrorOf([&] { Call("ds_map_values_to_array", {Real(map), Real(1)}); }), "expected array got number\n");
  RValue_Clear(&given);
}

TEST_F(MapTest, CopyOntoItselfAndReadingNothingEmptyTheMap) {
  const int a = New("ds_map_create"), b = New("ds_map_create");
  Call("ds_map_add", {Real(a), Str("x"), Real(1)});
  Call("ds_map_add", {Real(b), Str("y"), Real(2)});
  Call("ds_map_copy", {Real(b), Real(a)});
  EXPECT_EQ(Text("ds_map_keys_to_array", {Real(b)}), "array [string x]");
  Call("ds_map_copy", {Real(a), Real(a)});
  EXPECT_EQ(Number("ds_map_size", {Real(a)}), 0);
  Call("ds_map_read", {Real(b), Str("")});
  EXPECT_EQ(Number("ds_map_empty", {Real(b)}), 1);
}

TEST_F(MapTest, EngineMapMakers) {
  const int made = CreateDsMap(3, "status", 1.0, (const char*)nullptr, "url", 0.0, "http://x", "status", 9.0,
                               (const char*)nullptr);
  EXPECT_EQ(Find(made, Str("status")), "real 1");
  EXPECT_EQ(Find(made, Str("url")), "string http://x");
  EXPECT_EQ(Number("ds_map_size", {Real(made)}), 2);
  EXPECT_TRUE(DsMap_AddDouble(made, "d", 2.5));
  EXPECT_TRUE(DsMap_AddBool(made, "b", true));
  EXPECT_FALSE(DsMap_AddDouble(made, nullptr, 1));
  EXPECT_FALSE(DsMap_AddBool(99, "b", true));
  EXPECT_TRUE(DsMap_AddInt64Locked(made, "i", 1ll << 40));
  EXPECT_FALSE(DsMap_AddStringLocked(made, "i", "again"));
  EXPECT_EQ(Find(made, Str("b")), "bool 1");
  EXPECT_EQ(Find(made, Str("i")), "int64 1099511627776");

  RValue key = Real(1), value = Real(2);
  EXPECT_TRUE(KTS_ds_map_add(made, &key, &value));
  EXPECT_FALSE(KTS_ds_map_add(made, &key, &value));
  EXPECT_EQ(ErrorOf([&] { KTS_ds_map_add(99, &key, &value); }), "Data structure with index 99, does not exist");
}

TEST_F(MapTest, TheExtensionInterfaceReachesMapsAndLists) {
  QXRunnerInterface t;
  Extension_FillRunnerInterface(&t);
  const int map = t.DsMapCreate(1, "a", 1.0, (const char*)nullptr);
  const int list = t.DsListCreate();
  EXPECT_TRUE(t.DsMapAddReal(map, "r", 2.0));
  EXPECT_TRUE(t.DsMapAddString(map, "s", "text"));
  EXPECT_TRUE(t.DsMapAddBool(map, "t", true));
  RValue v = Int32(5);
  EXPECT_TRUE(t.DsMapAddValue(map, "v", &v));
  EXPECT_TRUE(t.DsMapAddList(map, "list", list));
  EXPECT_EQ(Text("ds_map_is_list", {Real(map), Str("list")}), "bool 1");
  EXPECT_EQ(ErrorOf([&] { t.DsMapAddList(map, "bad", 77); }), "Invalid list index for value");
  const int nested = New("ds_map_create");
  t.DsListAddMap(list, nested);
  t.DsListAddInt64(list, 12);
  EXPECT_EQ(Text("ds_list_is_map", {Real(list), Real(0)}), "bool 1");
  EXPECT_EQ(Text("ds_list_find_value", {Real(list), Real(1)}), "int64 12");
  EXPECT_EQ(ErrorOf([&] { t.DsListClear(55); }), "Data structure with index does not exist.");
  t.DsMapClear(map);
  EXPECT_EQ(Number("ds_map_size", {Real(map)}), 0);
  // The clear went through the cascade: the list and the map it held are gone.
  EXPECT_EQ(Number("ds_exists", {Real(list), Real(2)}), 0);
  EXPECT_EQ(Number("ds_exists", {Real(nested), Real(1)}), 0);
  t.DsMapDestroy(map);
  EXPECT_EQ(Number("ds_exists", {Real(map), Real(1)}), 0);
}

}  // namespace
}  // namespace dstest
