// The high-score table and "hiscore.dat": insertion order, the file's byte layout, and
// files that must not be read past their end.
#include <gtest/gtest.h>

#include <string>

#include "Files/Run/Run_Score.h"
#include "runner/Files/Function/File/FileWorld.h"

namespace {
using filetest::FileWorld;
using filetest::Real;

std::string Le(int32_t v) {
  const uint32_t u = (uint32_t)v;
  return std::string{(char)(u & 0xFF), (char)(u >> 8 & 0xFF), (char)(u >> 16 & 0xFF), (char)(u >> 24 & 0xFF)};
}

class ScoreTest : public FileWorld {
 protected:
  ScoreTest() { HighScore_Clear(); }
  std::string Place(int n) { return Text("highscore_name", {Real(n)}).substr(7) + ":" + Text("highscore_value", {Real(n)}).substr(5); }
};

TEST_F(ScoreTest, EqualScoresGoBelowAndTheTenthDropsOut) {
  EXPECT_EQ(Place(1), "<nobody>:0");
  Call("highscore_add", {Str("zero"), Real(0)});
  EXPECT_FALSE(g_HighScores.changed);  // not higher than the tenth
  Call("highscore_add", {Str("first"), Real(50)});
  Call("highscore_add", {Str("best"), Real(70)});
  Call("highscore_add", {Str("second"), Real(50)});
  EXPECT_EQ(Place(1), "best:70");
  EXPECT_EQ(Place(2), "first:50");
  EXPECT_EQ(Place(3), "second:50");
  for (int i = 0; i < 7; ++i) Call("highscore_add", {Str("x"), Real(10)});
  EXPECT_EQ(Place(10), "x:10");
  Call("highscore_add", {Str("top"), Real(100)});
  EXPECT_EQ(Place(1), "top:100");
  EXPECT_EQ(Place(2), "best:70");
  EXPECT_EQ(Place(10), "x:10");  // six of the seven are left
  EXPECT_EQ(Place(0), ":0");
  EXPECT_EQ(Place(11), ":0");
}

TEST_F(ScoreTest, TheFileLayout) {
  g_HighScores.changed = false;
  HighScore_Save();
  EXPECT_FALSE(area.Exists(Save("hiscore.dat")));  // nothing changed: nothing written
  HighScore_Add("abcde", 300);
  HighScore_Add("four", 200);
  HighScore_Add("", 100);
  HighScore_Save();
  EXPECT_FALSE(g_HighScores.changed);
  std::string expected = "HISC" + Le(0);
  expected += Le(5) + "abcde" + std::string(3, '\xF0') + Le(300);
  expected += Le(4) + "four" + Le(200);
  expected += Le(0) + Le(100);
  for (int i = 4; i <= 10; ++i) expected += Le(8) + "<nobody>" + Le(0);
  const std::string total = Le((int32_t)expected.size());
  expected.replace(4, 4, total);
  EXPECT_EQ(area.Read(Save("hiscore.dat")), expected);

  // Read back into a cleared table; highscore_clear alone changes nothing on disk.
  HighScore_Clear();
  HighScore_Load();
  EXPECT_EQ(Place(1), "abcde:300");
  EXPECT_EQ(Place(3), ":100");
  Call("highscore_clear", {});
  HighScore_Save();
  EXPECT_EQ(area.Read(Save("hiscore.dat")), expected);
}

TEST_F(ScoreTest, DamagedFilesAreReadOnlyAsFarAsTheyHoldTogether) {
  const std::string good = Le(3) + "abc" + std::string(1, '\xF0') + Le(9);
  struct Case {
    const char* what;
    std::string body;  // after the magic and the size word
    int sizeAdjust;
    const char* place1;
    const char* place2;
  } cases[] = {
      {"size word past the end", good + good, 1, "<nobody>:0", "<nobody>:0"},
      {"negative length", good + Le(-4) + "xxxx" + Le(1), 0, "abc:9", "<nobody>:0"},
      {"length over 256", good + Le(257), 0, "abc:9", "<nobody>:0"},
      {"record cut short", good + Le(8) + "abc", 0, "abc:9", "<nobody>:0"},
      {"no score", good + Le(0), 0, "abc:9", "<nobody>:0"},
      {"empty name", Le(0) + Le(4) + good, 0, ":4", "abc:9"},
  };
  for (const Case& c : cases) {
    HighScore_Clear();
    const std::string bytes = "HISC" + Le((int32_t)(8 + c.body.size() + c.sizeAdjust)) + c.body;
    area.Write(Save("hiscore.dat"), bytes);
    HighScore_Load();
    EXPECT_EQ(Place(1), c.place1) << c.what;
    EXPECT_EQ(Place(2), c.place2) << c.what;
  }
  area.Write(Save("hiscore.dat"), "HISX" + Le(8));
  HighScore_Clear();
  HighScore_Load();
  EXPECT_EQ(Place(1), "<nobody>:0");
}

}  // namespace
