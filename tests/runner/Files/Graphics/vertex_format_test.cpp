// Vertex formats that scripts build: strides, offsets, usage masks and ids, the semantic
// indices of repeated usages, the element limit and the builder's errors, and deletion
// that flushes what is batched first.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "fixtures/Raised.h"
#include "fixtures/RecordingGpu.h"

namespace {
using Builtin = void (*)(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*);

RValue Call(Builtin f, int argc = 0, RValue* args = nullptr) {
  RValue r{};
  f(r, nullptr, nullptr, argc, args);
  return r;
}

class VertexFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { Graphics_ResetAll(); }
  void TearDown() override { Graphics_ResetAll(); }
};

TEST_F(VertexFormatTest, ElementsLieOneAfterAnotherAndTheUsagesMakeTheMask) {
  Call(F_VertexFormatBegin);
  Call(F_VertexFormatAddPosition3D);
  Call(F_VertexFormatAddColour);
  Call(F_VertexFormatAddTexcoord);
  const RValue id = Call(F_VertexFormatEnd);
  EXPECT_EQ(id.val, double(0x1000000));
  const VertexFormat* f = VertexFormat_Get(0x1000000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->stride, 24u);
  ASSERT_EQ(f->elementCount, 3);
  EXPECT_EQ(f->elements[0].offset, 0u);
  EXPECT_EQ(f->elements[1].offset, 12u);
  EXPECT_EQ(f->elements[2].offset, 16u);
  EXPECT_EQ(f->usageMask, 22u);
  EXPECT_EQ(f->bitMask, 7u);

  // Two texture coordinates are indices 0 and 1; custom blend weights count as texture
  // coordinates too.
  Call(F_VertexFormatBegin);
  Call(F_VertexFormatAddTexcoord);
  RValue args[2];
  RValue_InitReal(&args[0], 4);
  RValue_InitReal(&args[1], 5);
  Call(F_VertexFormatAddCustom, 2, args);
  Call(F_VertexFormatAddNormal);
  const VertexFormat* g = VertexFormat_Get(uint32_t(Call(F_VertexFormatEnd).val));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->id, 0x1000001u);
  EXPECT_EQ(g->elements[1].usage, 4u);
  EXPECT_EQ(g->deviceElements[0].semanticIndex, 0);
  EXPECT_EQ(g->deviceElements[1].semanticIndex, 1);
  EXPECT_EQ(g->deviceElements[2].semanticIndex, 0);
  EXPECT_EQ(g->stride, 8u + 16u + 12u);
}

TEST_F(VertexFormatTest, TheBuilderRefusesWhatItCannotDo) {
  EXPECT_EQ(kwtest::RaisedMessage([] { Call(F_VertexFormatAddNormal); }),
            "vertex_format_add_normal(): haven't started a new format.");
  EXPECT_EQ(kwtest::RaisedMessage([] { Call(F_VertexFormatEnd); }),
            "vertex_format_end(): Can't end format, you haven't started one yet.");
  Call(F_VertexFormatBegin);
  EXPECT_EQ(kwtest::RaisedMessage([] { Call(F_VertexFormatBegin); }),
            "vertex_format_begin(): Can't start a new format, still creating another one.");
  for (int i = 0; i < 32; ++i) Call(F_VertexFormatAddPosition);
  EXPECT_EQ(kwtest::RaisedMessage([] { Call(F_VertexFormatAddColour); }), "vertex_format_add_colour(): Too many elements");
  RValue args[2];
  RValue_InitReal(&args[0], 7);
  RValue_InitReal(&args[1], 1);
  EXPECT_EQ(kwtest::RaisedMessage([&] { Call(F_VertexFormatAddCustom, 2, args); }),
            "vertex_format_add_custom(): illegal types");
  RValue_InitReal(&args[0], 1);
  RValue_InitReal(&args[1], 15);
  EXPECT_EQ(kwtest::RaisedMessage([&] { Call(F_VertexFormatAddCustom, 2, args); }),
            "vertex_format_add_custom(): illegal usage");
  const VertexFormat* f = VertexFormat_Get(uint32_t(Call(F_VertexFormatEnd).val));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->elementCount, 32);
  EXPECT_EQ(f->stride, 32u * 8u);
}

TEST_F(VertexFormatTest, DeletingFlushesWhatIsBatchedAndIdsAreNeverReused) {
  kwtest::RecordingDisplay display;
  Call(F_VertexFormatBegin);
  Call(F_VertexFormatAddPosition3D);
  Call(F_VertexFormatAddColour);
  RValue id = Call(F_VertexFormatEnd);
  void* v = GR_Vertex_Reserve(PRIM_TRIANGLELIST, nullptr, uint32_t(id.val), 3);
  ASSERT_NE(v, nullptr);
  std::memset(v, 0, 48);
  Call(F_VertexFormatDelete, 1, &id);
  EXPECT_EQ(display.gpu.Draws().size(), 1u);
  EXPECT_EQ(VertexFormat_Get(uint32_t(id.val)), nullptr);
  Call(F_VertexFormatDelete, 1, &id);  // gone already: nothing
  Call(F_VertexFormatBegin);
  Call(F_VertexFormatAddPosition);
  EXPECT_EQ(Call(F_VertexFormatEnd).val, double(0x1000001));
}

}  // namespace
