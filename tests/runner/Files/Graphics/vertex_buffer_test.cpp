// Script vertex buffers: the validating writers and their errors, the plain writers of
// release mode, submitting in whole-primitive pieces, frozen buffers drawn from their
// device copy, and creation from buffers with sizes that do not fit.
#include "runner/Files/Graphics/CameraWorld.h"

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Run/Options.h"

namespace {
using camtest::CameraWorld;
using camtest::Real;

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class VertexBufferTest : public CameraWorld {
 protected:
  VertexBufferTest() {
    Vertex_RegisterFunctions();
    VertexFormat_RegisterFunctions();
    Log().clear();
    Console_SetLogCallback([](const char* text) { Log().push_back(text); });
  }
  ~VertexBufferTest() override {
    Console_SetLogCallback(nullptr);
    SetReleaseMode(false);
    Options_Free();
    VertexBuffer_ResetState();
    VertexFormat_ResetState();
    Buffer_FreeAll();
  }
  // position (3 floats), colour, texture coordinates: 24 bytes.
  int Format() {
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position_3d", {});
    Call("vertex_format_add_colour", {});
    Call("vertex_format_add_texcoord", {});
    return (int)Number("vertex_format_end", {});
  }
  int Buffer() { return (int)Number("vertex_create_buffer", {}); }
  void Vertex(int vb) {
    Call("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)});
    Call("vertex_colour", {Real(vb), Real(0xFFFFFF), Real(1)});
    Call("vertex_texcoord", {Real(vb), Real(0), Real(1)});
  }
  size_t LogCount(const std::string& part) const {
    size_t n = 0;
    for (const std::string& line : Log()) n += line.find(part) != std::string::npos;
    return n;
  }
  std::vector<uint32_t> DrawCounts() const {
    std::vector<uint32_t> counts;
    for (const kwtest::GpuCall* d : display.gpu.Draws()) counts.push_back(d->count);
    return counts;
  }
};

TEST_F(VertexBufferTest, WritersCompleteVerticesAndRefuseWhatBreaksThem) {
  const int format = Format();
  const int vb = Buffer();
  Call("vertex_begin", {Real(vb), Real(format)});
  Vertex(vb);
  EXPECT_EQ(Number("vertex_get_number", {Real(vb)}), 1);
  VertexBuffer* v = VertexBuffer_Get(vb);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_length, 24u);
  EXPECT_EQ(v->m_pData[15], 255) << "alpha 1";

  // Out of order: one warning for the one earlier element not written, still written.
  Call("vertex_colour", {Real(vb), Real(0), Real(0.5)});
  EXPECT_EQ(LogCount("vertex buffer is being filled out of order"), 1u);
  EXPECT_EQ(v->m_pData[24 + 15], 127) << "alpha 0.5";
  EXPECT_EQ(Error("vertex_colour", {Real(vb), Real(0), Real(1)}),
            "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
  EXPECT_EQ(Error("vertex_normal", {Real(vb), Real(0), Real(0), Real(1)}),
            "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
  EXPECT_EQ(Error("vertex_end", {Real(vb)}), "Must finish writing vertex before end.");
  Call("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)});
  Call("vertex_texcoord", {Real(vb), Real(0), Real(1)});
  EXPECT_EQ(Number("vertex_get_number", {Real(vb)}), 2);
  Call("vertex_end", {Real(vb)});

  EXPECT_EQ(Error("vertex_position", {Real(vb), Real(1), Real(2)}),
            "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
  EXPECT_EQ(Error("vertex_position", {Real(vb), Real(1)}), "VERTEX BUILDER: Illegal argument count");
  EXPECT_EQ(Error("vertex_position", {Real(99), Real(1), Real(2)}), "VERTEX BUILDER: Illegal vertex buffer specified.");
  EXPECT_EQ(Error("vertex_begin", {Real(vb), Real(12345)}), "Illegal vertex format specified");
}

TEST_F(VertexBufferTest, GrowthTableReuseAndCapacities) {
  const int format = Format();
  const int small = (int)Number("vertex_create_buffer_ext", {Real(10)});
  EXPECT_EQ(Number("vertex_get_buffer_size", {Real(small)}), 256);
  Call("vertex_begin", {Real(small), Real(format)});
  for (int i = 0; i < 100; ++i) Vertex(small);
  Call("vertex_end", {Real(small)});
  EXPECT_EQ(Number("vertex_get_number", {Real(small)}), 100);
  EXPECT_GE(Number("vertex_get_buffer_size", {Real(small)}), 2400) << "the capacity, grown";

  for (int i = 0; i < 4; ++i) Buffer();
  Call("vertex_delete_buffer", {Real(3)});
  EXPECT_EQ(VertexBuffer_Get(3), nullptr);
  EXPECT_EQ(Buffer(), 3);
  EXPECT_EQ(Error("vertex_delete_buffer", {Real(77)}), "vertex_delete_buffer: Invalid vertex buffer specified");
  EXPECT_EQ(Error("vertex_get_buffer_size", {Real(77)}), "Vertex Buffer index is out of range");
}

TEST_F(VertexBufferTest, LargeSubmitsGoInWholePrimitivePieces) {
  const int format = Format();
  const int vb = Buffer();
  VertexBuffer_Begin(vb, format);
  for (int i = 0; i < 20000; ++i) {
    VertexBuffer_Write_Float3(vb, float(i), 0, 0);
    VertexBuffer_Write_Colour(vb, 0xFFFFFF, 1);
    VertexBuffer_Write_Float2(vb, 0, 0);
  }
  VertexBuffer_End(vb);
  EXPECT_EQ(Number("vertex_get_number", {Real(vb)}), 20000);
  EXPECT_EQ(VertexBuffer_ChunkVertices(4, 24), 16383);

  display.gpu.Clear();
  Call("vertex_submit", {Real(vb), Real(4), Real(-1)});
  GR_Vertex_Flush();
  // Pieces of 16383 and 3617 vertices; the batch may draw them together.
  uint32_t drawn = 0;
  for (uint32_t n : DrawCounts()) drawn += n;
  EXPECT_EQ(drawn, 20000u);

  display.gpu.Clear();
  Call("vertex_submit", {Real(vb), Real(5), Real(-1)});
  GR_Vertex_Flush();
  EXPECT_TRUE(DrawCounts().empty());
  EXPECT_EQ(LogCount("vertex_submit()::size exceeds maximum allowable size"), 1u);

  EXPECT_EQ(Error("vertex_submit", {Real(vb), Real(7), Real(-1)}), "vertex_submit: Primitive type error.");
  const int open = Buffer();
  EXPECT_EQ(Error("vertex_submit", {Real(open), Real(4), Real(-1)}),
            "vertex_submit: Must finish with vertex_end() before submitting.");
  // A pointer-like number that names no texture page is never followed.
  const int one = Buffer();
  Call("vertex_begin", {Real(one), Real(format)});
  for (int i = 0; i < 3; ++i) Vertex(one);
  Call("vertex_end", {Real(one)});
  display.gpu.Clear();
  Call("vertex_submit", {Real(one), Real(4), Real(123456789.0)});
  GR_Vertex_Flush();
  EXPECT_EQ(DrawCounts(), (std::vector<uint32_t>{3}));
}

TEST_F(VertexBufferTest, FrozenBuffersDrawFromTheirDeviceCopyAndRefuseWrites) {
  const int format = Format();
  const int vb = Buffer();
  Call("vertex_begin", {Real(vb), Real(format)});
  for (int i = 0; i < 6; ++i) Vertex(vb);
  Call("vertex_end", {Real(vb)});
  EXPECT_EQ(Number("vertex_freeze", {Real(vb)}), 0);
  VertexBuffer* v = VertexBuffer_Get(vb);
  EXPECT_TRUE(v->m_frozen);
  EXPECT_EQ(v->m_pData, nullptr);
  ASSERT_NE(v->m_pDeviceBuffer, nullptr);

  display.gpu.Clear();
  Call("vertex_submit", {Real(vb), Real(4), Real(-1)});
  EXPECT_EQ(DrawCounts(), (std::vector<uint32_t>{6}));
  EXPECT_EQ(Error("vertex_submit", {Real(vb), Real(6), Real(-1)}), "vertex_submit: Primitive type error.");
  EXPECT_EQ(Error("vertex_begin", {Real(vb), Real(format)}), "Illegal vertex buffer specified");
  EXPECT_EQ(Error("vertex_freeze", {Real(vb)}), "vertex_freeze: Illegal vertex buffer specified.");
  EXPECT_EQ(Error("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)}),
            "VERTEX BUILDER: Illegal vertex buffer specified.");

  // Release mode: the plain writers append without checks, and skip a frozen buffer.
  SetReleaseMode(true);
  Call("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)});
  EXPECT_EQ(v->m_pData, nullptr);
  const int plain = Buffer();
  Call("vertex_begin", {Real(plain), Real(format)});
  Call("vertex_position_3d", {Real(plain), Real(1), Real(2), Real(3)});
  Call("vertex_position_3d", {Real(plain), Real(1), Real(2), Real(3)});
  Call("vertex_texcoord", {Real(plain), Real(0), Real(0)});
  EXPECT_EQ(Number("vertex_get_number", {Real(plain)}), 1) << "three elements, whatever they were";
  EXPECT_EQ(VertexBuffer_Get(plain)->m_length, 32u);
  SetReleaseMode(false);
  EXPECT_EQ(Error("vertex_position", {Real(plain), Real(1)}), "VERTEX BUILDER: Illegal argument count");
}

TEST_F(VertexBufferTest, CreationFromBuffersStaysInsideTheSource) {
  const int format = Format();
  const int b = Buffer_Create(48, BUFFER_FIXED, 1);
  IBuffer* src = Buffer_Get(b);
  ASSERT_NE(src, nullptr);
  for (int i = 0; i < 48; ++i) src->m_pData[i] = uint8_t(i);
  src->m_usedSize = 48;

  const int vb = (int)Number("vertex_create_buffer_from_buffer", {Real(b), Real(format)});
  EXPECT_EQ(Number("vertex_get_number", {Real(vb)}), 2);
  EXPECT_EQ(Number("vertex_get_buffer_size", {Real(vb)}), 256);
  EXPECT_EQ(VertexBuffer_Get(vb)->m_pData[47], 47);

  // From offset 24, two vertices: the second runs past the source and is clipped.
  const int ext = (int)Number("vertex_create_buffer_from_buffer_ext", {Real(b), Real(format), Real(24), Real(2)});
  VertexBuffer* v = VertexBuffer_Get(ext);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_capacity, 48u);
  EXPECT_EQ(v->m_pData[0], 24);
  EXPECT_EQ(v->m_pData[23], 47);

  // A count whose size does not fit a block is refused instead of wrapping.
  EXPECT_EQ(Error("vertex_create_buffer_from_buffer_ext", {Real(b), Real(format), Real(0), Real(200000000)}),
            "vertex_create_buffer_from_buffer_ext: size or offset out of range");
  EXPECT_EQ(Error("vertex_create_buffer_from_buffer_ext", {Real(b), Real(format), Real(0), Real(-1)}),
            "vertex_create_buffer_from_buffer_ext: size or offset out of range");
  EXPECT_EQ(Error("vertex_create_buffer_from_buffer", {Real(999), Real(format)}),
            "vertex_create_buffer_from_buffer: specified buffer doesn't exists");
  EXPECT_EQ(Error("vertex_create_buffer_from_buffer", {Real(b), Real(5)}),
            "vertex_create_buffer_from_buffer: specified vertex format doesn't exist");
}

}  // namespace
