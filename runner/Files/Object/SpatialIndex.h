#pragma once
// The instance spatial index: an R-tree over the instances' bounding boxes (at most
// 16 branches per node, at least 4, quadratic split), the refresh list that brings
// it up to date lazily, the collision-check list of instances that look for
// partners in the next collision step, and the collision step itself.
//
// An instance's entry stands under an enlarged box (its box widened by a margin and
// by eight steps of its velocity), so that an instance whose new box still lies inside
// keeps its entry: moving instances do not leave and re-enter the tree every step.
// The index's searches test each entry's exact box, so they find what a tree of exact
// boxes finds; the collision step puts the partners one instance finds in the order
// of their ids, so the order of its events does not follow the tree's shape either.
// Each node knows its parent and the room's index keeps in each instance the leaf
// that holds it, so a removal goes up from the leaf instead of searching down.
//
// Every branch also carries a mask of collision groups: a leaf entry its instance's
// group bit, a node's branch the union of everything below it. The collision step's
// search skips a subtree holding no group the searching instance could collide with;
// the walk is otherwise the same, so the pairs come out in the same order.
#include <cstdint>

#include "Files/Object/Instance.h"

struct RTreeRect {
  float min[2];
  float max[2];
};

class RTree {
 public:
  static constexpr int kMaxBranches = 16;
  static constexpr int kMinBranches = 4;
  // Returns false to end the whole search.
  typedef bool (*Callback)(CInstance* inst, void* context);

  struct Node;
  // 32 bytes: a node's branches fill whole cache lines.
  struct Branch {
    RTreeRect rect;
    union {
      Node* child;      // in a node above the leaves
      CInstance* data;  // in a leaf
    };
    uint64_t mask;  // the groups at or below this branch; never 0
    static Branch Leaf(const RTreeRect& r, CInstance* inst, uint64_t groups) {
      Branch b{r, {nullptr}, groups};
      b.data = inst;
      return b;
    }
    static Branch Inner(const RTreeRect& r, Node* node, uint64_t groups) { return Branch{r, {node}, groups}; }
  };
  struct Node {
    int count;
    int level;  // 0: a leaf, whose branches hold instances
    Node* parent;  // null for the root
    Branch branch[kMaxBranches];
  };
  // Told the leaf that holds an instance whenever that changes, and null when the
  // instance leaves the tree.
  typedef void (*LeafHook)(CInstance* inst, Node* leaf);

  explicit RTree(int nodesPerBlock = 1024);
  ~RTree();
  RTree(const RTree&) = delete;
  RTree& operator=(const RTree&) = delete;

  void Insert(const RTreeRect& rect, CInstance* inst, uint64_t groups = ~0ull);
  // True when the instance was not found under the rectangle (nothing changed).
  bool Remove(const RTreeRect& rect, CInstance* inst);
  // The same removal, starting at the leaf the hook reported and going up by the
  // parents instead of down from the root: the tree ends the same. True (nothing
  // changed) when `leaf` is not a leaf of this tree holding the instance.
  bool RemoveAt(const void* leaf, CInstance* inst);
  void SetLeafHook(LeafHook hook) { m_leafHook = hook; }
  // Every instance whose rectangle meets the query (touching counts); answers the
  // number of leaf hits reported.
  int Search(const RTreeRect& rect, Callback callback, void* context) const;
  // The same walk that passes over branches whose groups do not meet `groups`.
  int SearchGroups(const RTreeRect& rect, uint64_t groups, Callback callback, void* context) const;
  // Adds groups to the instance's entry and to every branch above it (its object
  // changed); false when it is not in the tree. Looks under the rectangle, then
  // everywhere.
  bool AddGroups(const RTreeRect& rect, CInstance* inst, uint64_t groups);
  // The line-query walk: branches whose rectangle, widened by one pixel on the right
  // and bottom, the segment meets. x0 <= x1.
  int SearchSegment(float x0, float y0, float x1, float y1, Callback callback, void* context) const;
  // A walk of every leaf for the instance; false when it is not in the tree.
  bool FindByScan(const CInstance* inst, RTreeRect* storedRect) const;

  RTreeRect NodeCover(const Node* node) const;
  static uint64_t NodeGroups(const Node* node);
  // The segment search's test: the segment {x0, y0, x1, y1} (x0 <= x1) against the
  // rectangle widened by one pixel on the right and bottom.
  static bool SegmentMeets(const float segment[4], const RTreeRect& rect);
  const Node* Root() const { return m_root; }
  int RootLevel() const { return m_root->level; }
  // A search is walking the tree: nothing may change it until the search ends.
  bool Searching() const { return m_searchDepth > 0; }

 private:
  Node* AllocNode();
  void FreeNode(Node* node);
  bool InsertRec(const Branch& branch, Node* node, Node** newNode, int level);
  void InsertAtLevel(const Branch& branch, int level);
  bool AddBranch(const Branch& branch, Node* node, Node** newNode);
  // The branch's child, or its instance through the hook, learns that it is in node.
  void Adopt(Node* node, int index);
  bool OwnsNode(const void* p) const;
  void FinishRemoval(Node** reinsert, int reinsertCount);
  void SplitNode(Node* node, const Branch& extra, Node** newNode);
  bool RemoveRec(const RTreeRect& rect, bool inside, CInstance* inst, Node* node, Node** reinsert,
                 int* reinsertCount);
  bool SearchRec(const Node* node, const RTreeRect& rect, uint64_t groups, Callback callback, void* context,
                 int* found) const;
  bool AddGroupsRec(const RTreeRect* rect, CInstance* inst, uint64_t groups, Node* node);
  bool SearchSegmentRec(const Node* node, const float seg[4], Callback callback, void* context, int* found) const;

  Node* m_root = nullptr;
  Node* m_freeList = nullptr;
  void** m_blocks = nullptr;  // whole blocks, freed only with the tree
  int m_blockCount = 0;
  int m_blockCapacity = 0;
  int m_nodesPerBlock;
  mutable int m_searchDepth = 0;
  LeafHook m_leafHook = nullptr;
};

// --- the room's index and its lists ----------------------------------------------------------
// The tree of the current room; null until first needed.
RTree* Instance_GetRTree();
// Makes the tree when missing.
RTree* Instance_EnsureRTree();
// Instance flags that keep an instance out of bulk insertion (destroyed, deactivated,
// already in the tree, destruction deferred).
extern const uint32_t g_RTreeExclusionMask;
// Whether the instance may stand in the tree now.
bool Instance_BelongsInRTree(const CInstance* inst);
// Puts the instance into the tree with its current box (not when the box is not
// finite) and sets 0x8000.
void Instance_InsertIntoRTree(CInstance* inst);

// Moves the instance to the head of the refresh list and queues its collision check
// (the work behind CInstance::MarkCollisionDirty).
void Instance_QueueRefresh(CInstance* inst);
bool Instance_OnRefreshList(const CInstance* inst);
bool Instance_OnCollisionCheckList(const CInstance* inst);
int Instance_RefreshListCount();
int Instance_CollisionCheckListCount();

// The collision step's walks over the lists: the head, the instance `distance` places
// after it (null at a hole or past the end: for asking for records early), and the
// one after an instance on the list (null at the tail).
CInstance* Instance_RefreshListHead();
CInstance* Instance_CollisionCheckListHead();
CInstance* Instance_RefreshListAhead(int distance);
CInstance* Instance_CollisionCheckListAhead(int distance);
CInstance* Instance_CollisionCheckListNext(const CInstance* inst);
void Instance_UnlinkFromRefreshList(CInstance* inst);
void Instance_UnlinkFromCollisionCheckList(CInstance* inst);
void Instance_EmptyCollisionCheckList();
// At the head of the collision-check list unless already on it.
void Instance_PushCollisionCheck(CInstance* inst);

// Instance creation, room start and game load: makes the tree when missing, computes
// the box with the tree update and queues the collision check.
void Instance_AddToRTree(CInstance* inst);
// Recomputes the box of every active instance on the refresh list and empties it.
void Instance_FlushRefreshList();
void Instance_RebuildRTree(bool resetCollidable);
// Room end and game end: an empty tree and empty lists.
void RTree_Reset();
// Shutdown and tests: no tree at all, the collision step's pair array freed, the
// start values.
void RTree_Free();
// The line query's walk over the room's tree.
int RTree_SearchSegment(float x0, float y0, float x1, float y1, RTree::Callback callback, void* context);
// A search of the room's tree: the instances whose box (as the index last took it)
// meets the rectangle, touching counts; answers the number reported.
int Instance_SearchIndex(const RTree* tree, const RTreeRect& rect, RTree::Callback callback, void* context);
// The same search limited to the instances whose collision group is in `groups` (it
// may report others too: groups are shared).
int Instance_SearchIndexGroups(const RTree* tree, const RTreeRect& rect, uint64_t groups, RTree::Callback callback,
                               void* context);
// An object's collision group bit (several objects share one), and the groups of the
// objects its instances may have Collision events with, either way round.
inline uint64_t Instance_CollisionGroup(int objectIndex) { return 1ull << ((unsigned)objectIndex & 63u); }
uint64_t Instance_CollisionPartnerGroups(int objectIndex);
// An object's events changed, or objects came or went: the partner groups are worked
// out again when next needed.
void Instance_CollisionRelationsChanged();
// The instance's object changed: its entry joins the new object's group.
void Instance_IndexObjectChanged(CInstance* inst);
// Whether the instance's box, as the index holds it, lies inside its entry's enlarged
// box, and the two boxes (tests).
bool Instance_IndexBoxes(const CInstance* inst, RTreeRect* exact, RTreeRect* entry);

// --- the collision step --------------------------------------------------------------------
struct CollisionPair {
  CInstance* inst;
  CInstance* other;
};
// Finds the colliding pairs among the changed instances and performs their Collision
// events (4, the other's object index), each instance its own handler.
void Step_Collisions();
void Perform_CollisionEvent(const CollisionPair& pair);

// --- the index's state -----------------------------------------------------------------------
// A list of instances kept as an array in the order they were added: the head is the
// newest entry. Each instance records its place in its own field (-1: on none); an
// instance taken off, or added again, leaves a hole that the walks pass over and that
// closing up the array removes. The collision step walks the array, not chained
// records, so it can ask for the records ahead of the one it is on.
struct InstanceStack {
  CInstance** items = nullptr;
  int32_t size = 0;  // entries in use, holes included
  int32_t capacity = 0;
  int count = 0;  // instances on the list
  int32_t CInstance::*slot;
  bool operator==(const InstanceStack&) const = default;
};
struct CollisionPairArray {
  CollisionPair* items = nullptr;
  int count = 0;
  int capacity = 0;
  bool operator==(const CollisionPairArray&) const = default;
};
struct SpatialIndexState {
  RTree* tree = nullptr;  // the current room's; null until first needed
  InstanceStack refreshList{nullptr, 0, 0, 0, &CInstance::m_refreshSlot};
  InstanceStack checkList{nullptr, 0, 0, 0, &CInstance::m_checkSlot};
  // The collision step: the stamp, increased after every step's search phase; the
  // Collision events performed by the last step; the pairs found and the boxes tested
  // by the last search.
  int32_t collisionStamp = 0;
  int collisionEventCount = 0;
  CollisionPairArray pairs;
  int boxesTested = 0;
  // Per object index, the groups its instances may collide with; valid until an
  // object's events change.
  uint64_t* partnerGroups = nullptr;
  int partnerGroupCount = 0;
  bool partnerGroupsValid = false;
  bool operator==(const SpatialIndexState&) const = default;
};
extern SpatialIndexState g_SpatialIndex;
