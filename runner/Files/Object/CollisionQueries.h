#pragma once
// Collision and proximity queries: which instances of a target lie at a point, in a
// shape, along a line or would meet an instance placed elsewhere, how many a target
// has and which is nearest or furthest. The shape cores and place tests are static
// members of CInstance (Instance.h); the candidate filters the index searches call
// and the remaining cores are here.
#include <cstdint>

#include "Files/Object/Instance.h"

class CObject;
struct RValue;

// The list a gathering query appends its hits to (the temporary list the list
// built-ins turn into their result). Each hit arrives as a pointer value (kind 3)
// holding the instance.
class IQueryList {
 public:
  virtual void Add(const RValue& value) = 0;

 protected:
  ~IQueryList() = default;
};

// The state one query shares with its filters: set before the search, read after it.
struct CollisionQueryState {
  int32_t target = -3;
  CInstance* result = nullptr;  // the first hit of a query without a list
  IQueryList* list = nullptr;   // set only while a gathering query searches
  bool isFree = false;          // place tests: no colliding candidate yet
  bool operator==(const CollisionQueryState&) const = default;
};
extern CollisionQueryState g_CollisionQuery;
inline void CollisionQuery_Reset() { g_CollisionQuery = CollisionQueryState{}; }

// Search contexts of the line and rectangle filters.
struct CollisionLineQuery {
  QXObjectBase* self;
  float x1, y1, x2, y2;
  bool precise;
  bool notMe;
};
struct CollisionRectangleQuery {
  double x1, y1, x2, y2;  // opposite corners in any order
  bool precise;
  bool notMe;
  QXObjectBase* self;
};

// Candidate filters: true lets the search go on, false ends it. The instance filters
// take the calling instance (already moved to the tested place) as context.
bool Collision_LineFilter(CInstance* candidate, void* lineQuery);
bool Collision_RectangleFilter(CInstance* candidate, void* rectangleQuery);
bool Collision_InstancePlaceFilter(CInstance* candidate, void* callingInstance);
bool Collision_PlaceEmptyFilter(CInstance* candidate, void* callingInstance);
bool Collision_PlaceFreeFilter(CInstance* candidate, void* callingInstance);

// How a query reaches the target's instances.
enum QueryRoute : int {
  QUERY_NOTHING = -1,  // nothing can match
  QUERY_TREE = 1,      // search the index
  QUERY_DIRECT = 2,    // walk the instances
};
// Readies the index for the target: the first all-instances query makes every object
// collidable for the rest of the room; an object target becomes collidable (its
// instances enter the index) unless it has too few instances to be worth it.
QueryRoute Instance_PrepareQuery(int target, CObject** outObject);

// An instance of target whose mask holds the point (precise test).
CInstance* Instance_Position(float x, float y, int target, IQueryList* list);
bool Instance_PositionMeeting(float x, float y, int target);
// By squared distance from (x, y) to the instances' positions; the first of equals
// wins. Null for an instance id or a target with no active instance.
CInstance* Instance_Nearest(float x, float y, int target);
CInstance* Instance_Furthest(float x, float y, int target);
// Active instances of target, counting instances changed into or reactivated into it
// during the current stage.
int Instance_Number(int target);
