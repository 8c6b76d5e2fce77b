// The sheet list, the name, description, title and upgrade sheets, and their lookups.
#include "TextWorld.h"

using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class SheetTexts : public kwtest::TextWorld {
 protected:
  static std::string Find(const Value& map, const char* key) { return Show(kts::ds_map_find_value(map, key)); }
};

TEST_F(SheetTexts, SheetListPassesReadNamesThenDescriptionsThenTitlesInListOrder) {
  Sheet("Data/SheetList",
        "Kind,Sheet\nTitleSheet,Data/Titles\nNameSheet,Data/NamesA\nStringSheet,Data/Strings\n"
        "DescriptionSheet,Data/Descs\nNameSheet,Data/NamesB\nOddKind,Data/Nothing\n");
  Sheet("Data/NamesA", "key,part,English\nit_a,0,Alpha\nit_b,0,Bravo\n");
  Sheet("Data/NamesB", "key,part,English\nit_b,0,Bravo Two\n");
  Sheet("Data/Descs", "key,part,English\nit_a,0,First\n");
  Sheet("Data/Titles", "key,part,English\nnpc_a,0,Keeper\n");
  kts::scr_readsheet_sheetlist();
  EXPECT_EQ(Show(kts::sheetList[0]), R"([ "TitleSheet","Data/Titles" ])");
  kts::scr_readsheet_strings();
  EXPECT_EQ(Find(kts::langNameMap, "it_a___0"), "Alpha");
  EXPECT_EQ(Find(kts::langNameMap, "it_b___0"), "Bravo Two");
  EXPECT_EQ(Find(kts::langDescMap, "it_a___0"), "First");
  EXPECT_EQ(Find(kts::langTitleMap, "npc_a___0"), "Keeper");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SheetTexts, RowsOfASheetInTheCurrentLanguage) {
  g::config[15] = 2;
  Sheet("Data/Descs",
        "key,part,L0,L1,L2\n"
        "it_x,3,zero,one,two\n"
        "it_short,0,zero,one\n"
        "it_empty,0,zero,one,\n"
        "\n"
        ",0,separator,row,skipped\n"
        "it_nopart\n"
        "it_x,3,a,b,later\n");
  kts::scr_readsheet_desc("Data/Descs");
  EXPECT_EQ(Find(kts::langDescMap, "it_x___3"), "later");
  EXPECT_EQ(Find(kts::langDescMap, "it_short___0"), "it_short___0");
  EXPECT_EQ(Find(kts::langDescMap, "it_empty___0"), "");
  EXPECT_FALSE(kts::ds_map_exists(kts::langDescMap, "it_nopart___"));
  // A row with a key and nothing more is a damaged sheet: logged, passed over.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"MISSING TRANSLATION FOR DESC: it_short___0",
                                                  "SHEET WARNING: Data/Descs.csv line 7 has a key and no second part"}));
}

TEST_F(SheetTexts, AMissingTitleGoesToTheNameMapAndItsLookupGivesTheBareKey) {
  g::config[15] = 1;
  Sheet("Data/Titles", "key,n,L0,L1\nnpc_a,0,x,Keeper\nnpc_a,0,x,Warden\nnpc_b,1,only zero\nnpc_c,0,x,\n");
  kts::scr_readsheet_title("Data/Titles");
  EXPECT_EQ(Show(kts::scr_readsheet_get_title("npc_a", 0)), "Warden");
  EXPECT_EQ(Show(kts::scr_readsheet_get_title("npc_b", 1)), "npc_b");
  EXPECT_EQ(Find(kts::langNameMap, "npc_b___1"), "npc_b___1");
  EXPECT_EQ(Show(kts::scr_readsheet_get_title("npc_c", 0)), "");
  EXPECT_EQ(Show(kts::scr_readsheet_get_title("npc_a", 1)), "npc_a");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"MISSING TRANSLATION FOR TITLE: npc_b___1"}));
}

TEST_F(SheetTexts, LookupFallBackToLevelZeroThenToTheKey) {
  kts::ds_map_set(kts::langNameMap, "it_a___0", "Sword");
  kts::ds_map_set(kts::langDescMap, "it_a___0", "Cuts.");
  kts::ds_map_set(kts::langNameMap, "it_b___1", "Better Bow");
  struct Case {
    const char* key;
    Value level;
    const char* name;
    const char* desc;
  } cases[] = {
      {"it_a", 0, "Sword", "Cuts."},          {"it_a", 1, "Sword+1", "Cuts."},    {"it_a", "1", "Sword+1", "Cuts."},
      {"it_b", 1, "Better Bow", "it_b"},      {"it_b", 0, "it_b", "it_b"},        {"it_none", 0, "it_none", "it_none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(kts::scr_readsheet_get_name(c.key, c.level)), c.name) << c.key << Show(c.level);
    EXPECT_EQ(Show(kts::scr_readsheet_get_desc(c.key, c.level)), c.desc) << c.key << Show(c.level);
  }
}

TEST_F(SheetTexts, AnEmptySheetListLoadsNothing) {
  for (const char* text : {"Kind,Sheet\n", ""}) {
    Sheet("Data/SheetList", text);
    kts::scr_readsheet_sheetlist();
    kts::scr_readsheet_strings();
    kts::scr_lang_strings_init();
    EXPECT_EQ(Show(kts::scr_readsheet_get_name("it_a", 0)), "it_a");
    EXPECT_EQ(Show(kts::scr_lang_string("key")), "key");
  }
}

TEST_F(SheetTexts, ASheetListRowWithoutItsSheetIsLoggedAndPassedOver) {
  Sheet("Data/SheetList", "Kind,Sheet\nNameSheet\nNameSheet,Data/Names\n");
  Sheet("Data/Names", "key,part,English\nit_a,0,Alpha\n");
  kts::scr_readsheet_sheetlist();
  kts::scr_readsheet_strings();
  EXPECT_EQ(Find(kts::langNameMap, "it_a___0"), "Alpha");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"SHEET WARNING: a Data/SheetList row of kind NameSheet names no sheet"}));
}

TEST_F(SheetTexts, PaletteOfAPlayerSlotWithinThePlayerCount) {
  g::playerNum[0] = 2;
  g::playerPaletteId[0] = 4;
  g::playerPaletteId[1] = 7;
  for (auto [slot, palette] : std::vector<std::pair<int, int>>{{0, 4}, {1, 7}, {2, 0}, {-1, 0}}) {
    EXPECT_EQ(Show(kts::scr_readsheet_get_palette(slot)), std::to_string(palette)) << slot;
  }
}

TEST_F(SheetTexts, UpgradeTextsFallBackToLevelZeroThenToTheKey) {
  Sheet("Data/Upgrades", "key,level,English\nup_a,0,Base\nup_a,2,Second\n\nup_b\n");
  kts::scr_readsheet_upgrade("Data/Upgrades");
  EXPECT_EQ(Show(kts::scr_readsheet_get_upgrade("up_a", 2)), "Second");
  EXPECT_EQ(Show(kts::scr_readsheet_get_upgrade("up_a", 1)), "Base");
  EXPECT_EQ(Show(kts::scr_readsheet_get_upgrade("up_a", "2")), "Second");
  EXPECT_EQ(Show(kts::scr_readsheet_get_upgrade("up_c", 0)), "up_c");
  // The empty line and the key-only row have no text: logged, and the rest is read.
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(SheetTexts, TheExternalHookChangesNothing) {
  kts::ds_map_set(kts::langNameMap, "k", "v");
  EXPECT_EQ(Show(kts::scr_readsheet_external()), "undefined");
  EXPECT_EQ(Find(kts::langNameMap, "k"), "v");
}

}  // namespace
