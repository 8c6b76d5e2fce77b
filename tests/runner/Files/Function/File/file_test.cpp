// The file group: handle tables and their limits, text and binary handles, whole files
// and folders in the save area, the search, file names and the registration order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Run/CommandLine.h"
#include "Files/Run/Options.h"
#include "Platform/MemoryManager.h"
#include "FileWorld.h"

namespace {
using filetest::FileWorld;
using filetest::Real;

class FileTest : public FileWorld {};

TEST_F(FileTest, TheGroupRegistersItsSixtyEightBuiltinsInTableOrder) {
  Function_FreeTable();
  InitFileFunctions();
  const char* expected[] = {"file_bin_open",     "file_text_open_from_string", "file_text_write_string",
                            "file_exists",       "directory_destroy",          "environment_get_variable",
                            "ini_open_from_string", "ini_section_delete",      "http_post_string",
                            "http_set_request_crossorigin", "json_encode",     "json_parse",
                            "zip_unzip",         "zip_save",                   "load_csv"};
  int last = -1;
  for (const char* name : expected) {
    const int at = Function_FindBuiltin(name);
    EXPECT_GT(at, last) << name;
    last = at;
  }
  EXPECT_EQ(g_Functions.count, 68);
  EXPECT_EQ(Function_FindBuiltin("load_csv"), 67);
  EXPECT_EQ(Function_FindBuiltin("http_post_string"), 52);
}

TEST_F(FileTest, ThirtySecondOpenOfEitherKindIsRefused) {
  for (const char* kind : {"bin", "text"}) {
    std::vector<int> handles;
    for (int i = 0; i < 31; ++i) {
      const std::string name = std::string(kind) + std::to_string(i) + ".txt";
      const RValue& r = std::string(kind) == "bin" ? Call("file_bin_open", {Str(name.c_str()), Real(1)})
                                                    : Call("file_text_open_write", {Str(name.c_str())});
      handles.push_back((int)r.val);
    }
    EXPECT_EQ(handles.front(), 1) << kind;
    EXPECT_EQ(handles.back(), 31) << kind;
    const char* open = std::string(kind) == "bin" ? "file_bin_open" : "file_text_open_write";
    std::vector<RValue> args = {Str("one_more.txt")};
    if (std::string(kind) == "bin") args.push_back(Real(1));
    EXPECT_EQ(Error(open, args), "Cannot open another file (maximum exceeded).") << kind;
    // The lowest free number is handed out again.
    Call(std::string(kind) == "bin" ? "file_bin_close" : "file_text_close", {Real(7)});
    args = {Str("again.txt")};
    if (std::string(kind) == "bin") args.push_back(Real(1));
    EXPECT_EQ(Call(open, args).val, 7) << kind;
  }
}

TEST_F(FileTest, TextHandlesWriteCrLfAndReadLinesBack) {
  const int w = (int)Call("file_text_open_write", {Str("notes/a.txt")}).val;
  Call("file_text_write_string", {Real(w), Str("a\nb")});
  Call("file_text_writeln", {Real(w)});
  Call("file_text_write_real", {Real(w), Real(2.5)});
  Call("file_text_write_string", {Real(w), Str("x\r\ny")});
  EXPECT_EQ(Error("file_text_read_string", {Real(w)}), "File is not opened for reading.");
  // Nothing reaches the disk before the close.
  EXPECT_FALSE(area.Exists(Save("notes/a.txt")));
  Call("file_text_close", {Real(w)});
  EXPECT_EQ(area.Read(Save("notes/a.txt")), "a\r\nb\r\n2.5 x\r\ny");

  const int r = (int)Call("file_text_open_read", {Str("notes/a.txt")}).val;
  EXPECT_EQ(Text("file_text_read_string", {Real(r)}), "string a");
  EXPECT_EQ(Text("file_text_eoln", {Real(r)}), "real 1");
  EXPECT_EQ(Text("file_text_readln", {Real(r)}), "string \r\n");
  EXPECT_EQ(Text("file_text_readln", {Real(r)}), "string b\r\n");
  EXPECT_EQ(Text("file_text_read_real", {Real(r)}), "real 2.5");
  EXPECT_EQ(Text("file_text_readln", {Real(r)}), "string  x\r\n");
  EXPECT_EQ(Text("file_text_read_string", {Real(r)}), "string y");
  EXPECT_EQ(Text("file_text_eof", {Real(r)}), "real 1");
  EXPECT_EQ(Text("file_text_readln", {Real(r)}), "string ");
  EXPECT_EQ(Text("file_text_read_string", {Real(r)}), "string ");
  EXPECT_EQ(Error("file_text_write_string", {Real(r), Str("no")}), "File not opened for writing.");
  Call("file_text_close", {Real(r)});
  Call("file_text_close", {Real(r)});  // closed already: ignored
  EXPECT_EQ(Error("file_text_close", {Real(32)}), "Trying to close text file that has not been opened.");
}

TEST_F(FileTest, TextFromStringAndReadsOfMissingFiles) {
  const int h = (int)Call("file_text_open_from_string", {Str("12 \xFFok\nnext")}).val;
  EXPECT_EQ(Text("file_text_read_real", {Real(h)}), "real 12");
  EXPECT_EQ(Text("file_text_read_string", {Real(h)}), "string  ok");  // 0xFF never stored
  EXPECT_EQ(Text("file_text_open_from_string", {Real(3)}), "real -1");
  EXPECT_TRUE(Logged("ERROR!!! :: wrong type for filename\n"));
  EXPECT_EQ(Text("file_text_open_read", {Str("nowhere.txt")}), "real -1");
  EXPECT_TRUE(Logged("ERROR!!! :: Failed to open file: nowhere.txt\n"));
  // Appending to a program-folder file continues a copy in the save area.
  area.Write(Prog("log.txt"), "start\r\n");
  const int a = (int)Call("file_text_open_append", {Str("log.txt")}).val;
  Call("file_text_write_string", {Real(a), Str("more")});
  Call("file_text_close", {Real(a)});
  EXPECT_EQ(area.Read(Save("log.txt")), "start\r\nmore");
  EXPECT_EQ(area.Read(Prog("log.txt")), "start\r\n");
}

TEST_F(FileTest, BinaryHandlesByMode) {
  area.Write(Prog("only_prog.bin"), "PROG");
  // Mode 1 on a program-folder file starts empty, and the bytes land in the save area.
  const int w = (int)Call("file_bin_open", {Str("only_prog.bin"), Real(1)}).val;
  Call("file_bin_write_byte", {Real(w), Real(0x141)});
  Call("file_bin_write_byte", {Real(w), Real(66)});
  EXPECT_EQ(Text("file_bin_size", {Real(w)}), "real 2");
  EXPECT_EQ(Error("file_bin_read_byte", {Real(w)}), "Error reading byte.");
  Call("file_bin_close", {Real(w)});
  EXPECT_EQ(area.Read(Save("only_prog.bin")), "AB");
  EXPECT_EQ(area.Read(Prog("only_prog.bin")), "PROG");

  // Mode 2 keeps the bytes and writes them back; mode 0 reads and ignores writes.
  const int rw = (int)Call("file_bin_open", {Str("only_prog.bin"), Real(2)}).val;
  Call("file_bin_seek", {Real(rw), Real(1)});
  EXPECT_EQ(Text("file_bin_read_byte", {Real(rw)}), "real 66");
  Call("file_bin_write_byte", {Real(rw), Real(67)});
  EXPECT_EQ(Text("file_bin_position", {Real(rw)}), "real 3");
  Call("file_bin_close", {Real(rw)});
  EXPECT_EQ(area.Read(Save("only_prog.bin")), "ABC");
  const int r = (int)Call("file_bin_open", {Str("only_prog.bin"), Real(0)}).val;
  Call("file_bin_write_byte", {Real(r), Real(90)});
  EXPECT_EQ(Text("file_bin_read_byte", {Real(r)}), "real 65");
  Call("file_bin_rewrite", {Real(r)});
  Call("file_bin_write_byte", {Real(r), Real(90)});
  Call("file_bin_close", {Real(r)});
  EXPECT_EQ(area.Read(Save("only_prog.bin")), "Z");

  EXPECT_EQ(Text("file_bin_open", {Str("missing.bin"), Real(0)}), "real -1");
  EXPECT_TRUE(Logged("Error opening binary file missing.bin\n"));
  EXPECT_EQ(Error("file_bin_close", {Real(r)}), "Trying to close unopened file.");
  EXPECT_EQ(Error("file_bin_rewrite", {Real(0)}), "Trying to rewrite unopened file.");
  EXPECT_EQ(Error("file_bin_position", {Real(40)}), "File is not opened.");
}

TEST_F(FileTest, WholeFilesStayInTheSaveArea) {
  area.Write(Prog("data.txt"), "from the game");
  area.Write(Save("mine.txt"), "mine");
  EXPECT_EQ(Text("file_exists", {Str("data.txt")}), "real 1");
  EXPECT_EQ(Text("file_exists", {Str("mine.txt")}), "real 1");
  EXPECT_EQ(Text("file_exists", {Str("escape/secret.txt")}), "real 0");  // through the link outside

  // Renaming a program-folder file answers nothing and moves nothing.
  EXPECT_EQ(Text("file_rename", {Str("data.txt"), Str("moved.txt")}), "undefined");
  EXPECT_TRUE(area.Exists(Prog("data.txt")));
  EXPECT_FALSE(area.Exists(Save("moved.txt")));
  area.Write(Save("taken.txt"), "taken");
  EXPECT_EQ(Text("file_rename", {Str("mine.txt"), Str("taken.txt")}), "real 0");  // never over a file
  EXPECT_EQ(area.Read(Save("taken.txt")), "taken");
  EXPECT_EQ(Text("file_rename", {Str("mine.txt"), Str("renamed.txt")}), "real 1");
  EXPECT_EQ(area.Read(Save("renamed.txt")), "mine");

  EXPECT_EQ(Text("file_copy", {Str("data.txt"), Str("copies/data.txt")}), "real 0");
  EXPECT_EQ(area.Read(Save("copies/data.txt")), "from the game");
  EXPECT_EQ(Text("file_copy", {Str("nothing.txt"), Str("x.txt")}), "real -1");
  EXPECT_TRUE(Logged("Unable to open source file nothing.txt\n"));

  EXPECT_EQ(Text("file_delete", {Str("data.txt")}), "real 0");  // the game's files stay
  EXPECT_EQ(Text("file_delete", {Str("renamed.txt")}), "real 1");
  EXPECT_FALSE(area.Exists(Save("renamed.txt")));
}

TEST_F(FileTest, FoldersAndTheirDestructionNeverLeaveTheSaveArea) {
  EXPECT_EQ(Text("directory_create", {Str("a/b/c")}), "real 1");
  area.Write(Save("a/b/c/f.txt"), "x");
  area.Write(Save("keep.txt"), "keep");
  area.Write(area.Outside() + "precious.txt", "precious");
  ::symlink(area.Outside().c_str(), Save("a/b/link").c_str());
  EXPECT_EQ(Text("directory_exists", {Str("a/b")}), "real 1");
  ::chmod(Save("a/b/c/f.txt").c_str(), 0444);

  // The save area itself is never destroyed, by no name or by a name that comes to it.
  for (const char* name : {"", ".", "a/..", "./"}) {
    Call("directory_destroy", {Str(name)});
    EXPECT_EQ(area.Read(Save("keep.txt")), "keep") << name;
  }
  // A link inside goes as a link; what it points at stays.
  Call("directory_destroy", {Str("a")});
  EXPECT_EQ(Text("directory_exists", {Str("a")}), "real 0");
  EXPECT_EQ(area.Read(area.Outside() + "precious.txt"), "precious");
  // Through the link that leads outside, nothing is reached.
  Call("directory_destroy", {Str("escape")});
  EXPECT_EQ(area.Read(area.Outside() + "precious.txt"), "precious");
  // Nor with the game's sandbox off.
  g_GameOptions.sandboxOff = true;
  Call("directory_destroy", {Str(area.Outside().c_str())});
  g_GameOptions.sandboxOff = false;
  EXPECT_EQ(area.Read(area.Outside() + "precious.txt"), "precious");
}

TEST_F(FileTest, SearchListsEachNameOnceWithTheAttributeFilter) {
  area.Write(Save("lvl1.dat"), "s");
  area.Write(Save("lvl2.dat"), "s");
  area.Write(Save(".lvl3.dat"), "s");
  area.Write(Prog("lvl1.dat"), "p");
  area.Write(Prog("lvl9.dat"), "p");
  area.Write(Prog("other.txt"), "p");
  ::mkdir(Save("lvldir.dat").c_str(), 0700);
  std::vector<std::string> names;
  std::string first = Text("file_find_first", {Str("lvl*.dat"), Real(0)});
  for (std::string n = first; n != "string "; n = Text("file_find_next", {})) names.push_back(n.substr(7));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"lvl1.dat", "lvl2.dat", "lvl9.dat"}));
  // Asked for directories and hidden files.
  names.clear();
  first = Text("file_find_first", {Str("*l*.dat"), Real(16 | 2)});
  for (std::string n = first; n != "string "; n = Text("file_find_next", {})) names.push_back(n.substr(7));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".lvl3.dat", "lvldir.dat"}));
  Call("file_find_close", {});
  EXPECT_EQ(Text("file_find_next", {}), "string ");
  EXPECT_EQ(Text("file_attributes", {Str(".lvl3.dat"), Real(2)}), "real 1");
  EXPECT_EQ(Text("file_attributes", {Str("lvl9.dat"), Real(16)}), "real 0");
}

TEST_F(FileTest, MasksMatchLikeTheSearchDoes) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "noext", true},  {"*.sav", "a.sav", true}, {"*.sav", "a.sav.bak", false}, {"?.txt", "ab.txt", false},
      {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false}, {"*", "", true},               {"", "x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(File_MatchMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(FileTest, FileNamesAreTakenApartAsText) {
  struct Case {
    const char* fn;
    const char* path;
    const char* expected;
  } cases[] = {
      {"filename_name", "C:\\games\\save.ini", "string save.ini"},
      {"filename_name", "plain", "string plain"},
      {"filename_path", "dir/sub/file.txt", "string dir/sub/"},
      {"filename_dir", "dir\\file.txt", "string dir"},
      {"filename_drive", "C:\\x", "string C:"},
      {"filename_drive", "/x", "string "},
      {"filename_ext", "a.b/c", "string .b/c"},  // the last '.' of the whole text
      {"filename_ext", "none", "string "},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.fn, {Str(c.path)}), c.expected) << c.fn << " " << c.path;
  EXPECT_EQ(Text("filename_change_ext", {Str("save"), Str("bak")}), "string save.bak");
  EXPECT_EQ(Text("filename_change_ext", {Str("save"), Str(".bak")}), "string save.bak");
  EXPECT_EQ(Text("filename_change_ext", {Str("dir.v2/save.ini"), Str(".bak")}), "string dir.v2/save.bak");
  EXPECT_EQ(Text("filename_change_ext", {Str("a.b.c"), Str("")}), "string a.b");
  // A bare name: the folder where the file is found.
  area.Write(Save("found.txt"), "x");
  EXPECT_EQ(Text("filename_path", {Str("found.txt")}), "string " + area.Save());
  EXPECT_EQ(Text("filename_dir", {Str("lost.txt")}), "string ");
}

TEST_F(FileTest, ProcessInformation) {
  ParseCommandLine("prog -debug extra");
  EXPECT_EQ(Text("parameter_count", {}), "real 3");
  EXPECT_EQ(Text("parameter_string", {Real(2)}), "string extra");
  EXPECT_EQ(Text("parameter_string", {Real(3)}), "string ");
  char* p = Parameter_String(0);
  EXPECT_STREQ(p, "prog");
  MemFree(p);
  EXPECT_EQ(Parameter_String(-1), nullptr);
  setenv("KW_FILE_TEST_VAR", "value", 1);
  EXPECT_EQ(Text("environment_get_variable", {Str("KW_FILE_TEST_VAR")}), "string value");
  EXPECT_EQ(Text("environment_get_variable", {Str("KW_FILE_TEST_UNSET")}), "string ");
  EXPECT_EQ(Error("load_csv", {Real(1)}), "load_csv - parameter should be a filename");
  area.Write(Prog("sheet.csv"), "a,b\n1,2\n");
  EXPECT_GE(Call("load_csv", {Str("sheet.csv")}).val, 0);
  EXPECT_EQ(Text("load_csv", {Str("none.csv")}), "real -1");
}

}  // namespace
