// The path and room built-ins of the resource group: thin calls into the path table
// and the stored room records.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Camera.h"
#include "Files/Path/Path.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {

#define KW_ARGS RValue &result, QXObjectBase *, QXObjectBase *, int, RValue *args

CPath* PathArg(RValue* args) { return Path_Data(QXGetArgInt32(args, 0)); }

void F_PathExists(KW_ARGS) { RValue_SetReal(&result, Path_Exists(QXGetArgInt32(args, 0)) ? 1 : 0); }
void F_PathGetName(KW_ARGS) {
  const int index = QXGetArgInt32(args, 0);
  const char* name = Path_Exists(index) ? Path_GetName(index) : nullptr;
  RValue_SetStringCopy(&result, name ? name : "<undefined>");
}
void F_PathGetLength(KW_ARGS) {
  CPath* p = PathArg(args);
  RValue_SetReal(&result, p ? p->GetLength() : -1);
}
void F_PathGetKind(KW_ARGS) {
  CPath* p = PathArg(args);
  RValue_SetReal(&result, p ? p->GetKind() : -1);
}
void F_PathGetClosed(KW_ARGS) {
  CPath* p = PathArg(args);
  RValue_SetReal(&result, p && p->GetClosed() ? 1 : 0);
}
void F_PathGetPrecision(KW_ARGS) {
  CPath* p = PathArg(args);
  RValue_SetReal(&result, p ? p->GetPrecision() : -1);
}
void F_PathGetNumber(KW_ARGS) {
  CPath* p = PathArg(args);
  RValue_SetReal(&result, p ? p->GetNumber() : -1);
}
template <int Field>
void F_PathGetPoint(KW_ARGS) {
  CPath* p = PathArg(args);
  if (!p) {
    RValue_SetReal(&result, -1);
    return;
  }
  const PathPoint& pt = p->GetPoint(QXGetArgInt32(args, 1));
  RValue_SetReal(&result, Field == 0 ? pt.x : Field == 1 ? pt.y : pt.speed);
}
template <int Field>
void F_PathGetAt(KW_ARGS) {
  CPath* p = PathArg(args);
  if (!p) {
    RValue_SetReal(&result, -1);
    return;
  }
  const float t = QXGetArgFloat(args, 1);
  RValue_SetReal(&result, Field == 0 ? p->GetX(t) : Field == 1 ? p->GetY(t) : p->GetSpeed(t));
}
void F_PathSetKind(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) p->SetKind(QXGetArgInt32(args, 1));
}
void F_PathSetClosed(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) p->SetClosed(QXGetArgBool(args, 1));
}
void F_PathSetPrecision(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) p->SetPrecision(QXGetArgInt32(args, 1));
}
void F_PathAdd(KW_ARGS) {
  (void)args;
  RValue_SetReal(&result, Path_Add());
}
void F_PathDuplicate(KW_ARGS) {
  const int index = QXGetArgInt32(args, 0);
  RValue_SetReal(&result, 0);
  if (!Path_Exists(index)) {
    ReportRuntimeError("Trying to duplicate non-existing path.");
    return;
  }
  RValue_SetReal(&result, Path_Duplicate(index));
}
void F_PathAssign(KW_ARGS) {
  (void)result;
  if (!Path_Assign(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1))) ReportRuntimeError("Error assigning a path.");
}
void F_PathAppend(KW_ARGS) {
  (void)result;
  CPath* p = PathArg(args);
  if (!p) {
    ReportRuntimeError("Appending to non-existing path.");
    return;
  }
  // A missing source leaves the path as it is.
  if (CPath* source = Path_Data(QXGetArgInt32(args, 1))) p->Append(source);
}
void F_PathDelete(KW_ARGS) {
  const int index = QXGetArgInt32(args, 0);
  RValue_SetReal(&result, 0);
  if (!Path_Exists(index)) {
    ReportRuntimeError("Trying to delete non-existing path.");
    return;
  }
  RValue_SetReal(&result, Path_Delete(index) ? 1 : 0);
}
void F_PathAddPoint(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) p->AddPoint(QXGetArgFloat(args, 1), QXGetArgFloat(args, 2), QXGetArgFloat(args, 3));
}
void F_PathInsertPoint(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) {
    p->InsertPoint(QXGetArgInt32(args, 1), QXGetArgFloat(args, 2), QXGetArgFloat(args, 3), QXGetArgFloat(args, 4));
  }
}
void F_PathChangePoint(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) {
    p->ChangePoint(QXGetArgInt32(args, 1), QXGetArgFloat(args, 2), QXGetArgFloat(args, 3), QXGetArgFloat(args, 4));
  }
}
void F_PathDeletePoint(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) p->DeletePoint(QXGetArgInt32(args, 1));
}
template <void (CPath::*Op)()>
void F_PathPlain(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) (p->*Op)();
}
void F_PathRotate(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) p->Rotate(QXGetArgFloat(args, 1));
}
void F_PathRescale(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) p->Rescale(QXGetArgFloat(args, 1), QXGetArgFloat(args, 2));
}
void F_PathShift(KW_ARGS) {
  (void)result;
  if (CPath* p = PathArg(args)) p->Shift(QXGetArgFloat(args, 1), QXGetArgFloat(args, 2));
}

// --- rooms ------------------------------------------------------------------------------------

CRoom* RoomArg(RValue* args) { return Room_Data(QXGetArgInt32(args, 0)); }
CRoomView* ViewArg(CRoom* room, RValue* args, int position) {
  const int view = QXGetArgInt32(args, position);
  return room && view >= 0 && view < ROOM_VIEW_COUNT ? &room->m_views[view] : nullptr;
}

void F_RoomExists(KW_ARGS) { RValue_SetReal(&result, Room_Exists(QXGetArgInt32(args, 0)) ? 1 : 0); }
void F_RoomGetName(KW_ARGS) {
  const int index = QXGetArgInt32(args, 0);
  RValue_SetStringCopy(&result, Room_Exists(index) ? Room_Name(index) : "<undefined>");
}
void F_RoomSetWidth(KW_ARGS) {
  (void)result;
  if (CRoom* r = RoomArg(args)) r->m_width = QXGetArgInt32(args, 1);
}
void F_RoomSetHeight(KW_ARGS) {
  (void)result;
  if (CRoom* r = RoomArg(args)) r->m_height = QXGetArgInt32(args, 1);
}
void F_RoomSetCaption(KW_ARGS) {
  (void)result;
  CRoom* r = RoomArg(args);
  if (!r) return;
  const char* text = QXGetArgString(args, 1);
  MemFree(r->m_pCaption);
  r->m_pCaption = MemoryManager_StrDup(text ? text : "");
}
void F_RoomSetPersistent(KW_ARGS) {
  (void)result;
  if (CRoom* r = RoomArg(args)) r->m_persistent = QXGetArgBool(args, 1);
}
void F_RoomSetBackgroundColour(KW_ARGS) {
  (void)result;
  CRoom* r = RoomArg(args);
  if (!r) return;
  r->m_colour = uint32_t(QXGetArgInt32(args, 1));
  r->m_showColour = QXGetArgBool(args, 2);
}
void F_RoomSetViewport(KW_ARGS) {
  (void)result;
  CRoomView* v = ViewArg(RoomArg(args), args, 1);
  if (!v) return;
  v->visible = QXGetArgBool(args, 2);
  v->portX = QXGetArgInt32(args, 3);
  v->portY = QXGetArgInt32(args, 4);
  v->portWidth = QXGetArgInt32(args, 5);
  v->portHeight = QXGetArgInt32(args, 6);
}
void F_RoomGetViewport(KW_ARGS) {
  double values[5] = {};
  if (CRoomView* v = ViewArg(RoomArg(args), args, 1)) {
    values[0] = v->visible ? 1 : 0;
    values[1] = v->portX;
    values[2] = v->portY;
    values[3] = v->portWidth;
    values[4] = v->portHeight;
  }
  Array_CreateReals(&result, 5, values);
}
void F_RoomSetViewEnabled(KW_ARGS) {
  (void)result;
  if (CRoom* r = RoomArg(args)) r->m_viewsEnabled = QXGetArgBool(args, 1);
}
void F_RoomAdd(KW_ARGS) {
  (void)args;
  RValue_SetReal(&result, Room_Add());
}
void F_RoomDuplicate(KW_ARGS) {
  const int index = QXGetArgInt32(args, 0);
  const int copy = Room_Exists(index) ? Room_Duplicate(index) : -1;
  RValue_SetReal(&result, copy);
  CRoom* r = Room_Data(copy);
  if (!r) return;
  // The copy's views share the cameras: the end of a room must not free them.
  for (CRoomView& v : r->m_views) {
    if (v.cameraId == -1) continue;
    if (CCamera* c = CameraManager().GetCamera(v.cameraId)) c->m_temporary = false;
  }
}
void F_RoomAssign(KW_ARGS) {
  (void)result;
  if (!Room_Assign(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1))) ReportRuntimeError("Error assigning a room.");
}
void F_RoomInstanceAdd(KW_ARGS) {
  CRoom* r = RoomArg(args);
  if (!r) {
    RValue_SetInstanceRef(&result, -1);
    return;
  }
  const int id = r->AddInstanceRecord(QXGetArgFloat(args, 1), QXGetArgFloat(args, 2), QXGetArgInt32(args, 3));
  RValue_SetInstanceRef(&result, id);
}
void F_RoomInstanceClear(KW_ARGS) {
  (void)result;
  if (CRoom* r = RoomArg(args)) r->ClearInstanceRecords();
}
void F_RoomGetCamera(KW_ARGS) {
  CRoomView* v = ViewArg(RoomArg(args), args, 1);
  RValue_SetReal(&result, v ? v->cameraId : -1);
}
void F_RoomSetCamera(KW_ARGS) {
  (void)result;
  if (CRoomView* v = ViewArg(RoomArg(args), args, 1)) v->cameraId = QXGetArgInt32(args, 2);
}

struct Named {
  const char* name;
  TRoutine fn;
};
const Named kBuiltins[] = {
    {"path_exists", F_PathExists},
    {"path_get_name", F_PathGetName},
    {"path_get_length", F_PathGetLength},
    {"path_get_kind", F_PathGetKind},
    {"path_get_closed", F_PathGetClosed},
    {"path_get_precision", F_PathGetPrecision},
    {"path_get_number", F_PathGetNumber},
    {"path_get_point_x", F_PathGetPoint<0>},
    {"path_get_point_y", F_PathGetPoint<1>},
    {"path_get_point_speed", F_PathGetPoint<2>},
    {"path_get_x", F_PathGetAt<0>},
    {"path_get_y", F_PathGetAt<1>},
    {"path_get_speed", F_PathGetAt<2>},
    {"path_set_kind", F_PathSetKind},
    {"path_set_closed", F_PathSetClosed},
    {"path_set_precision", F_PathSetPrecision},
    {"path_add", F_PathAdd},
    {"path_duplicate", F_PathDuplicate},
    {"path_assign", F_PathAssign},
    {"path_append", F_PathAppend},
    {"path_delete", F_PathDelete},
    {"path_add_point", F_PathAddPoint},
    {"path_insert_point", F_PathInsertPoint},
    {"path_change_point", F_PathChangePoint},
    {"path_delete_point", F_PathDeletePoint},
    {"path_clear_points", F_PathPlain<&CPath::Clear>},
    {"path_reverse", F_PathPlain<&CPath::Reverse>},
    {"path_mirror", F_PathPlain<&CPath::Mirror>},
    {"path_flip", F_PathPlain<&CPath::Flip>},
    {"path_rotate", F_PathRotate},
    {"path_rescale", F_PathRescale},
    {"path_shift", F_PathShift},
    {"room_exists", F_RoomExists},
    {"room_get_name", F_RoomGetName},
    {"room_set_width", F_RoomSetWidth},
    {"room_set_height", F_RoomSetHeight},
    {"room_set_caption", F_RoomSetCaption},
    {"room_set_persistent", F_RoomSetPersistent},
    {"room_set_background_color", F_RoomSetBackgroundColour},
    {"room_set_background_colour", F_RoomSetBackgroundColour},
    {"room_set_viewport", F_RoomSetViewport},
    {"room_get_viewport", F_RoomGetViewport},
    {"room_set_view_enabled", F_RoomSetViewEnabled},
    {"room_add", F_RoomAdd},
    {"room_duplicate", F_RoomDuplicate},
    {"room_assign", F_RoomAssign},
    {"room_instance_add", F_RoomInstanceAdd},
    {"room_instance_clear", F_RoomInstanceClear},
    {"room_get_camera", F_RoomGetCamera},
    {"room_set_camera", F_RoomSetCamera},
};

}  // namespace

TRoutine ResourcePathRoom_FindBuiltin(const char* name) {
  for (const Named& n : kBuiltins) {
    if (!std::strcmp(n.name, name)) return n.fn;
  }
  return nullptr;
}
