#pragma once
// The room record as far as instances need it: the active and deactivated instance
// lists (oldest first, new instances at the tail), the persistent flag, making an
// instance inside the room and the removal pass for destroyed instances. Settings,
// views, layers and loading join it with the room subsystem.
#include <cstdint>

class CInstance;

struct CRoomInstanceList {
  CInstance* head = nullptr;
  CInstance* tail = nullptr;
  int count = 0;
};

// A view of the room: the area it shows (room coordinates, angle in degrees) and,
// under the current runtime, the camera that draws it.
struct CRoomView {
  bool visible = false;
  float x = 0, y = 0;
  float width = 0, height = 0;
  float angle = 0;
  int32_t cameraId = -1;
};
constexpr int ROOM_VIEW_COUNT = 8;

class CRoom {
 public:
  CRoom() = default;
  // Takes every instance out of the room (no events) and hands it to the collector.
  ~CRoom();
  CRoom(const CRoom&) = delete;
  CRoom& operator=(const CRoom&) = delete;

  // A new instance at the tail of the active list with the next instance id; the
  // depth comes from the object, or is the given one. No events are performed.
  CInstance* CreateInstance(float x, float y, int objectIndex);
  CInstance* CreateInstanceAtDepth(float x, float y, int depth, int objectIndex);
  // Links an instance made elsewhere (collector root, active list, id table,
  // collision relevance, collision index).
  void AddInstance(CInstance* inst);
  // Takes the instance out of the room and every table, and hands it to the collector
  // (an instance the collector does not know is deleted).
  void RemoveInstance(CInstance* inst);
  // The removal pass: every destroyed instance of either list is removed.
  void RemoveDeadInstances();
  // Moves the instances whose active state changed this stage to the matching list
  // and empties the pending activation list.
  void ApplyPendingActivations();

  bool m_persistent = false;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_viewsEnabled = false;
  CRoomView m_views[ROOM_VIEW_COUNT];
  CRoomInstanceList m_active;
  CRoomInstanceList m_deactivated;

 private:
  void Link(CInstance* inst);
};

// The room being played; null before the first room starts.
extern CRoom* g_pCurrentRoom;
// The last instance id handed out (the next instance gets last + 1) and the last
// tile id, both set from the game header.
extern int32_t g_LastInstanceId;
extern int32_t g_LastTileId;
void Room_SetLastIds(uint32_t lastInstanceId, uint32_t lastTileId);

// --- the room table and the room order ------------------------------------------------------
// Rooms by index as the game defines them. The table owns its rooms; an index whose
// room was deleted stays empty.
// Appends a room (the table takes it) and returns its index.
int Room_Add(CRoom* room);
// The number of indices in the table, deleted rooms included.
int Room_Number();
bool Room_Exists(int index);
// The room at an index, or null.
CRoom* Room_Data(int index);
// Deletes every room of the table.
void Room_DeleteAll();

// The room order of the game header: the order in which rooms follow each other.
void Room_SetOrder(const int32_t* rooms, int count);
// The first and the last room of the order; -1 when it is empty.
int Room_First();
int Room_Last();
// The room after (before) a room in the order; -1 for the last (first) room, for a
// room not in the order and when the order holds fewer than two rooms.
int Room_Next(int room);
int Room_Previous(int room);

// The index of the room being played; -1 before the first room starts.
extern int32_t g_CurrentRoomIndex;
