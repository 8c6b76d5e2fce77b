// Instance creation, object change and destruction, and the events each performs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/Variable.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/Raised.h"

using kwtest::MiniWorld;

namespace {
std::vector<std::string>& Trace() { return MiniWorld::TraceLog(); }

std::string Message(void (*fn)()) { return kwtest::RaisedMessage(fn, "(no error)"); }

// Records whether the instance already holds "hp" when the handler runs.
void RecordHp(QXObjectBase* self, QXObjectBase* other) {
  KTSFrame frame("hp", 1, self);
  RValue* hp = self->FindSlot(Variable_GetOrAddId("hp"));
  std::string seen = hp && (hp->kind & KIND_MASK) == VALUE_REAL ? std::to_string((int)hp->val) : "unset";
  Trace().push_back(MiniWorld::Entry(self) + " hp=" + seen);
  (void)other;
}

RValue* Method(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) { return result; }

class LifecycleTest : public ::testing::Test {
 protected:
  MiniWorld world;
  int a = world.AddObject("A");
  int b = world.AddObject("B");
  int c = world.AddObject("C");
  void SetUp() override {
    for (int o : {a, b, c}) {
      for (int type : {EVENT_CREATE, EVENT_DESTROY, EVENT_CLEANUP, EVENT_PRE_CREATE}) world.Handle(o, type, 0);
    }
  }
};

TEST_F(LifecycleTest, PreCreateRunsBeforeTheInitStructsVariablesAndCreateAfterThem) {
  int d = world.AddObject("D");
  world.Handle(d, EVENT_PRE_CREATE, 0, RecordHp);
  world.Handle(d, EVENT_CREATE, 0, RecordHp);
  world.Link();
  QXObjectBase* init = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  init->SetMemberReal("hp", 5, 0);
  Method_Create(init->GetMemberForWrite("greet"), Method, init);
  CScriptRef* original = static_cast<CScriptRef*>(init->FindMember("greet")->pObj);

  CInstance* inst = world.Create(d, 0, 0, init);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"D:14.0@D hp=unset", "D:0.0@D hp=5"}));
  EXPECT_TRUE(inst->m_instFlags & INSTFLAG_CREATED);
  // A method bound to the struct is bound to the instance, as a copy of its own.
  RValue* greet = inst->FindSlot(Variable_GetOrAddId("greet"));
  ASSERT_TRUE(greet && (greet->kind & KIND_MASK) == VALUE_OBJECT);
  CScriptRef* copy = static_cast<CScriptRef*>(greet->pObj);
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->m_pCompiledFunction, &Method);
  EXPECT_EQ(copy->m_boundSelf.pObj, inst);
  EXPECT_EQ(original->m_boundSelf.pObj, inst);
}

TEST_F(LifecycleTest, InstancesGetConsecutiveIdsInCreationOrder) {
  world.Link();
  g_Room.lastInstanceId = 100041;
  CInstance* first = world.Create(a);
  CInstance* second = world.Create(b);
  EXPECT_EQ(first->id, 100042);
  EXPECT_EQ(second->id, 100043);
  EXPECT_EQ(world.Room().m_active.head, first);
  EXPECT_EQ(first->m_pRoomNext, second);
  EXPECT_EQ(CInstance_FindById(100043), second);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"A:14.0@A", "A:0.0@A", "B:14.0@B", "B:0.0@B"}));
}

TEST_F(LifecycleTest, CreatingAnInstanceOfNoObjectIsAnErrorAndMakesNothing) {
  world.Link();
  EXPECT_EQ(Message([] { Instance_CreateDepth(-5, 0, 0, 0, nullptr, nullptr); }),
            "Creating instance for non-existing object: -5");
  EXPECT_EQ(Message([] { Instance_CreateDepth(42, 0, 0, 0, nullptr, nullptr); }),
            "Creating instance for non-existing object: 42");
  EXPECT_EQ(g_Room.lastInstanceId, INSTANCE_ID_BASE);
  EXPECT_EQ(world.Room().m_active.count, 0);
  g_Error.suppressErrors = true;
  EXPECT_EQ(Instance_CreateDepth(-5, 0, 0, 0, nullptr, nullptr), nullptr);
  g_Error.suppressErrors = false;
}

TEST_F(LifecycleTest, DestroyingTwicePerformsDestroyAndCleanUpOnce) {
  world.Link();
  CInstance* inst = world.Create(a);
  CInstance* later = world.Create(b);
  Trace().clear();
  inst->Destroy();
  Instance_Destroy(inst);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"A:1.0@A", "A:12.0@A"}));
  EXPECT_EQ(inst->m_instFlags & (INSTFLAG_DESTROYED | INSTFLAG_DESTROY_BEGUN), INSTFLAG_DESTROYED | INSTFLAG_DESTROY_BEGUN);
  EXPECT_EQ(g_Instances.destroyedCount, 1);
  // Still listed until the removal pass, but skipped as not active.
  EXPECT_EQ(world.Room().m_active.head, inst);
  Trace().clear();
  Perform_Event_All(EVENT_CREATE, 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"B:0.0@B"}));
  world.Room().RemoveDeadInstances();
  EXPECT_EQ(world.Room().m_active.head, later);
  EXPECT_EQ(world.Object(a)->m_instances.count, 0);
  EXPECT_EQ(g_Instances.destroyedCount, 0);
  EXPECT_EQ(CInstance_FindById(inst->id), nullptr);
  GC_CollectAll();  // the removed instance is freed by the collector
}

TEST_F(LifecycleTest, ChangingTheObjectPerformsTheEventsOfBoth) {
  world.Link();
  CInstance* inst = world.Create(a);
  Trace().clear();
  Instance_ChangeObject(inst, a, true);  // the same object: nothing
  EXPECT_TRUE(Trace().empty());
  Instance_ChangeObject(inst, b, true);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"A:1.0@A", "A:12.0@A", "B:14.0@B", "B:0.0@B"}));
  Trace().clear();
  Instance_ChangeObject(inst, c, false);
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(inst->object_index, c);
  EXPECT_EQ(Message([] { Instance_ChangeObject(nullptr, 9, true); }), "Asking to change into non-existing object: 9");
  static QXObjectBase* s_struct;
  s_struct = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  EXPECT_EQ(Message([] { Instance_ChangeObject(s_struct, 0, true); }), "not an instance");
  EXPECT_EQ(Message([] { Instance_Destroy(s_struct); }), "not an instance");
}

// Inside its own Destroy event the instance changes into C.
void ChangeIntoC(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("change", 1, self);
  MiniWorld::TraceLog().push_back(MiniWorld::Entry(self));
  Instance_ChangeObject(self, Object_FindByName("C"), true);
}

TEST_F(LifecycleTest, AChangeInsideTheDestroyEventPerformsOnlyTheNewObjectsCreation) {
  int d = world.AddObject("D");
  world.Handle(d, EVENT_DESTROY, 0, ChangeIntoC);
  world.Handle(d, EVENT_CLEANUP, 0);
  world.Link();
  CInstance* inst = world.Create(d);
  Trace().clear();
  inst->Destroy();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"D:1.0@D", "C:14.0@C", "C:0.0@C", "C:12.0@C"}));
}

TEST_F(LifecycleTest, TwoChangesInOneStageRelinkFromTheFirstObjectToTheLast) {
  world.Link();
  CInstance* inst = world.Create(a);
  inst->ChangeObject(b, false);
  inst->ChangeObject(c, false);
  EXPECT_EQ(g_Instances.pendingObjectChange.count, 1);
  EXPECT_EQ(world.Object(a)->m_instances.count, 1);  // re-linked only after the stage
  EXPECT_EQ(world.Object(c)->m_instances.count, 0);
  Instance_ApplyPendingObjectChanges();
  EXPECT_EQ(world.Object(a)->m_instances.count, 0);
  EXPECT_EQ(world.Object(b)->m_instances.count, 0);
  EXPECT_EQ(world.Object(c)->m_instances.first->inst, inst);
  EXPECT_FALSE(inst->m_instFlags & INSTFLAG_CHANGE_PENDING);
  EXPECT_EQ(inst->m_pPreviousObject, nullptr);
}

TEST_F(LifecycleTest, AnInstanceRemovedWhileItsChangeIsPendingLeavesNoListBehind) {
  world.Link();
  CInstance* inst = world.Create(a);
  inst->ChangeObject(b, false);
  inst->Destroy();
  world.Room().RemoveDeadInstances();
  GC_CollectAll();
  EXPECT_EQ(world.Object(a)->m_instances.count, 0);
  EXPECT_EQ(world.Object(a)->m_allInstances.count, 0);
  EXPECT_EQ(g_Instances.pendingObjectChange.count, 0);
  Instance_ApplyPendingObjectChanges();
  EXPECT_EQ(world.Object(b)->m_instances.count, 0);
}
}  // namespace
