// ZIP archives: unpacking at once and in the background (with entries that would leave
// the destination), building archives, and the one event every background operation
// ends in.
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/Function/Function_Zip.h"
#include "FileWorld.h"

namespace {
using filetest::Events;
using filetest::FileWorld;
using filetest::Real;

// An archive of the entries (a name ending in '/' is a folder), made with libzip.
std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* z = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  zip_source_keep(target);
  for (const auto& [name, bytes] : entries) {
    if (!name.empty() && name.back() == '/') {
      zip_dir_add(z, name.c_str(), 0);
      continue;
    }
    // libzip does not free an empty block it was given: an empty entry gets none.
    char* copy = bytes.empty() ? nullptr : (char*)malloc(bytes.size());
    if (copy) memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* source = zip_source_buffer(z, copy, bytes.size(), copy ? 1 : 0);
    if (zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      ADD_FAILURE() << "libzip refused " << name;
      zip_source_free(source);
    }
  }
  zip_close(z);
  zip_stat_t st;
  zip_source_stat(target, &st);
  std::string out((size_t)st.size, '\0');
  zip_source_open(target);
  zip_source_read(target, out.data(), st.size);
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&error);
  return out;
}

class ZipTest : public FileWorld {
 protected:
  // The entries of an archive file: "name=bytes" each.
  std::vector<std::string> Contents(const std::string& path) {
    const std::string bytes = area.Read(path);
    std::vector<std::string> out;
    Zip_ReadArchive(
        bytes.data(), bytes.size(), ZIP_MAX_ENTRY_SIZE,
        [](const char* name, const uint8_t* b, size_t n, bool, void* user) {
          ((std::vector<std::string>*)user)->push_back(std::string(name) + "=" + std::string((const char*)b, n));
        },
        &out);
    return out;
  }
};

TEST_F(ZipTest, EntryNamesThatWouldLeaveTheDestinationAreRefused) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {{"a.txt", true},     {"dir/a.txt", true},  {"a..b/c", true},     {"../a", false},
               {"dir/../../a", false}, {"/etc/a", false}, {"\\a", false},       {"C:/a", false},
               {"dir\\..\\a", false},  {"..", false},     {"", false}};
  for (const Case& c : cases) EXPECT_EQ(Zip_IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST_F(ZipTest, UnzipWritesEntriesIntoTheSaveAreaOnly) {
  area.Write(Prog("pack.zip"), MakeArchive({{"folder/", ""},
                                             {"folder/a.txt", "alpha"},
                                             {"empty.txt", ""},
                                             {"../evil.txt", "evil"},
                                             {"b.txt", "beta"}}));
  EXPECT_EQ(Text("zip_unzip", {Str("pack.zip"), Str("out")}), "real 5");
  EXPECT_EQ(area.Read(Save("out/folder/a.txt")), "alpha");
  EXPECT_EQ(area.Read(Save("out/b.txt")), "beta");
  EXPECT_FALSE(area.Exists(Save("out/empty.txt")));
  EXPECT_FALSE(area.Exists(Save("evil.txt")));
  EXPECT_TRUE(Logged("UNZIP: Failed to write compressed file entry :o"));
  // Folders only: nothing written, the count returned.
  area.Write(Save("dirs.zip"), MakeArchive({{"x/", ""}, {"x/y/", ""}}));
  EXPECT_EQ(Text("zip_unzip", {Str("dirs.zip"), Str("d")}), "real 2");
  EXPECT_EQ(Text("directory_exists", {Str("d")}), "real 0");
  EXPECT_EQ(Text("zip_unzip", {Str("none.zip"), Str("d")}), "real 0");
  EXPECT_TRUE(Logged("Unable to open " + Save("none.zip") + " for decompression\n"));
  area.Write(Save("junk.zip"), "PK not really");
  EXPECT_EQ(Text("zip_unzip", {Str("junk.zip"), Str("d")}), "real 0");
}

TEST_F(ZipTest, AsynchronousUnzipEndsInOneEvent) {
  area.Write(Save("pack.zip"), MakeArchive({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}}));
  const int id = (int)Call("zip_unzip_async", {Str("pack.zip"), Str("out")}).val;
  ASSERT_GE(id, 0);
  ASSERT_TRUE(StageUntil(1));
  Frames(5);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "72 id=" + std::to_string(id) + " status=0");
  EXPECT_EQ(area.Read(Save("out/a.txt")), "alpha");
  EXPECT_EQ(area.Read(Save("out/sub/b.txt")), "beta");
  EXPECT_EQ(Zip_PendingOperations(), 0);
}

TEST_F(ZipTest, AsynchronousUnzipFailuresAndEmptyArchivesStillEndInTheirEvent) {
  struct Case {
    const char* archive;
    std::string bytes;  // "" : no file
    int status;
  } cases[] = {
      {"missing.zip", "", -1},
      {"junk.zip", "not an archive", -1},
      {"empty_entries.zip", MakeArchive({{"e1.txt", ""}, {"d/", ""}}), 0},
      {"slip.zip", MakeArchive({{"../up.txt", "x"}, {"fine.txt", "fine"}}), -1},
  };
  for (const Case& c : cases) {
    Events().clear();
    if (!c.bytes.empty()) area.Write(Save(c.archive), c.bytes);
    const int id = (int)Call("zip_unzip_async", {Str(c.archive), Str("o")}).val;
    ASSERT_TRUE(StageUntil(1)) << c.archive;
    Frames(5);
    ASSERT_EQ(Events().size(), 1u) << c.archive;
    EXPECT_EQ(Events()[0], "72 id=" + std::to_string(id) + " status=" + std::to_string(c.status)) << c.archive;
  }
  EXPECT_EQ(area.Read(Save("o/fine.txt")), "fine");
  EXPECT_FALSE(area.Exists(Save("up.txt")));
  EXPECT_EQ(Zip_PendingOperations(), 0);
}

TEST_F(ZipTest, CreateAddAndSave) {
  const RValue& made = Call("zip_create", {Real(12)});
  ASSERT_EQ(RValue_Kind(&made), VALUE_OBJECT);
  ASSERT_EQ(made.pObj->m_kind, OBJECT_KIND_ZIPFILE);
  EXPECT_EQ(static_cast<QXZipFile*>(made.pObj)->m_level, 0);
  EXPECT_TRUE(Logged("zip_create() - compression level must be between 0 and 9 but specified value was 12 - "
                     "reverting to default\n"));
  RValue zip;
  RValue_CopyInit(&zip, &made);

  // Nothing to save: -1 and no event.
  EXPECT_EQ(Text("zip_save", {zip, Str("out.zip")}), "real -1");
  Frames(3);
  EXPECT_TRUE(Events().empty());

  EXPECT_EQ(Error("zip_add_file", {zip, Str("a")}), "zip_add_file() - wrong number of arguments passed to function");
  EXPECT_EQ(Error("zip_add_file", {Real(1), Str("a"), Str("b")}), "zip_add_file() - first argument should be zip file object");
  EXPECT_EQ(Error("zip_add_file", {zip, Real(1), Str("b")}),
            "zip_add_file() - second argument should be path to destination location in zip file");
  EXPECT_EQ(Error("zip_add_file", {zip, Str("a"), Real(1)}), "zip_add_file() - third argument should be path to source file");
  EXPECT_EQ(Error("zip_save", {zip}), "zip_save() - wrong number of arguments passed to function");
  EXPECT_EQ(Error("zip_save", {Real(3), Str("x")}), "zip_save() - first argument should be zip file object");
  EXPECT_EQ(Error("zip_save", {zip, Real(3)}), "zip_save() - second argument should be output path");

  area.Write(Save("save.ini"), "[s]\r\n");
  area.Write(Prog("art/logo.txt"), "logo");
  EXPECT_EQ(Text("zip_add_file", {zip, Str("save.ini"), Str("save.ini")}), "real 0");
  EXPECT_EQ(Text("zip_add_file", {zip, Str("art/logo.txt"), Str("art/logo.txt"), Real(9)}), "real 0");
  const int id = (int)Call("zip_save", {zip, Str("backup/all.zip")}).val;
  ASSERT_GE(id, 0);
  EXPECT_EQ(Error("zip_save", {zip, Str("again.zip")}),
            "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
  EXPECT_EQ(Error("zip_add_file", {zip, Str("c"), Str("c")}),
            "zip_add_file() - can't add new file as specified zip file is currently being saved");
  ASSERT_TRUE(StageUntil(1));
  Frames(3);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "72 id=" + std::to_string(id) + " status=0");
  EXPECT_EQ(Contents(Save("backup/all.zip")), (std::vector<std::string>{"save.ini=[s]\r\n", "art/logo.txt=logo"}));

  // The object is usable again; a source that went missing fails the save.
  EXPECT_EQ(Text("zip_add_file", {zip, Str("gone.txt"), Str("gone.txt")}), "real 0");
  Events().clear();
  const int second = (int)Call("zip_save", {zip, Str("backup/second.zip")}).val;
  ASSERT_TRUE(StageUntil(1));
  Frames(3);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "72 id=" + std::to_string(second) + " status=-1");
  EXPECT_FALSE(area.Exists(Save("backup/second.zip")));
  EXPECT_EQ(Zip_PendingOperations(), 0);
  RValue_Destroy(&zip);
}

TEST_F(ZipTest, NotWithinABufferGroup) {
  EXPECT_EQ(Error("buffer_async_group_begin", {Str("g")}), "");
  EXPECT_EQ(Error("zip_unzip_async", {Str("a.zip"), Str("b")}),
            "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
  RValue zip;
  RValue_CopyInit(&zip, &Call("zip_create", {}));
  EXPECT_EQ(Error("zip_save", {zip, Str("x.zip")}),
            "zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
  Error("buffer_async_group_end", {});  // an empty group only closes
  RValue_Destroy(&zip);
}

}  // namespace
