#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/Variable.h"
#include "Platform/MemoryManager.h"
#include "fixtures/RunnerTest.h"

namespace {
bool GetOne(QXObjectBase*, int, RValue* out) {
  RValue_InitReal(out, 1);
  return true;
}
bool SetOne(QXObjectBase*, int, RValue*) { return true; }
std::vector<std::string> g_boxes;
void MessageBox(const char* text) { g_boxes.push_back(text); }

class VariableTest : public kwtest::RunnerTest {
 protected:
  void TearDown() override { Variable_SetMessageBoxHook(ShowMessage); }
};
}  // namespace

TEST_F(VariableTest, BuiltInTableHoldsFiveHundred) {
  static std::string names[501];
  g_boxes.clear();
  Variable_SetMessageBoxHook(MessageBox);
  testing::internal::CaptureStdout();
  for (int i = 0; i < 501; ++i) {
    names[i] = "bv" + std::to_string(i);
    Variable_RegisterBuiltIn(names[i].c_str(), GetOne, i % 2 ? SetOne : nullptr, false);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "INTERNAL ERROR: Adding too many variables\n");
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"INTERNAL ERROR: Adding too many variables"}));
  EXPECT_EQ(g_Variables.builtinCount, 500);
  EXPECT_EQ(Variable_FindBuiltInIndex("bv500"), -1);
  EXPECT_EQ(Variable_FindBuiltInIndex("bv499"), 499);
  EXPECT_FALSE(g_Variables.builtins[0].settable);
  EXPECT_TRUE(g_Variables.builtins[1].settable);
  RValue v;
  EXPECT_FALSE(Variable_SetBuiltInByIndex(nullptr, 0, 0, &v));
  EXPECT_TRUE(Variable_GetBuiltInByIndex(nullptr, 0, 0, &v));
  EXPECT_FALSE(Variable_GetBuiltInByIndex(nullptr, 500, 0, &v));
  EXPECT_EQ(v.kind, (uint32_t)VALUE_UNSET);
  EXPECT_STREQ(Variable_GetBuiltInName(99999), "<unknown built-in variable>");
  EXPECT_STREQ(Variable_GetName(nullptr, 99999), "<unknown built-in variable>");
}

TEST_F(VariableTest, ScriptNamesNumberFrom100000AndBuiltInsKeepTheirIndex) {
  Variable_RegisterBuiltIn("x", GetOne, SetOne, false);
  Variable_InitNames(0, 2);
  EXPECT_EQ(Variable_GetOrAddId("x"), 0);
  EXPECT_EQ(Variable_IdForName("hp"), 100000);
  EXPECT_EQ(Variable_IdForName("mp"), 100001);
  EXPECT_EQ(Variable_IdForName("sp"), 100002);  // past the loader's estimate: grows
  EXPECT_EQ(Variable_IdForName("hp"), 100000);
  EXPECT_EQ(Variable_FindIdByName("mp"), 100001);
  EXPECT_EQ(Variable_FindIdByName("nope"), -1);
  EXPECT_STREQ(Variable_GetName(nullptr, 100002), "sp");
  EXPECT_STREQ(Variable_GetName(nullptr, 100050), "<unknown variable>");
}

TEST_F(VariableTest, GetOrAddIdFillsAHoleLeftByTheLoad) {
  Variable_InitNames(0, 8);
  for (int i = 0; i < 5; ++i) {
    if (i == 3) continue;
    std::string n = "v";
    n += std::to_string(i);
    Variable_SetNameAt(i, n.c_str());
    Variable_AddName(n.c_str(), 100000 + i);
  }
  // The hole has no name: null, not the text of an unknown identifier.
  EXPECT_EQ(Variable_GetName(nullptr, 100003), nullptr);
  EXPECT_EQ(Variable_GetOrAddId("fresh"), 100003);
  EXPECT_STREQ(Variable_GetName(nullptr, 100003), "fresh");
  EXPECT_EQ(Variable_GetOrAddId("next"), 100005);
  // An id past the table that the map still holds is named from the map.
  Variable_AddName("mapped", 100040);
  EXPECT_STREQ(Variable_GetName(nullptr, 100040), "mapped");
}

TEST_F(VariableTest, IdForNameGrowsPastTheLoadersEstimate) {
  Variable_InitNames(0, 2);
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("name" + std::to_string(i));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Variable_IdForName(names[i].c_str()), 100000 + i);
  for (int i = 0; i < 100; ++i) {
    EXPECT_STREQ(Variable_GetName(nullptr, 100000 + i), names[i].c_str());
    EXPECT_EQ(Variable_FindIdByName(names[i].c_str()), 100000 + i);
  }
  EXPECT_EQ(Variable_NameTableCount(), 100);
}

TEST_F(VariableTest, NamesPlacedByIdStayInsideTheSizedTables) {
  Variable_InitNames(0, 8);
  Variable_InitCompiledList(4);
  struct Case {
    int n;
    bool inNameTable;
    bool inCompiledList;
  };
  const Case cases[] = {{0, true, true},       {3, true, true},       {4, true, false},
                        {7, true, false},      {8, false, false},     {-1, false, false},
                        {INT_MAX, false, false}, {INT_MIN, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Variable_SetNameAt(c.n, "v"), c.inNameTable) << c.n;
    EXPECT_EQ(Variable_SetCompiledNameAt(c.n, "c"), c.inCompiledList) << c.n;
  }
  EXPECT_EQ(Variable_NameTableCount(), 8);
  EXPECT_STREQ(Variable_GetName(nullptr, 100007), "v");
  g_Variables.byteCodeVersion = 14;  // older files name variables from the compiled list
  EXPECT_STREQ(Variable_GetName(nullptr, 100003), "c");
  EXPECT_STREQ(Variable_GetName(nullptr, 100004), "<unknown variable>");
  g_Variables.byteCodeVersion = 17;
}

TEST_F(VariableTest, GlobalMarksStartClearAndIgnoreIdsOutsideThem) {
  const int ids[] = {100000, 109999, 110000, 99999, 0, -1, INT_MIN, INT_MAX};
  for (int id : ids) EXPECT_EQ(Variable_IsGlobalMarked(id), 0) << "before init " << id;
  Variable_Global_Init();
  for (int id : ids) EXPECT_EQ(Variable_IsGlobalMarked(id), 0) << id;
  Variable_FreeBuiltIns();  // frees the marks too
  EXPECT_EQ(Variable_IsGlobalMarked(100000), 0);
}

namespace {
// A file image: "FORM" header, the names, then the locals block.
struct LocalsImage {
  std::vector<uint8_t> bytes;
  uint32_t blockAt = 0;
  uint32_t Name(const char* text) {
    uint32_t at = (uint32_t)bytes.size();
    for (size_t k = 0; k <= std::strlen(text); ++k) bytes.push_back((uint8_t)text[k]);
    return at;
  }
  void Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back((uint8_t)(v >> (8 * i)));
  }
  void Put(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = (uint8_t)(v >> (8 * i));
  }
  uint32_t BlockSize() const { return (uint32_t)bytes.size() - blockAt; }
  bool Load(uint32_t blockSize) {
    return Code_LoadLocalNames(bytes.data() + blockAt, blockSize, bytes.data(), (uint32_t)bytes.size());
  }
};

// Two code entries: "kts_Object_a_Create_0" with locals i and j, and one with no
// name and no locals. Offsets of interesting words are returned for damaging.
LocalsImage MakeLocals(uint32_t* countAt, uint32_t* localCountAt, uint32_t* localNameAt) {
  LocalsImage img;
  img.bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
  uint32_t code = img.Name("kts_Object_a_Create_0");
  uint32_t i = img.Name("i");
  uint32_t j = img.Name("j");
  img.blockAt = (uint32_t)img.bytes.size();
  *countAt = img.blockAt;
  img.Word(2);
  *localCountAt = (uint32_t)img.bytes.size();
  img.Word(2);
  img.Word(code);
  img.Word(0);
  img.Word(i);
  img.Word(1);
  *localNameAt = (uint32_t)img.bytes.size();
  img.Word(j);
  img.Word(0);
  img.Word(0);
  return img;
}
}  // namespace

TEST_F(VariableTest, LocalNamesOfTheCodeEntries) {
  uint32_t countAt, localCountAt, localNameAt;
  LocalsImage img = MakeLocals(&countAt, &localCountAt, &localNameAt);
  ASSERT_TRUE(img.Load(img.BlockSize()));
  ASSERT_EQ(Code_LocalsCount(), 2);
  const CodeLocalsEntry* a = Code_GetLocals(0);
  EXPECT_STREQ(a->codeName, "kts_Object_a_Create_0");
  ASSERT_EQ(a->localCount, 2u);
  EXPECT_STREQ(a->localNames[0], "i");
  EXPECT_STREQ(a->localNames[1], "j");
  const CodeLocalsEntry* b = Code_GetLocals(1);
  EXPECT_EQ(b->codeName, nullptr);
  EXPECT_EQ(b->localCount, 0u);
  EXPECT_EQ(Code_GetLocals(2), nullptr);
  EXPECT_EQ(Code_GetLocals(-1), nullptr);
}

TEST_F(VariableTest, DamagedLocalsBlocksAreRefused) {
  struct Case {
    const char* what;
    int word;  // 0 count, 1 first local count, 2 a local's name offset, 3 none
    uint32_t value;
    int cut;   // bytes cut off the block's end
    bool unterminated;
  };
  const Case cases[] = {
      {"more entries than the block holds", 0, 3, 0, false},
      {"an entry count that would overflow", 0, 0xFFFFFFFFu, 0, false},
      {"more locals than the block holds", 1, 0x20000000u, 0, false},
      {"a name past the image", 2, 0xFFFFFF00u, 0, false},
      {"a block cut short", 3, 0, 4, false},
      {"a name without its terminator", 2, 0, 0, true},
  };
  for (const Case& c : cases) {
    uint32_t at[3];
    LocalsImage img = MakeLocals(&at[0], &at[1], &at[2]);
    uint32_t blockSize = img.BlockSize() - (uint32_t)c.cut;
    if (c.unterminated) {
      uint32_t tail = (uint32_t)img.bytes.size();
      img.bytes.push_back('z');  // runs to the end of the image
      img.Put(at[2], tail);
    } else if (c.word < 3) {
      img.Put(at[c.word], c.value);
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(img.Load(blockSize)) << c.what;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Code_LocalsCount(), 0) << c.what;
  }
}

#include "Files/Buffer/Buffer.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"

TEST_F(VariableTest, SavedGlobalsRoundTripAndAForeignLayoutChangesNothing) {
  if (!g_Globals.global) GC_CreateGlobals();
  Variable_InitNames(2, 8);
  Variable_Global_Init();
  RValue_SetReal(g_Globals.global->GetOrCreateSlot(0), 42);
  RValue_SetStringCopy(g_Globals.global->GetOrCreateSlot(1), "saved");
  IBuffer save;
  SaveState_WriteGlobals(&save);

  RValue_SetReal(g_Globals.global->GetOrCreateSlot(0), -1);
  RValue_SetReal(g_Globals.global->GetOrCreateSlot(1), -1);
  save.Seek(0, 0);
  ASSERT_TRUE(SaveState_ReadGlobals(&save));
  EXPECT_EQ(g_Globals.global->FindSlot(0)->val, 42.0);
  EXPECT_STREQ(RefString_Text(g_Globals.global->FindSlot(1)->pRefString), "saved");

  // A save written for another global count, or cut short, is refused untouched.
  Variable_InitNames(3, 8);
  RValue_SetReal(g_Globals.global->GetOrCreateSlot(0), 7);
  save.Seek(0, 0);
  try {
    SaveState_ReadGlobals(&save);
    ADD_FAILURE() << "no error";
  } catch (const QXKTSException& e) {
    EXPECT_STREQ(e.Message(), "Save game format has changed");
  }
  Variable_InitNames(2, 8);
  IBuffer cut;
  save.Copy(0, 20, &cut, 0);  // count and part of the first value
  cut.Seek(0, 0);
  EXPECT_THROW(SaveState_ReadGlobals(&cut), QXKTSException);
  EXPECT_EQ(g_Globals.global->FindSlot(0)->val, 7.0);
  RValue_SetReal(g_Globals.global->GetOrCreateSlot(1), 0);

  // Refused after a text was read (cut inside the mark count): the text read so far
  // is let go again. The blocks left by a refusal of the same save without the text
  // (the error's own) are the measure.
  auto blocksLeftByRefusal = []() {
    IBuffer whole;
    SaveState_WriteGlobals(&whole);
    IBuffer cutLate;
    whole.Copy(0, whole.m_usedSize - 2, &cutLate, 0);
    cutLate.Seek(0, 0);
    const int64_t before = MemoryManager_HeapStats().liveBlocks;
    EXPECT_THROW(SaveState_ReadGlobals(&cutLate), QXKTSException);
    return MemoryManager_HeapStats().liveBlocks - before;
  };
  RValue_SetReal(g_Globals.global->GetOrCreateSlot(0), 1);
  blocksLeftByRefusal();
  const int64_t withoutText = blocksLeftByRefusal();
  RValue_SetStringCopy(g_Globals.global->GetOrCreateSlot(0), "a text that was read before the damage");
  EXPECT_EQ(blocksLeftByRefusal(), withoutText);
  RValue_SetReal(g_Globals.global->GetOrCreateSlot(0), 0);
}
