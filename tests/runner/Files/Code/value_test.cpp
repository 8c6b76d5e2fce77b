#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"

TEST(RValueTest, LayoutIsPayloadFlagsKind) {
  EXPECT_EQ(sizeof(RValue), 16u);
  EXPECT_EQ(offsetof(RValue, flags), 8u);
  EXPECT_EQ(offsetof(RValue, kind), 12u);
}

TEST(RValueTest, CountedKindsAreStringArrayObject) {
  for (uint32_t k = 0; k <= 15; ++k) {
    bool expected = (k == VALUE_STRING || k == VALUE_ARRAY || k == VALUE_OBJECT);
    EXPECT_EQ(RValue_KindIsCounted(k), expected) << "kind " << k;
    // The high byte of the kind word is carried along but never changes the test.
    EXPECT_EQ(RValue_KindIsCounted(k | 0xAB000000u), expected) << "kind " << k;
  }
  EXPECT_FALSE(RValue_KindIsCounted(VALUE_UNSET));
}

namespace {
struct CountingPointer : COwnedPointer {
  static int deleted;
  ~CountingPointer() override { ++deleted; }
};
int CountingPointer::deleted = 0;
}  // namespace

TEST(RValueTest, UncountedKindsCopyAsPlainWords) {
  RValue src;
  RValue_InitWords(&src, VALUE_INT32 | 0x55000000u, 0, 0x1234);
  src.v32 = -7;
  RValue dst;
  RValue_CopyInit(&dst, &src);
  EXPECT_EQ(std::memcmp(&dst, &src, sizeof(RValue)), 0);

  // A pointer without the owned flag is neither copied as a reference nor deleted.
  CountingPointer* p = new CountingPointer();
  CountingPointer::deleted = 0;
  RValue ptr;
  RValue_InitPointer(&ptr, p);
  RValue copy;
  RValue_CopyInit(&copy, &ptr);
  RValue_Free(&copy);
  RValue_Free(&ptr);
  EXPECT_EQ(CountingPointer::deleted, 0);
  // With the owned flag, releasing deletes it exactly once.
  ptr.flags = RVALUE_FLAG_OWNS_POINTER;
  RValue_Free(&ptr);
  EXPECT_EQ(CountingPointer::deleted, 1);
}

TEST(RValueTest, SettersKeepFlagsAndReleaseOldString) {
  RValue v;
  RValue_InitString(&v, "abc");
  RefString* rec = v.pRefString;
  RValue other;
  RValue_CopyInit(&other, &v);
  EXPECT_EQ(rec->m_refCount, 2);
  v.flags = 0x40;
  RValue_SetReal(&v, 2.5);
  EXPECT_EQ(rec->m_refCount, 1);
  EXPECT_EQ(v.flags, 0x40u);
  EXPECT_EQ(RValue_Kind(v), VALUE_REAL);
  RValue_SetBool(&v, true);
  EXPECT_EQ(RValue_AsReal(&v), 1.0);
  RValue_Free(&other);
}

TEST(RValueTest, ReferenceSettersReleaseTheOldStringAndClearFlags) {
  QXObjectBase* obj = reinterpret_cast<QXObjectBase*>(0x1000);  // never followed: no holder
  const struct {
    const char* name;
    void (*set)(RValue*, QXObjectBase*);
    uint32_t kind;
    uint64_t payload;
  } cases[] = {
      {"object", [](RValue* v, QXObjectBase* o) { RValue_SetObject(v, o); }, VALUE_OBJECT, 0x1000},
      {"instance 7", [](RValue* v, QXObjectBase*) { RValue_SetInstanceRef(v, 7); }, VALUE_REF, 0x7FF8000000000007},
      {"instance -4", [](RValue* v, QXObjectBase*) { RValue_SetInstanceRef(v, -4); }, VALUE_REF, 0x7FF80000FFFFFFFC},
      {"null", [](RValue* v, QXObjectBase*) { RValue_SetNull(v); }, VALUE_NULL, 0},
  };
  for (const auto& c : cases) {
    RValue v;
    RValue_InitString(&v, "abc");
    RefString* rec = v.pRefString;
    RValue other;
    RValue_CopyInit(&other, &v);
    v.flags = 0x40;
    c.set(&v, obj);
    EXPECT_EQ(rec->m_refCount, 1) << c.name;
    EXPECT_EQ(v.kind, c.kind) << c.name;
    EXPECT_EQ((uint64_t)v.v64, c.payload) << c.name;
    EXPECT_EQ(v.flags, 0u) << c.name;
    RValue_Free(&other);
  }
}

TEST(RValueTest, AssignToItselfReleasesNothing) {
  RValue v;
  RValue_InitString(&v, "self");
  RefString* rec = v.pRefString;
  RValue_Assign(&v, &v);
  EXPECT_EQ(v.pRefString, rec);
  EXPECT_EQ(rec->m_refCount, 1);
  EXPECT_STREQ(rec->Text(), "self");
  RValue_Free(&v);
}

TEST(RValueTest, UnsetCopiesAsUnset) {
  RValue u;
  RValue_InitUnset(&u);
  RValue c;
  RValue_CopyInit(&c, &u);
  EXPECT_EQ(c.kind, (uint32_t)VALUE_UNSET);
  RValue_FreeIfCounted(&c);
  EXPECT_EQ(c.kind, (uint32_t)VALUE_UNSET);
}

TEST(RValueTest, TypedSlotReads) {
  struct Case {
    int code;
    uint8_t bytes[16];
    uint32_t kind;
    double real;
    int advance;
  };
  double d = 3.25;
  float f = -1.5f;
  int32_t i = 42;
  int64_t l = -9;
  Case cases[6] = {};
  cases[0] = {0, {}, VALUE_REAL, 3.25, 8};
  std::memcpy(cases[0].bytes, &d, 8);
  cases[1] = {1, {}, VALUE_REAL, -1.5, 4};
  std::memcpy(cases[1].bytes, &f, 4);
  cases[2] = {2, {}, VALUE_REAL, 42.0, 4};
  std::memcpy(cases[2].bytes, &i, 4);
  cases[3] = {3, {}, VALUE_REAL, -9.0, 8};
  std::memcpy(cases[3].bytes, &l, 8);
  cases[4] = {4, {}, VALUE_BOOL, 42.0, 4};
  std::memcpy(cases[4].bytes, &i, 4);
  cases[5] = {9, {}, VALUE_UNDEFINED, 0.0, 0};
  for (const Case& c : cases) {
    RValue out;
    RValue_InitUnset(&out);
    const uint8_t* next = RValue_ReadTypedSlot(&out, c.code, c.bytes);
    EXPECT_EQ(next - c.bytes, c.advance) << "code " << c.code;
    EXPECT_EQ(RValue_Kind(out), c.kind) << "code " << c.code;
    if (c.kind != VALUE_UNDEFINED) {
      EXPECT_EQ(out.val, c.real) << "code " << c.code;
    }
  }
  // An unknown code leaves the value alone and does not advance.
  RValue out;
  RValue_InitReal(&out, 7.0);
  uint8_t none[8] = {};
  EXPECT_EQ(RValue_ReadTypedSlot(&out, 7, none), none);
  EXPECT_EQ(out.val, 7.0);
  // A whole value is copied byte for byte, no reference taken.
  RValue s;
  RValue_InitString(&s, "x");
  RValue copy;
  RValue_ReadTypedSlot(&copy, 5, (const uint8_t*)&s);
  EXPECT_EQ(copy.pRefString, s.pRefString);
  EXPECT_EQ(s.pRefString->m_refCount, 1);
  RValue_Free(&s);
}
