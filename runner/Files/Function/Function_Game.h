#pragma once
// The game group of built-in functions: instances (create, copy, change, destroy,
// count, find, activate, deactivate), rooms, the game (end, restart, change, save,
// load), the scheduler resolution and sleep (Function_Game.cpp); collision, position
// and geometry (Function_Collision.cpp); motion and motion planning
// (Function_Motion.cpp). InitGameFunctions registers the whole group in its fixed
// order.
#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Object/Instance.h"

class CInstance;
class QXObjectBase;
class IQueryList;

// Registers the 101 built-ins of the group.
void InitGameFunctions();

// --- typed entry points of compiled code ---------------------------------------------------
// game_end: with an argument its int32 value becomes the exit code.
void KTS_game_end(int argc, RValue* args);
// instance_destroy: id (default -1, self) and execute-event flag (default true).
void KTS_instance_destroy(QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
// Non-zero when the target names an active instance.
int32_t KTS_instance_exists(QXObjectBase* self, QXObjectBase* other, int32_t id);

// Destroys every instance the target names (inactive ones are skipped). With
// executeEvent the Destroy and Clean Up events run, without it only Clean Up. A managed
// instance in a running rollback game only has its destruction deferred, unless
// noDefer.
void Instance_Destroy(QXObjectBase* self, QXObjectBase* other, int target, bool executeEvent, bool noDefer);
// Creation on a layer, by layer id or by layer name; null when the object or the
// layer does not exist (a missing name is a runtime error, a missing id a log line).
CInstance* Instance_CreateLayer(int objectIndex, float x, float y, int layerId, QXObjectBase* sequenceInstance,
                                QXObjectBase* initStruct);
CInstance* Instance_CreateLayerByName(int objectIndex, float x, float y, const char* layerName,
                                      QXObjectBase* sequenceInstance, QXObjectBase* initStruct);
// position_destroy and position_change: every instance of the room whose precise
// point test holds at (x, y).
void Instance_DestroyAtPosition(float x, float y);
void Instance_ChangeAtPosition(float x, float y, int newIndex, bool performEvents);

constexpr int INSTANCE_NONE = -4;
// The reference of the instance, or the real -4 for none.
void RValue_SetInstanceOrNone(RValue* result, const CInstance* inst);

// --- state shared with the rollback layer ----------------------------------------------------
// Nothing turns rollback on until the rollback layer exists: destruction is then
// never deferred.
struct RollbackDestroyState {
  bool active = false;       // a rollback game is running
  int32_t destroyFrame = 0;  // stamped on instances whose destruction is deferred
  int32_t deferredDestroyCount = 0;
  bool operator==(const RollbackDestroyState&) const = default;
};

// The region of the latest region built-in.
struct GameRegion {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool inside = false;
  bool operator==(const GameRegion&) const = default;
};

struct GameFunctionState {
  // The instances of the room's lists as they stand when a built-in starts. They are
  // refilled on every use: instances made or removed since the last use (creation, the
  // removal pass, a room change) never mark them out of date, so a kept list could
  // miss new instances or hold freed ones.
  InstanceArray activeSnapshot;
  InstanceArray deactivatedSnapshot;
  GameRegion region;
  RollbackDestroyState rollbackDestroy;
  bool operator==(const GameFunctionState&) const = default;
};
extern GameFunctionState g_GameFunctions;
// Frees the snapshots: the start values.
void GameFunctions_ResetState();

