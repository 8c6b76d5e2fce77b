// with blocks over instances: one and two targets are visited in the order they were
// collected, three or more from the last collected to the first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "fixtures/ByteCodeAsm.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace {

std::vector<int>& Visits() {
  static std::vector<int> visits;
  return visits;
}

void Visit(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  Visits().push_back(self && self->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self)->id : -1);
  RValue_SetReal(&result, 0);
}

class VMWithTest : public kwtest::RunnerTest {
 protected:
  // Runs "with (target) visit()" and returns the ids visited.
  std::vector<int> With(int target) {
    Function_Register("test_with_visit", Visit, 0, false);
    int index = -1;
    EXPECT_TRUE(Function_ResolveName("test_with_visit", &index));
    const std::string source = "push.i " + std::to_string(target) +
                               "\npushenv end\nstart:\ncall.i " + std::to_string(index) +
                               " 0\npopz.v\nend:\npopenv start\nexit";
    std::vector<uint8_t> bytes = kwtest::Assemble(source);
    CCode code(-1, 0);
    code.m_pVM = new VMBuffer();
    code.m_pVM->m_pBuffer = bytes.data();
    code.m_pVM->m_size = (int32_t)bytes.size();
    code.m_pName = "gml_with";
    Visits().clear();
    RValueHolder result;
    EXPECT_EQ(kwtest::RaisedMessage([&] { VM_ExecCode(&code, nullptr, nullptr, result.get(), nullptr, 0, nullptr); }),
              "");
    return Visits();
  }

  // The order in which an object target collects its instances.
  static std::vector<int> Collected(int object) {
    std::vector<int> ids;
    for (CObjectInstanceNode* n = Object_FindByIndex(object)->m_allInstances.first; n; n = n->next) {
      ids.push_back(n->inst->id);
    }
    return ids;
  }
};

TEST_F(VMWithTest, ObjectTargetsVisitInCollectionOrderUpToTwoAndBackwardsFromThree) {
  for (int count = 1; count <= 4; ++count) {
    kwtest::MiniWorld world;
    const int object = world.AddObject("o_visited");
    world.Link();
    for (int i = 0; i < count; ++i) world.Create(object, (float)i, 0);
    std::vector<int> expected = Collected(object);
    ASSERT_EQ((int)expected.size(), count);
    if (count >= 3) expected = std::vector<int>(expected.rbegin(), expected.rend());
    EXPECT_EQ(With(object), expected) << count << " instances";
  }
}

TEST_F(VMWithTest, AllTargetAndInstanceIdAndNone) {
  kwtest::MiniWorld world;
  const int a = world.AddObject("o_a");
  const int b = world.AddObject("o_b");
  world.Link();
  CInstance* first = world.Create(a);
  CInstance* second = world.Create(b);
  CInstance* third = world.Create(a);
  // -3: every active instance of the room, collected in the active list's order.
  std::vector<int> active;
  for (CInstance* i = world.Room().m_active.head; i; i = i->m_pRoomNext) active.push_back(i->id);
  EXPECT_EQ(With(-3), std::vector<int>(active.rbegin(), active.rend()));
  EXPECT_EQ(With(second->id), std::vector<int>{second->id});
  EXPECT_EQ(With(-4), std::vector<int>{});
  (void)first;
  (void)third;
}

}  // namespace
