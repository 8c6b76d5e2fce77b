#pragma once
// Cameras: a camera turns a rectangle of the room (position, size, rotation) into the
// view and projection matrices the device draws with. Every view of a room names one,
// drawing without views uses the default camera, and surfaces, the GUI pass and the
// window-to-room conversions ask cameras for their matrices. A camera can follow an
// instance within a border at a limited speed, or run an update script instead, and
// runs a begin and an end script around each view it draws.
//
// The manager hands out ids (the lowest free slot); a small cache spares the matrix
// builds when the same 2D rectangle is set up frame after frame. Matrices are those of
// Matrix.h; a camera's projection keeps room y growing downwards in its own space and
// is flipped in y on its way to the device. Game thread only.
#include <cstdint>

#include "Files/Code/RValue.h"

class CInstance;
class IBuffer;
class Camera_GCProxy;
struct CRoomView;

constexpr float CAMERA_FAR_PLANE = 32000.0f;
constexpr float CAMERA_ORTHO_EYE_DISTANCE = 16000.0f;

class CCamera {
 public:
  CCamera();
  ~CCamera();
  CCamera(const CCamera&) = delete;
  CCamera& operator=(const CCamera&) = delete;

  // The orthographic (or perspective) view and projection around a centre; clear dirty.
  void BuildViewProjection(float centreX, float centreY);
  void BuildPerspectiveViewProjection(float centreX, float centreY);
  // From the rectangle and angle, perspective when the projection has a perspective term.
  void Rebuild();
  // Store a matrix and everything derived from it (product, inverses, the 2D flag).
  void SetViewMatrix(const float m[16]);
  void SetProjectionMatrix(const float m[16]);
  // Rebuilds when dirty, then makes the matrices the device's and sets the view area
  // and clip rectangle from them.
  void Apply();
  // The per-step update: the update script, else following the target.
  void Update();
  bool RunBeginScript() { return RunScript(&m_beginScript); }
  bool RunEndScript() { return RunScript(&m_endScript); }
  // Runs a script value (-1 none, a script index or a method value) with the manager's
  // script instance as self and event_object reading the camera's id; true when
  // something was called.
  bool RunScript(const RValue* script);
  // Check and store a script; an invalid one raises "<built-in> :: invalid script
  // reference" and nothing is stored.
  void SetBeginScript(const RValue* script) { SetScript(&m_beginScript, script, "camera_set_begin_script"); }
  void SetEndScript(const RValue* script) { SetScript(&m_endScript, script, "camera_set_end_script"); }
  void SetUpdateScript(const RValue* script) { SetScript(&m_updateScript, script, "camera_set_update_script"); }
  // The six matrices, the rectangle and the angle; nothing else.
  void CopyFrom(const CCamera* other);
  void Update2DFlag();
  // One camera record of the saved game state; false when the buffer ran out.
  void WriteState(IBuffer* buffer) const;
  bool ReadState(IBuffer* buffer);

  int32_t GetID() const { return m_id; }
  float GetViewX() const { return m_viewX; }
  float GetViewY() const { return m_viewY; }
  float GetViewWidth() const { return m_viewWidth; }
  float GetViewHeight() const { return m_viewHeight; }
  float GetViewAngle() const { return m_viewAngle; }
  bool Is2D() const { return m_is2D; }
  bool IsDirty() const { return m_dirty; }
  // The setters do not mark the camera dirty: callers that need a rebuild say so.
  void SetViewX(float v) { m_viewX = v; }
  void SetViewY(float v) { m_viewY = v; }
  void SetViewWidth(float v) { m_viewWidth = v; }
  void SetViewHeight(float v) { m_viewHeight = v; }
  void SetViewAngle(float v) { m_viewAngle = v; }
  void GetProjMatrix(float out[16]) const;
  void GetViewMatrix(float out[16]) const;
  void GetViewProjMatrix(float out[16]) const;
  void GetInvViewProjMatrix(float out[16]) const;

  Camera_GCProxy* m_pProxy = nullptr;  // made when a method value is first stored
  float m_projection[16];
  float m_view[16];
  float m_viewProjection[16];  // view x projection
  float m_invProjection[16];
  float m_invView[16];
  float m_invViewProjection[16];
  float m_viewX = 0, m_viewY = 0, m_viewWidth = 0, m_viewHeight = 0;
  float m_speedX = 0, m_speedY = 0;  // most movement per update while following; negative: any
  float m_borderX = 0, m_borderY = 0;
  float m_viewAngle = 0;  // degrees
  int32_t m_target = -1;  // -1 none, below 100000 an object, else an instance id
  int32_t m_id = -1;
  RValue m_beginScript, m_endScript, m_updateScript;
  bool m_is2D = true;
  bool m_dirty = false;
  bool m_temporary = false;   // made for the running room from a template's camera
  bool m_persistent = false;  // that room is persistent

 private:
  void SetScript(RValue* slot, const RValue* script, const char* builtinName);
};

class CCameraManager {
 public:
  // A new camera in the lowest empty slot (the slots double when none is empty).
  CCamera* CreateCamera();
  // Places a camera read from saved state at a slot (-1: as CreateCamera places);
  // false, the camera not placed, for an index below -1 or past the slot limit.
  bool AddCameraAt(CCamera* camera, int index);
  int FindSlot(int id);
  CCamera* GetCamera(int id);
  void DestroyCamera(int id);
  // A new temporary camera copied from the one with that id; null when none.
  CCamera* CopyCamera(int id);
  // A camera for a view of a room template; null for none.
  CCamera* CreateCameraFromView(const CRoomView* view);
  void RefreshViewCameras();
  // The fallback camera, made on the first call.
  CCamera* GetDefaultCamera();
  void SetActiveCamera(int id) { m_pActiveCamera = GetCamera(id); }
  CCamera* GetActiveCamera() const { return m_pActiveCamera; }
  // Room start: the script instance, then the view cameras.
  void Init();
  // Room end: the script instance goes, and the temporary cameras of a room that is
  // not persistent.
  void RoomEnd();
  // Game (re)load: every camera destroyed; the slot count stays.
  void FreeAll();
  // The camera part of the saved game state; reading replaces every camera and is
  // false when the data is damaged (what was read before stays).
  void WriteState(IBuffer* buffer) const;
  bool ReadState(IBuffer* buffer);

  CCamera* m_pActiveCamera = nullptr;
  CInstance* m_pScriptInstance = nullptr;  // self and other of camera scripts
  CCamera** m_ppSlots = nullptr;           // m_slotCount entries once allocated
  CCamera* m_viewCameras[9] = {};  // 0: the default camera; 1-8: the room's views 0-7
  int32_t m_slotCount = 1;
  int32_t m_lookupCache = -1;
  CCamera* m_pFallbackCamera = nullptr;

  bool operator==(const CCameraManager&) const = default;

 private:
  void Grow(int32_t count);
  void Place(CCamera* camera, int32_t slot);
  void ReleaseScriptInstance();
};

// The 2D view cache: recently built 2D rectangles with their matrices.
constexpr int CAMERA_VIEW_CACHE_SIZE = 16;
// Camera slots a saved game may name: ids beyond this are refused, not allocated.
constexpr int32_t CAMERA_SLOT_LIMIT = 1 << 16;

struct CameraState {
  CCameraManager manager;
  int32_t defaultCameraId = -1;  // the camera that draws the room when views are off
  CCamera viewCache[CAMERA_VIEW_CACHE_SIZE];
  int32_t viewCacheStamp[CAMERA_VIEW_CACHE_SIZE];  // frame of the last use, -1 free
  CameraState();
  // The cache's entries count only while in use.
  bool operator==(const CameraState& other) const;
};
extern CameraState g_Camera;
inline CCameraManager& CameraManager() { return g_Camera.manager; }

// Raises "<built-in> :: invalid script reference" unless the value can name a script
// (a number, a bool or a method value).
void RValue_CheckScriptRef(const RValue* value, const char* builtinName);

// --- view set-up ---
// Makes the default camera (game data load, after every camera was freed); its id.
int CreateDefaultCamera();
// Points the default camera (or the fallback camera) at a rectangle and makes it the
// active camera; answers the camera that was active before.
CCamera* SetDefaultCameraView(float x, float y, float width, float height, float angle);
// Sets a camera to a rectangle and applies it; 2D rectangles come from the cache.
void Camera_SetupView(float x, float y, float width, float height, float angle, CCamera* camera);
// Viewport, projection, view and clip rectangle of the GUI pass.
void SetupGUIView();

// --- hooks of the rest of the runner ---
// Before the game data is read again (current runtime): every camera freed and the
// default camera made.
void Camera_Reset();
// A camera's inverse view-projection (a camera whose view settings changed is updated
// first); false when no camera has that id. It maps the unit square onto the view's
// area in the room: (-1, +1) to the view's bottom-left corner, (+1, -1) to its top-right.
bool Camera_GetInverseViewProjection(int cameraId, float matrix[16]);
// The marking step: the camera script instance joins the generation's roots.
void Camera_AddGCRoots(int generation);
// The camera and view built-ins; the first entries of the function table.
void Camera_RegisterFunctions();
// Back to the state of a process start: every camera and the script instance gone,
// one empty slot, no default camera, the view cache free.
void Camera_ResetState();
