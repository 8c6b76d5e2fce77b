// With-loops: targets, the order of visits, self and other during and after the loop.
#include <string>
#include <vector>

#include "Files/Code/With.h"
#include "VarWorld.h"

namespace {
class WithTest : public VarWorld {
 protected:
  QXObjectBase* caller = nullptr;  // the self of the code around the with
  QXObjectBase* callerOther = nullptr;

  void SetUp() override {
    VarWorld::SetUp();
    RValue a, b;
    RValue_NewStruct(&a);
    RValue_NewStruct(&b);
    caller = a.pObj;
    callerOther = b.pObj;
  }

  struct Run {
    int begin;
    std::vector<QXObjectBase*> selves;  // self in each run of the body
    bool otherWasCaller = true;         // other was the caller's self in every run
    bool restored = false;              // self and other are back after the loop
  };

  // Runs a with statement the way compiled code does.
  Run With(const RValue& target) {
    Run run;
    QXObjectBase* self = caller;
    QXObjectBase* other = callerOther;
    WithIterator it;
    run.begin = WithIterator_Begin(&it, &self, &other, &target);
    if (run.begin > 0) {
      do {
        run.selves.push_back(self);
        run.otherWasCaller = run.otherWasCaller && other == caller;
      } while (WithIterator_Next(&it, &self));
    }
    WithIterator_End(&it, &self, &other);
    run.restored = self == caller && other == callerOther;
    return run;
  }
};

TEST_F(WithTest, AllVisitsActiveInstancesFromTheLastBack) {
  CInstance* a = Make(enemy);
  CInstance* b = Make(empty);
  CInstance* c = Make(boss);
  CInstance* d = Make(enemy);
  d->SetDeactivated(true);
  Run run = With(Real(TARGET_ALL));
  EXPECT_EQ(run.begin, 3);
  EXPECT_EQ(run.selves, (std::vector<QXObjectBase*>{c, b, a}));
  EXPECT_TRUE(run.otherWasCaller);
  EXPECT_TRUE(run.restored);
}

TEST_F(WithTest, ObjectTargetsTakeChildrenAndPendingInstancesOnce) {
  CInstance* a = Make(enemy);
  CInstance* b = Make(boss);
  CInstance* c = Make(enemy);
  Make(empty);
  // b waits to be reactivated: it is on enemy's list and on the activation list.
  b->Deactivate();
  world.Room().ApplyPendingActivations();
  b->Activate();
  ASSERT_TRUE(InstanceArray_Contains(&g_Instances.pendingActivation, b));
  Run run = With(Real(enemy));
  EXPECT_EQ(run.begin, 3);
  // Collected a, c, then b moved to the end: visited b, c, a.
  EXPECT_EQ(run.selves, (std::vector<QXObjectBase*>{b, c, a}));
  EXPECT_TRUE(run.otherWasCaller);
  EXPECT_TRUE(run.restored);

  EXPECT_EQ(With(Real(boss)).selves, (std::vector<QXObjectBase*>{b}));
  EXPECT_EQ(With(Real(57)).begin, 0);
}

TEST_F(WithTest, SingleTargets) {
  CInstance* a = Make(enemy);
  CInstance* off = Make(enemy);
  off->SetDeactivated(true);
  RValue strukt;
  RValue_NewStruct(&strukt);
  struct Row {
    const char* what;
    RValue target;
    int begin;
    std::vector<QXObjectBase*> selves;
  } rows[] = {
      {"instance id", Real(a->id), 1, {a}},
      {"reference to an instance", Ref(a->id), 1, {a}},
      {"struct", strukt, 1, {strukt.pObj}},
      {"other", Real(TARGET_OTHER), 1, {callerOther}},
      {"deactivated instance", Real(off->id), 0, {}},
      {"unknown instance", Real(199999), 0, {}},
  };
  for (Row& r : rows) {
    Run run = With(r.target);
    EXPECT_EQ(run.begin, r.begin) << r.what;
    EXPECT_EQ(run.selves, r.selves) << r.what;
    EXPECT_TRUE(run.restored) << r.what;
  }
  // self keeps self; other becomes the caller's self.
  QXObjectBase* self = caller;
  QXObjectBase* other = callerOther;
  WithIterator it;
  RValue target = Real(TARGET_SELF);
  EXPECT_EQ(WithIterator_Begin(&it, &self, &other, &target), 1);
  EXPECT_EQ(self, caller);
  EXPECT_EQ(other, caller);
  EXPECT_FALSE(WithIterator_Next(&it, &self));
  WithIterator_End(&it, &self, &other);
  EXPECT_EQ(other, callerOther);
}

TEST_F(WithTest, TargetsThatNameNothingChangeNothing) {
  Make(enemy);
  RValue undefined;
  RValue_InitUndefined(&undefined);
  struct Row {
    const char* what;
    RValue target;
    int begin;
  } rows[] = {
      {"no one", Real(TARGET_NOONE), -1}, {"global", Real(TARGET_GLOBAL), -1}, {"-7", Real(-7), -1},
      {"undefined", undefined, -1},       {"-8", Real(-8), 0},                 {"-9", Real(-9), 0},
      {"-1000", Real(-1000), 0},          {"object without instances", Real(empty), 0},
  };
  for (Row& r : rows) {
    QXObjectBase* self = caller;
    QXObjectBase* other = callerOther;
    WithIterator it;
    EXPECT_EQ(WithIterator_Begin(&it, &self, &other, &r.target), r.begin) << r.what;
    EXPECT_EQ(self, caller) << r.what;
    EXPECT_EQ(other, callerOther) << r.what;
    EXPECT_FALSE(WithIterator_Next(&it, &self)) << r.what;
    WithIterator_End(&it, &self, &other);
  }
}

TEST_F(WithTest, InvalidReferencesRaiseOrIterateNothing) {
  RValue array;  // an array value without an array
  RValue_InitWords(&array, VALUE_ARRAY, 0);
  RValue pointer;
  RValue_InitPointer(&pointer, caller);
  for (RValue* target : {&array, &pointer}) {
    QXObjectBase* self = caller;
    QXObjectBase* other = callerOther;
    WithIterator it;
    EXPECT_EQ(Raised([&] { WithIterator_Begin(&it, &self, &other, target); }), "invalid with reference");
    // Suppressed, the loop visits nothing and leaves self alone.
    g_Error.suppressErrors = true;
    EXPECT_EQ(WithIterator_Begin(&it, &self, &other, target), 0);
    g_Error.suppressErrors = false;
    EXPECT_EQ(self, caller);
    EXPECT_FALSE(WithIterator_Next(&it, &self));
    WithIterator_End(&it, &self, &other);
  }
}

TEST_F(WithTest, DestroyFreesTheListWhenTheBodyThrows) {
  Make(enemy);
  Make(enemy);
  QXObjectBase* self = caller;
  QXObjectBase* other = callerOther;
  WithIterator it;
  RValue target = Real(enemy);
  ASSERT_EQ(WithIterator_Begin(&it, &self, &other, &target), 2);
  WithIterator_Destroy(&it);  // LeakSanitizer checks the list is gone
  EXPECT_EQ(it.list, nullptr);
}
}  // namespace
