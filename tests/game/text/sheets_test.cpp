// The CSV sheet reader: quoting, trailing fields, line ends and damaged lines.
#include "TextWorld.h"

using kts::Value;
using kwtest::Show;

namespace {

class Csv : public kwtest::TextWorld {};

struct CsvCase {
  const char* file;
  bool keepTrailing;
  const char* rows;
};

TEST_F(Csv, FieldsQuotesAndTrailingCommas) {
  // Q is a quote in these files.
  const CsvCase cases[] = {
      {"a,b,c", true, R"([ [ "a","b","c" ] ])"},
      {"a,b,c", false, R"([ [ "a","b","c" ] ])"},
      {"a,b,", true, R"([ [ "a","b","" ] ])"},
      {"a,b,", false, R"([ [ "a","b" ] ])"},
      {"a,,,", true, R"([ [ "a","","","" ] ])"},
      {"a,,,", false, R"([ [ "a" ] ])"},
      {",,a", true, R"([ [ "","","a" ] ])"},
      {",,a", false, R"([ [ "","","a" ] ])"},
      {",,,", true, R"([ [ "","","","" ] ])"},
      {",,,", false, R"([ [ "" ] ])"},
      {"Qx,yQ,z", true, R"([ [ "x,y","z" ] ])"},
      {"QsayQQhiQQQ,w", true, R"([ [ "say"hi"","w" ] ])"},
      {"a,QQ", true, R"([ [ "a","" ] ])"},
      {"a,QQ", false, R"([ [ "a","" ] ])"},
      {"QaQQ,bQ", true, R"([ [ "a"","b"" ] ])"},
      {"ü,日本,é", true, R"([ [ "ü","日本","é" ] ])"},
      // Lines: an empty one is one empty field; CR LF and LF both end a line; a last
      // line without an end still counts; a line end at the end adds no row.
      {"\n", true, R"([ [ "" ] ])"},
      {"a\r\nb\r\n", true, R"([ [ "a" ],[ "b" ] ])"},
      {"a\r\n\r\n", false, R"([ [ "a" ],[ "" ] ])"},
      {"a\nb", true, R"([ [ "a" ],[ "b" ] ])"},
      {"\xEF\xBB\xBFk,v", true, R"([ [ "k","v" ] ])"},
  };
  for (const CsvCase& c : cases) {
    std::string text = c.file;
    for (char& ch : text) {
      if (ch == 'Q') ch = '"';
    }
    Sheet("Data/t", text);
    std::string rows;
    const std::string error = kwtest::Raised([&] { rows = Show(kts::csv_load("Data/t", c.keepTrailing)); });
    EXPECT_EQ(error, "") << c.file;
    EXPECT_EQ(rows, c.rows) << c.file << " keep " << c.keepTrailing;
  }
  EXPECT_TRUE(Messages().size() == 1) << "only the quote-comma line is damaged";
}

TEST_F(Csv, AFileWithoutLinesGivesNoArray) {
  for (const char* text : {"", "\xEF\xBB\xBF"}) {
    Sheet("empty", text);
    EXPECT_EQ(Show(kts::csv_load("empty", true)), "undefined");
  }
}

// A quoted field that never closes is cut as every reader expects and the line is
// named in the log; the lines after it load as usual.
TEST_F(Csv, DamagedQuotesAreLoggedAndTheRestLoads) {
  Sheet("bad", "k,\"abc,def\nx,\"a\"b,c\nok,fine\n");
  EXPECT_EQ(Show(kts::csv_load("bad", true)), R"([ [ "k","","bc","def" ],[ "x","","","","c" ],[ "ok","fine" ] ])");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"SHEET WARNING: damaged field (stray quote or cut character) in bad.csv line 1",
                                                  "SHEET WARNING: damaged field (stray quote or cut character) in bad.csv line 2"}));
}

// A UTF-8 character cut at the end of a line takes the comma the reader adds into it;
// the reader must still end, with the line's text in its last field.
TEST_F(Csv, ACutCharacterAtALineEndIsLoggedAndTheReadEnds) {
  Sheet("cut", "a,b\xC3\nnext,line\n");
  Value rows;
  ASSERT_EQ(kwtest::Raised([&] { rows = kts::csv_load("cut", true); }), "");
  EXPECT_EQ(Show(rows[1]), R"([ "next","line" ])");
  EXPECT_EQ(Show(rows[0][0]), "a");
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(Csv, AMissingSheetStopsWithTheFileError) {
  const std::string error = kwtest::Raised([] { kts::csv_load("Data/nothing", true); });
  EXPECT_EQ(error, "File is not opened for reading.");
}

}  // namespace

namespace {

// Sheets are files anyone can edit: whatever bytes a sheet holds, the reader ends, raises
// nothing and gives one row of texts per line. Random files of the characters that matter
// to the reader (quotes, commas, line ends, cut UTF-8 sequences, zero bytes), with a
// fixed seed.
TEST_F(Csv, AnyBytesGiveRowsOfTextsAndNoError) {
  const char kBytes[] = {'"', '"', ',', ',', '\n', '\r', 'a', ' ', '\xC3', '\xA9', '\xE6', '\0', '\xEF', '\xBB', '\xBF', 'x'};
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = (int)(next() % 40);
    for (int i = 0; i < length; ++i) text += kBytes[next() % sizeof kBytes];
    Sheet("fuzz", text);
    for (bool keep : {false, true}) {
      Value rows;
      ASSERT_EQ(kwtest::Raised([&] { rows = kts::csv_load("fuzz", keep); }), "") << round;
      if (rows.IsUndefined()) continue;
      const int n = kts::array_length(rows).AsInt();
      for (int r = 0; r < n; ++r) {
        const Value row = rows[r];
        ASSERT_TRUE(kts::is_array(row)) << round;
        ASSERT_GE(kts::array_length(row).AsInt(), 1) << round;
        for (int c = 0; c < kts::array_length(row).AsInt(); ++c) ASSERT_TRUE(kts::is_string(row[c])) << round;
      }
    }
  }
}

}  // namespace
