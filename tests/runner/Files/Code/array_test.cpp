#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace {
// Arrays belong to the collector; these tests own theirs and delete them at the end.
class ArrayTest : public kwtest::RunnerTest {
 protected:
  QXObjectBase selfA{0, VALUE_UNSET};
  QXObjectBase selfB{0, VALUE_UNSET};
  std::deque<RValue> store;
  std::vector<RefDynamicArrayOfRValue*> extra;

  void SetUp() override {
    g_Call.self = &selfA;
    Variable_InitNames(0, 8);  // runtime errors are thrown once the name map exists
  }
  void Keep(RefDynamicArrayOfRValue* a) {
    for (auto* x : extra) if (x == a) return;
    extra.push_back(a);
  }
  void TearDown() override {
    for (RValue& v : store) {
      if (RValue_Kind(v) == VALUE_ARRAY && v.pArray) Keep(v.pArray);
      RValue_Clear(&v);
    }
    for (auto* a : extra) delete a;
  }
  // A value slot that lives until the end of the test.
  RValue* V() {
    store.emplace_back();
    RValue_InitUndefined(&store.back());
    return &store.back();
  }
};

std::string Raised(const std::function<void()>& f) { return kwtest::RaisedMessage(f, "<none>"); }
}  // namespace

TEST_F(ArrayTest, WritingPastTheEndGrowsWithRealZeros) {
  RValue* v = V();
  RValue_SetReal(RefArray_ElementForWrite(v, 10), 5.0);
  ASSERT_EQ(RValue_Kind(*v), VALUE_ARRAY);
  EXPECT_EQ(RefArray_Length(v->pArray), 11);
  EXPECT_EQ(v->pArray->m_pOwner, &selfA);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(RValue_Kind(*RefArray_Element(v->pArray, i)), VALUE_REAL);
    EXPECT_EQ(RefArray_Element(v->pArray, i)->val, 0.0);
  }
  EXPECT_EQ(RefArray_Element(v->pArray, 10)->val, 5.0);
}

TEST_F(ArrayTest, CopyOnWriteClonesSharedArrayOfAnotherOwner) {
  for (bool cow : {true, false}) {
    g_Arrays.copyOnWrite = cow;
    g_Call.self = &selfA;
    RValue* caller = V();
    RValue_SetReal(RefArray_ElementForWrite(caller, 0), 1.0);
    RValue* callee = V();
    RValue_CopyInit(callee, caller);  // second holder: count 2
    ASSERT_EQ(caller->pArray->m_refCount, 2);
    Keep(caller->pArray);

    g_Call.self = &selfB;  // a function of another instance writes its argument
    RValue_SetReal(RefArray_ElementForWrite(callee, 0), 99.0);
    if (cow) {
      EXPECT_NE(callee->pArray, caller->pArray);
      EXPECT_EQ(RefArray_Element(caller->pArray, 0)->val, 1.0);
      EXPECT_EQ(RefArray_Element(callee->pArray, 0)->val, 99.0);
      EXPECT_EQ(callee->pArray->m_pOwner, &selfB);
      EXPECT_EQ(caller->pArray->m_refCount, 1);
    } else {
      EXPECT_EQ(callee->pArray, caller->pArray);
      EXPECT_EQ(RefArray_Element(caller->pArray, 0)->val, 99.0);
    }
  }
}

TEST_F(ArrayTest, OwnerWritesSharedArrayInPlace) {
  RValue* a = V();
  RValue_SetReal(RefArray_ElementForWrite(a, 0), 1.0);
  RValue* b = V();
  RValue_CopyInit(b, a);
  RValue_SetReal(RefArray_ElementForWrite(b, 0), 2.0);  // same self: no clone
  EXPECT_EQ(a->pArray, b->pArray);
  EXPECT_EQ(RefArray_Element(a->pArray, 0)->val, 2.0);
}

TEST_F(ArrayTest, ImmutableArrayRefusesWrites) {
  RValue* a = V();
  RefArray_ElementForWrite(a, 2);
  a->pArray->m_arrayFlags |= ARRAY_FLAG_IMMUTABLE;
  EXPECT_EQ(Raised([&] { RefArray_ElementForWrite(a, 0); }), "Unable to write to immutable array");
  RValue src;
  RValue_InitReal(&src, 1);
  EXPECT_EQ(Raised([&] { RefArray_SetElement(a, &src, &selfA, 1); }), "Unable to write to immutable array");
}

TEST_F(ArrayTest, ReadErrors) {
  RValue* a = V();
  RefArray_ElementForWrite(a, 2);
  RValue n;
  RValue_InitReal(&n, 1);
  EXPECT_EQ(Raised([&] { RValue_ArrayElementRead(a, 3); }), "index out of bounds request 3 maximum size is 3");
  EXPECT_EQ(Raised([&] { RValue_ArrayElementRead(a, -1); }), "index out of bounds request -1 maximum size is 3");
  EXPECT_EQ(Raised([&] { RValue_ArrayElementRead(&n, 0); }), "trying to index variable that is not an array");
  RValue unset;
  RValue_InitUnset(&unset);
  EXPECT_EQ(Raised([&] { RValue_ArrayElementOrNull(&unset, 0); }), "ARRAY argument is unset");
  EXPECT_EQ(RValue_ArrayElementOrNull(a, 5), nullptr);
  EXPECT_EQ(RValue_ArrayElementOrNull(&n, 0), nullptr);
}

TEST_F(ArrayTest, AssigningAnElementToItsOwnHolderIsClean) {
  // v = [ "text" ]; v = v[0]  -- the array must outlive the release of its holder.
  RValue* v = V();
  RValue_SetStringCopy(RefArray_ElementForWrite(v, 0), "text");
  RefDynamicArrayOfRValue* arr = v->pArray;
  Keep(arr);
  RValue_Assign(v, RefArray_Element(arr, 0));
  ASSERT_EQ(RValue_Kind(*v), VALUE_STRING);
  EXPECT_STREQ(v->pRefString->Text(), "text");
  EXPECT_EQ(arr->m_refCount, 0);

  // w = [[3]]; w = w[0]
  RValue* w = V();
  RValue* inner = RefArray_ElementForWrite(w, 0);
  RValue_SetReal(RefArray_ElementForWrite(inner, 0), 3.0);
  RefDynamicArrayOfRValue* outer = w->pArray;
  RefDynamicArrayOfRValue* innerArr = inner->pArray;
  Keep(outer);
  RValue_Assign(w, RefArray_Element(outer, 0));
  EXPECT_EQ(w->pArray, innerArr);
  EXPECT_EQ(innerArr->m_refCount, 2);  // held by w and by the outer array
}

TEST_F(ArrayTest, ElementOfSameArrayAsSourceSurvivesGrowth) {
  RValue* a = V();
  RValue_SetStringCopy(RefArray_ElementForWrite(a, 0), "first");
  RefArray_SetElement(a, RefArray_Element(a->pArray, 0), &selfA, 500);
  ASSERT_EQ(RefArray_Length(a->pArray), 501);
  EXPECT_STREQ(RefArray_Element(a->pArray, 500)->pRefString->Text(), "first");
  EXPECT_EQ(RefArray_Element(a->pArray, 0)->pRefString->m_refCount, 2);
}

TEST_F(ArrayTest, NegativeIndexWritesNothingAndRecordsRange) {
  RValue* a = V();
  RefArray_ElementForWrite(a, 1);
  RValue src;
  RValue_InitReal(&src, 4);
  g_Arrays.outOfRange = {false, 0, 0};
  EXPECT_EQ(RefArray_SetElement(a, &src, &selfA, -3), 2);
  EXPECT_TRUE(g_Arrays.outOfRange.set);
  EXPECT_EQ(g_Arrays.outOfRange.index, -3);
  EXPECT_EQ(g_Arrays.outOfRange.length, 2);
  EXPECT_EQ(RefArray_Length(a->pArray), 2);
  EXPECT_EQ(RefArray_ElementForWrite(a, -1), nullptr);
}

TEST_F(ArrayTest, NoIndexWriteIsPlainAssignment) {
  RValue* target = V();
  RefArray_ElementForWrite(target, 0);
  Keep(target->pArray);
  RValue* src = V();
  RefArray_ElementForWrite(src, 0);
  src->pArray->m_pOwner = nullptr;
  RefArray_SetElement(target, src, &selfA, ARRAY_INDEX_NO_INDEX);
  EXPECT_EQ(target->pArray, src->pArray);
  EXPECT_EQ(src->pArray->m_pOwner, &selfA);
  EXPECT_EQ(src->pArray->m_refCount, 2);
}

TEST_F(ArrayTest, CopyTakesARangeAndHandsOverOneCount) {
  RValue* a = V();
  for (int i = 0; i < 5; ++i) RValue_SetReal(RefArray_ElementForWrite(a, i), i * 10.0);
  RefArray_IncRef(a->pArray);  // the reference handed to the copy
  RefDynamicArrayOfRValue* part = RefArray_Copy(a->pArray, &selfB, 1, 3);
  Keep(part);
  EXPECT_EQ(part->m_length, 3);
  EXPECT_EQ(part->m_pOwner, &selfB);
  EXPECT_EQ(part->m_refCount, 1);
  EXPECT_EQ(part->m_pElements[0].val, 10.0);
  EXPECT_EQ(part->m_pElements[2].val, 30.0);
  EXPECT_EQ(a->pArray->m_refCount, 1);
  EXPECT_EQ(RefArray_Copy(nullptr, &selfB, 0, 0), nullptr);
}

namespace {
RValue g_setterValue;
int64_t g_setterIndex;
QXObjectBase* g_setterSelf;
void RecordingSetter(QXObjectBase* self, QXObjectBase*, RValue*, int argc, RValue* args) {
  ASSERT_EQ(argc, 1);
  g_setterSelf = self;
  RValue_Assign(&g_setterValue, &args[0]);
  g_setterIndex = args[1].v64;
}
}  // namespace

TEST_F(ArrayTest, WritingThroughAPropertyCallsItsSetter) {
  QXObjectBase prop(3, VALUE_UNSET);
  prop.m_kind = OBJECT_KIND_PROPERTY;
  RValue_InitPointer(prop.GetOrCreateSlot(0), nullptr);  // dynamically bound
  RValue_InitPointer(prop.GetOrCreateSlot(1), nullptr);
  RValue_InitPointer(prop.GetOrCreateSlot(2), (void*)&RecordingSetter);
  RValue target;
  RValue_InitObject(&target, &prop);
  RValue src;
  RValue_InitString(&src, "via setter");
  RValue_InitUndefined(&g_setterValue);

  RefArray_SetElement(&target, &src, &selfB, 4);
  EXPECT_EQ(g_setterSelf, &selfB);
  EXPECT_EQ(g_setterIndex, 4);
  EXPECT_STREQ(g_setterValue.pRefString->Text(), "via setter");
  EXPECT_EQ(target.pObj, &prop);  // nothing stored in the property value itself

  RValue_Clear(prop.GetOrCreateSlot(2));
  RValue_InitPointer(prop.GetOrCreateSlot(2), nullptr);
  EXPECT_EQ(Raised([&] { RefArray_SetElement(&target, &src, &selfB, ARRAY_INDEX_NO_INDEX); }), "Unable to set property");
  RValue_InitPointer(prop.GetOrCreateSlot(2), (void*)&RecordingSetter);
  EXPECT_EQ(Raised([&] { RValue_SetWithProperty(&target, &src, nullptr, 0); }),
            "Dynamically bound property called with NULL self");
  RValue_Clear(&g_setterValue);
  RValue_Free(&src);
}
