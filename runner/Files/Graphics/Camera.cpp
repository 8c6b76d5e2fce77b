// Cameras, the camera manager and the collector proxy that keeps camera scripts alive.
#include "Files/Graphics/Camera.h"

#include <cmath>
#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Script/Script.h"
#include "Platform/MemoryManager.h"

// The collector's view of a camera: a root while the camera lives, it marks the
// camera's three script values so that method values stored as scripts stay alive.
class Camera_GCProxy : public QXObjectBase {
 public:
  explicit Camera_GCProxy(CCamera* camera) : QXObjectBase(0, VALUE_UNSET), m_pCamera(camera) {
    m_pClassName = "Camera_GCProxy";
    RegisterWithCollector(OBJECT_KIND_CONTAINER);
  }
  bool Mark(uint32_t* bitset, int bitsetSize) override {
    if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
    if (m_pCamera) {
      RValue_GCMarkFrom(&m_pCamera->m_beginScript, this);
      RValue_GCMarkFrom(&m_pCamera->m_endScript, this);
      RValue_GCMarkFrom(&m_pCamera->m_updateScript, this);
    }
    return true;
  }
  void Free(bool keepSmallMap) override {
    ClearWeakRefs();
    FreeSlots(keepSmallMap, nullptr);
    delete this;
  }
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override {
    FreeSlots(keepSmallMap, deferred);
    delete this;
  }

  CCamera* m_pCamera;
};

CameraState g_Camera;

CameraState::CameraState() {
  for (int32_t& s : viewCacheStamp) s = -1;
}

bool CameraState::operator==(const CameraState& other) const {
  if (!(manager == other.manager) || defaultCameraId != other.defaultCameraId) return false;
  for (int i = 0; i < CAMERA_VIEW_CACHE_SIZE; ++i)
    if (viewCacheStamp[i] != other.viewCacheStamp[i]) return false;
  return true;
}

namespace {
constexpr float kDegToRad = MATRIX_DEG_TO_RAD;
constexpr uint32_t kUnfollowable = INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED | INSTFLAG_DESTROY_DEFERRED;

inline uint32_t KindOf(const RValue* v) { return v->kind & KIND_MASK; }

inline void SetNoScript(RValue* v) { RValue_InitReal(v, -1); }

// The script value as a number: -1 for a method value (which a saved state cannot hold).
int32_t ScriptNumber(const RValue* v) { return KindOf(v) == VALUE_OBJECT ? -1 : QXGetArgInt32(v, 0); }

void Inverse(float out[16], const float m[16]) {
  std::memcpy(out, m, 16 * sizeof(float));
  Matrix_Inverse(out);
}

// The followed instance, or null: the first live instance of an object, or a live
// instance by id.
CInstance* FollowedInstance(int32_t target) {
  if (target < 0) return nullptr;
  if (target < 100000) {
    CObject* object = Object_FindByIndex(target);
    if (!object) return nullptr;
    for (CObjectInstanceNode* n = object->m_instances.first; n; n = n->next) {
      if (n->inst && !(n->inst->m_instFlags & kUnfollowable)) return n->inst;
    }
    return nullptr;
  }
  CInstance* inst = CInstance_FindById(target);
  return inst && !(inst->m_instFlags & kUnfollowable) ? inst : nullptr;
}

// One axis of following: the new left (top) edge for a view of the given size.
float FollowAxis(float p, float border, float size, float edge) {
  if (2.0f * border >= size) return p - size * 0.5f;
  if (p - border < edge) return p - border;
  if (p + border > edge + size) return p + border - size;
  return edge;
}

float ClampToRoom(float n, float size, int roomSize, bool haveRoom) {
  n = std::fmax(0.0f, n);
  if (haveRoom && n + size > (float)roomSize) n = (float)roomSize - size;
  return n;
}

float LimitSpeed(float n, float current, float speed) {
  if (speed < 0) return n;
  if (current > n && current - n > speed) n = current - speed;
  if (n > current && n - current > speed) n = current + speed;
  return n;
}

// Saved-state values.
void WriteS32(IBuffer* b, int32_t v) {
  RValue r;
  RValue_InitReal(&r, v);
  b->Write(BUFFER_S32, &r);
}
void WriteF32(IBuffer* b, float v) {
  RValue r;
  RValue_InitReal(&r, v);
  b->Write(BUFFER_F32, &r);
}
// false when the buffer ran out.
bool ReadS32(IBuffer* b, int32_t* out) {
  RValue r;
  RValue_InitUndefined(&r);
  if (b->Read(BUFFER_S32, &r) != 0) return false;
  *out = RValue_AsInt32(&r);
  return true;
}
bool ReadF32(IBuffer* b, float* out) {
  RValue r;
  RValue_InitUndefined(&r);
  if (b->Read(BUFFER_F32, &r) != 0) return false;
  *out = (float)RValue_AsReal(&r);
  return true;
}
}  // namespace

// --- CCamera -------------------------------------------------------------------------------------------

CCamera::CCamera() {
  for (float* m : {m_projection, m_view, m_viewProjection, m_invProjection, m_invView, m_invViewProjection})
    Matrix_Identity(m);
  SetNoScript(&m_beginScript);
  SetNoScript(&m_endScript);
  SetNoScript(&m_updateScript);
}

CCamera::~CCamera() {
  if (Camera_GCProxy* proxy = m_pProxy) {
    m_pProxy = nullptr;
    proxy->m_pCamera = nullptr;
    ObjectContainer_Remove(proxy);
    // A proxy the collector never registered (collection off) is never freed by it.
    if (proxy->m_gcIndex < 0) proxy->Free(false);
  }
  for (RValue* v : {&m_beginScript, &m_endScript, &m_updateScript}) {
    RValue_Clear(v);
    RValue_InitUndefined(v);
  }
}

void CCamera::BuildViewProjection(float cx, float cy) {
  const float a = -m_viewAngle * kDegToRad;
  const float eye[3] = {cx, cy, -CAMERA_ORTHO_EYE_DISTANCE};
  const float target[3] = {cx, cy, 0.0f};
  const float up[3] = {std::sin(a), std::cos(a), 0.0f};
  float view[16], projection[16];
  Matrix_Build_LookAt(view, eye, target, up);
  // An empty rectangle gives the identity projection: nothing is divided by it.
  Matrix_Build_Ortho(projection, m_viewWidth, m_viewHeight, 0.0f, CAMERA_FAR_PLANE);
  SetViewMatrix(view);
  SetProjectionMatrix(projection);
  m_dirty = false;
}

void CCamera::BuildPerspectiveViewProjection(float cx, float cy) {
  // The plane's height is the aspect: an empty rectangle has none, and keeps the
  // matrices it had.
  if (m_viewWidth != 0.0f) {
    const float a = -m_viewAngle * kDegToRad;
    const float eye[3] = {cx, cy, -m_viewWidth};
    const float target[3] = {cx, cy, 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    float view[16], projection[16];
    Matrix_Build_LookAt(view, eye, target, up);
    Matrix_Build_Perspective(projection, 1.0f, -(m_viewHeight / m_viewWidth), 1.0f, CAMERA_FAR_PLANE);
    SetViewMatrix(view);
    SetProjectionMatrix(projection);
  }
  m_dirty = false;
}

void CCamera::Rebuild() {
  const float cx = m_viewX + m_viewWidth * 0.5f, cy = m_viewY + m_viewHeight * 0.5f;
  // Once a projection with a perspective term was set, moving keeps it perspective
  // (a term that is not a number counts as one).
  if (m_projection[11] == 0.0f) {
    BuildViewProjection(cx, cy);
  } else {
    BuildPerspectiveViewProjection(cx, cy);
  }
}

void CCamera::SetViewMatrix(const float m[16]) {
  std::memcpy(m_view, m, sizeof m_view);
  Inverse(m_invView, m_view);
  Matrix_Multiply(m_viewProjection, m_view, m_projection);
  Inverse(m_invViewProjection, m_viewProjection);
  Update2DFlag();
}

void CCamera::SetProjectionMatrix(const float m[16]) {
  std::memcpy(m_projection, m, sizeof m_projection);
  Inverse(m_invProjection, m_projection);
  Matrix_Multiply(m_viewProjection, m_view, m_projection);
  Inverse(m_invViewProjection, m_viewProjection);
  Update2DFlag();
}

void CCamera::Update2DFlag() {
  const float* p = m_projection;
  m_is2D = p[11] == 0.0f && p[4] == 0.0f && p[8] == 0.0f && p[1] == 0.0f && p[9] == 0.0f && p[2] == 0.0f &&
           p[6] == 0.0f && m_view[2] == 0.0f && m_view[6] == 0.0f;
}

void CCamera::Apply() {
  if (m_dirty) Rebuild();
  Graphics_ApplyCamera(m_view, m_projection, m_invView, m_invViewProjection);
  float device[16];
  Matrix_FlipY(device, m_projection);
  GR_Matrix_Set_World_View_Projection(nullptr, m_view, device);
}

bool CCamera::RunScript(const RValue* script) {
  struct EventObjectScope {
    int saved = g_Error.eventObjectIndex;
    ~EventObjectScope() { g_Error.eventObjectIndex = saved; }
  } scope;
  g_Error.eventObjectIndex = m_id;
  CInstance* self = CameraManager().m_pScriptInstance;
  RValue result;
  RValue_InitUndefined(&result);
  struct ResultScope {
    RValue* r;
    ~ResultScope() { RValue_DestroyNoThrow(r); }
  } release{&result};
  if (KindOf(script) == VALUE_OBJECT) {
    // Like a script by index, a method runs only with the script instance as self:
    // before a room has started there is none, and compiled code needs a self.
    if (self) CallMethodValueSelf(self, &result, script, 0, nullptr);
    return true;
  }
  const int32_t n = QXGetArgInt32(script, 0);
  if (n == -1) return false;
  if (self) Script_CallByIndex(n, self, self, 0, &result, nullptr);
  return true;
}

void RValue_CheckScriptRef(const RValue* value, const char* builtinName) {
  switch (KindOf(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      return;
    case VALUE_OBJECT:
      if (value->pObj && value->pObj->IsScriptRef()) return;
      break;
    default:
      break;
  }
  ReportRuntimeError("%s :: invalid script reference", builtinName);
}

void CCamera::SetScript(RValue* slot, const RValue* script, const char* builtinName) {
  RValue_CheckScriptRef(script, builtinName);
  const uint32_t kind = KindOf(script);
  if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL &&
      !(kind == VALUE_OBJECT && script->pObj && script->pObj->IsScriptRef())) {
    return;  // refused while errors are suppressed
  }
  // Without the collector's root container nothing could keep the proxy alive, and
  // no collection runs that would need it.
  if (kind == VALUE_OBJECT && !m_pProxy && g_Globals.rootContainer) {
    m_pProxy = new Camera_GCProxy(this);
    GC_AddRoot(m_pProxy);
  }
  GCRoots_Push(m_pProxy);
  RValue_Assign(slot, script);
  GCRoots_Pop(1);
}

void CCamera::CopyFrom(const CCamera* other) {
  std::memcpy(m_projection, other->m_projection, sizeof m_projection);
  std::memcpy(m_view, other->m_view, sizeof m_view);
  std::memcpy(m_viewProjection, other->m_viewProjection, sizeof m_viewProjection);
  std::memcpy(m_invProjection, other->m_invProjection, sizeof m_invProjection);
  std::memcpy(m_invView, other->m_invView, sizeof m_invView);
  std::memcpy(m_invViewProjection, other->m_invViewProjection, sizeof m_invViewProjection);
  m_viewX = other->m_viewX;
  m_viewY = other->m_viewY;
  m_viewWidth = other->m_viewWidth;
  m_viewHeight = other->m_viewHeight;
  m_viewAngle = other->m_viewAngle;
}

void CCamera::Update() {
  if (!RunScript(&m_updateScript)) {
    if (CInstance* inst = FollowedInstance(m_target)) {
      const float hw = m_viewWidth * 0.5f, hh = m_viewHeight * 0.5f;
      if (inst->m_instFlags & INSTFLAG_BBOX_DIRTY) inst->Compute_BoundingBox(true);
      const float px = std::floor(inst->x), py = std::floor(inst->y);
      const CRoom* room = g_Room.current;
      float nx = FollowAxis(px, m_borderX, m_viewWidth, m_viewX);
      float ny = FollowAxis(py, m_borderY, m_viewHeight, m_viewY);
      // A view larger than the room ends beyond its left (top) edge.
      nx = ClampToRoom(nx, m_viewWidth, room ? room->m_width : 0, room != nullptr);
      ny = ClampToRoom(ny, m_viewHeight, room ? room->m_height : 0, room != nullptr);
      nx = LimitSpeed(nx, m_viewX, m_speedX);
      ny = LimitSpeed(ny, m_viewY, m_speedY);
      m_viewX = nx;
      m_viewY = ny;
      if (m_projection[11] == 0.0f) {
        BuildViewProjection(nx + hw, ny + hh);
      } else {
        BuildPerspectiveViewProjection(nx + hw, ny + hh);
      }
    }
  }
  if (m_dirty) Rebuild();
}

void CCamera::GetProjMatrix(float out[16]) const { std::memcpy(out, m_projection, sizeof m_projection); }
void CCamera::GetViewMatrix(float out[16]) const { std::memcpy(out, m_view, sizeof m_view); }
void CCamera::GetViewProjMatrix(float out[16]) const { std::memcpy(out, m_viewProjection, sizeof m_viewProjection); }
void CCamera::GetInvViewProjMatrix(float out[16]) const {
  std::memcpy(out, m_invViewProjection, sizeof m_invViewProjection);
}

void CCamera::WriteState(IBuffer* b) const {
  WriteS32(b, m_id);
  for (const float* m : {m_projection, m_view, m_viewProjection, m_invProjection, m_invView, m_invViewProjection})
    for (int i = 0; i < 16; ++i) WriteF32(b, m[i]);
  for (float f : {m_viewX, m_viewY, m_viewWidth, m_viewHeight, m_speedX, m_speedY, m_borderX, m_borderY, m_viewAngle})
    WriteF32(b, f);
  WriteS32(b, m_target);
  WriteS32(b, ScriptNumber(&m_beginScript));
  WriteS32(b, ScriptNumber(&m_endScript));
  WriteS32(b, ScriptNumber(&m_updateScript));
  WriteS32(b, m_is2D ? 1 : 0);
  WriteS32(b, m_dirty ? 1 : 0);
}

bool CCamera::ReadState(IBuffer* b) {
  if (!ReadS32(b, &m_id)) return false;
  for (float* m : {m_projection, m_view, m_viewProjection, m_invProjection, m_invView, m_invViewProjection})
    for (int i = 0; i < 16; ++i)
      if (!ReadF32(b, &m[i])) return false;
  for (float* f : {&m_viewX, &m_viewY, &m_viewWidth, &m_viewHeight, &m_speedX, &m_speedY, &m_borderX, &m_borderY,
                   &m_viewAngle})
    if (!ReadF32(b, f)) return false;
  int32_t v[6];
  for (int32_t& x : v)
    if (!ReadS32(b, &x)) return false;
  m_target = v[0];
  // Method values cannot be saved: they come back as numbers (-1, no script).
  RValue_SetReal(&m_beginScript, v[1]);
  RValue_SetReal(&m_endScript, v[2]);
  RValue_SetReal(&m_updateScript, v[3]);
  m_is2D = v[4] != 0;
  m_dirty = v[5] != 0;
  return true;
}

// --- CCameraManager -------------------------------------------------------------------------------

void CCameraManager::Grow(int32_t count) {
  if (count <= m_slotCount && m_ppSlots) return;
  if (count < m_slotCount) count = m_slotCount;
  CCamera** slots = (CCamera**)MemRealloc_CodeMain(m_ppSlots, sizeof(CCamera*) * (size_t)count);
  const int32_t had = m_ppSlots ? m_slotCount : 0;
  for (int32_t i = had; i < count; ++i) slots[i] = nullptr;
  m_ppSlots = slots;
  m_slotCount = count;
}

void CCameraManager::Place(CCamera* camera, int32_t slot) {
  camera->m_id = slot;
  m_ppSlots[slot] = camera;
  m_lookupCache = slot;
}

CCamera* CCameraManager::CreateCamera() {
  Grow(m_slotCount);
  CCamera* camera = new CCamera();
  for (int32_t i = 0; i < m_slotCount; ++i) {
    if (!m_ppSlots[i]) {
      Place(camera, i);
      return camera;
    }
  }
  const int32_t first = m_slotCount;
  Grow(m_slotCount * 2);
  Place(camera, first);
  return camera;
}

bool CCameraManager::AddCameraAt(CCamera* camera, int index) {
  if (index == -1) {
    Grow(m_slotCount);
    for (int32_t i = 0; i < m_slotCount; ++i) {
      if (!m_ppSlots[i]) {
        Place(camera, i);
        return true;
      }
    }
    const int32_t first = m_slotCount;
    Grow(m_slotCount * 2);
    Place(camera, first);
    return true;
  }
  // Ids come from saved data: one beyond the limit would have the slots grow without bound.
  if (index < 0 || index >= CAMERA_SLOT_LIMIT) return false;
  if (index >= m_slotCount) {
    const int32_t doubled = m_slotCount * 2;
    Grow(index >= doubled ? index + 16 : doubled);
  }
  Grow(m_slotCount);
  if (m_ppSlots[index]) DestroyCamera(index);
  Place(camera, index);
  return true;
}

int CCameraManager::FindSlot(int id) {
  if (id == -1 || !m_ppSlots) return -1;
  if (m_lookupCache >= 0 && m_lookupCache < m_slotCount && m_ppSlots[m_lookupCache] &&
      m_ppSlots[m_lookupCache]->m_id == id)
    return m_lookupCache;
  for (int32_t i = 0; i < m_slotCount; ++i) {
    if (m_ppSlots[i] && m_ppSlots[i]->m_id == id) {
      m_lookupCache = i;
      return i;
    }
  }
  return -1;
}

CCamera* CCameraManager::GetCamera(int id) {
  if (m_ppSlots && m_lookupCache >= 0 && m_lookupCache < m_slotCount) {
    CCamera* c = m_ppSlots[m_lookupCache];
    if (c && c->m_id == id) return c;
  }
  for (CCamera* c : m_viewCameras)
    if (c && c->m_id == id) return c;
  if (id == -1) return nullptr;
  const int slot = FindSlot(id);
  return slot >= 0 ? m_ppSlots[slot] : nullptr;
}

void CCameraManager::DestroyCamera(int id) {
  if (id == -1) return;
  const int slot = FindSlot(id);
  if (slot < 0) return;
  CCamera* camera = m_ppSlots[slot];
  if (camera == m_pActiveCamera) m_pActiveCamera = nullptr;
  if (camera == m_pFallbackCamera) m_pFallbackCamera = nullptr;
  SurfaceStack_ForgetCamera(camera->m_id);
  // No view entry may keep pointing at it, with or without a room to refresh them from.
  for (CCamera*& c : m_viewCameras)
    if (c == camera) c = nullptr;
  delete camera;
  m_ppSlots[slot] = nullptr;
  if (m_lookupCache == slot) m_lookupCache = -1;
  RefreshViewCameras();
}

CCamera* CCameraManager::CopyCamera(int id) {
  const CCamera* source = GetCamera(id);
  if (!source) return nullptr;
  CCamera* c = CreateCamera();
  c->m_viewX = source->m_viewX;
  c->m_viewY = source->m_viewY;
  c->m_viewWidth = source->m_viewWidth;
  c->m_viewHeight = source->m_viewHeight;
  c->m_speedX = source->m_speedX;
  c->m_speedY = source->m_speedY;
  c->m_borderX = source->m_borderX;
  c->m_borderY = source->m_borderY;
  c->m_viewAngle = source->m_viewAngle;
  c->m_target = source->m_target;
  c->SetBeginScript(&source->m_beginScript);
  c->SetEndScript(&source->m_endScript);
  c->SetUpdateScript(&source->m_updateScript);
  c->SetViewMatrix(source->m_view);
  c->SetProjectionMatrix(source->m_projection);
  c->m_temporary = true;
  c->m_persistent = source->m_persistent;
  return c;
}

CCamera* CCameraManager::CreateCameraFromView(const CRoomView* view) {
  if (!view) return nullptr;
  CCamera* c = CreateCamera();
  c->m_viewX = view->x;
  c->m_viewY = view->y;
  c->m_viewWidth = view->width;
  c->m_viewHeight = view->height;
  c->m_speedX = (float)view->speedX;
  c->m_speedY = (float)view->speedY;
  c->m_borderX = (float)view->borderX;
  c->m_borderY = (float)view->borderY;
  c->m_viewAngle = 0;
  c->m_target = view->followObject;
  c->BuildViewProjection(c->m_viewX + c->m_viewWidth * 0.5f, c->m_viewY + c->m_viewHeight * 0.5f);
  return c;
}

void CCameraManager::RefreshViewCameras() {
  const CRoom* room = g_Room.current;
  if (!room) return;
  const int slot = FindSlot(g_Camera.defaultCameraId);
  m_viewCameras[0] = slot >= 0 ? m_ppSlots[slot] : nullptr;
  for (int v = 0; v < ROOM_VIEW_COUNT; ++v) {
    const int id = room->m_views[v].cameraId;
    const int s = id == -1 ? -1 : FindSlot(id);
    m_viewCameras[v + 1] = s >= 0 ? m_ppSlots[s] : nullptr;
  }
}

CCamera* CCameraManager::GetDefaultCamera() {
  if (!m_pFallbackCamera) m_pFallbackCamera = CreateCamera();
  return m_pFallbackCamera;
}

void CCameraManager::Init() {
  if (!m_pScriptInstance) m_pScriptInstance = new CInstance(0, 0, 0, g_Objects.internalIndex, false);
  RefreshViewCameras();
}

void CCameraManager::ReleaseScriptInstance() {
  CInstance* inst = m_pScriptInstance;
  m_pScriptInstance = nullptr;
  // One the collector knows it reclaims now that it is no root; one it never
  // registered (collection off) goes at once.
  if (inst && inst->m_gcIndex < 0) inst->Free(false);
}

void CCameraManager::RoomEnd() {
  ReleaseScriptInstance();
  for (int32_t i = 0; m_ppSlots && i < m_slotCount; ++i) {
    CCamera* c = m_ppSlots[i];
    if (c && c->m_temporary && !c->m_persistent) DestroyCamera(c->m_id);
  }
  for (CCamera*& c : m_viewCameras) c = nullptr;
}

void CCameraManager::FreeAll() {
  for (int32_t i = 0; m_ppSlots && i < m_slotCount; ++i) {
    delete m_ppSlots[i];
    m_ppSlots[i] = nullptr;
  }
  m_pActiveCamera = nullptr;
  m_pScriptInstance = nullptr;
  m_lookupCache = -1;
  m_pFallbackCamera = nullptr;
  // The view entries pointed at the cameras just freed.
  for (CCamera*& c : m_viewCameras) c = nullptr;
}

void CCameraManager::WriteState(IBuffer* b) const {
  WriteS32(b, m_slotCount);
  for (int32_t i = 0; i < m_slotCount; ++i) {
    const CCamera* c = m_ppSlots ? m_ppSlots[i] : nullptr;
    WriteS32(b, c ? 1 : 0);
    if (c) c->WriteState(b);
  }
}

bool CCameraManager::ReadState(IBuffer* b) {
  for (int32_t i = 0; m_ppSlots && i < m_slotCount; ++i)
    if (m_ppSlots[i]) DestroyCamera(m_ppSlots[i]->m_id);
  int32_t n = 0;
  if (!ReadS32(b, &n) || n < 0 || n > CAMERA_SLOT_LIMIT) return false;
  for (int32_t i = 0; i < n; ++i) {
    int32_t present = 0;
    if (!ReadS32(b, &present)) return false;
    if (!present) continue;
    CCamera* c = new CCamera();
    if (!c->ReadState(b)) {
      delete c;
      return false;
    }
    // A camera that cannot be placed (an id below -1 or past the limit) is dropped.
    if (!AddCameraAt(c, c->m_id)) delete c;
  }
  return true;
}

int CreateDefaultCamera() {
  CCamera* c = CameraManager().CreateCamera();
  g_Camera.defaultCameraId = c->GetID();
  return g_Camera.defaultCameraId;
}

// --- hooks ---------------------------------------------------------------------------------------------

void Camera_Reset() {
  CameraManager().FreeAll();
  CreateDefaultCamera();
}

bool Camera_GetInverseViewProjection(int cameraId, float matrix[16]) {
  CCamera* c = CameraManager().GetCamera(cameraId);
  if (!c) return false;
  if (c->IsDirty()) c->Update();
  c->GetInvViewProjMatrix(matrix);
  return true;
}

void Camera_AddGCRoots(int generation) {
  CInstance* inst = CameraManager().m_pScriptInstance;
  if (inst && generation >= 0 && generation < GC_NUM_GENERATIONS) g_GC.generations[generation].AddRoot(inst);
}

void Camera_ResetState() {
  CameraState& s = g_Camera;
  s.manager.RoomEnd();
  s.manager.FreeAll();
  MemFree(s.manager.m_ppSlots);
  s.manager = CCameraManager{};
  s.defaultCameraId = -1;
  for (int32_t& stamp : s.viewCacheStamp) stamp = -1;
  const CCamera fresh;
  for (CCamera& entry : s.viewCache) entry.CopyFrom(&fresh);
}
