#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Platform/MemoryManager.h"

TEST(StringTest, CopiesShareOneRecordUntilTheLastRelease) {
  RValue a;
  RValue_InitString(&a, "hello");
  RValue b, c;
  RValue_CopyInit(&b, &a);
  RValue_CopyInit(&c, &b);
  EXPECT_EQ(a.pRefString, c.pRefString);
  EXPECT_EQ(a.pRefString->m_refCount, 3);
  EXPECT_EQ(a.pRefString->Length(), 5);
  RValue_Free(&a);
  RValue_Free(&b);
  EXPECT_EQ(c.pRefString->m_refCount, 1);
  EXPECT_STREQ(c.pRefString->Text(), "hello");
  RValue_Free(&c);  // frees text and record; AddressSanitizer reports any leak
  EXPECT_EQ(c.v64, 0);
}

TEST(StringTest, StaticStringTextIsNeverFreed) {
  static char text[] = "constant";
  RValue v;
  RValue_InitUndefined(&v);
  RValue_SetStaticString(&v, text);
  EXPECT_LT(v.pRefString->m_length, 0);
  EXPECT_EQ(v.pRefString->Length(), 8);
  for (int i = 0; i < 5; ++i) {
    RValue copy;
    RValue_CopyInit(&copy, &v);
    RValue_Free(&copy);
  }
  // The last count goes: the record is freed, the borrowed text is not.
  RValue_Free(&v);
  EXPECT_STREQ(text, "constant");
}

TEST(StringTest, NullTextReadsAsEmpty) {
  RValue v;
  RValue_InitString(&v, nullptr);
  EXPECT_EQ(v.pRefString->m_pText, nullptr);
  EXPECT_STREQ(RefString_Text(v.pRefString), "");
  EXPECT_STREQ(RefString_Text(nullptr), "");
  RValue_Free(&v);
}

TEST(StringTest, ParseNumberTable) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"0b101", true, 5},   {"0x1F", true, 31},     {"12abc", true, 12},   {"7.5e1", true, 75},
      {"abc", false, 0},    {"ref 7", true, 7},     {" 3", true, 3},       {"\t-2.5", true, -2.5},
      {"", false, 0},       {"ref x", false, 0},    {"0b", true, 0},       {"1e400", true, HUGE_VAL},
      {"-0b1", true, 0},
  };
  for (const Case& c : cases) {
    double d = -123;
    bool ok = RefString::ParseNumber(c.text, &d);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d, c.value) << c.text;
    }
  }
  double nan;
  EXPECT_TRUE(RefString::ParseNumber("nan", &nan));
  EXPECT_TRUE(std::isnan(nan));
}

TEST(StringTest, ParseBoolTable) {
  struct Case {
    const char* text;
    bool ok;
    bool value;
  };
  const Case cases[] = {{"true", true, true},  {"TRUE", true, true},   {"False", true, false},
                        {"0.6", true, true},   {"0.5", true, false},   {"1", true, true},
                        {"yes", false, false}, {"", false, false},     {" true", false, false}};
  for (const Case& c : cases) {
    bool b = !c.value;
    EXPECT_EQ(String_ParseBool(c.text, &b), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(b, c.value) << c.text;
    }
  }
}

TEST(StringTest, IntegerParsers) {
  int32_t i = 0;
  EXPECT_TRUE(String_ParseInt32("12.7", &i));
  EXPECT_EQ(i, 12);
  EXPECT_TRUE(String_ParseInt32("0b11", &i));
  EXPECT_EQ(i, 3);
  EXPECT_FALSE(String_ParseInt32("x1", &i));
  int64_t l = 0;
  EXPECT_TRUE(String_ParseInt64("-9000000000", &l));
  EXPECT_EQ(l, -9000000000LL);
}

TEST(StringTest, ReportingParsersRaiseTheirMessages) {
  struct Case {
    int which;
    const char* expected;
  };
  const Case cases[] = {{0, "unable to convert string \"zz\" to bool"},
                        {1, "unable to convert string \"zz\" to float"},
                        {2, "unable to convert string \"zz\" to int64"}};
  Variable_InitNames(0, 8);  // runtime errors are thrown once the name map exists
  for (const Case& c : cases) {
    bool failed = false;
    try {
      if (c.which == 0) String_ToBool("zz", true, &failed);
      if (c.which == 1) String_ToReal("zz", true, &failed);
      if (c.which == 2) String_ToInt64("zz", true, &failed);
      ADD_FAILURE() << "no error raised for " << c.expected;
    } catch (const QXKTSException& e) {
      EXPECT_STREQ(e.Message(), c.expected);
    }
    EXPECT_TRUE(failed);
  }
  // Without the report flag nothing is raised, only the failure is marked.
  bool failed = false;
  EXPECT_EQ(String_ToReal("zz", false, &failed), 0.0);
  EXPECT_TRUE(failed);
  Variable_FreeNames();
}

TEST(StringTest, ConcatAndDup) {
  char* ab = String_Concat("ab", nullptr);
  EXPECT_STREQ(ab, "ab");
  char* abcd = String_Concat("ab", "cd");
  EXPECT_STREQ(abcd, "abcd");
  EXPECT_EQ(String_Concat(nullptr, nullptr), nullptr);
  EXPECT_EQ(QXStrDup(nullptr), nullptr);
  EXPECT_EQ(StrNLen("abcdef", 3), 3);
  EXPECT_EQ(StrNLen("ab", 5), 2);
  MemFree(ab);
  MemFree(abcd);
}

TEST(StringTest, BuilderGrowsAndKeepsText) {
  StringBuilder sb;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    StringBuilder_Printf(&sb, "%d,", i);
    expected += std::to_string(i) + ",";
  }
  StringBuilder_Append(&sb, "x");
  expected += "x";
  EXPECT_EQ(std::string(StringBuilder_Text(&sb)), expected);
  EXPECT_EQ(sb.length, (int)expected.size());
  EXPECT_GT(sb.capacity, sb.length);
  StringBuilder_Free(&sb);
  EXPECT_EQ(sb.text, nullptr);
}

TEST(StringTest, ScratchTextSurvivesPoolGrowthUntilFrameEnd) {
  std::vector<char*> texts;
  for (int i = 0; i < 100; ++i) texts.push_back(StringPool_Dup(std::to_string(i * 7919).c_str()));
  // A large reservation forces a new block while the earlier text is still in use.
  char* big = (char*)StringPool_Reserve(100000);
  std::memset(big, 'z', 100000);
  for (int i = 0; i < 100; ++i) EXPECT_STREQ(texts[i], std::to_string(i * 7919).c_str());
  int capacity = StringPool_Capacity();
  StringPool_FreeAll();
  // The next frame fits in the main block: no further growth.
  StringPool_Reserve(capacity / 2);
  StringPool_Reserve(capacity / 4);
  EXPECT_EQ(StringPool_Capacity(), capacity);
  StringPool_FreeAll();
}
