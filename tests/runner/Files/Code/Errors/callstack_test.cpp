// debug_get_callstack, debug line tables and source lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/CallStack.h"
#include "Files/Code/Code.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"

namespace {
// The texts of a debug_get_callstack result, the closing real 0 as "0"; the array
// is deleted (there is no collector here).
std::vector<std::string> CallStack(int argc, double maximum = 0) {
  RValue result, arg;
  RValue_InitUndefined(&result);
  RValue_InitReal(&arg, maximum);
  F_DebugGetCallstack(result, nullptr, nullptr, argc, &arg);
  std::vector<std::string> out;
  EXPECT_EQ(RValue_Kind(result), VALUE_ARRAY);
  if (RValue_Kind(result) != VALUE_ARRAY) return out;
  RefDynamicArrayOfRValue* a = result.pArray;
  for (int i = 0; i < RefArray_Length(a); ++i) {
    RValue* e = RefArray_Element(a, i);
    if (RValue_Kind(*e) == VALUE_STRING) {
      out.push_back(RefString_Text(e->pRefString));
    } else {
      out.push_back(RValue_Kind(*e) == VALUE_REAL && e->val == 0 ? "0" : "?");
    }
  }
  RValue_Clear(&result);
  delete a;
  return out;
}

TEST(CallStackTest, RecordsInnermostFirstWithLinesCountedFromOne) {
  using Texts = std::vector<std::string>;
  KTSFrame outer("gml_Script_outer", 11, nullptr);
  KTSFrame middle("native_helper", -1, nullptr);
  KTSFrame inner("gml_Script_inner", 0, nullptr);
  EXPECT_EQ(CallStack(0), (Texts{"gml_Script_inner:1", "native_helper", "gml_Script_outer:12", "0"}));
  EXPECT_EQ(CallStack(1, 2), (Texts{"gml_Script_inner:1", "native_helper", "0"}));
  EXPECT_EQ(CallStack(1, 0), (Texts{"0"}));
  EXPECT_EQ(CallStack(1, -5), (Texts{"0"}));
  EXPECT_EQ(CallStack(1, 50).size(), 4u);
}

TEST(CallStackTest, EmptyStackGivesOnlyTheClosingZero) {
  ASSERT_EQ(g_Call.stackTrace, nullptr);
  EXPECT_EQ(CallStack(0), (std::vector<std::string>{"0"}));
}

// --- line tables and source lines ----------------------------------------------------------

class SourceLineTest : public ::testing::Test {
 protected:
  VMBuffer table;
  std::vector<int32_t> words;
  void SetTable(std::initializer_list<int32_t> pairs) {
    words = pairs;
    table.m_pBuffer = reinterpret_cast<uint8_t*>(words.data());
    table.m_size = (int32_t)(words.size() * 4);
  }
  void TearDown() override {
    table.m_pBuffer = nullptr;  // not the buffer's to free
    VM_FreeLineMaps();
  }
  static VMLineInfo At(int32_t position) { return VMLineInfo{0, position}; }
};

TEST_F(SourceLineTest, FindLineInfoTakesTheLastEntryAtOrBelowTheOffset) {
  SetTable({4, 100, 12, 200, 20, 300});
  VMLineInfo info{};
  struct Case {
    int32_t offset;
    bool found;
    int32_t position;
  } cases[] = {{0, false, 0}, {3, false, 0}, {4, true, 100}, {11, true, 100}, {12, true, 200}, {400, true, 300}};
  for (const Case& c : cases) {
    info = {};
    EXPECT_EQ(VM_FindLineInfo(&table, c.offset, &info), c.found) << c.offset;
    if (c.found) {
      EXPECT_EQ(info.sourcePosition, c.position) << c.offset;
    }
  }
  EXPECT_FALSE(VM_FindLineInfo(nullptr, 4, &info));
}

TEST_F(SourceLineTest, LinesCountFromOneWithoutDirectives) {
  const char* source = "first\nsecond\r\nthird";
  struct Case {
    int32_t position;
    int line;
    const char* text;
  } cases[] = {{0, 1, "first"}, {4, 1, "first"}, {5, 2, "second"}, {12, 2, "second"}, {13, 3, "third"},
               {18, 3, "third"}, {19, -1, "<unknown source line>"}};
  for (const Case& c : cases) {
    VMLineInfo info = At(c.position);
    char* name = nullptr;
    EXPECT_EQ(VM_GetSourceLine(&info, source, &name), c.line) << c.position;
    EXPECT_EQ(name, nullptr);
    EXPECT_STREQ(VM_GetSourceLineText(&info, source), c.text) << c.position;
  }
  EXPECT_EQ(VM_GetSourceLine(nullptr, source, nullptr), -1);
  EXPECT_STREQ(VM_GetSourceLineText(nullptr, source), "<unknown source line>");
}

TEST_F(SourceLineTest, PositionsCountDecodedCharacters) {
  // "é" is two bytes but one character: the newline is character 2.
  const char* source = "é!\nnext";
  VMLineInfo info = At(3);
  EXPECT_EQ(VM_GetSourceLine(&info, source, nullptr), 2);
  EXPECT_STREQ(VM_GetSourceLineText(&info, source), "next");
}

TEST_F(SourceLineTest, LineDirectivesNameTheLinesAfterThem) {
  // A directive stands after the first character of a line.
  const char* source = "a\n #line scripts/b.kts 40\nx\ny";
  VMLineInfo first = At(0), directive = At(1), after = At(26), last = At(28);
  char* name = nullptr;
  EXPECT_EQ(VM_GetSourceLine(&first, source, &name), 1);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(VM_GetSourceLine(&directive, source, &name), 40);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "scripts/b.kts");
  MemFree(name);
  name = nullptr;
  EXPECT_EQ(VM_GetSourceLine(&after, source, &name), 41);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "scripts/b.kts");
  MemFree(name);
  EXPECT_EQ(VM_GetSourceLine(&last, source, nullptr), 42);
}

TEST_F(SourceLineTest, LongLinesAreCutAt255BytesOnACharacterBoundary) {
  std::string ascii(300, 'x');
  VMLineInfo info = At(0);
  EXPECT_EQ(std::strlen(VM_GetSourceLineText(&info, ascii.c_str())), 255u);
  // 254 bytes, then a two-byte character that would end past 255: it is left out.
  std::string wide = std::string(254, 'y') + "éé";
  EXPECT_EQ(std::string(VM_GetSourceLineText(&info, wide.c_str())), std::string(254, 'y'));
}
}  // namespace
