// Byte streams and their zlib unpacker, and the file and folder helpers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Support/Support_File.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"
#include "fixtures/SaveArea.h"

namespace {
std::string Take(char* text) {
  std::string s = text ? text : "<null>";
  MemFree(text);
  return s;
}

TEST(StreamTest, TextRecordsAndTheirHexadecimalForm) {
  CStream s;
  s.WriteString("abc");
  EXPECT_EQ(Take(s.ConvertToString()), "03000000616263");
  CStream back;
  back.ConvertFromString("03000000616263");
  EXPECT_EQ(Take(back.ReadString()), "abc");

  CStream pairs;
  pairs.ConvertFromString("0A1bZZ12");
  EXPECT_EQ(pairs.m_size, 2);
  EXPECT_EQ(pairs.m_pMemory[0], 0x0A);
  EXPECT_EQ(pairs.m_pMemory[1], 0x1B);
  pairs.ConvertFromString("ABC");  // the odd digit is left out
  EXPECT_EQ(pairs.m_size, 1);
  pairs.ConvertFromString("");
  EXPECT_EQ(pairs.m_size, 1);

  CStream two;
  two.ConvertFromString("0102");
  EXPECT_EQ(two.ReadInteger(), 0);
  EXPECT_EQ(two.m_position, 0);
}

// A zlib stream of the text (zlib's own writer): after a 32-bit length, read from the
// start; or alone, the position at the end (no length to read: the whole stream).
CStream* Packed(const std::string& text, bool withLength) {
  std::vector<uint8_t> z(compressBound(text.size()));
  uLongf n = z.size();
  compress(z.data(), &n, (const Bytef*)text.data(), text.size());
  CStream* s = new CStream();
  if (withLength) s->WriteInteger((int32_t)n);
  s->Write(z.data(), (int64_t)n);
  s->m_size = s->m_position;
  s->Seek(0, withLength ? 0 : 2);
  return s;
}

TEST(StreamTest, ZlibStreamsAreUnpackedWithOrWithoutALength) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += (char)('a' + i % 13);
  for (bool withLength : {true, false}) {
    std::unique_ptr<CStream> source(Packed(text, withLength));
    std::unique_ptr<CStream> out(ZDecompressStream(source.get()));
    ASSERT_NE(out, nullptr) << withLength;
    EXPECT_EQ(out->m_position, 0);
    EXPECT_EQ(std::string((char*)out->m_pMemory, (size_t)text.size()), text);
    EXPECT_EQ(source->m_position, source->m_size);
  }
  // Truncated or damaged: nothing.
  std::unique_ptr<CStream> cut(Packed(text, false));
  cut->m_size -= 5;
  EXPECT_EQ(ZDecompressStream(cut.get()), nullptr);
  std::unique_ptr<CStream> bad(Packed(text, false));
  bad->m_pMemory[0] ^= 0x55;
  EXPECT_EQ(ZDecompressStream(bad.get()), nullptr);
}

TEST(FileHelperTest, FoldersAreMadeAndRemovedWithoutFollowingLinks) {
  kwtest::SaveArea area;
  const std::string base = area.Save() + "x";
  EXPECT_TRUE(Directory_CreateRecursive((base + "/y/z/").c_str()));
  EXPECT_TRUE(Directory_Exists((base + "/y/z").c_str()));
  EXPECT_FALSE(Directory_CreateRecursive(""));
  area.Write(base + "/y/z/file.txt", "f");
  chmod((base + "/y/z/file.txt").c_str(), 0444);
  area.Write(area.Outside() + "keep.txt", "keep");
  symlink(area.Outside().c_str(), (base + "/y/link").c_str());
  EXPECT_TRUE(File_Exists((base + "/y/z/file.txt").c_str()));
  EXPECT_FALSE(File_Exists((base + "/y").c_str()));
  EXPECT_TRUE(Directory_DeleteRecursive(base.c_str()));
  EXPECT_FALSE(Directory_Exists(base.c_str()));
  EXPECT_EQ(area.Read(area.Outside() + "keep.txt"), "keep");  // the link went, not what it showed
  EXPECT_FALSE(Directory_DeleteRecursive(base.c_str()));
  // Named directly, a link to a folder is not walked either.
  symlink(area.Outside().c_str(), (area.Save() + "to_outside").c_str());
  EXPECT_FALSE(Directory_DeleteRecursive((area.Save() + "to_outside").c_str()));
  EXPECT_EQ(area.Read(area.Outside() + "keep.txt"), "keep");

  area.Write(area.Save() + "a.txt", "a");
  EXPECT_EQ(File_Rename((area.Save() + "a.txt").c_str(), (area.Save() + "b.txt").c_str()), 0);
  EXPECT_EQ(area.Read(area.Save() + "b.txt"), "a");
  EXPECT_NE(File_Rename((area.Save() + "a.txt").c_str(), (area.Save() + "c.txt").c_str()), 0);
}

TEST(FileHelperTest, NameParts) {
  EXPECT_EQ(Take(FileName_GetExtension("C:\\my.dir\\file")), ".dir\\file");
  EXPECT_EQ(Take(FileName_GetExtension("noext")), "");
  EXPECT_EQ(Take(FileName_GetName("a/b\\c.txt")), "c.txt");
  EXPECT_EQ(Take(FileName_GetName("plain")), "plain");
  EXPECT_EQ(Take(FileName_GetDrive("C:\\x")), "C:");
  EXPECT_EQ(Take(FileName_GetDrive("/x")), "");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(Take(GetWorkingDirectory()), cwd);
  setenv("temp", "/somewhere/tmp", 1);
  GetTempDirectory();
  unsetenv("temp");
  EXPECT_EQ(Take(TempDirectory_Get()), "/somewhere/tmp");
}
}  // namespace
