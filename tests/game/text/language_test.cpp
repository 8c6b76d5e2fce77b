// The language table and its validation, the string table of the current language and
// the lookups on it.
#include "TextWorld.h"

using kts::Value;
using kwtest::Show;
namespace g = kts::global;
namespace LP = kts::LanguageParam;

namespace {

// Three languages; the third is disabled and uses a font file.
const char* const kTable =
    "param,English,Japanese,Other\n"
    "name,English,Nihongo,Other\n"
    "enabled,1,1,0\n"
    "usesFontFile,0,1,1\n"
    "fontFile,,jpfont,otherfont\n"
    "fullWidth,0,1,0\n"
    "fontSize,12,14,16\n"
    "offsetPlain,1,2,3\n"
    "offsetFancy,4,5,6\n"
    "offsetDialog,7,8,9\n"
    "charWidthPlain,10,11,12\n"
    "charWidthFancy,13,14,15\n"
    "charWidthDialog,16,17,18\n"
    "ignored,99,99,99\n";

class Language : public kwtest::TextWorld {
 protected:
  void LoadTable(double stored, const char* table = kTable) {
    Sheet("Data/LanguageEnable", table);
    g::config[15] = stored;
    kts::scr_lang_enable_init();
  }
  // Loads the string sheets of the sheet list for the current language.
  void LoadStrings(const std::string& list) {
    Sheet("Data/SheetList", "Kind,Sheet\n" + list);
    kts::scr_readsheet_sheetlist();
    kts::scr_lang_strings_init();
  }
};

TEST_F(Language, TheTableIsReadByColumnWithCopiesOfLanguageZeroAfterIt) {
  LoadTable(1);
  EXPECT_EQ(Show(g::languageMax), "3");
  EXPECT_EQ(Show(g::config[15]), "1");
  EXPECT_EQ(Show(g::languageParams[LP::name]), R"([ "English","Nihongo","Other","English","English","English","English","English" ])");
  EXPECT_EQ(Show(g::languageParams[LP::fontFile][1]), "jpfont");
  EXPECT_EQ(Show(g::languageParams[LP::fontSize][2]), "16");
  const std::string t = Show(Value(true)), f = Show(Value(false));
  EXPECT_EQ(Show(g::languageParams[LP::fontLoaded]), "[ " + t + "," + f + "," + f + "," + t + "," + t + "," + t + "," + t + "," + t + " ]");
  EXPECT_EQ(Show(g::languageParams[LP::fontHandle]), "[ 3,3,3 ]");
  EXPECT_EQ(Show(g::languageParams[4][5]), Show(g::languageParams[4][0]));
  EXPECT_EQ(Show(kts::array_length(g::languageParams[4])), "8");
  EXPECT_EQ(Show(kts::array_length(g::languageParams)), "14");
}

TEST_F(Language, AStoredLanguageIsKeptOnlyWhenItExistsAndIsEnabled) {
  for (auto [stored, kept] : std::vector<std::pair<double, int>>{{0, 0}, {1, 1}, {2, 0}, {7, 0}, {3, 0}, {-1, 0}}) {
    LoadTable(stored);
    EXPECT_EQ(Show(g::config[15]), std::to_string(kept)) << stored;
  }
}

TEST_F(Language, BoundAndMultiplierLabel) {
  LoadTable(0);
  for (auto [n, bounded] : std::vector<std::pair<double, int>>{{3, 0}, {-1, 0}, {2, 2}, {0, 0}}) {
    EXPECT_EQ(Show(kts::scr_lang_bound_num(n)), std::to_string(bounded)) << n;
  }
  EXPECT_EQ(Show(kts::scr_string_lang_get_mult(3)), "3x");
  kts::ds_map_set(g::languageMap, "multNumx", "×multNum");
  EXPECT_EQ(Show(kts::scr_string_lang_get_mult(2.5)), "×2.50");
}

// The table is outside data: a short line, a cell that is no number or a table with no
// language is logged and read with defaults, never a stop.
TEST_F(Language, ADamagedTableIsLoggedAndStillGivesUsableLanguages) {
  LoadTable(1,
            "param,English,Japanese\n"
            "name,English,Nihongo\n"
            "enabled,1,yes\n"
            "usesFontFile,0\n");
  EXPECT_EQ(Show(g::languageMax), "2");
  EXPECT_EQ(Show(g::config[15]), "1");  // "yes" is no number: language 0's 1
  EXPECT_EQ(Show(g::languageParams[LP::usesFontFile][1]), "0");
  EXPECT_EQ(Show(g::languageParams[LP::charWidthDialog][1]), "0");
  const std::vector<std::string> log = Messages();
  EXPECT_EQ(log, (std::vector<std::string>{"LANGUAGE TABLE WARNING: Data/LanguageEnable ends before line 5",
                                           "LANGUAGE TABLE WARNING: line 3 language 1 is not a number: yes",
                                           "LANGUAGE TABLE WARNING: line 4 has no cell for language 1"}));

  EXPECT_EQ(kwtest::Raised([&] { LoadTable(0, ""); }), "");
  EXPECT_EQ(Show(g::languageMax), "1");
  EXPECT_EQ(Show(g::languageParams[LP::name][0]), "English");
  EXPECT_TRUE(g::languageParams[LP::enabled][0]);
}

TEST_F(Language, StringSheetsFillTheTableOfTheCurrentLanguage) {
  g::config[15] = 2;
  Sheet("Data/Strings",
        "key,L0,L1,L2\n"
        "hello,hi,yo,hey\n"
        ",skipped,line,here\n"
        "short,only,one\n"
        "blank,a,b,\n"
        "lines,,,A#B\n"
        "mark,,,\\#\n"
        "hello,,,again\n"
        "\n");
  LoadStrings("StringSheet,Data/Strings\n");
  EXPECT_EQ(Show(kts::scr_lang_string("hello")), "again");
  EXPECT_EQ(Show(kts::scr_lang_string("short")), "short");
  EXPECT_EQ(Show(kts::scr_lang_string("blank")), "blank");
  EXPECT_EQ(Show(kts::scr_lang_string("lines")), "A\r\nB");
  EXPECT_EQ(Show(kts::scr_lang_string("mark")), "#");
  EXPECT_EQ(Show(kts::scr_lang_string(5)), "5");
  EXPECT_EQ(kts::scr_lang_string(5).Kind(), (uint32_t)VALUE_REAL);
  EXPECT_FALSE(kts::ds_map_exists(g::languageMap, ""));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"WARNING!  MISSING TRANSLATION FOR KEY: short", "FILE: Data/Strings",
                                                  "WARNING!  MISSING TRANSLATION FOR KEY: blank", "FILE: Data/Strings",
                                                  "WARNING!  DUPLICATE LANGUAGE KEY: hello"}));
}

TEST_F(Language, EnumeratedSheetsNumberTheirKeysAcrossSheets) {
  Sheet("Data/A", "key,English\nline_a,A\nline_b,B\n");
  Sheet("Data/B", "key,English\nplain,P\n");
  Sheet("Data/C", "key,English\nline_c,C\nline_a,A again\n");
  LoadStrings("StringSheetEnum,Data/A\nStringSheet,Data/B\nStringSheetEnum,Data/C\n");
  EXPECT_EQ(Show(g::languageEnum), R"([ "line_a","line_b","line_c","line_a" ])");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::languageEnumMap, "line_a")), "3");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::languageEnumMap, "plain")), "undefined");
  // A second load (a language change) starts afresh.
  LoadStrings("StringSheet,Data/B\n");
  EXPECT_EQ(Show(g::languageEnum), R"([ "" ])");
  EXPECT_EQ(Show(kts::scr_lang_string("line_a")), "line_a");
  EXPECT_EQ(Show(kts::scr_lang_string("plain")), "P");
}

}  // namespace
