// The R-tree of instance rectangles: Guttman's insertion with the quadratic split,
// removal with re-insertion of underfull nodes, rectangle and segment searches, and
// a node pool that hands out nodes from blocks and frees only whole blocks.
#include <algorithm>

#include "Files/Object/SpatialIndex.h"

namespace {
constexpr int kSplitTotal = RTree::kMaxBranches + 1;
static_assert(sizeof(RTree::Branch) == 32, "a branch is half a cache line");
// Deep enough for any tree that fits in memory (each level at least doubles).
constexpr int kMaxDepth = 64;

inline float Area(const RTreeRect& r) { return (r.max[0] - r.min[0]) * (r.max[1] - r.min[1]); }

inline RTreeRect Combine(const RTreeRect& a, const RTreeRect& b) {
  return RTreeRect{{std::min(a.min[0], b.min[0]), std::min(a.min[1], b.min[1])},
                   {std::max(a.max[0], b.max[0]), std::max(a.max[1], b.max[1])}};
}

// Inclusive on every side: rectangles that touch overlap.
inline bool Overlap(const RTreeRect& a, const RTreeRect& b) {
  return !(a.min[0] > b.max[0] || b.min[0] > a.max[0] || a.min[1] > b.max[1] || b.min[1] > a.max[1]);
}

inline bool Holds(const RTreeRect& outer, const RTreeRect& inner) {
  return outer.min[0] <= inner.min[0] && outer.min[1] <= inner.min[1] && outer.max[0] >= inner.max[0] &&
         outer.max[1] >= inner.max[1];
}

inline void DisconnectBranch(RTree::Node* node, int index) {
  node->branch[index] = node->branch[node->count - 1];
  --node->count;
}
}  // namespace

bool RTree::SegmentMeets(const float s[4], const RTreeRect& rc) {
  const float x0 = s[0], y0 = s[1], x1 = s[2], y1 = s[3];
  const float l = rc.min[0], t = rc.min[1], r = rc.max[0], b = rc.max[1];
  if (x0 >= r + 1 || x1 < l || std::min(y0, y1) >= b + 1 || t > std::max(y0, y1)) return false;
  float ya = y0, yb = y1;
  // A vertical segment needs no clipping in x (and would divide by zero).
  if (x1 != x0) {
    if (x0 < l) ya = y0 + (y1 - y0) * (l - x0) / (x1 - x0);
    if (r < x1) yb = y0 + (y1 - y0) * (r - x0) / (x1 - x0);
  }
  return !((ya < t && yb < t) || (ya >= b + 1 && yb >= b + 1));
}

RTree::RTree(int nodesPerBlock) : m_nodesPerBlock(nodesPerBlock > 0 ? nodesPerBlock : 1) {
  m_root = AllocNode();
  m_root->level = 0;
}

RTree::~RTree() {
  for (int i = 0; i < m_blockCount; ++i) delete[] static_cast<Node*>(m_blocks[i]);
  delete[] m_blocks;
}

RTree::Node* RTree::AllocNode() {
  if (!m_freeList) {
    if (m_blockCount == m_blockCapacity) {
      const int capacity = m_blockCapacity ? m_blockCapacity * 2 : 8;
      void** blocks = new void*[(size_t)capacity];
      std::copy(m_blocks, m_blocks + m_blockCount, blocks);
      delete[] m_blocks;
      m_blocks = blocks;
      m_blockCapacity = capacity;
    }
    Node* block = new Node[(size_t)m_nodesPerBlock];
    m_blocks[m_blockCount++] = block;
    for (int i = m_nodesPerBlock - 1; i >= 0; --i) FreeNode(&block[i]);
  }
  Node* node = m_freeList;
  m_freeList = node->branch[0].child;
  node->count = 0;
  node->level = -1;
  node->parent = nullptr;
  return node;
}

void RTree::FreeNode(Node* node) {
  node->count = 0;
  node->parent = nullptr;
  node->branch[0].child = m_freeList;
  m_freeList = node;
}

uint64_t RTree::NodeGroups(const Node* node) {
  uint64_t groups = 0;
  for (int i = 0; i < node->count; ++i) groups |= node->branch[i].mask;
  return groups;
}

RTreeRect RTree::NodeCover(const Node* node) const {
  if (node->count == 0) return RTreeRect{{0, 0}, {0, 0}};
  RTreeRect cover = node->branch[0].rect;
  for (int i = 1; i < node->count; ++i) cover = Combine(cover, node->branch[i].rect);
  return cover;
}

// --- insertion -------------------------------------------------------------------------------

void RTree::Insert(const RTreeRect& rect, CInstance* inst, uint64_t groups) {
  InsertAtLevel(Branch::Leaf(rect, inst, groups ? groups : ~0ull), 0);
}

void RTree::InsertAtLevel(const Branch& branch, int level) {
  Node* sibling = nullptr;
  if (InsertRec(branch, m_root, &sibling, level)) {
    Node* root = AllocNode();
    root->level = m_root->level + 1;
    AddBranch(Branch::Inner(NodeCover(m_root), m_root, NodeGroups(m_root)), root, nullptr);
    AddBranch(Branch::Inner(NodeCover(sibling), sibling, NodeGroups(sibling)), root, nullptr);
    m_root = root;
  }
}

bool RTree::InsertRec(const Branch& branch, Node* node, Node** newNode, int level) {
  if (node->level == level) return AddBranch(branch, node, newNode);
  // The branch that grows least (then the smaller one, then the first).
  int best = 0;
  float bestGrowth = 0, bestArea = 0;
  for (int i = 0; i < node->count; ++i) {
    const float area = Area(node->branch[i].rect);
    const float growth = Area(Combine(branch.rect, node->branch[i].rect)) - area;
    if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
      best = i;
      bestGrowth = growth;
      bestArea = area;
    }
  }
  Node* split = nullptr;
  Branch& chosen = node->branch[best];
  if (!InsertRec(branch, chosen.child, &split, level)) {
    chosen.rect = Combine(branch.rect, chosen.rect);
    chosen.mask |= branch.mask;
    return false;
  }
  chosen.rect = NodeCover(chosen.child);
  chosen.mask = NodeGroups(chosen.child);
  return AddBranch(Branch::Inner(NodeCover(split), split, NodeGroups(split)), node, newNode);
}

void RTree::Adopt(Node* node, int index) {
  if (node->level > 0) {
    node->branch[index].child->parent = node;
  } else if (m_leafHook) {
    m_leafHook(node->branch[index].data, node);
  }
}

bool RTree::AddBranch(const Branch& branch, Node* node, Node** newNode) {
  if (node->count < kMaxBranches) {
    node->branch[node->count++] = branch;
    Adopt(node, node->count - 1);
    return false;
  }
  SplitNode(node, branch, newNode);
  return true;
}

void RTree::SplitNode(Node* node, const Branch& extra, Node** newNode) {
  Branch all[kSplitTotal];
  std::copy(node->branch, node->branch + kMaxBranches, all);
  all[kMaxBranches] = extra;
  int group[kSplitTotal];
  std::fill(group, group + kSplitTotal, -1);

  // Seeds: the pair that would waste the most area together.
  int seed0 = 0, seed1 = 1;
  float worst = 0;
  bool first = true;
  for (int i = 0; i < kSplitTotal - 1; ++i) {
    for (int j = i + 1; j < kSplitTotal; ++j) {
      const float waste = Area(Combine(all[i].rect, all[j].rect)) - Area(all[i].rect) - Area(all[j].rect);
      if (first || waste > worst) {
        worst = waste;
        seed0 = i;
        seed1 = j;
        first = false;
      }
    }
  }
  int count[2] = {0, 0};
  RTreeRect cover[2];
  float area[2];
  auto classify = [&](int i, int g) {
    group[i] = g;
    cover[g] = count[g] == 0 ? all[i].rect : Combine(all[i].rect, cover[g]);
    area[g] = Area(cover[g]);
    ++count[g];
  };
  classify(seed0, 0);
  classify(seed1, 1);

  constexpr int kFull = kSplitTotal - kMinBranches;
  while (count[0] + count[1] < kSplitTotal && count[0] < kFull && count[1] < kFull) {
    float biggest = -1;
    int chosen = -1, better = 0;
    for (int i = 0; i < kSplitTotal; ++i) {
      if (group[i] != -1) continue;
      const float growth0 = Area(Combine(all[i].rect, cover[0])) - area[0];
      const float growth1 = Area(Combine(all[i].rect, cover[1])) - area[1];
      float diff = growth1 - growth0;
      int g = 0;
      if (diff < 0) {
        g = 1;
        diff = -diff;
      }
      if (diff > biggest) {
        biggest = diff;
        chosen = i;
        better = g;
      } else if (diff == biggest && count[g] < count[better]) {
        chosen = i;
        better = g;
      }
    }
    if (chosen < 0) break;  // only with non-finite areas
    classify(chosen, better);
  }
  if (count[0] + count[1] < kSplitTotal) {
    const int rest = count[0] >= kFull ? 1 : 0;
    for (int i = 0; i < kSplitTotal; ++i) {
      if (group[i] == -1) classify(i, rest);
    }
  }

  Node* sibling = AllocNode();
  sibling->level = node->level;
  node->count = 0;
  for (int i = 0; i < kSplitTotal; ++i) {
    Node* target = group[i] == 0 ? node : sibling;
    target->branch[target->count++] = all[i];
    Adopt(target, target->count - 1);
  }
  *newNode = sibling;
}

// --- removal ---------------------------------------------------------------------------------

bool RTree::Remove(const RTreeRect& rect, CInstance* inst) {
  Node* reinsert[kMaxDepth];
  int reinsertCount = 0;
  // Every branch above an entry holds the entry's rectangle whole: when the given
  // rectangle is the entry's (or lies inside it) the walk need only enter branches that
  // hold it. It meets the same entry by the same path, so the tree ends up the same.
  if (RemoveRec(rect, true, inst, m_root, reinsert, &reinsertCount) &&
      RemoveRec(rect, false, inst, m_root, reinsert, &reinsertCount)) {
    return true;
  }
  FinishRemoval(reinsert, reinsertCount);
  return false;
}

bool RTree::OwnsNode(const void* p) const {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  for (int i = 0; i < m_blockCount; ++i) {
    const uintptr_t block = reinterpret_cast<uintptr_t>(m_blocks[i]);
    if (at >= block && at < block + sizeof(Node) * (size_t)m_nodesPerBlock) return (at - block) % sizeof(Node) == 0;
  }
  return false;
}

bool RTree::RemoveAt(const void* leafHint, CInstance* inst) {
  // The hint may be stale (from a tree since deleted): it is read only when it is a
  // node of this tree, and trusted only when that node is a leaf holding the instance.
  if (!leafHint || !OwnsNode(leafHint)) return true;
  Node* leaf = static_cast<Node*>(const_cast<void*>(leafHint));
  if (leaf->level != 0) return true;
  int at = 0;
  while (at < leaf->count && leaf->branch[at].data != inst) ++at;
  if (at == leaf->count) return true;
  if (m_leafHook) m_leafHook(inst, nullptr);
  DisconnectBranch(leaf, at);
  // Up the parents, as RemoveRec comes back up the path it went down.
  Node* reinsert[kMaxDepth];
  int reinsertCount = 0;
  for (Node* node = leaf; node != m_root;) {
    Node* parent = node->parent;
    int i = 0;
    while (parent->branch[i].child != node) ++i;
    if (node->count >= kMinBranches) {
      parent->branch[i].rect = NodeCover(node);
      parent->branch[i].mask = NodeGroups(node);
    } else {
      reinsert[reinsertCount++] = node;
      DisconnectBranch(parent, i);
    }
    node = parent;
  }
  FinishRemoval(reinsert, reinsertCount);
  return false;
}

void RTree::FinishRemoval(Node** reinsert, int reinsertCount) {
  // The last node taken out goes back first.
  while (reinsertCount > 0) {
    Node* node = reinsert[--reinsertCount];
    for (int i = 0; i < node->count; ++i) InsertAtLevel(node->branch[i], node->level);
    FreeNode(node);
  }
  if (m_root->count == 1 && m_root->level > 0) {
    Node* child = m_root->branch[0].child;
    FreeNode(m_root);
    m_root = child;
    m_root->parent = nullptr;
  }
}

bool RTree::RemoveRec(const RTreeRect& rect, bool inside, CInstance* inst, Node* node, Node** reinsert,
                      int* reinsertCount) {
  if (node->level == 0) {
    for (int i = 0; i < node->count; ++i) {
      if (node->branch[i].data == inst) {
        if (m_leafHook) m_leafHook(inst, nullptr);
        DisconnectBranch(node, i);
        return false;
      }
    }
    return true;
  }
  for (int i = 0; i < node->count; ++i) {
    if (inside ? !Holds(node->branch[i].rect, rect) : !Overlap(rect, node->branch[i].rect)) continue;
    Node* child = node->branch[i].child;
    if (RemoveRec(rect, inside, inst, child, reinsert, reinsertCount)) continue;
    if (child->count >= kMinBranches) {
      node->branch[i].rect = NodeCover(child);
      node->branch[i].mask = NodeGroups(child);
    } else {
      reinsert[(*reinsertCount)++] = child;
      DisconnectBranch(node, i);
    }
    return false;
  }
  return true;
}

// --- searches --------------------------------------------------------------------------------

int RTree::Search(const RTreeRect& rect, Callback callback, void* context) const {
  int found = 0;
  ++m_searchDepth;
  SearchRec(m_root, rect, ~0ull, callback, context, &found);
  --m_searchDepth;
  return found;
}

int RTree::SearchGroups(const RTreeRect& rect, uint64_t groups, Callback callback, void* context) const {
  int found = 0;
  ++m_searchDepth;
  SearchRec(m_root, rect, groups, callback, context, &found);
  --m_searchDepth;
  return found;
}

bool RTree::SearchRec(const Node* node, const RTreeRect& rect, uint64_t groups, Callback callback, void* context,
                      int* found) const {
  for (int i = 0; i < node->count; ++i) {
    const Branch& b = node->branch[i];
    if (!(b.mask & groups) || !Overlap(rect, b.rect)) continue;
    if (node->level > 0) {
      if (!SearchRec(b.child, rect, groups, callback, context, found)) return false;
    } else {
      ++*found;
      if (callback && !callback(b.data, context)) return false;
    }
  }
  return true;
}

int RTree::SearchSegment(float x0, float y0, float x1, float y1, Callback callback, void* context) const {
  const float seg[4] = {x0, y0, x1, y1};
  int found = 0;
  ++m_searchDepth;
  SearchSegmentRec(m_root, seg, callback, context, &found);
  --m_searchDepth;
  return found;
}

bool RTree::SearchSegmentRec(const Node* node, const float seg[4], Callback callback, void* context,
                             int* found) const {
  for (int i = 0; i < node->count; ++i) {
    const Branch& b = node->branch[i];
    if (!SegmentMeets(seg, b.rect)) continue;
    if (node->level > 0) {
      if (!SearchSegmentRec(b.child, seg, callback, context, found)) return false;
    } else {
      ++*found;
      if (callback && !callback(b.data, context)) return false;
    }
  }
  return true;
}

bool RTree::AddGroups(const RTreeRect& rect, CInstance* inst, uint64_t groups) {
  return AddGroupsRec(&rect, inst, groups, m_root) || AddGroupsRec(nullptr, inst, groups, m_root);
}

bool RTree::AddGroupsRec(const RTreeRect* rect, CInstance* inst, uint64_t groups, Node* node) {
  for (int i = 0; i < node->count; ++i) {
    Branch& b = node->branch[i];
    if (node->level == 0) {
      if (b.data != inst) continue;
    } else if ((rect && !Overlap(*rect, b.rect)) || !AddGroupsRec(rect, inst, groups, b.child)) {
      continue;
    }
    b.mask |= groups;
    return true;
  }
  return false;
}

namespace {
bool ScanRec(const RTree::Node* node, const CInstance* inst, RTreeRect* out) {
  for (int i = 0; i < node->count; ++i) {
    const RTree::Branch& b = node->branch[i];
    if (node->level > 0) {
      if (ScanRec(b.child, inst, out)) return true;
    } else if (b.data == inst) {
      *out = b.rect;
      return true;
    }
  }
  return false;
}
}  // namespace

bool RTree::FindByScan(const CInstance* inst, RTreeRect* storedRect) const {
  return ScanRec(m_root, inst, storedRect);
}
