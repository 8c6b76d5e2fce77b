// Container texts: the byte layouts written, the older layouts and the colon text read,
// unsupported kinds, texts that end early, and the texts refused whole.
#include <cstring>

#include "DSWorld.h"
#include "Files/Code/Array.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace dstest {
namespace {

// Expected texts built from the byte layout: little-endian words and doubles as
// upper-case hexadecimal digits.
class Hex {
 public:
  Hex& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte((uint8_t)(v >> (8 * i)));
    return *this;
  }
  Hex& F64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) Byte((uint8_t)(bits >> (8 * i)));
    return *this;
  }
  Hex& Text(const char* t) {
    U32((uint32_t)std::strlen(t));
    for (const char* p = t; *p; ++p) Byte((uint8_t)*p);
    return *this;
  }
  Hex& Real(double d) { return U32(0).F64(d); }
  Hex& Repeat(int n, const Hex& h) {
    for (int i = 0; i < n; ++i) s += h.s;
    return *this;
  }
  std::string s;

 private:
  void Byte(uint8_t b) {
    static const char kDigits[] = "0123456789ABCDEF";
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
};

class TextTest : public DSWorld {
 protected:
  std::vector<std::string> Items(int list) {
    std::vector<std::string> out;
    const int n = (int)Number("ds_list_size", {Real(list)});
    for (int i = 0; i < n; ++i) out.push_back(Text("ds_list_find_value", {Real(list), Real(i)}));
    return out;
  }
  int ListFromText(const std::string& text, bool legacy = false) {
    const int list = New("ds_list_create");
    if (legacy) {
      Call("ds_list_read", {Real(list), Str(text.c_str()), Real(1)});
    } else {
      Call("ds_list_read", {Real(list), Str(text.c_str())});
    }
    return list;
  }
};

TEST_F(TextTest, WrittenTextsFollowTheByteLayout) {
  const int list = New("ds_list_create");
  Call("ds_list_add", {Real(list), Real(1), Str("ab")});
  EXPECT_EQ(Written("ds_list_write", list),
            "2F010000" "02000000" "00000000" "000000000000F03F" "01000000" "02000000" "6162");

  const int map = New("ds_map_create");
  EXPECT_EQ(Written("ds_map_write", map), "9301000000000000");
  Call("ds_map_add", {Real(map), Str("hp"), Real(10)});
  EXPECT_EQ(Written("ds_map_write", map),
            "93010000" "01000000" "01000000" "02000000" "6870" "00000000" "0000000000002440");

  const int withArray = New("ds_list_create");
  RValue array;
  RValue_InitUndefined(&array);
  RValue one = Real(1), two = Real(2);
  RefArray_SetElement(&array, &one, nullptr, 0);
  RefArray_SetElement(&array, &two, nullptr, 1);
  Call("ds_list_add", {Real(withArray), array});
  RValue_Clear(&array);
  EXPECT_EQ(Written("ds_list_write", withArray), Hex().U32(303).U32(1).U32(2).U32(2).Real(1).Real(2).s);

  const int grid = (int)Number("ds_grid_create", {Real(2), Real(1)});
  EXPECT_EQ(Written("ds_grid_write", grid).substr(0, 24), "5B0200000200000001000000");
  const int priority = New("ds_priority_create");
  EXPECT_EQ(Written("ds_priority_write", priority), Hex().U32(503).U32(0).s);

  // The queue writes every slot, the dequeued one as the real 0 it holds.
  const int queue = New("ds_queue_create");
  Call("ds_queue_enqueue", {Real(queue), Real(5), Real(6)});
  Call("ds_queue_dequeue", {Real(queue)});
  EXPECT_EQ(Written("ds_queue_write", queue),
            Hex().U32(203).U32(2).U32(1).U32(16).Real(0).Real(6).Repeat(14, Hex().Real(0)).s);
  const int stack = New("ds_stack_create");
  Call("ds_stack_push", {Real(stack), Str("a"), Int32(-2)});
  EXPECT_EQ(Written("ds_stack_write", stack), Hex().U32(103).U32(2).U32(1).Text("a").U32(7).U32(0xFFFFFFFE).s);
}

TEST_F(TextTest, EveryKindRoundTripsThroughEveryContainer) {
  RValue nested;
  RValue_InitUndefined(&nested);
  RValue inner = Str("deep");
  RefArray_SetElement(&nested, &inner, nullptr, 0);
  RValue ref;
  RValue_InitReference(&ref, (int64_t)0x7FF8000000000123ll);
  const std::vector<RValue> values = {Real(-2.5), Str("text"), Int32(-7), Int64(1ll << 50), Bool(true),
                                      Undefined(), ref,        nested,    Str("")};
  std::vector<std::string> expected;
  for (const RValue& v : values) expected.push_back(Describe(v));

  const int list = New("ds_list_create");
  for (const RValue& v : values) Call("ds_list_add", {Real(list), v});
  const int copy = ListFromText(Written("ds_list_write", list));
  EXPECT_EQ(Items(copy), expected);
  EXPECT_EQ(Written("ds_list_write", copy), Written("ds_list_write", list));

  const int grid = (int)Number("ds_grid_create", {Real(3), Real(3)});
  for (size_t i = 0; i < values.size(); ++i) Call("ds_grid_set", {Real(grid), Real(i % 3), Real(i / 3), values[i]});
  const int grid2 = (int)Number("ds_grid_create", {Real(1), Real(1)});
  Call("ds_grid_read", {Real(grid2), Str(Written("ds_grid_write", grid).c_str())});
  EXPECT_EQ(Number("ds_grid_width", {Real(grid2)}), 3);
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(Text("ds_grid_get", {Real(grid2), Real(i % 3), Real(i / 3)}), expected[i]);
  }

  const int stack = New("ds_stack_create"), queue = New("ds_queue_create"), priority = New("ds_priority_create");
  for (size_t i = 0; i < values.size(); ++i) {
    Call("ds_stack_push", {Real(stack), values[i]});
    Call("ds_queue_enqueue", {Real(queue), values[i]});
    Call("ds_priority_add", {Real(priority), values[i], Real((double)i)});
  }
  const int stack2 = New("ds_stack_create"), queue2 = New("ds_queue_create"), priority2 = New("ds_priority_create");
  Call("ds_stack_read", {Real(stack2), Str(Written("ds_stack_write", stack).c_str())});
  Call("ds_queue_read", {Real(queue2), Str(Written("ds_queue_write", queue).c_str())});
  Call("ds_priority_read", {Real(priority2), Str(Written("ds_priority_write", priority).c_str())});
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(Text("ds_stack_pop", {Real(stack2)}), expected[values.size() - 1 - i]);
    EXPECT_EQ(Text("ds_queue_dequeue", {Real(queue2)}), expected[i]);
    EXPECT_EQ(Text("ds_priority_delete_max", {Real(priority2)}), expected[values.size() - 1 - i]);
  }

  const int map = New("ds_map_create");
  for (size_t i = 0; i < values.size(); ++i) Call("ds_map_add", {Real(map), Real((double)i), values[i]});
  const int map2 = New("ds_map_create");
  Call("ds_map_read", {Real(map2), Str(Written("ds_map_write", map).c_str())});
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(Text("ds_map_find_value", {Real(map2), Real((double)i)}), expected[i]);
  }
  RValue_Clear(&nested);
}

TEST_F(TextTest, UnsupportedKindsAreWrittenAsTheirKindAndReadAsUndefined) {
  RValue object;
  RValue_NewStruct(&object);
  const int list = New("ds_list_create");
  Call("ds_list_add", {Real(list), Real(1), object, Str("after")});
  const std::string text = Written("ds_list_write", list);
  EXPECT_EQ(text, Hex().U32(303).U32(3).Real(1).U32(6).U32(1).Text("after").s);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Attempting to WriteValue for unsupported type 6\n"}));
  const int back = ListFromText(text);
  EXPECT_EQ(Items(back), (std::vector<std::string>{"real 1", "undefined", "string after"}));
  EXPECT_EQ(Log().back(), "Attempting to ReadValue for unsupported type 6\n");

  // Marks stay in the container: the text holds a plain number.
  const int marked = New("ds_list_create");
  Call("ds_list_add", {Real(marked), Real(list)});
  Call("ds_list_mark_as_list", {Real(marked), Real(0)});
  EXPECT_EQ(Written("ds_list_write", marked), Hex().U32(303).U32(1).Real(list).s);
  EXPECT_EQ(Describe(DsList_Find(ListFromText(Written("ds_list_write", marked)))->m_pElements[0]), "real 0");
}

TEST_F(TextTest, ReadingTakesTheLeadingDigitPairsInEitherCase) {
  const int list = ListFromText("2f01000000000000");
  EXPECT_EQ(Items(list), (std::vector<std::string>{}));
  const int cut = ListFromText(Hex().U32(303).U32(1).Real(4).s + "xyz" + Hex().Real(5).s);
  EXPECT_EQ(Items(cut), (std::vector<std::string>{"real 4"}));
  // A text that ends early reads its missing values as the real 0.
  const int early = ListFromText(Hex().U32(303).U32(3).Real(4).s);
  EXPECT_EQ(Items(early), (std::vector<std::string>{"real 4", "real 0", "real 0"}));
}

TEST_F(TextTest, OlderLayoutsAndTheColonText) {
  // Second layout: a count of 1 is followed by the real count of a flat array; any
  // other count is a number of rows.
  const int flat = ListFromText(Hex().U32(302).U32(1).U32(2).U32(1).U32(3).Real(1).Real(2).Real(3).s);
  EXPECT_EQ(Items(flat), (std::vector<std::string>{"array [real 1, real 2, real 3]"}));
  const int rows = ListFromText(Hex().U32(302).U32(1).U32(2).U32(2).U32(1).Real(1).U32(1).Real(2).s);
  EXPECT_EQ(Items(rows), (std::vector<std::string>{"array [array [real 1], array [real 2]]"}));
  // First layout: always rows; kinds without a payload keep their kind.
  const int first = ListFromText(Hex().U32(301).U32(3).U32(2).U32(1).U32(1).Real(5).U32(7).U32(1).Text("s").s);
  EXPECT_EQ(Items(first), (std::vector<std::string>{"array [array [real 5]]", "int32 0", "string s"}));
  // Legacy layout: kind, real and text for every value.
  const int legacy = ListFromText(Hex().U32(303).U32(2).U32(0).F64(2.5).Text("").U32(1).F64(0).Text("x").s, true);
  EXPECT_EQ(Items(legacy), (std::vector<std::string>{"real 2.5", "string x"}));

  const int map = New("ds_map_create");
  Call("ds_map_read", {Real(map), Str("1:6870:4024000000000000")});
  EXPECT_EQ(Text("ds_map_find_value", {Real(map), Str("hp")}), "real 10");
  // Repeated keys are appended as they stand; short numbers miss their low bytes.
  Call("ds_map_read", {Real(map), Str("0:3FF0:4024,3:6161:6262,0:3FF0:40")});
  EXPECT_EQ(Number("ds_map_size", {Real(map)}), 3);
  EXPECT_EQ(Text("ds_map_find_value", {Real(map), Real(1)}), "real 10");
  EXPECT_EQ(Text("ds_map_find_value", {Real(map), Str("aa")}), "string bb");
  // Empty fields are the real 0 and the empty text; a stray ':' ends a value too.
  Call("ds_map_read", {Real(map), Str("0::,2:3FF0::")});
  EXPECT_EQ(Number("ds_map_size", {Real(map)}), 2);
  EXPECT_EQ(Text("ds_map_find_value", {Real(map), Real(0)}), "real 0");
  EXPECT_EQ(Text("ds_map_find_value", {Real(map), Real(1)}), "string ");
}

TEST_F(TextTest, TextsNoContainerCouldHoldAreRefusedWhole) {
  const std::string deep = Hex().U32(303).U32(1).Repeat(65, Hex().U32(2).U32(1)).Real(1).s;
  const std::string allowed = Hex().U32(303).U32(1).Repeat(63, Hex().U32(2).U32(1)).Real(1).s;
  struct Case {
    const char* create;
    const char* read;
    const char* write;
    std::string text;
  } cases[] = {
      {"ds_list_create", "ds_list_read", "ds_list_write", Hex().U32(303).U32(0xFFFFFFFF).s},
      {"ds_list_create", "ds_list_read", "ds_list_write", Hex().U32(303).U32(0x7FFFFFFF).Real(1).s},
      {"ds_list_create", "ds_list_read", "ds_list_write", deep},
      {"ds_list_create", "ds_list_read", "ds_list_write", Hex().U32(401).U32(0).s},
      {"ds_list_create", "ds_list_read", "ds_list_write", Hex().U32(303).U32(1).U32(2).U32(0x40000000).s},
      {"ds_queue_create", "ds_queue_read", "ds_queue_write", Hex().U32(203).U32(1).U32(2).U32(2).Real(0).Real(0).s},
      {"ds_queue_create", "ds_queue_read", "ds_queue_write", Hex().U32(203).U32(3).U32(0).U32(2).Real(0).Real(0).s},
      {"ds_queue_create", "ds_queue_read", "ds_queue_write", Hex().U32(204).U32(0).U32(0).U32(0).s},
      {"ds_stack_create", "ds_stack_read", "ds_stack_write", Hex().U32(100).U32(0).s},
      {"ds_stack_create", "ds_stack_read", "ds_stack_write", Hex().U32(103).U32(0x80000000).s},
      {"ds_priority_create", "ds_priority_read", "ds_priority_write", Hex().U32(500).U32(0).s},
      {"ds_priority_create", "ds_priority_read", "ds_priority_write", Hex().U32(503).U32(0x40000000).s},
      {"ds_grid_create", "ds_grid_read", "ds_grid_write", Hex().U32(600).U32(1).U32(1).Real(0).s},
      {"ds_grid_create", "ds_grid_read", "ds_grid_write", Hex().U32(603).U32(0x10000).U32(0x10000).Real(0).s},
  };
  for (const Case& c : cases) {
    const int h = c.create == std::string("ds_grid_create") ? (int)Number(c.create, {Real(1), Real(1)}) : New(c.create);
    if (c.create == std::string("ds_list_create")) Call("ds_list_add", {Real(h), Str("kept")});
    if (c.create == std::string("ds_queue_create")) Call("ds_queue_enqueue", {Real(h), Str("kept")});
    if (c.create == std::string("ds_stack_create")) Call("ds_stack_push", {Real(h), Str("kept")});
    if (c.create == std::string("ds_priority_create")) Call("ds_priority_add", {Real(h), Str("kept"), Real(1)});
    if (c.create == std::string("ds_grid_create")) Call("ds_grid_set", {Real(h), Real(0), Real(0), Str("kept")});
    const std::string before = Written(c.write, h);
    Call(c.read, {Real(h), Str(c.text.c_str())});
    EXPECT_EQ(Written(c.write, h), before) << c.read << " " << c.text.substr(0, 40);
  }
  const int nested = ListFromText(allowed);
  EXPECT_EQ(Number("ds_list_size", {Real(nested)}), 1);

  // The map reader empties the map first, whatever follows.
  const int map = New("ds_map_create");
  Call("ds_map_add", {Real(map), Str("k"), Real(1)});
  Call("ds_map_read", {Real(map), Str(Hex().U32(403).U32(0x7FFFFFFF).s.c_str())});
  EXPECT_EQ(Number("ds_map_size", {Real(map)}), 0);
}

TEST_F(TextTest, AnArrayThatHoldsItselfIsWrittenToADepthLimit) {
  RValue a;
  RValue_InitUndefined(&a);
  RValue one = Real(1);
  RefArray_SetElement(&a, &one, nullptr, 0);
  RefDynamicArrayOfRValue* record = a.pArray;
  RValue self = a;
  RefArray_SetElementRaw(&a, &self, nullptr, 1);
  ASSERT_EQ(a.pArray, record);
  const int list = New("ds_list_create");
  Call("ds_list_add", {Real(list), a});
  const std::string text = Written("ds_list_write", list);
  const int back = ListFromText(text);
  EXPECT_EQ(Number("ds_list_size", {Real(back)}), 1);
  // Break the cycle so that the collector's teardown finds nothing reachable.
  RValue_SetReal(&record->m_pElements[1], 0);
  RValue_Clear(&a);
}

TEST(StreamTest, RecordsAndTheirHexadecimalForm) {
  CStream s;
  s.WriteString("abc");
  char* text = s.ConvertToString();
  EXPECT_STREQ(text, "03000000616263");
  CStream r;
  r.ConvertFromString(text);
  MemFree(text);
  char* back = r.ReadString();
  EXPECT_STREQ(back, "abc");
  MemFree(back);

  CStream partial;
  partial.ConvertFromString("0A1bZZ12");
  EXPECT_EQ(partial.m_size, 2);
  EXPECT_EQ(partial.m_pMemory[1], 0x1B);
  EXPECT_EQ(partial.ReadInteger(), 0);  // two bytes left: 0, position kept
  EXPECT_EQ(partial.m_position, 0);
  partial.ConvertFromString("");
  EXPECT_EQ(partial.m_size, 2);

  // A length that claims more than the stream holds gives what is there.
  CStream claims;
  claims.ConvertFromString("FFFFFF7F6869");
  char* short_text = claims.ReadString();
  EXPECT_STREQ(short_text, "hi");
  MemFree(short_text);
}

}  // namespace
}  // namespace dstest
