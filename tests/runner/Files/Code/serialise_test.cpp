#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Serialise.h"
#include "ops_test_support.h"

using namespace opstest;

namespace {
using ByteList = std::vector<uint8_t>;

ByteList Serialise(const RValue* v) {
  IBuffer b(0, BUFFER_GROW, 1);
  RValue_WriteToBuffer(v, &b);
  return ByteList(b.m_pData, b.m_pData + b.m_usedSize);
}

// A fixed buffer holding exactly the given bytes, positioned at the start.
struct Saved {
  IBuffer buffer;
  explicit Saved(const ByteList& bytes) : buffer((int)bytes.size(), BUFFER_FIXED, 1) {
    if (!bytes.empty()) std::memcpy(buffer.m_pData, bytes.data(), bytes.size());
    buffer.m_usedSize = (int)bytes.size();
  }
};

ByteList Concat(std::initializer_list<ByteList> parts) {
  ByteList out;
  for (const ByteList& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
}  // namespace

// Golden bytes written from the layout table: a u32 kind word, then the payload.
TEST(SerialiseTest, ValuesWriteTheirKindWordAndPayload) {
  QXObjectBase obj{0, VALUE_UNSET};
  int marker;
  struct Case {
    Operand value;
    ByteList bytes;
  } cases[] = {
      {R(1.5), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}},
      {B(1), {0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
      {S("ab"), {0x01, 0x00, 0x00, 0x00, 0x61, 0x62, 0x00}},
      {S(nullptr), {0x01, 0x00, 0x00, 0x00, 0x00}},
      {Arr(nullptr), {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {I32(-2), {0x07, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
      {I64(-2), {0x0A, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {Ref(7), {0x0F, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x7F}},  // the reference tag too
      {U(), {0x05, 0x00, 0x00, 0x00}},
      {Obj(&obj), {0x06, 0x00, 0x00, 0x00}},
      {Kind(VALUE_VEC3), {0x04, 0x00, 0x00, 0x00}},
      {Unset(), {0xFF, 0xFF, 0xFF, 0x00}},
  };
  for (const Case& c : cases) {
    Held v(c.value);
    EXPECT_EQ(Serialise(&v.v), c.bytes) << Describe(v.v);
  }
  Held p(P(&marker));
  ByteList ptr = Serialise(&p.v);
  ASSERT_EQ(ptr.size(), 12u);
  EXPECT_EQ(ByteList(ptr.begin(), ptr.begin() + 4), (ByteList{0x03, 0x00, 0x00, 0x00}));

  // An array of the int32 5 and undefined.
  RefDynamicArrayOfRValue* a = RefArray_New();
  RefArray_Resize(a, 2);
  Build(I32(5), &a->m_pElements[0]);
  Build(U(), &a->m_pElements[1]);
  Held arr(Arr(a));
  EXPECT_EQ(Serialise(&arr.v), (ByteList{0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
                                         0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}));
  // A kind word with bits above the low 24 is written whole and nothing follows it,
  // whatever kind its low bits name.
  for (Operand o : {I32(5), R(1.5), S("ab")}) {
    Held held(o);
    RValue high;  // the same words with a high bit set; the string record is only lent
    RValue_InitWords(&high, held.v.kind | 0x01000000u, held.v.v64);
    EXPECT_EQ(Serialise(&high), (ByteList{(uint8_t)held.v.kind, 0x00, 0x00, 0x01})) << Describe(held.v);
  }
  RValue_Clear(&arr.v);
  delete a;
}

TEST(SerialiseTest, ValuesReadBackFromSavedBytes) {
  int marker;
  RValue inner[2];
  Build(S("deep"), &inner[0]);
  Build(I64(int64_t(1) << 40), &inner[1]);
  RefDynamicArrayOfRValue* leaf = RefArray_New();
  RefArray_Resize(leaf, 2);
  RValue_CopyInit(&leaf->m_pElements[0], &inner[0]);
  RValue_CopyInit(&leaf->m_pElements[1], &inner[1]);
  RefDynamicArrayOfRValue* root = RefArray_New();
  RefArray_Resize(root, 4);
  Build(Arr(leaf), &root->m_pElements[0]);
  Build(P(&marker), &root->m_pElements[1]);  // addresses do not survive a save
  Build(B(0), &root->m_pElements[2]);
  Build(Arr(nullptr), &root->m_pElements[3]);
  Held original(Arr(root));
  Saved saved(Serialise(&original.v));

  RValue back;
  ASSERT_TRUE(RValue_ReadFromBuffer(&back, &saved.buffer));
  EXPECT_EQ(saved.buffer.m_position, saved.buffer.m_size);
  ASSERT_EQ(RValue_Kind(back), VALUE_ARRAY);
  RefDynamicArrayOfRValue* a = back.pArray;
  EXPECT_EQ(a->m_refCount, 1);
  EXPECT_EQ(a->m_pOwner, nullptr);
  ASSERT_EQ(a->m_length, 4);
  ASSERT_EQ(RValue_Kind(a->m_pElements[0]), VALUE_ARRAY);
  EXPECT_EQ(Describe(a->m_pElements[0].pArray->m_pElements[0]), "string deep");
  EXPECT_EQ(Describe(a->m_pElements[0].pArray->m_pElements[1]), "int64 1099511627776");
  EXPECT_EQ(RValue_Kind(a->m_pElements[1]), VALUE_UNDEFINED);
  EXPECT_EQ(a->m_pElements[1].v64, 0);
  EXPECT_EQ(Describe(a->m_pElements[2]), "bool 0");
  ASSERT_EQ(RValue_Kind(a->m_pElements[3]), VALUE_ARRAY);  // a null array comes back empty
  ASSERT_NE(a->m_pElements[3].pArray, nullptr);
  EXPECT_EQ(a->m_pElements[3].pArray->m_length, 0);

  ReleaseWithArrays(&back);
  ReleaseWithArrays(&original.v);
  RValue_Clear(&inner[0]);
}

TEST(SerialiseTest, ScalarsAndObjectsReadBack) {
  struct Case {
    ByteList bytes;
    const char* value;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}, "real 1.5"},
      {{0x01, 0x00, 0x00, 0x00, 0x61, 0x62, 0x00}, "string ab"},
      {{0x06, 0x00, 0x00, 0x00}, "kind 6"},
      {{0x0E, 0x00, 0x00, 0x00}, "kind 14"},
  };
  for (const Case& c : cases) {
    Saved saved(c.bytes);
    RValue v;
    std::memset(&v, 0xAB, sizeof(v));  // raw storage: nothing in it is released
    ASSERT_TRUE(RValue_ReadFromBuffer(&v, &saved.buffer));
    EXPECT_EQ(Describe(v), c.value);
    if (RValue_Kind(v) == VALUE_OBJECT) {
      EXPECT_EQ(v.pObj, nullptr);
    }
    RValue_Clear(&v);
  }
  // A kind word with bits above the low 24 consumes only itself: the payload stays
  // null and the next value starts right after the word.
  for (uint8_t low : {0x07, 0x00, 0x01, 0x02}) {
    Saved high(ByteList{low, 0x00, 0x00, 0x01, 0x07, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00});
    RValue v;
    std::memset(&v, 0xAB, sizeof(v));
    ASSERT_TRUE(RValue_ReadFromBuffer(&v, &high.buffer));
    EXPECT_EQ(v.kind, 0x01000000u | low);
    EXPECT_EQ(v.v64, 0);
    EXPECT_EQ(high.buffer.m_position, 4);
    RValue_Clear(&v);
    ASSERT_TRUE(RValue_ReadFromBuffer(&v, &high.buffer));
    EXPECT_EQ(Describe(v), "int32 5");
  }
}

TEST(SerialiseTest, DamagedSavesAreRefusedWithAWellFormedValue) {
  const ByteList arrayHead{0x02, 0x00, 0x00, 0x00};
  ByteList nested;
  for (int i = 0; i < SERIALISE_MAX_DEPTH + 1; ++i) nested = Concat({nested, arrayHead, {0x01, 0x00, 0x00, 0x00}});
  nested = Concat({nested, {0x05, 0x00, 0x00, 0x00}});
  struct Case {
    ByteList bytes;
    const char* error;
  } cases[] = {
      {Concat({arrayHead, {0xFF, 0xFF, 0xFF, 0x7F}}), "array length beyond the data left"},
      {Concat({arrayHead, {0xFF, 0xFF, 0xFF, 0xFF}}), "array length beyond the data left"},
      {Concat({arrayHead, {0x03, 0x00, 0x00, 0x00}, {0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}}),
       "array length beyond the data left"},
      {Concat({arrayHead, {0x01, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}), "unexpected end of data"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8}, "unexpected end of data"},
      {{0x07, 0x00, 0x00, 0x00, 0x05}, "unexpected end of data"},
      {{0x01, 0x00}, "unexpected end of data"},
      {{}, "unexpected end of data"},
      {{0x01, 0x00, 0x00, 0x00}, "unexpected end of data"},
      {nested, "arrays nested too deeply"},
  };
  for (const Case& c : cases) {
    Saved saved(c.bytes);
    RValue v;
    std::string err = Raised([&] { RValue_ReadFromBuffer(&v, &saved.buffer); });
    EXPECT_EQ(err, std::string("ERR Unable to read value from buffer: ") + c.error);
    ReleaseWithArrays(&v);  // well formed whatever was read
  }
  {
    SuppressErrors suppress;
    Saved saved(Concat({arrayHead, {0xFF, 0xFF, 0xFF, 0x7F}}));
    RValue v;
    EXPECT_FALSE(RValue_ReadFromBuffer(&v, &saved.buffer));
    ReleaseWithArrays(&v);
  }
  // Nesting up to the limit is fine.
  ByteList deepest;
  for (int i = 0; i < SERIALISE_MAX_DEPTH; ++i) deepest = Concat({deepest, arrayHead, {0x01, 0x00, 0x00, 0x00}});
  deepest = Concat({deepest, {0x05, 0x00, 0x00, 0x00}});
  Saved saved(deepest);
  RValue v;
  EXPECT_TRUE(RValue_ReadFromBuffer(&v, &saved.buffer));
  ReleaseWithArrays(&v);
}

TEST(SerialiseTest, AnArrayHoldingItselfIsRefusedOnWrite) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  RefArray_Resize(a, 1);
  Held v(Arr(a));
  RValue_Assign(&a->m_pElements[0], &v.v);
  IBuffer b(0, BUFFER_GROW, 1);
  EXPECT_EQ(Raised([&] { RValue_WriteToBuffer(&v.v, &b); }),
            "ERR Unable to write value to buffer: arrays nested deeper than 64");
  {
    // Suppressed, the cut-off array is written as undefined and the data still reads.
    SuppressErrors suppress;
    IBuffer out(0, BUFFER_GROW, 1);
    RValue_WriteToBuffer(&v.v, &out);
    out.Seek(BUFFER_SEEK_START, 0);
    RValue back;
    EXPECT_TRUE(RValue_ReadFromBuffer(&back, &out));
    ReleaseWithArrays(&back);
  }
  RValue_SetReal(&a->m_pElements[0], 0);
  RValue_Clear(&v.v);
  delete a;
}

TEST(SerialiseTest, Int32ValueOfTheBuffer) {
  Saved saved(ByteList{0xFE, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(Buffer_ReadInt32Value(&saved.buffer), -2);
  EXPECT_EQ(Buffer_ReadInt32Value(&saved.buffer), -3);  // past the end
}
