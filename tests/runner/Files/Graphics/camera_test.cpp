// Cameras: ids from the lowest free slot, the orthographic and perspective builds,
// following an instance within borders and speeds, the scripts (with the collector
// keeping method values alive), the built-ins over cameras and views, room start and
// end, and the camera part of the saved game state.
#include "runner/Files/Graphics/CameraWorld.h"

#include "Files/Buffer/Buffer.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"

namespace {
using camtest::CameraWorld;
using camtest::Floats;
using camtest::Real;
using camtest::Runs;

class CameraTest : public CameraWorld {
 protected:
  CCameraManager& m = CameraManager();
};

TEST_F(CameraTest, IdsAreTheLowestFreeSlotAndTheSlotsDouble) {
  EXPECT_EQ(m.CreateCamera()->GetID(), 0);
  EXPECT_EQ(m.m_slotCount, 1);
  EXPECT_EQ(m.CreateCamera()->GetID(), 1);
  EXPECT_EQ(m.m_slotCount, 2);
  EXPECT_EQ(m.CreateCamera()->GetID(), 2);
  EXPECT_EQ(m.m_slotCount, 4);
  m.DestroyCamera(1);
  EXPECT_EQ(m.GetCamera(1), nullptr);
  EXPECT_EQ(Number("camera_create", {}), 1);
  EXPECT_EQ(m.GetCamera(-1), nullptr);
  m.DestroyCamera(77);  // names no camera: nothing happens
  EXPECT_EQ(m.GetCamera(2)->GetID(), 2);
}

TEST_F(CameraTest, CreateViewLooksAtTheCentreAndHandsTheDeviceAFlippedProjection) {
  const int c = (int)Number("camera_create_view", {Real(0), Real(0), Real(640), Real(360)});
  EXPECT_EQ(Number("camera_get_view_angle", {Real(c)}), 0);
  EXPECT_EQ(Number("camera_get_view_target", {Real(c)}), -1);
  EXPECT_EQ(Number("camera_get_view_speed_x", {Real(c)}), -1);
  EXPECT_EQ(Number("camera_get_view_speed_y", {Real(c)}), -1);
  EXPECT_EQ(Number("camera_get_view_border_x", {Real(c)}), 0);
  // The eye at (320, 180, -16000) looking along +z with y up: the view moves the room
  // by minus the eye.
  EXPECT_EQ(Reals("camera_get_view_mat", {Real(c)}),
            (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -320, -180, 16000, 1}));
  const std::vector<double> p = Reals("camera_get_proj_mat", {Real(c)});
  ASSERT_EQ(p.size(), 16u);
  EXPECT_FLOAT_EQ(p[0], 2.0f / 640);
  EXPECT_FLOAT_EQ(p[5], -2.0f / 360);
  EXPECT_FLOAT_EQ(p[10], 1.0f / 32000);
  EXPECT_TRUE(m.GetCamera(c)->Is2D());

  // The inverse view-projection maps the unit square onto the view: (-1, +1) to the
  // bottom-left corner.
  float inv[16];
  ASSERT_TRUE(Camera_GetInverseViewProjection(c, inv));
  EXPECT_NEAR(-inv[0] + inv[4] + inv[12], 0, 1e-3);
  EXPECT_NEAR(-inv[1] + inv[5] + inv[13], 360, 1e-3);
  EXPECT_FALSE(Camera_GetInverseViewProjection(c + 1, inv));

  // Optional arguments: angle, target, speeds, borders.
  const int d = (int)Number("camera_create_view", {Real(0), Real(0), Real(10), Real(10), Real(30), Real(100123),
                                                   Real(4), Real(5), Real(6), Real(7)});
  EXPECT_EQ(Number("camera_get_view_angle", {Real(d)}), 30);
  EXPECT_EQ(Number("camera_get_view_speed_y", {Real(d)}), 5);
  EXPECT_EQ(Number("camera_get_view_border_y", {Real(d)}), 7);
  const RValue& target = Call("camera_get_view_target", {Real(d)});
  EXPECT_EQ(target.kind & KIND_MASK, VALUE_REF);
  EXPECT_EQ((uint64_t)target.v64, 100123u | 0x7FF8000000000000u);
}

TEST_F(CameraTest, SettersMarkTheCameraAndReadersRebuildIt) {
  const int c = (int)Number("camera_create_view", {Real(0), Real(0), Real(100), Real(50)});
  Call("camera_set_view_pos", {Real(c), Real(10), Real(20)});
  EXPECT_EQ(Number("camera_get_view_x", {Real(c)}), 10);
  EXPECT_TRUE(m.GetCamera(c)->IsDirty());
  const std::vector<double> v = Reals("camera_get_view_mat", {Real(c)});
  ASSERT_EQ(v.size(), 16u);
  EXPECT_EQ(v[12], -60);  // centred on (10 + 50, 20 + 25)
  EXPECT_EQ(v[13], -45);
  EXPECT_FALSE(m.GetCamera(c)->IsDirty());
  // Speeds, borders and targets do not mark it.
  Call("camera_set_view_speed", {Real(c), Real(3), Real(4)});
  Call("camera_set_view_border", {Real(c), Real(5), Real(6)});
  Call("camera_set_view_target", {Real(c), Real(-9)});
  EXPECT_FALSE(m.GetCamera(c)->IsDirty());
  EXPECT_EQ(Number("camera_get_view_target", {Real(c)}), -1);
  Call("camera_set_view_angle", {Real(c), Real(90)});
  EXPECT_TRUE(m.GetCamera(c)->IsDirty());

  // A projection set by a script is kept, and handed out flipped.
  const std::vector<double> proj = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 13, 14, 15, 16};
  Call("camera_set_proj_mat", {Real(c), Array(proj)});
  EXPECT_EQ(Reals("camera_get_proj_mat", {Real(c)}),
            (std::vector<double>{1, -2, 3, 4, 5, -6, 7, 8, 9, -10, 11, 0, 13, -14, 15, 16}));
  EXPECT_EQ(Error("camera_set_view_mat", {Real(c), Array(std::vector<double>(15, 0))}),
            "camera_set_view_mat() - must be 16 entries in array");
  EXPECT_EQ(Error("camera_set_view_mat", {Real(c), Real(3)}),
            "camera_set_view_mat() - array invalid (has it been created properly?)");
  // A camera that does not exist is no error.
  EXPECT_EQ(Error("camera_set_view_mat", {Real(99), Real(3)}), "(no error)");
}

TEST_F(CameraTest, APerspectiveProjectionStaysWhenTheCameraMoves) {
  CCamera* c = m.CreateCamera();
  c->m_viewWidth = 200;
  c->m_viewHeight = 100;
  float p[16];
  Matrix_Build_PerspectiveFov(p, 1.0f, 2.0f, 1.0f, 1000.0f);
  c->SetProjectionMatrix(p);
  EXPECT_FALSE(c->Is2D());
  Call("camera_set_view_pos", {Real(c->GetID()), Real(50), Real(0)});
  c->Apply();
  // Rebuilt as a perspective camera: eye one view width in front of the centre.
  EXPECT_EQ(c->m_projection[11], 1);
  EXPECT_FLOAT_EQ(c->m_projection[5], 2.0f * 1 / (-100.0f / 200));  // plane 1 x -(h / w)
  EXPECT_FLOAT_EQ(c->m_view[14], 200);
  EXPECT_FLOAT_EQ(c->m_view[12], -150);
  EXPECT_FALSE(c->Is2D());
  // A perspective camera shows the whole room.
  EXPECT_EQ(g_Graphics.currentView.width, world.Room().m_width);
  // An empty rectangle is not divided by: the matrices stay as they were.
  c->m_viewWidth = 0;
  c->m_dirty = true;
  c->Rebuild();
  EXPECT_FLOAT_EQ(c->m_view[12], -150);
  EXPECT_FALSE(c->IsDirty());
}

// Following: the room is 320 x 240 unless a case says otherwise.
TEST_F(CameraTest, FollowingKeepsTheInstanceInsideTheBorderAtTheCamerasSpeed) {
  const int o = world.AddObject("o");
  world.Link();
  world.Room().m_width = 320;
  world.Room().m_height = 240;
  struct Case {
    const char* what;
    float viewX, width, border, speed;
    int roomWidth;
    float instX;
    std::vector<float> xs;  // view x after each update
  } cases[] = {
      {"border of half the width centres", 0, 64, 32, -1, 320, 100, {68}},
      {"inside the border: no move", 0, 64, 16, -1, 320, 30, {0}},
      {"within 16 of the right edge", 0, 64, 16, -1, 320, 55, {7}},
      {"speed 4 per update", 0, 64, 16, 4, 320, 116, {4, 8, 12}},
      {"speed 0 never moves", 0, 64, 16, 0, 320, 200, {0, 0}},
      {"wider than the room", 0, 400, 0, -1, 320, 10, {-80}},
      {"centring clamped at the room's left", 50, 200, 100, -1, 320, 10, {0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    world.Room().m_width = k.roomWidth;
    CInstance* inst = world.Create(o, k.instX, 100);
    CCamera* c = m.CreateCamera();
    c->m_viewX = k.viewX;
    c->m_viewWidth = k.width;
    c->m_viewHeight = 40;
    c->m_borderX = k.border;
    c->m_borderY = 0;
    c->m_speedX = k.speed;
    c->m_speedY = -1;
    c->m_target = o;
    for (float x : k.xs) {
      c->Update();
      EXPECT_FLOAT_EQ(c->m_viewX, x);
    }
    // The matrices follow the new place.
    EXPECT_FLOAT_EQ(c->m_view[12], -(c->m_viewX + k.width / 2));
    m.DestroyCamera(c->GetID());
    world.Room().RemoveInstance(inst);
  }
  // By instance id; a destroyed instance is not followed.
  CInstance* inst = world.Create(o, 200, 100);
  CCamera* c = m.CreateCamera();
  c->m_viewWidth = 64;
  c->m_viewHeight = 40;
  c->m_borderX = 32;
  c->m_speedX = c->m_speedY = -1;
  c->m_target = inst->id;
  c->Update();
  EXPECT_FLOAT_EQ(c->m_viewX, 200 - 32);
  inst->SetPosition(50, 100);
  inst->m_instFlags |= INSTFLAG_DESTROYED;
  c->Update();
  EXPECT_FLOAT_EQ(c->m_viewX, 200 - 32);
}

TEST_F(CameraTest, ScriptsRunWithTheCamerasIdAndAnUpdateScriptStopsFollowing) {
  const int o = world.AddObject("o");
  world.Link();
  CInstance* inst = world.Create(o, 300, 100);
  m.Init();  // room start: the script instance (id 0)
  const int c = (int)Number("camera_create_view", {Real(0), Real(0), Real(64), Real(64), Real(0), Real(o)});
  g_Error.eventObjectIndex = 42;
  Call("camera_set_update_script", {Real(c), Method()});
  m.GetCamera(c)->Update();
  EXPECT_EQ(Number("camera_get_view_x", {Real(c)}), 0);  // not following
  EXPECT_EQ(Runs(), (std::vector<std::string>{std::to_string(c) + "@0"}));
  EXPECT_EQ(g_Error.eventObjectIndex, 42);  // restored

  // Scripts by index run the same way; -1 runs nothing and the camera follows again.
  Call("camera_set_begin_script", {Real(c), Real(0)});
  EXPECT_TRUE(m.GetCamera(c)->RunBeginScript());
  EXPECT_EQ(Runs().size(), 2u);
  EXPECT_FALSE(m.GetCamera(c)->RunEndScript());
  Call("camera_set_update_script", {Real(c), Real(-1)});
  m.GetCamera(c)->Update();
  EXPECT_EQ(Number("camera_get_view_x", {Real(c)}), 300 - 64);  // no border: the right edge
  EXPECT_EQ(Number("camera_get_begin_script", {Real(c)}), 0);
  (void)inst;

  // What cannot name a script is refused.
  EXPECT_EQ(Error("camera_set_end_script", {Real(c), Array({1})}), "camera_set_end_script :: invalid script reference");
  RValue text;
  RValue_InitString(&text, "x");
  EXPECT_EQ(kwtest::RaisedMessage([&] { RValue_CheckScriptRef(&text, "layer_script_begin"); }),
            "layer_script_begin :: invalid script reference");
  RValue_Clear(&text);
}

TEST_F(CameraTest, AMethodStoredAsAScriptLivesAsLongAsItsCamera) {
  CCamera* c = m.CreateCamera();
  {
    RValue method;
    RValue_InitUndefined(&method);
    ASSERT_TRUE(Method_FromNumber(&method, nullptr, FUNCTION_INDEX_SCRIPT_BASE));
    c->SetUpdateScript(&method);
    RValue_Clear(&method);
  }
  ASSERT_NE(c->m_pProxy, nullptr);
  for (int i = 0; i < 3; ++i) GC_CollectAll();
  // The method is still there and runs (the sanitizer sees any use after a free).
  m.Init();
  c->Update();
  EXPECT_EQ(Runs().size(), 1u);
  // Destroying the camera lets go of it; later collections free the proxy too.
  m.DestroyCamera(c->GetID());
  for (int i = 0; i < 3; ++i) GC_CollectAll();
}

TEST_F(CameraTest, TheBuiltinsCheckTheirArguments) {
  const int c = (int)Number("camera_create", {});
  const struct {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"camera_create", {Real(1)}, "camera_create() - doesn't take any arguments"},
      {"camera_create_view", {Real(0), Real(0), Real(1)}, "camera_create_view() - must have at least 4 arguments"},
      {"camera_destroy", {}, "camera_destroy() - wrong number of arguments"},
      {"camera_apply", {Real(c), Real(c)}, "camera_apply() - wrong number of arguments"},
      {"camera_set_view_pos", {Real(c), Real(1)}, "camera_set_view_pos() - wrong number of arguments"},
      {"camera_get_view_target", {}, "camera_get_view_target() - wrong number of arguments"},
      {"camera_copy_transforms", {Real(c)}, "camera_copy_transforms() - wrong number of arguments"},
      {"camera_copy_transforms", {Real(50), Real(51)}, "camera_copy_transforms() - camera to copy to doesn't exist"},
      {"camera_copy_transforms", {Real(c), Real(51)}, "camera_copy_transforms() - camera to copy from doesn't exist"},
      {"camera_copy_transforms", {Real(c), Real(c)},
       "camera_copy_transforms() - source and destination cameras are the same"},
  };
  for (const auto& k : cases) EXPECT_EQ(Error(k.name, k.args), k.message) << k.name;
  // Every camera built-in but camera_set_default answers -1 when the camera is missing.
  EXPECT_EQ(Number("camera_get_view_width", {Real(40)}), -1);
  EXPECT_EQ(Number("camera_get_update_script", {Real(40)}), -1);
  EXPECT_EQ(Call("camera_set_default", {Real(40)}).kind & KIND_MASK, VALUE_UNDEFINED);
}

TEST_F(CameraTest, CopiesActiveAndDefaultCameras) {
  const int a = (int)Number("camera_create_view", {Real(1), Real(2), Real(30), Real(40), Real(5), Real(-1), Real(6),
                                                   Real(7), Real(8), Real(9)});
  const int b = (int)Number("camera_create", {});
  Call("camera_set_view_target", {Real(b), Real(3)});
  Call("camera_copy_transforms", {Real(b), Real(a)});
  const CCamera* cb = m.GetCamera(b);
  EXPECT_EQ(cb->m_viewX, 1);
  EXPECT_EQ(cb->m_viewHeight, 40);
  EXPECT_EQ(cb->m_borderY, 9);
  EXPECT_EQ(cb->m_viewAngle, 5);
  EXPECT_EQ(cb->m_target, 3);  // kept
  EXPECT_EQ(Floats(cb->m_view), Floats(m.GetCamera(a)->m_view));

  EXPECT_EQ(Number("camera_get_default", {}), -1);
  Call("camera_set_default", {Real(77)});
  EXPECT_EQ(g_Camera.defaultCameraId, -1);
  Call("camera_set_default", {Real(b)});
  EXPECT_EQ(Number("camera_get_default", {}), b);

  // Destroying the active camera leaves none; applying another still works.
  m.SetActiveCamera(a);
  EXPECT_EQ(Number("camera_get_active", {}), a);
  Call("camera_destroy", {Real(a)});
  EXPECT_EQ(Number("camera_get_active", {}), -1);
  Call("camera_apply", {Real(b)});
  EXPECT_NEAR(g_Graphics.currentView.width, 30, 1e-3);
}

TEST_F(CameraTest, RoomViewsGetCamerasThatARoomEndReleases) {
  CRoom& room = world.Room();
  room.m_views[0] = CRoomView{true, 10, 20, 300, 200, 0};
  room.m_views[0].speedX = 4;
  room.m_views[0].borderX = 16;
  room.m_views[0].followObject = 7;
  CCamera* fromView = m.CreateCameraFromView(&room.m_views[0]);
  EXPECT_EQ(fromView->m_viewX, 10);
  EXPECT_EQ(fromView->m_speedX, 4);
  EXPECT_EQ(fromView->m_borderX, 16);
  EXPECT_EQ(fromView->m_target, 7);
  EXPECT_EQ(fromView->m_view[12], -160);
  EXPECT_EQ(m.CreateCameraFromView(nullptr), nullptr);
  const RValue scriptZero = Real(0);
  fromView->SetBeginScript(&scriptZero);

  // The running room's view: a temporary copy.
  CCamera* copy = m.CopyCamera(fromView->GetID());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->m_temporary);
  EXPECT_EQ(copy->m_target, 7);
  EXPECT_EQ(Floats(copy->m_invViewProjection), Floats(fromView->m_invViewProjection));
  EXPECT_EQ(RValue_AsReal(&copy->m_beginScript), 0);
  EXPECT_EQ(m.CopyCamera(99), nullptr);
  room.m_views[0].cameraId = copy->GetID();
  CCamera* kept = m.CopyCamera(fromView->GetID());
  kept->m_persistent = true;
  room.m_views[1].cameraId = kept->GetID();
  g_Camera.defaultCameraId = fromView->GetID();

  m.Init();
  ASSERT_NE(m.m_pScriptInstance, nullptr);
  EXPECT_EQ(m.m_pScriptInstance->id, 0);
  EXPECT_EQ(m.m_viewCameras[0], fromView);
  EXPECT_EQ(m.m_viewCameras[1], copy);
  EXPECT_EQ(m.m_viewCameras[2], kept);

  m.RoomEnd();
  EXPECT_EQ(m.m_pScriptInstance, nullptr);
  EXPECT_EQ(m.GetCamera(room.m_views[0].cameraId), nullptr);  // temporary: gone
  EXPECT_EQ(m.GetCamera(kept->GetID()), kept);                // a persistent room's stays
  EXPECT_EQ(m.GetCamera(fromView->GetID()), fromView);        // the template's stays
  for (CCamera* v : m.m_viewCameras) EXPECT_EQ(v, nullptr);
}

TEST_F(CameraTest, TheViewBuiltinsAreTheViewVariables) {
  CRoom& room = world.Room();
  room.m_views[0].cameraId = 4;
  room.m_views[2].portX = 12;
  EXPECT_EQ(Number("view_get_camera", {Real(8)}), 4);  // out of range: view 0
  EXPECT_EQ(Number("view_get_camera", {Real(-1)}), 4);
  EXPECT_EQ(Number("view_get_xport", {Real(2)}), 12);
  g_ViewTable.viewsChanged = false;
  Call("view_set_wport", {Real(3), Real(2.5)});
  EXPECT_EQ(room.m_views[3].portWidth, 2);  // halves to even
  EXPECT_TRUE(g_ViewTable.viewsChanged);
  Call("view_set_visible", {Real(3), Real(0.7)});
  EXPECT_EQ(Number("view_get_visible", {Real(3)}), 1);
  Call("view_set_camera", {Real(3), Real(6.5)});
  EXPECT_EQ(room.m_views[3].cameraId, 6);
  Call("view_set_surface_id", {Real(3), Real(9)});
  EXPECT_EQ(Number("view_get_surface_id", {Real(3)}), 9);

  // Without a room: view_camera reads 0, the others -1; the port setters still mark.
  g_Room.current = nullptr;
  EXPECT_EQ(Number("view_get_camera", {Real(0)}), 0);
  EXPECT_EQ(Number("view_get_hport", {Real(0)}), -1);
  g_ViewTable.viewsChanged = false;
  Call("view_set_hport", {Real(0), Real(5)});
  EXPECT_TRUE(g_ViewTable.viewsChanged);
  g_Room.current = &room;
}

// The saved state: slot count, then per slot a presence word and a record.
class CameraStateTest : public CameraTest {
 protected:
  IBuffer buffer;
  void Rewind() { buffer.Seek(BUFFER_SEEK_START, 0); }
  void S32(int32_t v) {
    RValue r = Real(v);
    buffer.Write(BUFFER_S32, &r);
  }
  // A camera record with the id and otherwise zeros.
  void Record(int32_t id) {
    S32(id);
    RValue zero = Real(0);
    for (int i = 0; i < 96 + 9; ++i) buffer.Write(BUFFER_F32, &zero);
    for (int v : {-1, -1, -1, -1, 1, 0}) S32(v);  // target, three scripts, 2D, dirty
  }
};

TEST_F(CameraStateTest, CamerasComeBackAsTheyWereSavedButMethodScriptsDoNot) {
  const int a = (int)Number("camera_create_view", {Real(5), Real(6), Real(70), Real(80), Real(15), Real(100004),
                                                   Real(2), Real(3), Real(4), Real(5)});
  const int b = (int)Number("camera_create", {});
  m.DestroyCamera(b);  // an empty slot is saved as such
  const int c = (int)Number("camera_create", {});
  ASSERT_EQ(c, 1);
  Call("camera_set_update_script", {Real(a), Method()});
  Call("camera_set_end_script", {Real(a), Real(0)});
  m.GetCamera(a)->m_dirty = true;
  const std::vector<double> view = Floats(m.GetCamera(a)->m_view);
  m.WriteState(&buffer);

  m.DestroyCamera(c);
  m.CreateCamera()->m_viewX = 999;  // replaced by the read
  Rewind();
  ASSERT_TRUE(m.ReadState(&buffer));
  const CCamera* r = m.GetCamera(a);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_viewY, 6);
  EXPECT_EQ(r->m_viewAngle, 15);
  EXPECT_EQ(r->m_target, 100004);
  EXPECT_EQ(r->m_borderY, 5);
  EXPECT_EQ(Floats(r->m_view), view);
  EXPECT_TRUE(r->m_dirty);
  EXPECT_EQ(RValue_AsReal(&r->m_updateScript), -1);  // the method value is not saved
  EXPECT_EQ(RValue_AsReal(&r->m_endScript), 0);
  EXPECT_NE(m.GetCamera(c), nullptr);
  EXPECT_EQ(m.GetCamera(c)->m_viewX, 0);
}

TEST_F(CameraStateTest, IdsBeyondTheSlotsGrowThemWithinALimit) {
  S32(3);
  S32(1);
  Record(5);  // 5 >= twice the count (1): grown to 5 + 16
  S32(0);
  S32(1);
  Record(-7);  // below -1: not placed
  Rewind();
  ASSERT_TRUE(m.ReadState(&buffer));
  EXPECT_EQ(m.m_slotCount, 21);
  EXPECT_EQ(m.GetCamera(5)->GetID(), 5);

  // An id far past the slots is refused rather than allocated for; a record cut short
  // fails the read.
  buffer.Seek(BUFFER_SEEK_START, 0);
  buffer.m_usedSize = 0;
  S32(1);
  S32(1);
  Record(0x7FFFFFF0);
  Rewind();
  EXPECT_TRUE(m.ReadState(&buffer));
  EXPECT_EQ(m.m_slotCount, 21);
  EXPECT_EQ(m.GetCamera(5), nullptr);

  IBuffer cut;
  RValue one = Real(1);
  cut.Write(BUFFER_S32, &one);
  cut.Write(BUFFER_S32, &one);
  cut.Write(BUFFER_S32, &one);
  cut.Seek(BUFFER_SEEK_START, 0);
  EXPECT_FALSE(m.ReadState(&cut));
}

}  // namespace
