// The matrix built-ins: builders checked against their formulas, products and vertex
// transforms, the device matrices they read and set, the matrix stack, the lights, and
// the errors that keep malformed matrices from being read.
#include "runner/Files/Graphics/CameraWorld.h"

#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"

namespace {
using camtest::CameraWorld;
using camtest::Real;

class MatrixTest : public CameraWorld {};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance = 1e-6) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST_F(MatrixTest, ProjectionsFollowTheirFormulas) {
  std::vector<double> m = Reals("matrix_build_projection_ortho", {Real(640), Real(360), Real(0), Real(32000)});
  ASSERT_EQ(m.size(), 16u);
  EXPECT_FLOAT_EQ(m[0], 2.0f / 640);
  EXPECT_FLOAT_EQ(m[5], 0.0055555557f);
  EXPECT_FLOAT_EQ(m[10], 1.0f / 32000);
  EXPECT_EQ(m[14], 0);
  EXPECT_EQ(m[15], 1);

  // By field of view: s = 1 / tan(30 degrees); depth 1 .. 32000 onto 0 .. 1.
  m = Reals("matrix_build_projection_perspective_fov", {Real(60), Real(16.0 / 9), Real(1), Real(32000)});
  ASSERT_EQ(m.size(), 16u);
  EXPECT_NEAR(m[5], 1.7320508, 1e-6);
  EXPECT_NEAR(m[0], 1.7320508 * 9 / 16, 1e-6);
  EXPECT_EQ(m[11], 1);
  EXPECT_EQ(m[15], 0);
  EXPECT_NEAR(m[10], 32000.0 / 31999.0, 1e-6);
  EXPECT_NEAR(m[14], -32000.0 / 31999.0, 1e-4);

  // By plane size: 2n / w, 2n / h.
  m = Reals("matrix_build_projection_perspective", {Real(4), Real(2), Real(2), Real(10)});
  ExpectNear(m, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.25, 1, 0, 0, -2.5, 0});

  EXPECT_EQ(Error("matrix_build_projection_perspective", {Real(0), Real(360), Real(1), Real(100)}),
            "matrix_build_projection_perspective() - can't have width or height of zero");
  EXPECT_EQ(Error("matrix_build_projection_perspective_fov", {Real(60), Real(0), Real(1), Real(100)}),
            "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
  // The orthographic builder answers the identity instead.
  ExpectNear(Reals("matrix_build_projection_ortho", {Real(0), Real(360), Real(0), Real(32000)}),
             {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST_F(MatrixTest, BuildRotatesAboutYThenXThenZThenScalesThenMoves) {
  const RValue turned = Array(Reals("matrix_build", {Real(10), Real(20), Real(30), Real(0), Real(0), Real(90), Real(1),
                                                     Real(1), Real(1)}));
  ExpectNear(Reals("matrix_transform_vertex", {turned, Real(1), Real(0), Real(0)}), {10, 19, 30}, 1e-5);

  ExpectNear(Reals("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(2), Real(3), Real(4)}),
             {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
  // The scale applies along the room's axes, after the rotation.
  const std::vector<double> m =
      Reals("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(90), Real(2), Real(1), Real(1)});
  ASSERT_EQ(m.size(), 16u);
  EXPECT_NEAR(m[1], -1, 1e-6);
  EXPECT_NEAR(m[4], 2, 1e-6);
  ExpectNear(Reals("matrix_transform_vertex", {Array(m), Real(0), Real(1), Real(0)}), {2, 0, 0}, 1e-6);

  // Rotation about x by 90: y goes to -z; about y by 90: x goes to -z.
  const RValue aboutX = Array(Reals("matrix_build", {Real(0), Real(0), Real(0), Real(90), Real(0), Real(0), Real(1),
                                                     Real(1), Real(1)}));
  ExpectNear(Reals("matrix_transform_vertex", {aboutX, Real(0), Real(1), Real(0)}), {0, 0, -1}, 1e-6);
  const RValue aboutY = Array(Reals("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(90), Real(0), Real(1),
                                                     Real(1), Real(1)}));
  ExpectNear(Reals("matrix_transform_vertex", {aboutY, Real(1), Real(0), Real(0)}), {0, 0, 1}, 1e-6);
  ExpectNear(Reals("matrix_transform_vertex", {aboutY, Real(0), Real(0), Real(1)}), {-1, 0, 0}, 1e-6);
}

TEST_F(MatrixTest, ProductsLookAtAndTheFourComponentTransform) {
  // a moves by (1, 2, 3), b scales by 2: a x b moves first, so the move is scaled too.
  const RValue a = Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  const RValue b = Array({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  ExpectNear(Reals("matrix_multiply", {a, b}), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1});
  // With a w argument the answer has four components and nothing is divided by w.
  const RValue p = Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
  ExpectNear(Reals("matrix_transform_vertex", {p, Real(2), Real(3), Real(4), Real(1)}), {2, 3, 4, 4});
  ExpectNear(Reals("matrix_build_identity", {}), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

  // Looking from (0, 0, -10) at the origin with y up: the eye's axes are the room's and
  // the eye sits 10 behind the origin.
  ExpectNear(Reals("matrix_build_lookat",
                   {Real(0), Real(0), Real(-10), Real(0), Real(0), Real(0), Real(0), Real(1), Real(0)}),
             {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1});

  float x[16], y[16], r1[16], r2[16];
  for (int i = 0; i < 16; ++i) {
    x[i] = 0.5f * float(i) - 3;
    y[i] = float(i * i % 7) - 2.25f;
  }
  Matrix_Multiply(r1, x, y);
  Matrix_Multiply_2(r2, x, y);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r1[i], r2[i]) << i;
  float rz[16];
  Matrix_Build_RotationZ(rz, 90);
  EXPECT_NEAR(rz[1], -1, 1e-6);
  EXPECT_NEAR(rz[4], 1, 1e-6);
}

TEST_F(MatrixTest, MalformedMatricesRaiseInsteadOfBeingRead) {
  const RValue ok = Array(std::vector<double>(16, 0));
  const RValue short15 = Array(std::vector<double>(15, 0));
  const struct {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"matrix_multiply", {ok}, "Illegal argument count expected 2 got 1"},
      {"matrix_multiply", {ok, Real(1)}, "Illegal argument type expected array"},
      {"matrix_multiply", {ok, short15}, "Illegal matrix expected array with 16 elements"},
      {"matrix_build", {Real(1), Real(2)}, "Illegal argument count or type"},
      {"matrix_get", {Real(3)}, "Illegal matrix type"},
      {"matrix_get", {Real(-1)}, "Illegal matrix type"},
      {"matrix_set", {Real(3), ok}, "Illegal matrix type"},
      {"matrix_set", {Real(0), Real(5)}, "Illegal argument type, expecting matrix"},
      {"matrix_set", {Real(0), short15}, "Illegal matrix"},
      {"matrix_set", {Real(0), short15, Real(1)}, "Illegal matrix"},
      {"matrix_transform_vertex", {Real(1), Real(0), Real(0), Real(0)}, "Illegal argument type"},
      {"matrix_transform_vertex", {short15, Real(0), Real(0), Real(0)}, "Illegal matrix"},
      {"matrix_transform_vertex", {ok, Real(0)}, "matrix_transform_vertex() - wrong number of arguments"},
      {"matrix_build_lookat", {Real(0)}, "matrix_build_lookat() - wrong number of arguments"},
      {"matrix_stack_set", {}, "matrix_stack_set() - expects matrix"},
      {"matrix_stack_set", {Real(1)}, "matrix_stack_set() - expects matrix"},
      {"matrix_stack_set", {short15}, "matrix_stack_set() - Illegal matrix"},
      {"matrix_stack_push", {Real(1)}, "matrix_stack_push() - argument must be matrix"},
      {"matrix_stack_push", {short15}, "matrix_stack_push() - matrix not valid"},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(c.name, c.args), c.message) << c.name;
  // None of the rejected pushes deepened the stack.
  EXPECT_EQ(Number("matrix_stack_is_empty", {}), 1);
}

TEST_F(MatrixTest, TheStackHoldsFiftyEntriesAboveItsBase) {
  const RValue twice = Array({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  const RValue moved = Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1});
  Call("matrix_stack_set", {twice});  // the base while the stack is empty
  Call("matrix_stack_push", {moved});
  // m x top: moved, then scaled.
  ExpectNear(Reals("matrix_stack_top", {}), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1});
  EXPECT_EQ(Number("matrix_stack_is_empty", {}), 0);
  Call("matrix_stack_pop", {});
  // Popping back to the base keeps it; popping past it resets it.
  ExpectNear(Reals("matrix_stack_top", {}), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  Call("matrix_stack_pop", {});
  ExpectNear(Reals("matrix_stack_top", {}), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

  for (int i = 0; i < 50; ++i) ASSERT_EQ(Error("matrix_stack_push", {}), "(no error)") << i;
  EXPECT_EQ(Error("matrix_stack_push", {}), "matrix_stack_push() - stack is full");
  EXPECT_EQ(g_MatrixBuiltins.stack.top, 50);
  Call("matrix_stack_clear", {});
  EXPECT_EQ(Number("matrix_stack_is_empty", {}), 1);
}

TEST_F(MatrixTest, DeviceMatricesAreReadAndSetWithTheCamerasFlip) {
  // A camera applied: the device projection is the camera's with its y column negated.
  const int camera = (int)Number("camera_create_view", {Real(0), Real(0), Real(640), Real(360)});
  Call("camera_apply", {Real(camera)});
  std::vector<double> projection = Reals("matrix_get", {Real(1)});
  ASSERT_EQ(projection.size(), 16u);
  EXPECT_FLOAT_EQ(projection[0], 2.0f / 640);
  EXPECT_FLOAT_EQ(projection[5], -2.0f / 360);
  EXPECT_FLOAT_EQ(projection[10], 1.0f / 32000);
  EXPECT_NEAR(g_Graphics.currentView.x, 0, 1e-3);
  EXPECT_NEAR(g_Graphics.currentView.width, 640, 1e-2);

  // The world matrix: stored, and the view settings marked changed.
  g_ViewTable.viewsChanged = false;
  const RValue moved = Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1});
  Call("matrix_set", {Real(2), moved});
  EXPECT_EQ(Reals("matrix_get", {Real(2)})[12], 7);
  EXPECT_TRUE(g_ViewTable.viewsChanged);

  // A new view moves the view area by the inverse of the view matrix (the projection's
  // flip undone first): the eye 100 further right shows (100, 0)-(740, 360).
  std::vector<double> view = Reals("matrix_get", {Real(0)});
  view[12] -= 100;
  Call("matrix_set", {Real(0), Array(view)});
  EXPECT_NEAR(g_Graphics.currentView.x, 100, 1e-2);
  EXPECT_NEAR(g_Graphics.currentView.y, 0, 1e-2);
  EXPECT_NEAR(g_Graphics.currentView.width, 640, 1e-2);

  // A perspective projection shows the whole room.
  world.Room().m_width = 900;
  world.Room().m_height = 500;
  Call("matrix_set", {Real(1), Array(Reals("matrix_build_projection_perspective_fov",
                                           {Real(60), Real(1), Real(1), Real(100)}))});
  EXPECT_EQ(Reals("matrix_get", {Real(1)})[11], 1);
  EXPECT_EQ(g_Graphics.currentView.width, 900);
  EXPECT_EQ(g_Graphics.currentView.height, 500);
}

TEST_F(MatrixTest, LightsReadBackWhatTheyWereGiven) {
  const double c = 0x123456;
  Call("draw_light_define_direction", {Real(0), Real(0), Real(0), Real(2), Real(c)});
  // The normalised direction negated, w 1; the colour with its alpha byte forced.
  EXPECT_EQ(Reals("draw_light_get", {Real(0)}), (std::vector<double>{0, 0, 0, 0, -1, 1, c + 4278190080.0}));
  EXPECT_EQ(g_DeviceLights.vector[0][2], 1);  // the device keeps it unnegated
  EXPECT_EQ(g_DeviceLights.enabled[0], 0);
  EXPECT_TRUE(g_StateManagerM.dirty & SM_DIRTY_LIGHTS);

  Call("draw_light_define_point", {Real(3), Real(1), Real(2), Real(3), Real(50), Real(0xFF)});
  Call("draw_light_enable", {Real(3), Real(1)});
  EXPECT_EQ(Reals("draw_light_get", {Real(3)}), (std::vector<double>{1, 1, 1, 2, 3, 50, 255 + 4278190080.0}));
  EXPECT_EQ(g_DeviceLights.enabled[3], 1);
  EXPECT_EQ(g_DeviceLights.range[3], 50);

  // The ambient colour comes back as given, alpha byte and all; the device's alpha is 1.
  Call("draw_light_define_ambient", {Real(0x80402010)});
  EXPECT_EQ(Number("draw_light_get_ambient", {}), double(0x80402010u));
  EXPECT_FLOAT_EQ(g_DeviceLights.ambient[0], 16.0f / 255);
  EXPECT_EQ(g_DeviceLights.ambient[3], 1);

  Call("draw_set_lighting", {Real(1)});
  EXPECT_EQ(Number("draw_get_lighting", {}), 1);
  EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_LIGHTING), 1u);

  const char* const range = "Light index out of range - must be between 0 and 7 (inclusive)";
  EXPECT_EQ(Error("draw_light_enable", {Real(8), Real(1)}), range);
  EXPECT_EQ(Error("draw_light_define_point", {Real(-1), Real(0), Real(0), Real(0), Real(1), Real(0)}), range);
  EXPECT_EQ(Error("draw_light_get", {Real(8)}), "draw_light_get() - light index out of range");
  EXPECT_EQ(Error("draw_light_get", {}), "draw_light_get() - wrong number of arguments - should take light index");
}

}  // namespace
