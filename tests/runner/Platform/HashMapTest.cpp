#include <gtest/gtest.h>

#include <map>

#include "Platform/HashMap.h"

namespace {
typedef CHashMap<int32_t, int32_t, HashMap_HashInt> IntMap;

// Two keys whose hash has no bits below bit 31: they must not be taken for holes.
const int32_t kZeroHashKeys[] = {1903481007, -244002641};

TEST(HashMapTest, InsertFindDeleteAndGrowAgainstAReference) {
  IntMap map(8);
  std::map<int32_t, int32_t> reference;
  uint32_t key = 7;
  for (int i = 0; i < 2000; ++i) {
    key = key * 1103515245u + 12345u;
    const int32_t k = (int32_t)((key >> 8) % 600);
    if (i % 3 == 2) {
      EXPECT_EQ(map.Delete(k), reference.erase(k) == 1) << i;
    } else {
      map.Insert(k, i);
      reference[k] = i;
    }
  }
  for (int32_t k : kZeroHashKeys) {
    map.Insert(k, k / 2);
    reference[k] = k / 2;
  }
  EXPECT_EQ(map.Count(), (int)reference.size());
  for (const auto& [k, v] : reference) {
    ASSERT_NE(map.Find(k), nullptr) << k;
    EXPECT_EQ(*map.Find(k), v) << k;
  }
  int seen = 0;
  map.ForEach([&](int32_t, int32_t) { ++seen; });
  EXPECT_EQ(seen, (int)reference.size());
  for (int32_t k : kZeroHashKeys) {
    EXPECT_TRUE(map.Delete(k)) << k;
    EXPECT_FALSE(map.Contains(k)) << k;
  }
  EXPECT_EQ(map.Count(), (int)reference.size() - 2);
}
}  // namespace
