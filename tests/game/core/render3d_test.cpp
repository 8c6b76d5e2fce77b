// The older interface's 3D mode switch, fog, projections and world transforms.
#include <array>
#include <cmath>

#include "Files/Code/Conversion.h"
#include "Files/Graphics/Camera.h"
#include "LegacyWorld.h"
#include "fixtures/RecordingGpu.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

// The GPU state and the matrices live on the device: a recording one.
class Render3D : public LegacyWorld {
 protected:
  void SetUp() override {
    LegacyWorld::SetUp();
    display_ = std::make_unique<RecordingDisplay>();
  }
  void TearDown() override {
    display_.reset();
    LegacyWorld::TearDown();
  }

 private:
  std::unique_ptr<RecordingDisplay> display_;
};

TEST_F(Render3D, ModeSwitchReportsTheModeBefore) {
  const Value first = kts::d3d_start();
  EXPECT_EQ(first.Kind(), VALUE_BOOL);
  EXPECT_FALSE((bool)first);
  EXPECT_TRUE((bool)kts::d3d_start());
  EXPECT_TRUE((bool)Builtin("gpu_get_ztestenable"));
  EXPECT_TRUE((bool)Builtin("gpu_get_zwriteenable"));
  EXPECT_TRUE((bool)kts::d3d_end());
  EXPECT_FALSE((bool)g::compat_d3d);
  EXPECT_FALSE((bool)Builtin("gpu_get_ztestenable"));
  EXPECT_FALSE((bool)Builtin("gpu_get_zwriteenable"));
  EXPECT_FALSE((bool)kts::d3d_end());
}

TEST_F(Render3D, FogPassesItsFourValues) {
  EXPECT_TRUE(kts::d3d_set_fog(true, 0x00FF80, 1000, 8000).IsUndefined());
  const Value fog = Builtin("gpu_get_fog");
  EXPECT_TRUE((bool)fog[0]);
  EXPECT_EQ(fog[1].AsInt64() & 0xFFFFFF, 0x00FF80);  // stored with full alpha
  EXPECT_EQ(fog[2].AsReal(), 1000);
  EXPECT_EQ(fog[3].AsReal(), 8000);
  // Switching it off keeps the last colour and range.
  kts::d3d_set_fog(false, 0xFFFFFF, 0, 0);
  const Value off = Builtin("gpu_get_fog");
  EXPECT_FALSE((bool)off[0]);
  EXPECT_EQ(off[1].AsInt64() & 0xFFFFFF, 0x00FF80);
  EXPECT_EQ(off[3].AsReal(), 8000);
}

std::vector<double> Elements(const Value& m) {
  std::vector<double> out;
  for (int i = 0; i < 16; ++i) out.push_back(m[i].AsReal());
  return out;
}
void ExpectMatrix(const Value& got, const Value& want, const char* what) {
  const std::vector<double> a = Elements(got), b = Elements(want);
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-4) << what << " element " << i;
}

// What the camera built-ins were handed: "view", "projection" and "apply" with the
// camera and, for the matrices, the matrix.
struct CameraCall {
  std::string what;
  double camera;
  Value matrix;
};
std::vector<CameraCall>& CameraCalls() {
  static std::vector<CameraCall> calls;
  return calls;
}
void Keep(const char* what, const RValue* args, bool matrix) {
  CameraCall c{what, RValue_ToReal(&args[0]), Value()};
  if (matrix) RValue_Assign(&c.matrix.v, &args[1]);
  CameraCalls().push_back(c);
}
void RecView(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) { Keep("view", a, true); }
void RecProj(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) { Keep("projection", a, true); }
void RecApply(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) { Keep("apply", a, false); }

TEST_F(Render3D, ProjectionsGoToTheActiveCamera) {
  CameraCalls().clear();
  Function_Replace("camera_set_view_mat", RecView);
  Function_Replace("camera_set_proj_mat", RecProj);
  Function_Replace("camera_apply", RecApply);
  const Value camera = Builtin("camera_create");
  CameraManager().SetActiveCamera(camera.AsInt());
  ASSERT_EQ(kts::camera_get_active().AsReal(), camera.AsReal());
  const auto expect = [&](const Value& view, const Value& projection, const char* what) {
    ASSERT_EQ(CameraCalls().size(), 3u) << what;
    EXPECT_EQ(CameraCalls()[0].what, "view");
    EXPECT_EQ(CameraCalls()[1].what, "projection");
    EXPECT_EQ(CameraCalls()[2].what, "apply");
    for (const CameraCall& c : CameraCalls()) EXPECT_EQ(c.camera, camera.AsReal()) << what;
    ExpectMatrix(CameraCalls()[0].matrix, view, what);
    ExpectMatrix(CameraCalls()[1].matrix, projection, what);
    CameraCalls().clear();
  };

  kts::d3d_set_projection_ortho(0, 0, 1920, 1080, 0);
  expect(kts::matrix_build_lookat(960, 540, -16000, 960, 540, 0, 0, 1, 0),
         kts::matrix_build_projection_ortho(1920, 1080, 1, 32000), "ortho");
  // Turned by 90 degrees the up vector is (-1, 0, 0).
  kts::d3d_set_projection_ortho(100, 50, 640, 360, 90);
  expect(kts::matrix_build_lookat(420, 230, -16000, 420, 230, 0, -1, 0, 0),
         kts::matrix_build_projection_ortho(640, 360, 1, 32000), "turned ortho");
  // The perspective builder takes the angle and aspect negated.
  kts::d3d_set_projection_ext(1, 2, 3, 4, 5, 6, 0, 0, 1, 60, 16.0 / 9, 10, 5000);
  expect(kts::matrix_build_lookat(1, 2, 3, 4, 5, 6, 0, 0, 1),
         kts::matrix_build_projection_perspective_fov(-60, -16.0 / 9, 10, 5000), "perspective");
  // An angle of 0 is the builder's error.
  EXPECT_NE(Raised([] { kts::d3d_set_projection_ext(0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 10); }), "");
}

// With no camera active the camera calls are handed -1, which changes no camera.
TEST_F(Render3D, ProjectionWithNoActiveCameraChangesNothing) {
  const Value camera = Builtin("camera_create");
  const Value before = Builtin("camera_get_proj_mat", {camera});
  CameraManager().SetActiveCamera(-1);
  kts::d3d_set_projection_ortho(0, 0, 100, 100, 0);
  ExpectMatrix(Builtin("camera_get_proj_mat", {camera}), before, "untouched");
}

// --- the world transforms ---------------------------------------------------------------------

std::array<double, 3> Through(double x, double y, double z) {
  const std::vector<double> m = Elements(kts::matrix_get(2));
  return {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
          x * m[2] + y * m[6] + z * m[10] + m[14]};
}
void ExpectPoint(const std::array<double, 3>& got, std::array<double, 3> want, const std::string& what) {
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << what << " axis " << i;
}

TEST_F(Render3D, TransformsAppendToTheWorld) {
  kts::d3d_transform_add_translation(5, 5, 5);
  kts::d3d_transform_set_identity();
  kts::d3d_transform_add_translation(10, 20, 30);
  EXPECT_EQ(Elements(kts::matrix_get(2)),
            (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}));
  // The translation acts first, then the turn about the world's origin.
  kts::d3d_transform_set_identity();
  kts::d3d_transform_add_translation(10, 0, 0);
  kts::d3d_transform_add_rotation_z(90);
  ExpectPoint(Through(0, 0, 0), {0, -10, 0}, "translate then turn");

  const struct {
    const char* what;
    void (*turn)();
    std::array<double, 3> from, to;
  } cases[] = {
      {"x", [] { kts::d3d_transform_add_rotation_x(90); }, {0, 1, 0}, {0, 0, -1}},
      {"y", [] { kts::d3d_transform_add_rotation_y(90); }, {1, 0, 0}, {0, 0, 1}},
      {"z", [] { kts::d3d_transform_add_rotation_z(90); }, {1, 0, 0}, {0, -1, 0}},
      {"axis x", [] { kts::d3d_transform_add_rotation_axis(3, 0, 0, 90); }, {0, 1, 0}, {0, 0, -1}},
      {"axis y", [] { kts::d3d_transform_add_rotation_axis(0, 0.5, 0, 90); }, {1, 0, 0}, {0, 0, 1}},
      {"axis z", [] { kts::d3d_transform_add_rotation_axis(0, 0, 2, 90); }, {1, 0, 0}, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    kts::d3d_transform_set_identity();
    c.turn();
    ExpectPoint(Through(c.from[0], c.from[1], c.from[2]), c.to, c.what);
  }

  // About (0, 0, 2) by 30 is the z rotation by 30.
  kts::d3d_transform_set_identity();
  kts::d3d_transform_add_rotation_z(30);
  const Value z = kts::matrix_get(2);
  kts::d3d_transform_set_identity();
  kts::d3d_transform_add_rotation_axis(0, 0, 2, 30);
  ExpectMatrix(kts::matrix_get(2), z, "axis (0, 0, 2)");

  // Clearing the stack leaves the world as it is.
  kts::d3d_transform_stack_clear();
  ExpectMatrix(kts::matrix_get(2), z, "after the stack clear");

  // An axis of no length makes the world NaN.
  kts::d3d_transform_add_rotation_axis(0, 0, 0, 30);
  EXPECT_TRUE(std::isnan(Elements(kts::matrix_get(2))[0]));
}

}  // namespace
}  // namespace kwtest
