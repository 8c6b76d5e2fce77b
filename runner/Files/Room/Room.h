#pragma once
// The room record: its settings and views, the instance creation records it was
// loaded with, the active and deactivated instance lists (oldest first, new instances
// at the tail), making an instance inside the room and the removal pass for destroyed
// instances. Rooms are loaded from the "ROOM" chunk as templates; starting a room
// copies its template into a running record (Files/Run/GameStart.h). The layers of a
// room are Files/Room/Layer.h's.
#include <cstdint>

#include "Files/Object/WalkLookahead.h"
#include "Files/Run/PointerArray.h"

class CInstance;
struct CLayer;
struct CLayerElementBase;
struct GameFileChunk;
struct RoomLayerMaps;

// The pending room change, read after every step stage and at the end of each frame:
// -1 none, 0 or more a room index, -100 end the game, -200 restart, -300 load a saved
// game, -400 end the game after an error. Scripts never change rooms or end the game
// on the spot: they set this request (Files/Run/RoomChange.h).
constexpr int ROOM_CHANGE_NONE = -1;
constexpr int ROOM_CHANGE_END_GAME = -100;
constexpr int ROOM_CHANGE_RESTART = -200;
constexpr int ROOM_CHANGE_LOAD_GAME = -300;
constexpr int ROOM_CHANGE_ABORT = -400;

struct CRoomInstanceList {
  CInstance* head = nullptr;
  CInstance* tail = nullptr;
  int count = 0;
  WalkLookahead lookahead;  // the instances in list order, by CInstance::m_roomSlot
};

// A view of the room: the area it shows (room coordinates, angle in degrees), the
// port it is drawn to, how it follows an object and, under the current runtime, the
// camera that draws it.
struct CRoomView {
  bool visible = false;
  float x = 0, y = 0;
  float width = 640, height = 480;
  float angle = 0;
  int32_t cameraId = -1;
  int32_t portX = 0, portY = 0;
  int32_t portWidth = 640, portHeight = 480;
  int32_t borderX = 32, borderY = 32;
  int32_t speedX = -1, speedY = -1;  // -1: unlimited
  int32_t followObject = -1;         // an object index below 100000, else an instance id
  int32_t surfaceId = -1;            // the surface the view draws into, -1 for none
};
constexpr int ROOM_VIEW_COUNT = 8;

// A legacy background slot of the room (the background_* built-in variables).
struct CRoomBackground {
  bool visible = false;
  bool foreground = false;
  int32_t index = -1;  // the background drawn, -1 for none
  float x = 0, y = 0;
  bool htiled = true, vtiled = true;
  float xscale = 1, yscale = 1;
  float hspeed = 0, vspeed = 0;
  int32_t blend = 0xFFFFFF;
  float alpha = 1;
};
constexpr int ROOM_BACKGROUND_COUNT = 8;

// One instance the room creates when it starts, as the "ROOM" chunk describes it. The
// two code fields are positions in the code table (Code_GetByIndex), -1 for none.
struct RoomInstanceRecord {
  float x = 0, y = 0;
  int32_t objectIndex = -1;
  int32_t id = 0;
  int32_t creationCode = -1;
  float xscale = 1, yscale = 1;
  float imageSpeed = 1;
  int32_t imageIndex = 0;
  uint32_t colour = 0xFFFFFFFF;  // blend in the low 24 bits, alpha 0..255 in the high byte
  float angle = 0;
  int32_t preCreateCode = -1;
};

// A legacy tile as the "ROOM" chunk describes it.
struct RoomTileRecord {
  int32_t x = 0, y = 0;
  int32_t backgroundIndex = -1;
  int32_t sourceX = 0, sourceY = 0;
  int32_t width = 0, height = 0;
  int32_t depth = 0;
  int32_t id = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;  // blend in the low 24 bits, alpha 0..255 in the high byte
};

// A legacy tile of a running room.
struct RoomTile {
  float x = 0, y = 0;
  int32_t backgroundIndex = -1;
  int32_t sourceX = 0, sourceY = 0;
  int32_t width = 0, height = 0;
  float depth = 0;
  int32_t id = 0;
  float xscale = 1, yscale = 1;
  uint32_t blend = 0xFFFFFF;
  float alpha = 1;
  bool visible = true;
};

// The room's layers, sorted by ascending depth.
struct CLayerList {
  CLayer* first = nullptr;
  CLayer* last = nullptr;
  int count = 0;
};

// A growable list of ids (sequence elements, layers with effects).
struct RoomIdList {
  int32_t* ids = nullptr;
  int count = 0;
  int capacity = 0;
};

// Flags of a room entry.
constexpr uint32_t ROOM_FLAG_VIEWS_ENABLED = 0x1;
constexpr uint32_t ROOM_FLAG_CLEAR_WITH_WINDOW_COLOUR = 0x2;
constexpr uint32_t ROOM_FLAG_NO_CLEAR_DISPLAY_BUFFER = 0x4;

class CRoom {
 public:
  CRoom();
  // Under the current runtime, performs Clean Up on the instances that are neither
  // destroyed, deactivated nor persistent (marking each 0x80 first); then lets the
  // carried persistent instances go without touching them, hands every other
  // instance to the collector and frees the layers. Nothing thrown by a Clean Up event
  // leaves it.
  ~CRoom();
  CRoom(const CRoom&) = delete;
  CRoom& operator=(const CRoom&) = delete;

  // Back to the settings of a new room (640 x 480, speed 30, colour 0xC0C0C0 shown,
  // not persistent, 8 hidden backgrounds and views), no layers and no run-time tiles;
  // the instance lists are left alone.
  void Clear();
  // Makes this room a copy of another: settings, backgrounds, views, physics settings,
  // the creation code, the layers (Room_CopyLayers) and the instance and tile records:
  // copied when this room owns its records, shared otherwise. With createInstances,
  // one instance per record is made (no events; a record with a negative object, or
  // with the id of a carried persistent instance, is skipped), bound to the layer
  // whose instance element holds its id, and its id appended to the creation-order
  // list; the run-time tiles are made from the tile records.
  void CopyFrom(const CRoom* source, bool clearFirst, bool createInstances);

  // A new instance at the tail of the active list with the next instance id; the
  // depth comes from the object, or is the given one, or is the layer's. The first two
  // put it on a layer by its depth; the third makes it an element of the layer (null
  // without a layer). No events are performed.
  CInstance* CreateInstance(float x, float y, int objectIndex);
  CInstance* CreateInstanceAtDepth(float x, float y, int depth, int objectIndex);
  CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int objectIndex);
  // Links an instance made elsewhere (collector root, active list, id table, its
  // layer, collision relevance, collision index).
  void AddInstance(CInstance* inst);
  // Takes the instance off its layer, out of the room and every table, and hands it to
  // the collector (an instance the collector does not know is deleted).
  void RemoveInstance(CInstance* inst);
  // Takes the instance off its layer and the room's list and out of the id table,
  // keeping it, its object link and its collector root (persistent instances leaving
  // the room).
  void DetachInstance(CInstance* inst);
  // Appends an instance that already belongs to no room to the active list (a carried
  // persistent instance arriving).
  void AppendActive(CInstance* inst);
  // Appends an instance that belongs to no room to the deactivated list, marked as on
  // it (a restored saved game's deactivated instances).
  void AppendDeactivated(CInstance* inst);
  // Forgets the creation-order list (room start has performed its events).
  void ClearCreatedList() { FreeCreatedList(); }
  // The removal pass: every destroyed instance of either list is removed.
  void RemoveDeadInstances();
  // Moves the instances whose active state changed this stage to the matching list
  // (and their elements to the matching end of their layers) and empties the pending
  // activation list.
  void ApplyPendingActivations();
  // Clean Up (12, 0) on every active persistent instance, in list order (game end).
  void PerformCleanUpEvents();

  // A new instance creation record (room_instance_add): x and y truncated, the next
  // instance id; the records become the room's own. Returns the id.
  int32_t AddInstanceRecord(float x, float y, int objectIndex);
  // Forgets the instance creation records (room_instance_clear).
  void ClearInstanceRecords();
  // Once per step: layer offsets scroll, background and sprite elements animate.
  void UpdateLayers();
  // Once per frame, after the draw: each legacy background moves by its speed.
  void ScrollBackgrounds();
  // The ids of the layers whose effect is active (no duplicates) and of the sequence
  // elements whose sequence instance runs.
  void AddEffectLayer(int32_t layerId);
  void RemoveEffectLayer(int32_t layerId);
  void ClearEffectLayers() { m_effectLayers.count = 0; }
  void AddSequenceElement(int32_t elementId);
  void RemoveSequenceElement(int32_t elementId);
  // Resizes the run-time tile array (0 frees it).
  void SetTileCapacity(int capacity);

  // Settings.
  char* m_pName = nullptr;     // owned
  char* m_pCaption = nullptr;  // owned; null for none
  int32_t m_speed = 30;
  bool m_persistent = false;
  int32_t m_width = 640;
  int32_t m_height = 480;
  uint32_t m_colour = 0xC0C0C0;
  bool m_showColour = true;
  bool m_viewsEnabled = false;
  bool m_clearWithWindowColour = false;
  bool m_clearDisplayBuffer = false;
  CRoomView m_views[ROOM_VIEW_COUNT];
  CRoomBackground m_backgrounds[ROOM_BACKGROUND_COUNT];
  int32_t m_creationCode = -1;  // position in the code table, -1 for none
  // Physics settings (the world itself joins with the physics subsystem).
  bool m_physicsEnabled = false;
  int32_t m_gravityX = 0, m_gravityY = 10;
  float m_pixelsToMetres = 0.1f;

  // The instance and tile records: owned by a template (and by a duplicated room),
  // shared by the rooms started from it.
  RoomInstanceRecord* m_pInstanceRecords = nullptr;
  int m_instanceRecordCount = 0;
  RoomTileRecord* m_pTileRecords = nullptr;
  int m_tileRecordCount = 0;
  bool m_ownsRecords = false;
  // Ids of the instances made from the records when the room started, in order, and
  // the code positions of the record each came from: copies, since the creation codes
  // that run meanwhile may change the template's records.
  struct CreatedCodes {
    int32_t creationCode;
    int32_t preCreateCode;
  };
  int32_t* m_pCreatedIds = nullptr;
  CreatedCodes* m_pCreatedCodes = nullptr;
  int m_createdCount = 0;
  // The legacy tiles of a running room.
  RoomTile* m_pTiles = nullptr;
  int m_tileCount = 0;
  int m_tileCapacity = 0;
  int m_lastTileIndex = -1;

  CRoomInstanceList m_active;
  CRoomInstanceList m_deactivated;

  // Layers (Files/Room/Layer.h): the list, the maps of layer ids, element ids and
  // instance ids to layers and elements, and the one-entry cache in front of the
  // element map.
  CLayerList m_layers;
  RoomLayerMaps* m_pLayerMaps = nullptr;
  CLayerElementBase* m_pLastElementFound = nullptr;
  RoomIdList m_sequenceElements;
  RoomIdList m_effectLayers;

 private:
  void Link(CInstance* inst);
  // Collector root, active list, id table, collision relevance and index: what every
  // new instance gets before (or after) its layer.
  void LinkNew(CInstance* inst);
  void FreeRecords();
  void FreeCreatedList();
  void CopyRecords(const CRoom* source);
  void CreateRecordInstances();
};

// --- persistent instances between rooms --------------------------------------------------------
// Filled when a room ends with its persistent instances and the names of their layers
// (null for a layer made at run time), consumed when the next room starts. The names
// are copies: the room they came from may be gone by then. The instances stay
// collector roots while they wait.
struct RoomCarryList {
  CInstance** instances = nullptr;
  char** layerNames = nullptr;
  int count = 0;
  int capacity = 0;
  bool operator==(const RoomCarryList&) const = default;
};

// --- the rooms' state --------------------------------------------------------------------------
struct RoomState {
  // The room being played and its index; null and -1 before the first room starts.
  CRoom* current = nullptr;
  int32_t currentIndex = -1;
  // The last instance id handed out (the next instance gets last + 1) and the last
  // tile id, both set from the game header.
  int32_t lastInstanceId = 100000;  // INSTANCE_ID_BASE
  int32_t lastTileId = 10000000;
  // The persistent instances waiting for the next room.
  RoomCarryList carry;
  // The table of templates by index (it owns its rooms; an index may stay empty) and
  // the room order of the game header.
  CRoom** rooms = nullptr;
  int roomCount = 0;
  int roomCapacity = 0;
  int32_t* order = nullptr;
  int orderCount = 0;
  // The running copies of the templates, by room index (Files/Run/GameStart.h).
  cOwningArrayDelete<CRoom*> runRooms;
  // The pending room change (ROOM_CHANGE_...).
  int changeRequest = ROOM_CHANGE_NONE;
  // The legacy room-transition setting; every room change request resets it to 0.
  int32_t transitionKind = 0;
  // Set while the game-end scripts run.
  bool gameEnding = false;
  // The remote debugger's restart request, which holds game end back; nothing sets it
  // until the debugger link exists.
  bool debuggerRestartPending = false;
  bool operator==(const RoomState&) const = default;
};
extern RoomState g_Room;
// Frees the running copies, the templates, the room order and the carry list (not the
// carried instances: Instance_FreePersistent lets those go first) and puts back the
// start values.
void Room_ResetState();

void Room_SetLastIds(uint32_t lastInstanceId, uint32_t lastTileId);
void RoomCarry_Append(CInstance* inst, const char* layerName);
bool RoomCarry_Contains(const CInstance* inst);
bool RoomCarry_ContainsId(int32_t id);
// Frees the arrays and the names; count 0 (the instances are not touched).
void RoomCarry_Free();

// --- the room table (templates) and the room order ---------------------------------------------
// Rooms by index as the game defines them. The table owns its rooms; an index without
// a room stays empty.
// Appends a room (the table takes it; null leaves the index empty) and returns its index.
int Room_Add(CRoom* room);
// Appends a new empty room named "__newroom<index>" with records of its own; the room
// order is not changed.
int Room_Add();
// Appends a copy of a room (records copied, no instances) named "__newroom<index>";
// -1 for an index without a room.
int Room_Duplicate(int index);
// Replaces room index by a copy of room source (a template: no instances); false, and
// nothing changed, unless both hold rooms.
bool Room_Assign(int index, int source);
// The number of indices in the table, empty ones included.
int Room_Number();
// The number of indices that hold a room.
int Room_Count();
// The lowest index whose room has exactly this name; -1 when none.
int Room_Find(const char* name);
bool Room_Exists(int index);
// The template of a room, or null.
CRoom* Room_Data(int index);
// The room's name; "<undefined>" outside the table or for an empty index.
const char* Room_Name(int index);
// Deletes every room of the table.
void Room_DeleteAll();
// Before the game data is read: no rooms, no room order, and error texts name the
// current room from now on.
void Room_Init();

// The "ROOM" chunk: {u32 count, count u32 entry offsets (0: no room)}; each entry
// {name, caption, width, height, speed, persistent, colour, show colour, creation code,
// u16 flags, s16 format version, offsets of the background, view, instance and tile
// lists, physics words, layer and sequence list offsets}; a list is {u32 count, count
// u32 record offsets}. Views are 14 words, instance records 12 words. A damaged chunk
// fails the load.
bool Room_Load(const GameFileChunk& chunk);
// Hands "ROOM" to Room_Load in the main pass over the game data file.
void Room_RegisterChunkReader();

// The room order of the game header: the order in which rooms follow each other.
void Room_SetOrder(const int32_t* rooms, int count);
// The first and the last room of the order; -1 when it is empty.
int Room_First();
int Room_Last();
// The room after the room's last place in the order (before its first place); -1 for
// the last (first) room, for a room not in the order and when the order holds fewer
// than two rooms.
int Room_Next(int room);
int Room_Previous(int room);

