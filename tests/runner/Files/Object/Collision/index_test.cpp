// The R-tree against a brute-force scan, and the instance index around it: admission,
// stale boxes, non-finite positions and rebuilding.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CollisionWorld.h"
#include "Files/Code/GC.h"

namespace {
using colltest::AddSprite;

// Addresses in this array stand for instances: the tree never looks inside them.
struct FakeInstances {
  std::vector<uint64_t> storage;
  explicit FakeInstances(int n) : storage((size_t)n) {}
  CInstance* operator[](int i) { return reinterpret_cast<CInstance*>(&storage[(size_t)i]); }
  int IndexOf(CInstance* p) { return (int)(reinterpret_cast<uint64_t*>(p) - storage.data()); }
};

bool Overlaps(const RTreeRect& a, const RTreeRect& b) {
  return a.min[0] <= b.max[0] && b.min[0] <= a.max[0] && a.min[1] <= b.max[1] && b.min[1] <= a.max[1];
}

bool Contains(const RTreeRect& outer, const RTreeRect& inner) {
  return outer.min[0] <= inner.min[0] && outer.min[1] <= inner.min[1] && outer.max[0] >= inner.max[0] &&
         outer.max[1] >= inner.max[1];
}

// Node fill, levels and covering rectangles; answers the number of leaf entries.
int CheckNode(const RTree& tree, const RTree::Node* node, bool isRoot) {
  EXPECT_LE(node->count, RTree::kMaxBranches);
  // A root that is not a leaf has at least two branches; every other node the minimum.
  if (!isRoot) {
    EXPECT_GE(node->count, RTree::kMinBranches);
  } else if (node->level > 0) {
    EXPECT_GE(node->count, 2);
  }
  if (node->level == 0) return node->count;
  int entries = 0;
  for (int i = 0; i < node->count; ++i) {
    const RTree::Branch& b = node->branch[i];
    EXPECT_EQ(b.child->level, node->level - 1);
    EXPECT_TRUE(Contains(b.rect, tree.NodeCover(b.child)));
    entries += CheckNode(tree, b.child, false);
  }
  return entries;
}

bool Collect(CInstance* inst, void* context) {
  static_cast<std::vector<CInstance*>*>(context)->push_back(inst);
  return true;
}

TEST(RTreeTest, RandomInsertsMovesAndRemovesAgreeWithABruteForceScan) {
  constexpr int kInstances = 700;
  FakeInstances fake(kInstances);
  std::vector<bool> present(kInstances, false);
  std::vector<RTreeRect> rects(kInstances);
  std::mt19937 rng(20240611);
  auto coord = [&](float range) { return std::uniform_real_distribution<float>(0, range)(rng); };
  auto randomRect = [&](float extent) {
    const float x = coord(1000), y = coord(1000);
    return RTreeRect{{x, y}, {x + coord(extent), y + coord(extent)}};
  };
  RTree tree(16);  // small pool blocks, so the pool grows many times
  int live = 0;
  for (int op = 0; op < 10000; ++op) {
    const int i = (int)(rng() % kInstances);
    if (!present[i]) {
      rects[i] = randomRect(40);
      tree.Insert(rects[i], fake[i]);
      present[i] = true;
      ++live;
    } else if (rng() % 2) {
      ASSERT_FALSE(tree.Remove(rects[i], fake[i])) << op;
      rects[i] = randomRect(40);
      tree.Insert(rects[i], fake[i]);
    } else {
      ASSERT_FALSE(tree.Remove(rects[i], fake[i])) << op;
      present[i] = false;
      --live;
      ASSERT_TRUE(tree.Remove(rects[i], fake[i])) << "removed twice at " << op;
    }
    if (op % 250 != 0) continue;
    ASSERT_EQ(CheckNode(tree, tree.Root(), true), live) << op;
    for (int q = 0; q < 20; ++q) {
      const RTreeRect query = randomRect(200);
      std::vector<CInstance*> hits;
      const int counted = tree.Search(query, Collect, &hits);
      std::set<int> found;
      for (CInstance* h : hits) found.insert(fake.IndexOf(h));
      std::set<int> expected;
      for (int k = 0; k < kInstances; ++k) {
        if (present[k] && Overlaps(rects[k], query)) expected.insert(k);
      }
      ASSERT_EQ(found, expected) << op;
      ASSERT_EQ(counted, (int)hits.size());
      ASSERT_EQ(hits.size(), expected.size()) << "an instance reported twice at " << op;
    }
  }
  // Emptying the tree leaves an empty leaf root.
  for (int k = 0; k < kInstances; ++k) {
    if (present[k]) {
      ASSERT_FALSE(tree.Remove(rects[k], fake[k]));
    }
  }
  EXPECT_EQ(tree.Root()->count, 0);
  EXPECT_EQ(tree.RootLevel(), 0);
}

// The whole tree as text: levels, counts, rectangles, groups and entries in order.
void Describe(const RTree::Node* node, FakeInstances& fake, std::string* out) {
  *out += "[" + std::to_string(node->level) + ":";
  for (int i = 0; i < node->count; ++i) {
    const RTree::Branch& b = node->branch[i];
    char text[96];
    std::snprintf(text, sizeof text, "(%g %g %g %g m%llx)", b.rect.min[0], b.rect.min[1], b.rect.max[0], b.rect.max[1],
                  (unsigned long long)b.mask);
    *out += text;
    if (node->level > 0) {
      EXPECT_EQ(b.child->parent, node);
      Describe(b.child, fake, out);
    } else {
      *out += std::to_string(fake.IndexOf(b.data));
    }
  }
  *out += "]";
}

// The leaves the hook reports, per tree.
std::vector<const RTree::Node*> g_leaves[2];
FakeInstances* g_fake = nullptr;
template <int T>
void NoteLeaf(CInstance* inst, RTree::Node* leaf) {
  g_leaves[T][(size_t)g_fake->IndexOf(inst)] = leaf;
}

// Two trees given the same inserts and removals, one removing down from the root and
// one up from the leaf the hook reported, stay the same tree; the hook always names
// the leaf that holds the entry, and a hint that is not such a leaf changes nothing.
TEST(RTreeTest, RemovalFromTheLeafLeavesTheTreeARemovalFromTheRootLeaves) {
  constexpr int kInstances = 500;
  FakeInstances fake(kInstances);
  g_fake = &fake;
  for (auto& leaves : g_leaves) leaves.assign(kInstances, nullptr);
  RTree down(16), up(16);
  down.SetLeafHook(NoteLeaf<0>);
  up.SetLeafHook(NoteLeaf<1>);
  std::vector<RTreeRect> rects(kInstances);
  std::vector<bool> present(kInstances, false);
  std::mt19937 rng(99);
  auto coord = [&](float range) { return std::uniform_real_distribution<float>(0, range)(rng); };
  for (int op = 0; op < 6000; ++op) {
    const int i = (int)(rng() % kInstances);
    if (present[i]) {
      ASSERT_FALSE(down.Remove(rects[i], fake[i])) << op;
      ASSERT_TRUE(up.RemoveAt(&fake, fake[i]));  // not a node of the tree
      ASSERT_FALSE(up.RemoveAt(g_leaves[1][(size_t)i], fake[i])) << op;
      ASSERT_EQ(g_leaves[1][(size_t)i], nullptr);
      ASSERT_TRUE(up.RemoveAt(up.Root(), fake[i]));  // no longer in any leaf
      present[i] = false;
    } else {
      const float x = coord(1000), y = coord(1000);
      rects[i] = RTreeRect{{x, y}, {x + coord(30), y + coord(30)}};
      down.Insert(rects[i], fake[i], 1ull << (i % 7));
      up.Insert(rects[i], fake[i], 1ull << (i % 7));
      present[i] = true;
    }
    if (op % 200 != 0) continue;
    std::string a, b;
    Describe(down.Root(), fake, &a);
    Describe(up.Root(), fake, &b);
    ASSERT_EQ(a, b) << op;
    ASSERT_EQ(up.Root()->parent, nullptr);
    for (int k = 0; k < kInstances; ++k) {
      if (!present[k]) continue;
      const RTree::Node* leaf = g_leaves[1][(size_t)k];
      ASSERT_TRUE(leaf && leaf->level == 0) << k;
      bool holds = false;
      for (int j = 0; j < leaf->count; ++j) holds |= leaf->branch[j].data == fake[k];
      ASSERT_TRUE(holds) << k;
    }
  }
  g_fake = nullptr;
}

// Each branch's groups cover everything below it (exactly, unless groups were added
// to an entry in place); answers the union of the node's groups.
uint64_t CheckGroups(const RTree::Node* node, bool exact) {
  uint64_t all = 0;
  for (int i = 0; i < node->count; ++i) {
    const RTree::Branch& b = node->branch[i];
    EXPECT_NE(b.mask, 0u);
    if (node->level > 0) {
      const uint64_t below = CheckGroups(b.child, exact);
      EXPECT_EQ(below & ~b.mask, 0u) << "a group below missing from the branch";
      if (exact) {
        EXPECT_EQ(below, b.mask);
      }
    }
    all |= b.mask;
  }
  return all;
}

// Searches limited to groups report, in the same order, what the whole search reports
// of those groups, through inserts, moves, removals (with their splits and
// re-insertions) and entries joining another group.
TEST(RTreeTest, GroupSearchesKeepTheWholeSearchsOrderThroughEveryChange) {
  constexpr int kInstances = 600;
  FakeInstances fake(kInstances);
  std::vector<bool> present(kInstances, false);
  std::vector<RTreeRect> rects(kInstances);
  std::vector<uint64_t> groups(kInstances, 0);
  std::mt19937 rng(99);
  auto coord = [&](float range) { return std::uniform_real_distribution<float>(0, range)(rng); };
  auto randomRect = [&](float extent) {
    const float x = coord(600), y = coord(600);
    return RTreeRect{{x, y}, {x + coord(extent), y + coord(extent)}};
  };
  // A few groups, clustered so that whole subtrees hold one group.
  auto groupAt = [](const RTreeRect& r) { return 1ull << ((int)(r.min[0] / 150) + 4 * ((int)(r.min[1] / 300))); };
  RTree tree(16);
  bool added = false;
  for (int op = 0; op < 8000; ++op) {
    const int i = (int)(rng() % kInstances);
    const int action = (int)(rng() % 8);
    if (!present[i]) {
      rects[i] = randomRect(30);
      groups[i] = groupAt(rects[i]);
      tree.Insert(rects[i], fake[i], groups[i]);
      present[i] = true;
    } else if (action == 0) {
      ASSERT_FALSE(tree.Remove(rects[i], fake[i])) << op;
      present[i] = false;
    } else if (action == 1) {
      const uint64_t extra = 1ull << (rng() % 8);
      ASSERT_TRUE(tree.AddGroups(rects[i], fake[i], extra)) << op;
      groups[i] |= extra;
      added = true;
    } else {
      ASSERT_FALSE(tree.Remove(rects[i], fake[i])) << op;
      rects[i] = randomRect(30);
      groups[i] = groupAt(rects[i]);
      tree.Insert(rects[i], fake[i], groups[i]);
    }
    if (op % 200 != 0) continue;
    CheckGroups(tree.Root(), !added);
    for (int q = 0; q < 20; ++q) {
      const RTreeRect query = randomRect(250);
      const uint64_t wanted = (uint64_t)(rng() % 255) + 1;
      std::vector<CInstance*> whole, limited;
      tree.Search(query, Collect, &whole);
      tree.SearchGroups(query, wanted, Collect, &limited);
      std::vector<CInstance*> expected;
      for (CInstance* h : whole) {
        if (groups[(size_t)fake.IndexOf(h)] & wanted) expected.push_back(h);
      }
      // Nothing of another group, nothing of the wanted ones lost, the same order.
      ASSERT_EQ(limited, expected) << op;
    }
  }
  // An entry not in the tree is not found.
  for (int k = 0; k < kInstances; ++k) {
    if (!present[k]) {
      EXPECT_FALSE(tree.AddGroups(rects[k], fake[k], 1));
      break;
    }
  }
}

TEST(RTreeTest, SearchesStopWhenTheCallbackSaysSoAndTouchingCounts) {
  FakeInstances fake(3);
  RTree tree;
  tree.Insert(RTreeRect{{0, 0}, {10, 10}}, fake[0]);
  tree.Insert(RTreeRect{{10, 0}, {20, 10}}, fake[1]);
  tree.Insert(RTreeRect{{30, 30}, {40, 40}}, fake[2]);
  std::vector<CInstance*> hits;
  EXPECT_EQ(tree.Search(RTreeRect{{10, 10}, {10, 10}}, Collect, &hits), 2);  // a corner shared by two
  int calls = 0;
  tree.Search(
      RTreeRect{{0, 0}, {100, 100}}, [](CInstance*, void* c) { return ++*static_cast<int*>(c) < 2; }, &calls);
  EXPECT_EQ(calls, 2);
  RTreeRect stored;
  EXPECT_TRUE(tree.FindByScan(fake[2], &stored));
  EXPECT_EQ(stored.max[0], 40);
}

TEST(RTreeTest, SegmentSearchWidensBoxesByAPixelRightAndDown) {
  FakeInstances fake(4);
  RTree tree;
  tree.Insert(RTreeRect{{0, 0}, {10, 10}}, fake[0]);
  tree.Insert(RTreeRect{{20, 0}, {30, 10}}, fake[1]);
  tree.Insert(RTreeRect{{0, 20}, {10, 30}}, fake[2]);
  tree.Insert(RTreeRect{{40, 40}, {50, 50}}, fake[3]);
  struct Case {
    float x0, y0, x1, y1;
    std::set<int> hits;
  } cases[] = {
      {-5, 5, 35, 5, {0, 1}},
      {10.5f, -5, 10.5f, 50, {0, 2}},  // vertical, inside the extra pixel right of boxes 0 and 2
      {11.5f, -5, 11.5f, 50, {}},      // beyond it
      {-5, 10.5f, 5, 10.5f, {0}},      // inside the extra pixel below box 0
      {0, 50, 50, 0, {}},              // crosses the gaps between the boxes
      {0, 40, 50, 40, {3}},
      {35, 60, 60, 35, {3}},           // clips box 3's corner
  };
  for (const Case& c : cases) {
    std::vector<CInstance*> hits;
    tree.SearchSegment(c.x0, c.y0, c.x1, c.y1, Collect, &hits);
    std::set<int> found;
    for (CInstance* h : hits) found.insert(fake.IndexOf(h));
    EXPECT_EQ(found, c.hits) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

class IndexTest : public colltest::CollisionTest {
 protected:
  int solid = world.AddObject("solid");
  int loose = world.AddObject("loose");
  int sprite = AddSprite(0, 0, 9, 9);
  void SetUp() override {
    world.Object(solid)->m_flags |= OBJECTFLAG_SOLID;
    world.Link();
  }
  static bool InTree(CInstance* inst) {
    RTreeRect r;
    return Instance_GetRTree() && Instance_GetRTree()->FindByScan(inst, &r);
  }
};

TEST_F(IndexTest, OnlyInstancesThatTakePartInCollisionsEnterTheTree) {
  CInstance* wall = Make(solid, 0, 0, sprite);
  CInstance* other = Make(loose, 0, 0, sprite);
  EXPECT_TRUE(InTree(wall));
  EXPECT_TRUE(wall->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
  EXPECT_FALSE(InTree(other));
  // Moving only queues the refresh; the flush moves the entry.
  wall->SetPosition(100, 100);
  EXPECT_TRUE(Instance_OnRefreshList(wall));
  EXPECT_FALSE(Instance_OnRefreshList(other));
  Instance_FlushRefreshList();
  EXPECT_EQ(Instance_RefreshListCount(), 0);
  // The entry moved: its box holds the new box and no longer the old one.
  RTreeRect r;
  ASSERT_TRUE(Instance_GetRTree()->FindByScan(wall, &r));
  EXPECT_TRUE(r.min[0] <= 100 && r.max[0] >= 110 && r.min[0] > 10) << r.min[0] << ".." << r.max[0];
  RTreeRect exact, entry;
  EXPECT_TRUE(Instance_IndexBoxes(wall, &exact, &entry));
  EXPECT_EQ(exact.min[0], 100);
}

// The check list is an array with holes: through many pushes and unlinks (and the
// closing up of the holes) its walk keeps the order of a list that takes new
// instances at the head.
TEST_F(IndexTest, TheCheckListKeepsItsOrderThroughPushesUnlinksAndClosingUp) {
  std::vector<CInstance*> all;
  for (int i = 0; i < 150; ++i) all.push_back(Make(solid, (float)(i % 30) * 20, (float)(i / 30) * 20, sprite));
  Instance_EmptyCollisionCheckList();
  std::vector<CInstance*> model;  // head first
  std::mt19937 rng(3);
  for (int op = 0; op < 4000; ++op) {
    CInstance* inst = all[rng() % all.size()];
    const auto at = std::find(model.begin(), model.end(), inst);
    if (rng() % 3 == 0) {
      Instance_UnlinkFromCollisionCheckList(inst);
      if (at != model.end()) model.erase(at);
    } else {
      Instance_PushCollisionCheck(inst);
      if (at == model.end()) model.insert(model.begin(), inst);
    }
    if (op % 50 != 0) continue;
    std::vector<CInstance*> walked;
    for (CInstance* d = Instance_CollisionCheckListHead(); d; d = Instance_CollisionCheckListNext(d)) walked.push_back(d);
    ASSERT_EQ(walked, model) << op;
    ASSERT_EQ(Instance_CollisionCheckListCount(), (int)model.size());
  }
  for (CInstance* inst : all) EXPECT_EQ(Instance_OnCollisionCheckList(inst), std::count(model.begin(), model.end(), inst) == 1);
}

TEST_F(IndexTest, RemovalFindsAnEntryWhoseBoxWentStale) {
  CInstance* wall = Make(solid, 0, 0, sprite);
  for (int i = 0; i < 40; ++i) Make(solid, (float)(i * 20), 50, sprite);
  // The box changes without a tree update (a saved record stores it directly).
  wall->bbox_left = 500;
  wall->bbox_right = 510;
  wall->RemoveFromRTree();
  EXPECT_FALSE(InTree(wall));
  EXPECT_FALSE(wall->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
}

TEST_F(IndexTest, NonFiniteBoxesStayOutOfTheTreeAndFreedInstancesNeverRemain) {
  for (int i = 0; i < 30; ++i) Make(solid, (float)(i * 20), 50, sprite);
  CInstance* runaway = Make(solid, 0, 0, sprite);
  CInstance* corrupt = Make(solid, 40, 0, sprite);
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    runaway->SetPosition(bad, 0);
    Instance_FlushRefreshList();
    EXPECT_FALSE(InTree(runaway)) << bad;
    EXPECT_FALSE(runaway->m_instFlags & INSTFLAG_IN_COLLISION_TREE) << bad;
    runaway->SetPosition(0, 0);
    Instance_FlushRefreshList();
    EXPECT_TRUE(InTree(runaway)) << bad;
  }
  // An instance in the tree whose stored box turned to NaN is still taken out.
  corrupt->bbox_left = corrupt->bbox_right = NAN;
  Instance_MarkDestroyed(corrupt);
  runaway->SetPosition(NAN, NAN);
  Instance_MarkDestroyed(runaway);
  world.Room().RemoveDeadInstances();
  for (int round = 0; round < 3; ++round) GC_CollectAll();
  // Every entry left must be a live instance: reading a freed one trips the sanitizer.
  int seen = 0;
  Instance_GetRTree()->Search(
      RTreeRect{{-1e30f, -1e30f}, {1e30f, 1e30f}},
      [](CInstance* inst, void* c) {
        *static_cast<int*>(c) += inst->id > 0 ? 1 : 0;
        return true;
      },
      &seen);
  EXPECT_EQ(seen, 30);
}

TEST_F(IndexTest, RebuildResetsCollidableObjectsAndReinsertsTheRoom) {
  CInstance* wall = Make(solid, 0, 0, sprite);
  CInstance* other = Make(loose, 0, 0, sprite);
  EXPECT_EQ(CInstance::CollisionRectangleQuery(nullptr, -5, -5, 5, 5, loose, false, false, nullptr), other);
  EXPECT_TRUE(world.Object(loose)->m_flags & OBJECTFLAG_COLLIDABLE);
  EXPECT_TRUE(InTree(other));
  Instance_RebuildRTree(true);
  EXPECT_FALSE(world.Object(loose)->m_flags & OBJECTFLAG_COLLIDABLE);
  EXPECT_TRUE(InTree(wall));
  EXPECT_FALSE(InTree(other));
  RTree_Reset();
  EXPECT_FALSE(InTree(wall));
  EXPECT_EQ(Instance_RefreshListCount(), 0);
  EXPECT_EQ(Instance_CollisionCheckListCount(), 0);
}
}  // namespace

namespace {
bool Overlaps(const RTreeRect& a, const InstanceBox& b) {
  return a.min[0] <= b.right && b.left <= a.max[0] && a.min[1] <= b.bottom && b.top <= a.max[1];
}

// Moving instances keep their entries while they stay inside the enlarged boxes; the
// searches must still find exactly the instances whose boxes meet the query, as a
// scan of every box does, and the segment search exactly those its test accepts.
TEST_F(IndexTest, SearchesOfTheEnlargedEntriesFindWhatAScanOfTheBoxesFinds) {
  std::mt19937 rng(7);
  auto coord = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<CInstance*> all;
  for (int i = 0; i < 300; ++i) {
    CInstance* inst = Make(solid, coord(0, 800), coord(0, 800), sprite);
    inst->SetHspeed(coord(-6, 6));
    inst->SetVspeed(coord(-6, 6));
    all.push_back(inst);
  }
  Instance_FlushRefreshList();
  // Entries that stayed where they were while their instance moved.
  int kept = 0;
  std::vector<float> entryLeft(all.size());
  for (int step = 0; step < 30; ++step) {
    for (CInstance* inst : all) {
      // Mostly small moves along the velocity, now and then a jump.
      if (rng() % 10 == 0) {
        inst->SetPosition(coord(0, 800), coord(0, 800));
      } else {
        inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
      }
    }
    Instance_FlushRefreshList();
    for (size_t i = 0; i < all.size(); ++i) {
      RTreeRect exact, entry;
      ASSERT_TRUE(Instance_IndexBoxes(all[i], &exact, &entry));
      ASSERT_EQ(exact.min[0], std::fmin(all[i]->bbox_left, all[i]->bbox_right));
      ASSERT_EQ(exact.max[1], std::fmax(all[i]->bbox_top, all[i]->bbox_bottom));
      kept += step > 0 && entry.min[0] == entryLeft[i] ? 1 : 0;
      entryLeft[i] = entry.min[0];
    }
    for (int q = 0; q < 20; ++q) {
      const float x = coord(-20, 820), y = coord(-20, 820);
      const RTreeRect query{{x, y}, {x + coord(0, 60), y + coord(0, 60)}};
      std::vector<CInstance*> hits;
      const int reported = Instance_SearchIndex(Instance_GetRTree(), query, Collect, &hits);
      std::set<CInstance*> found(hits.begin(), hits.end()), expected;
      for (CInstance* inst : all) {
        if (Overlaps(query, inst->BBox())) expected.insert(inst);
      }
      ASSERT_EQ(found, expected) << "step " << step;
      ASSERT_EQ(reported, (int)hits.size());
      ASSERT_EQ(hits.size(), expected.size());

      float seg[4] = {coord(-20, 820), coord(-20, 820), coord(-20, 820), coord(-20, 820)};
      if (seg[0] > seg[2]) {
        std::swap(seg[0], seg[2]);
        std::swap(seg[1], seg[3]);
      }
      hits.clear();
      RTree_SearchSegment(seg[0], seg[1], seg[2], seg[3], Collect, &hits);
      found = std::set<CInstance*>(hits.begin(), hits.end());
      expected.clear();
      for (CInstance* inst : all) {
        const InstanceBox b = inst->BBox();
        if (RTree::SegmentMeets(seg, RTreeRect{{b.left, b.top}, {b.right, b.bottom}})) expected.insert(inst);
      }
      ASSERT_EQ(found, expected) << "segment at step " << step;
    }
  }
  EXPECT_GT(kept, 0);
}
}  // namespace
