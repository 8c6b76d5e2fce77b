// The older interface's immediate-mode primitives on the shared vertex buffer.
#include "Prim3DWorld.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

class Primitives3D : public Prim3DWorld {};

const char kNoBegin[] = "d3d_primitive_end :: with no d3d_primitive_begin ";
const char kTwoBegins[] = "ERROR : cannot begin a primitive before end called on previous";

TEST_F(Primitives3D, TheSetUpMadeTheBufferFormatAndCamera) {
  EXPECT_EQ(Show(g::compat_d3d), "0");
  EXPECT_TRUE(g::compat_d3d.Get().Kind() == VALUE_BOOL);
  EXPECT_EQ(g::compat_d3dPrimKind.Get().AsReal(), -1);
  EXPECT_EQ(g::compat_d3dPrimTex.Get().AsReal(), -1);
  EXPECT_EQ(g::compat_d3dDepth.Get().AsReal(), 0);
  EXPECT_GE(g::compat_d3dPrimBuffer.Get().AsReal(), 0);
  EXPECT_GE(g::compat_d3dPrimVF.Get().AsReal(), 0);
  EXPECT_GE(g::compat_d3dCamera.Get().AsReal(), 0);
  EXPECT_EQ(Builtin("array_length", {g::compat_d3dDeprecatedMessage}).AsReal(), 1);
  EXPECT_EQ(g::compat_d3dDeprecatedMessage[0].operator Value().Kind(), VALUE_BOOL);
}

TEST_F(Primitives3D, ColouredAndTexturedVertices) {
  kts::draw_set_colour(0x112233);
  kts::draw_set_alpha(0.5);
  // Before any textured begin the region was never set: reading it is the runtime's
  // error for a global without a value.
  kts::d3d_primitive_begin(4);
  EXPECT_NE(Raised([] { kts::d3d_vertex_normal_texture(4, 5, 6, 0, 2, 0, 0.5, 0.5); }), "");
  kts::d3d_primitive_end();
  Submitted().clear();

  kts::d3d_primitive_begin_texture(4, -1);
  kts::d3d_vertex_colour(1, 2, 3, 0xABCDEF, 0.25);
  kts::draw_set_colour(0x445566);  // read anew for every vertex
  kts::d3d_vertex_normal_texture(4, 5, 6, 0, 2, 0, 0.5, 0.5);
  kts::d3d_primitive_end();
  ASSERT_EQ(Submitted().size(), 1u);
  const Primitive3D& p = Submitted()[0];
  EXPECT_EQ(p.kind, 4);
  EXPECT_EQ(p.texture, -1);
  ASSERT_EQ(p.v.size(), 2u);
  const Vertex3D& a = p.v[0];
  EXPECT_EQ((std::vector<double>{a.x, a.y, a.z, a.nx, a.ny, a.nz, a.colour, a.alpha, a.u, a.v}),
            (std::vector<double>{1, 2, 3, 0, 0, 0, 0xABCDEF, 0.25, 0, 0}));
  const Vertex3D& b = p.v[1];
  // The normal as given, the draw colour and alpha.
  EXPECT_EQ((std::vector<double>{b.x, b.y, b.z, b.nx, b.ny, b.nz, b.colour, b.alpha, b.u, b.v}),
            (std::vector<double>{4, 5, 6, 0, 2, 0, 0x445566, Builtin("draw_get_alpha").AsReal(), 0.5, 0.5}));
  EXPECT_EQ(g::compat_d3dPrimKind.Get().AsReal(), -1);
}

TEST_F(Primitives3D, TextureCoordinatesMapIntoTheRegion) {
  kts::d3d_primitive_begin_texture(5, 77);
  kts::d3d_vertex_normal_texture(0, 0, 0, 0, 0, 1, 0, 0);
  kts::d3d_vertex_normal_texture(0, 0, 0, 0, 0, 1, 1, 1);
  kts::d3d_vertex_normal_texture(0, 0, 0, 0, 0, 1, 3, 0.5);
  kts::d3d_primitive_end();
  ASSERT_EQ(Submitted().size(), 1u);
  EXPECT_EQ(Submitted()[0].kind, 5);
  EXPECT_EQ(Submitted()[0].texture, 77);
  const std::vector<Vertex3D>& v = Submitted()[0].v;
  // Region 0.25, 0.5 wide 0.5, high 0.5: coordinates past 1 run on past the region.
  EXPECT_EQ((std::vector<double>{v[0].u, v[0].v, v[1].u, v[1].v, v[2].u, v[2].v}),
            (std::vector<double>{0.25, 0.5, 0.75, 1, 1.75, 0.75}));
  // The texture stays recorded after the end; an untextured begin keeps the region.
  EXPECT_EQ(g::compat_d3dPrimTex.Get().AsReal(), 77);
  kts::d3d_primitive_begin(4);
  kts::d3d_vertex_normal_texture(0, 0, 0, 0, 0, 1, 1, 1);
  kts::d3d_primitive_end();
  EXPECT_EQ(Submitted()[1].texture, -1);
  EXPECT_EQ(Submitted()[1].v[0].u, 0.75);
  EXPECT_EQ(Submitted()[1].v[0].v, 1);
  // Texture -1 has the whole page: coordinates pass through.
  kts::d3d_primitive_begin_texture(4, -1);
  kts::d3d_vertex_normal_texture(0, 0, 0, 0, 0, 1, 2, 0.5);
  kts::d3d_primitive_end();
  EXPECT_EQ(Submitted()[2].v[0].u, 2);
  EXPECT_EQ(Submitted()[2].v[0].v, 0.5);
  EXPECT_TRUE(TakeDebugLines().empty());
}

TEST_F(Primitives3D, BeginAndEndOutOfOrder) {
  // An end with nothing begun.
  kts::d3d_primitive_end();
  EXPECT_EQ(TakeDebugLines(), std::vector<std::string>{kNoBegin});
  EXPECT_TRUE(Submitted().empty());

  // A second begin replaces the first primitive, whose vertices are never drawn.
  kts::d3d_primitive_begin_texture(4, 10);
  kts::d3d_vertex_colour(1, 1, 1, 0, 1);
  kts::d3d_primitive_begin_texture(6, 20);
  EXPECT_EQ(TakeDebugLines(), std::vector<std::string>{kTwoBegins});
  kts::d3d_vertex_colour(2, 2, 2, 0, 1);
  kts::d3d_primitive_end();
  ASSERT_EQ(Submitted().size(), 1u);
  EXPECT_EQ(Submitted()[0].kind, 6);
  EXPECT_EQ(Submitted()[0].texture, 20);
  ASSERT_EQ(Submitted()[0].v.size(), 1u);
  EXPECT_EQ(Submitted()[0].v[0].x, 2);

  // A begin of kind -1 leaves nothing open.
  kts::d3d_primitive_begin(-1);
  kts::d3d_primitive_end();
  EXPECT_EQ(TakeDebugLines(), std::vector<std::string>{kNoBegin});
  EXPECT_EQ(Submitted().size(), 1u);
}

TEST_F(Primitives3D, VerticesOutsideAPrimitiveAreNotWritten) {
  kts::d3d_vertex_colour(1, 2, 3, 0, 1);
  kts::d3d_vertex_normal_texture(1, 2, 3, 0, 0, 1, 0, 0);
  EXPECT_TRUE(Prim3DLog::Get().open.empty());
  kts::d3d_primitive_begin(4);
  kts::d3d_primitive_end();
  kts::d3d_vertex_colour(1, 2, 3, 0, 1);
  kts::d3d_primitive_begin(4);
  kts::d3d_primitive_end();
  EXPECT_TRUE(Submitted()[1].v.empty());
}

}  // namespace
}  // namespace kwtest
