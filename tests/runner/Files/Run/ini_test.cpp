// Parsing INI documents (options.ini and, later, the ini_* built-ins).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Base/IniFile.h"

namespace {
struct Doc {
  IniFile ini;
  explicit Doc(const std::string& text) : ini(nullptr, text.data(), (int)text.size()) {}
  std::string Get(const char* section, const char* key) const {
    const char* v = ini.value(section, key);
    return v ? std::string("=") + v : "<none>";
  }
};

TEST(IniFileTest, ValuesFollowTheParsingRules) {
  struct Case {
    const char* text;
    const char* section;
    const char* key;
    const char* expected;  // "=value" or "<none>"
  } cases[] = {
      {"[s]\nk=v", "s", "k", "=v"},
      {"\xEF\xBB\xBF[s]\r\nk = v  \r\n", "s", "k", "=v"},       // BOM skipped; key and value trimmed
      {"k=before\n[s]\nk=v", "s", "k", "=v"},                    // keys before the first section are ignored
      {"[s]\nk=\nnext=1", "s", "k", "<none>"},                   // '=' then the line end: dropped
      {"[s]\nk=\nnext=1", "s", "next", "=1"},                    // ... and parsing goes on
      {"[s]\nk=  ; comment\nn=1", "s", "k", "<none>"},           // only a comment after '=': dropped
      {"[s]\nk=#red", "s", "k", "<none>"},                       // an unquoted '#' starts a comment
      {"[s]\nk=\"#red; blue\" trailing", "s", "k", "=#red; blue"},  // quoted: whole, rest of line ignored
      {"[s]\nk='a b\nn=1", "s", "k", "=a b"},                    // unclosed quote ends at the line end
      {"[s]\nk=a ; c\n", "s", "k", "=a"},
      {"[s]\nk=1\nk=2", "s", "k", "=2"},                         // the later key is found first
      {"[s]\nk=1\n[s]\nk=2", "s", "k", "=2"},                    // ... and so is the later section
      {"[S]\nk=1", "s", "k", "<none>"},                          // names are case-sensitive
      {"[a b]\nk=1", "a b", "k", "=1"},
      {"[s]\nk=1\n[t", "s", "k", "=1"},                          // an unfinished header ends the parse
      {"[s]\nk=1\nno equals sign", "s", "k", "=1"},
      {"no section at all\nk=1", "s", "k", "<none>"},
      {"", "s", "k", "<none>"},
  };
  for (const Case& c : cases) {
    Doc d(c.text);
    EXPECT_EQ(d.Get(c.section, c.key), c.expected) << c.text;
  }
}

TEST(IniFileTest, ListsHoldTheFileOrderReversed) {
  Doc d("[one]\na=1\nb=2\n[two]\nc=3\n");
  IniSection* s = d.ini.Sections();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "two");
  ASSERT_NE(s->next, nullptr);
  EXPECT_STREQ(s->next->name, "one");
  EXPECT_STREQ(s->next->keys->key, "b");
  EXPECT_STREQ(s->next->keys->next->key, "a");
  EXPECT_EQ(d.ini.findSection("three"), nullptr);
  EXPECT_EQ(d.ini.find("one", "c"), nullptr);
}

TEST(IniFileTest, TextWithoutTerminatorOrWithNulBytesStaysInside) {
  // The parser reads only the length it is given.
  char text[] = {'[', 's', ']', '\n', 'k', '=', 'v', 'X'};
  IniFile ini("name.ini", text, 7);
  EXPECT_STREQ(ini.value("s", "k"), "v");
  EXPECT_STREQ(ini.FileName(), "name.ini");
  const char withNul[] = "[s]\nk=a\0b\nn=1";
  IniFile nul(nullptr, withNul, (int)sizeof(withNul) - 1);
  EXPECT_STREQ(nul.value("s", "n"), "1");
}

}  // namespace
