// The ini_* built-ins: the one open document, the write-back order, the flush command,
// documents from text, and the errors without a document.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Files/Base/IniFile.h"
#include "Files/Code/Console.h"
#include "Platform/MemoryManager.h"
#include "runner/Files/Function/File/FileWorld.h"

namespace {
using filetest::FileWorld;
using filetest::Real;

class IniTest : public FileWorld {};

TEST_F(IniTest, ReadingAndWritingBackReversesSectionsAndKeys) {
  area.Write(Save("settings.ini"), "; settings\r\n[video]\r\nwidth=\"640\"\r\nheight = 480 ; px\r\n"
                                   "[audio]\r\nvolume=#muted\r\nname=\"#1 fan\" tail\r\nempty=   ; none\r\n");
  Call("ini_open", {Str("settings.ini")});
  EXPECT_EQ(Text("ini_read_string", {Str("video"), Str("height"), Str("?")}), "string 480");
  EXPECT_EQ(Text("ini_read_real", {Str("video"), Str("width"), Real(0)}), "real 640");
  EXPECT_EQ(Text("ini_key_exists", {Str("audio"), Str("volume")}), "real 0");  // '#' starts a comment
  EXPECT_EQ(Text("ini_read_string", {Str("audio"), Str("name"), Str("?")}), "string #1 fan");
  EXPECT_EQ(Text("ini_key_exists", {Str("audio"), Str("empty")}), "real 0");
  EXPECT_EQ(Text("ini_read_string", {Str("audio"), Str("missing"), Real(7)}), "string 7");
  EXPECT_EQ(Text("ini_section_exists", {Str("Audio")}), "real 0");  // names are case-sensitive
  Call("ini_write_real", {Str("audio"), Str("gain"), Real(1)});
  Call("ini_write_string", {Str("new"), Str("k"), Real(2.5)});  // a number as the runtime prints it
  EXPECT_EQ(Text("ini_close", {}), "string [new]\r\nk=\"2.50\"\r\n[audio]\r\ngain=\"1.000000\"\r\n"
                                   "name=\"#1 fan\"\r\n[video]\r\nheight=\"480\"\r\nwidth=\"640\"\r\n");
  EXPECT_EQ(area.Read(Save("settings.ini")),
            "[new]\r\nk=\"2.50\"\r\n[audio]\r\ngain=\"1.000000\"\r\nname=\"#1 fan\"\r\n[video]\r\nheight=\"480\"\r\n"
            "width=\"640\"\r\n");
}

TEST_F(IniTest, FilesAreWrittenOnlyAfterAChangeAndAlwaysIntoTheSaveArea) {
  area.Write(Prog("defaults.ini"), "[a]\nx=1\n");
  Call("ini_open", {Str("defaults.ini")});
  EXPECT_EQ(Text("ini_read_real", {Str("a"), Str("x"), Real(0)}), "real 1");
  Call("ini_close", {});
  EXPECT_FALSE(area.Exists(Save("defaults.ini")));  // unchanged: not written
  Call("ini_open", {Str("defaults.ini")});
  Call("ini_key_delete", {Str("a"), Str("x")});
  Call("ini_open", {Str("")});  // no name: the open document stays
  EXPECT_EQ(Text("ini_section_exists", {Str("a")}), "real 1");
  Call("ini_open", {Str("sub/other.ini")});  // opening another closes (and writes) this one
  EXPECT_EQ(area.Read(Save("defaults.ini")), "[a]\r\n");
  EXPECT_EQ(area.Read(Prog("defaults.ini")), "[a]\nx=1\n");
  Call("ini_write_string", {Str("s"), Str("k"), Str("v")});
  Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("INI_FILE_FLUSH"), Str("NOW")});
  EXPECT_EQ(area.Read(Save("sub/other.ini")), "[s]\r\nk=\"v\"\r\n");  // the flush wrote it; folders made
  Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("OTHER"), Str("x")});
  Call("ini_section_delete", {Str("s")});
  EXPECT_EQ(Text("ini_close", {}), "string ");
  EXPECT_EQ(area.Read(Save("sub/other.ini")), "");
}

TEST_F(IniTest, DocumentsFromTextAreNeverWritten) {
  Call("ini_open_from_string", {Str("[s]\nk=v")});
  Call("ini_write_string", {Str("s"), Str("k"), Str("w")});
  Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("INI_FILE_FLUSH"), Str("NOW")});
  EXPECT_EQ(Text("ini_close", {}), "string [s]\r\nk=\"w\"\r\n");
  EXPECT_FALSE(area.Exists(Save("FileFromString")));
}

TEST_F(IniTest, WithoutADocument) {
  EXPECT_EQ(Text("ini_close", {}), "string ");
  EXPECT_EQ(Error("ini_close", {}), "");
  struct Case {
    const char* fn;
    int argc;
    const char* message;
  } cases[] = {
      {"ini_read_string", 3, "Trying to read from undefined INI file"},
      {"ini_read_real", 3, "Trying to read from undefined INI file"},
      {"ini_key_exists", 2, "Trying to read from undefined INI file"},
      {"ini_section_exists", 1, "Trying to read from undefined INI file"},
      {"ini_write_string", 3, "Trying to write to undefined INI file"},
      {"ini_write_real", 3, "Trying to write to undefined INI file"},
      {"ini_key_delete", 2, "Trying to change undefined INI file"},
      {"ini_section_delete", 1, "Trying to change undefined INI file"},
  };
  for (const Case& c : cases) {
    std::vector<RValue> args;
    for (int i = 0; i < c.argc; ++i) args.push_back(i == 2 ? Real(0) : Str("x"));
    EXPECT_EQ(Error(c.fn, args), c.message) << c.fn;
  }
}

// Numbers are read by their leading decimal part; what no settings file means as a
// number (not-a-number, infinities, hexadecimal, overflow) reads as 0.
TEST_F(IniTest, NumbersAreTheLeadingDecimalPartOfTheText) {
  const std::pair<const char*, double> cases[] = {
      {"12", 12},       {" -3.5", -3.5}, {"7.5volts", 7.5}, {".5", 0.5},  {"5.", 5},     {"+2e3", 2000},
      {"2e", 2},        {"2e+", 2},      {"1E-2x", 0.01},   {"abc", 0},   {"-", 0},      {".", 0},
      {"nan", 0},       {"-inf", 0},     {"infinity", 0},   {"0x1A", 0},  {"1e999", 0},  {"-1e999", 0},
  };
  area.Write(Save("n.ini"), "");
  Ini_Open("n.ini");
  for (const auto& [text, value] : cases) {
    g_Ini.current->SetValue("n", "v", text);
    EXPECT_EQ(Ini_ReadReal("n", "v", -1), value) << text;
  }
  Ini_Reset();
}

TEST_F(IniTest, AFailedWriteIsReportedAndLeavesNothingBehind) {
  static std::vector<std::string> lines;
  lines.clear();
  Console_SetLogCallback([](const char* text) { lines.emplace_back(text); });
  area.Write(Save("keep/old.ini"), "[a]\r\nx=\"1\"\r\n");
  // A folder where the new file would be moved to: the replace fails.
  std::filesystem::create_directories(Save("keep/dir.ini/inside"));
  Call("ini_open", {Str("keep/dir.ini")});
  Call("ini_write_string", {Str("a"), Str("x"), Str("2")});
  Call("ini_close", {});
  Console_SetLogCallback(nullptr);
  std::string log;
  for (const std::string& line : lines) log += line;
  EXPECT_NE(log.find("Could not write the INI file \"keep/dir.ini\""), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_directory(Save("keep/dir.ini/inside")));
  // Nothing of the attempt is left beside the files.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Save("keep"))) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);
  EXPECT_EQ(area.Read(Save("keep/old.ini")), "[a]\r\nx=\"1\"\r\n");
}

TEST_F(IniTest, DirectEntriesOfCompiledCode) {
  Ini_Open("game.ini");
  Ini_WriteReal("stats", "runs", 3);
  EXPECT_EQ(Ini_ReadReal("stats", "runs", -1), 3);
  EXPECT_EQ(Ini_ReadReal("stats", "wins", -1), -1);
  char* text = Ini_Close();
  EXPECT_STREQ(text, "[stats]\r\nruns=\"3.000000\"\r\n");
  MemFree(text);
  EXPECT_EQ(Ini_Close(), nullptr);
  EXPECT_EQ(area.Read(Save("game.ini")), "[stats]\r\nruns=\"3.000000\"\r\n");
}

}  // namespace
