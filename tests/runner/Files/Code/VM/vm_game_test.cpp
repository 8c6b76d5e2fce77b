// Byte code written into a game data file's code chunk, run through the code table.
#include <gtest/gtest.h>

#include "Files/Code/Code.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/GC.h"
#include "Files/Code/VM.h"
#include "Files/Script/Script.h"
#include "fixtures/ByteCodeAsm.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/Raised.h"

using kwtest::Assemble;

namespace {
class ByteCodeGameTest : public GameFileFixture {
 protected:
  gamedata::GameData g = GameData_Minimal(17);
  std::vector<uint8_t> file;
  bool Load() {
    file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }
};
}  // namespace

TEST_F(ByteCodeGameTest, UnitsWithoutNativeCodeRunAndCallEachOther) {
  // Script 0 adds one to its argument; unit 1 calls it with 41.
  g.code.push_back({"gml_Script_add_one", Assemble("push.v -13 0\npush.d 1\nconv.d.v\nadd.v.v\nret.v"), 1, 1, 0});
  g.code.push_back({"gml_RoomCC_first", Assemble("push.d 41\nconv.d.v\ncall.i 100000 1\nret.v")});
  g.scripts.push_back({"add_one", 0});
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Script_Prepare());
  const int position = Code_Add(1, 0);
  ASSERT_GE(position, 0);
  RValueHolder result;
  Code_Run(nullptr, nullptr, Code_GetByIndex(position), result.get());
  EXPECT_EQ(RValue_ToReal(result.get()), 42.0);
}

TEST_F(ByteCodeGameTest, DamagedByteCodeIsALoadErrorNotARun) {
  // A branch into the middle of the unit's operand.
  g.code.push_back({"gml_Script_bad", Assemble("word 0xB6000002\npush.d 1\nexit")});
  g.scripts.push_back({"bad", 0});
  ASSERT_TRUE(Load());
  const std::string raised = kwtest::RaisedMessage([] { Script_Prepare(); });
  EXPECT_NE(raised.find("COMPILATION ERROR in Script: bad"), std::string::npos) << raised;
  EXPECT_TRUE(Logged("is damaged")) << "the load names the fault";
  EXPECT_EQ(Code_Add(0, 0), -1);
}
