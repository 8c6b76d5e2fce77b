// The buffer table and the buffer built-ins, asynchronous saves and loads included.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/BufferWorld.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/RefString.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/Async.h"
#include "Files/Support/Support_Data_Structures.h"

using buftest::Events;
using buftest::Real;

namespace {
class BufferTableTest : public buftest::BufferWorld {
 protected:
  int Create(int size = 8, int type = BUFFER_GROW, int alignment = 1) {
    return (int)Call("buffer_create", {Real(size), Real(type), Real(alignment)}).val;
  }
};

TEST_F(BufferTableTest, TheLowestFreeSlotIsTakenAndTheTableDoubles) {
  const int a = Create(), b = Create();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  Call("buffer_delete", {Real(a)});
  EXPECT_EQ(Create(), 0);
  for (int i = 2; i < 32; ++i) Create();
  int last = 0, capacity = 0;
  EXPECT_EQ(Buffer_CountUsed(&last, &capacity), 32);
  EXPECT_EQ(capacity, 32);
  IBuffer* first = Buffer_Get(0);
  EXPECT_EQ(Create(), 32);  // the 33rd
  Buffer_CountUsed(&last, &capacity);
  EXPECT_EQ(capacity, 64);
  EXPECT_EQ(last, 32);
  EXPECT_EQ(Buffer_Get(0), first);  // indices and buffers stay where they were
  EXPECT_EQ(Buffer_Get(64), nullptr);
  EXPECT_EQ(Buffer_Get(-1), nullptr);
}

TEST_F(BufferTableTest, ArgumentChecksRaiseTheirMessages) {
  EXPECT_EQ(Error("buffer_create", {Real(-1), Real(1), Real(1)}), "buffer_create: Illegal size -1");
  EXPECT_EQ(Error("buffer_create", {Real(8), Real(1), Real(1025)}), "buffer_create: Illegal alignment size 1025");
  EXPECT_EQ(Error("buffer_create", {Real(8), Real(5), Real(1)}),
            "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
  EXPECT_EQ(Error("buffer_write", {Real(7), Real(BUFFER_U8), Real(1)}), "Illegal Buffer Index 7");
  EXPECT_EQ(Error("buffer_compress", {Real(7), Real(0), Real(-1)}), "Error in buffer_compress(): Illegal Buffer Index");
  const int b = Create(4, BUFFER_FIXED);
  EXPECT_EQ(Error("buffer_copy", {Real(b), Real(0), Real(1), Real(b), Real(0)}),
            "Source and Destination buffers can't be the same");
  EXPECT_EQ(Error("buffer_copy", {Real(9), Real(0), Real(1), Real(b), Real(0)}), "Illegal Source Buffer Index 9");
  EXPECT_EQ(Error("buffer_set_used_size", {Real(b), Real(-2)}), "Illegal size passed to buffer_set_used_size -2");
  EXPECT_EQ(Error("buffer_get_surface", {Real(b), Real(3), Real(0)}), "surface does not exist 3");
  EXPECT_EQ(Error("buffer_create_from_vertex_buffer", {Real(0), Real(1), Real(1)}),
            "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.");
  // Reading outside the buffer is an error; the result is 0.
  Call("buffer_seek", {Real(b), Real(BUFFER_SEEK_END), Real(0)});
  EXPECT_EQ(Error("buffer_read", {Real(b), Real(BUFFER_U8)}), "Attempting to read from outside the buffer, returning 0");
}

TEST_F(BufferTableTest, QueriesTakeAnyNumberKindAndRaiseNothing) {
  Create();
  Create();
  const int three = Create(4, BUFFER_WRAP, 8);
  EXPECT_EQ(Text("buffer_exists", {Str("2")}), "bool 1");
  EXPECT_EQ(Text("buffer_exists", {Str("x")}), "bool 0");
  EXPECT_EQ(Text("buffer_exists", {Real(9)}), "bool 0");
  EXPECT_EQ(Text("buffer_get_type", {Real(three)}), "real 2");
  EXPECT_EQ(Text("buffer_get_alignment", {Real(three)}), "real 8");
  EXPECT_EQ(Text("buffer_get_type", {Str("nothing")}), "real -1");
  EXPECT_EQ(Text("buffer_sizeof", {Real(BUFFER_F64)}), "real 8");
  EXPECT_EQ(Text("buffer_sizeof", {Real(BUFFER_STRING)}), "real 0");
  // The used size only grows, up to the size.
  const int b = Create(10, BUFFER_FIXED);
  Call("buffer_set_used_size", {Real(b), Real(6)});
  Call("buffer_set_used_size", {Real(b), Real(3)});
  EXPECT_EQ(Buffer_Get(b)->m_usedSize, 6);
  Call("buffer_set_used_size", {Real(b), Real(60)});
  EXPECT_EQ(Buffer_Get(b)->m_usedSize, 10);
  // A peek at a refused offset gives undefined.
  EXPECT_EQ(Text("buffer_peek", {Real(b), Real(20), Real(BUFFER_U8)}), "undefined");
}

TEST_F(BufferTableTest, CompressedCopiesAreNewBuffersOfTheSameKind) {
  const int b = Create(0, BUFFER_GROW, 4);
  for (int i = 0; i < 100; ++i) Call("buffer_write", {Real(b), Real(BUFFER_STRING), Str("abc")});
  const int packed = (int)Call("buffer_compress", {Real(b), Real(0), Real(-1)}).val;
  ASSERT_GE(packed, 0);
  EXPECT_EQ(Buffer_Get(packed)->m_type, BUFFER_GROW);
  EXPECT_EQ(Buffer_Get(packed)->m_alignment, 4);
  const int back = (int)Call("buffer_decompress", {Real(packed)}).val;
  ASSERT_GE(back, 0);
  EXPECT_EQ(Buffer_Get(back)->m_usedSize, 400);
  EXPECT_EQ(Text("buffer_crc32", {Real(back), Real(0), Real(-1)}), Text("buffer_crc32", {Real(b), Real(0), Real(400)}));
  EXPECT_EQ(Text("buffer_decompress", {Real(b)}), "real -1");  // not a zlib stream

  const int decoded = (int)Call("buffer_base64_decode", {Str("YWJj")}).val;
  EXPECT_EQ(Text("buffer_crc32", {Real(decoded), Real(0), Real(-1)}), "real 3403398717");
  EXPECT_EQ(Text("buffer_base64_decode", {Str("")}), "real -1");
}

TEST_F(BufferTableTest, LoadingAFileMakesABufferAndAMissingOneOnlyLogs) {
  area.Write(area.Save() + "blob.bin", "xyz");
  const int b = (int)Call("buffer_load", {Str("blob.bin")}).val;
  ASSERT_GE(b, 0);
  EXPECT_EQ(Buffer_Get(b)->m_usedSize, 3);
  EXPECT_EQ(Buffer_Get(b)->m_type, BUFFER_GROW);
  EXPECT_EQ(Text("buffer_load", {Str("none.bin")}), "real -1");
  EXPECT_TRUE(Logged("ERROR!!! :: Failed to open file: none.bin for buffer_load()"));
  Call("buffer_save", {Real(b), Str("copy.bin")});
  EXPECT_EQ(area.Read(area.Save() + "copy.bin"), "xyz");
}

// --- asynchronous saves and loads -------------------------------------------------------------

TEST_F(BufferTableTest, ASingleAsyncSaveGoesToTheDefaultFolder) {
  const int b = Create();
  Call("buffer_write", {Real(b), Real(BUFFER_TEXT), Str("slot data")});
  const int id = (int)Call("buffer_save_async", {Real(b), Str("slot.sav"), Real(0), Real(-1)}).val;
  EXPECT_GE(id, 0);
  EXPECT_EQ(area.Read(area.Save() + "default/slot.sav"), "<missing>");  // nothing before the stage
  Stage();
  EXPECT_EQ(area.Read(area.Save() + "default/slot.sav"), "slot data");
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "72 error=0 id=" + std::to_string(id) + " status=1");

  // Loads find it there, else at the top of the save area, else in the program folder.
  const int into = Create(0);
  Call("buffer_load_async", {Real(into), Str("slot.sav"), Real(0), Real(-1)});
  area.Write(area.Program() + "bundled.txt", "from the program");
  const int other = Create(0);
  Call("buffer_load_async", {Real(other), Str("bundled.txt"), Real(0), Real(-1)});
  Stage();
  EXPECT_EQ(std::string((char*)Buffer_Get(into)->m_pData, 9), "slot data");
  EXPECT_EQ(Buffer_Get(other)->m_usedSize, 16);
  EXPECT_EQ(Events().size(), 3u);
}

TEST_F(BufferTableTest, APendingLoadKeepsItsBufferFromBeingDeleted) {
  const int b = Create();
  Call("buffer_load_async", {Real(b), Str("missing.bin"), Real(0), Real(-1)});
  EXPECT_EQ(Error("buffer_delete", {Real(b)}), "Cannot delete buffer, it's in use by 1 others");
  EXPECT_NE(Buffer_Get(b), nullptr);
  Stage();
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_NE(Events()[0].find("status=0"), std::string::npos);
  EXPECT_EQ(Error("buffer_delete", {Real(b)}), "");
  EXPECT_EQ(Buffer_Get(b), nullptr);
}

TEST_F(BufferTableTest, FreeingEveryBufferWaitsForPendingLoads) {
  area.Write(area.Save() + "late.bin", "late");
  const int b = Create(0);
  IBuffer* pending = Buffer_Get(b);
  Call("buffer_load_async", {Real(b), Str("late.bin"), Real(0), Real(-1)});
  Buffer_FreeAll();  // the game ends with the load pending
  EXPECT_EQ(Buffer_Get(b), nullptr);
  EXPECT_EQ(Create(), b);  // the index is free again; the new buffer is another one
  EXPECT_NE(Buffer_Get(b), pending);
  Stage();  // the load lands in the old buffer, which then goes (ASan sees a leak or a misuse)
  EXPECT_EQ(Buffer_Get(b)->m_usedSize, 0);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(BufferTableTest, APostedResultFreesItsBufferAfterTheEvent) {
  const int b = Create();
  const int map = CreateDsMap(1, "buffer", (double)b, (const char*)nullptr);
  Async_PostMapBufferEvent(map, b, 72);
  EXPECT_NE(Buffer_Get(b), nullptr);
  Stage();
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "72 buffer=" + std::to_string(b));
  EXPECT_EQ(Buffer_Get(b), nullptr);
}

TEST_F(BufferTableTest, AGroupSavesItsFilesInOneRequest) {
  const int b = Create();
  Call("buffer_write", {Real(b), Real(BUFFER_TEXT), Str("one")});
  Call("buffer_async_group_begin", {Str("g")});
  EXPECT_EQ(Text("buffer_save_async", {Real(b), Str("a.sav"), Real(0), Real(-1)}), "real -1");
  EXPECT_EQ(Text("buffer_save_async", {Real(b), Str("b.sav"), Real(1), Real(1)}), "real -1");
  const int id = (int)Call("buffer_async_group_end", {}).val;
  EXPECT_GE(id, 0);
  EXPECT_EQ(Error("buffer_async_group_end", {}), "no matching buffer_group_begin");
  Stage();
  EXPECT_EQ(area.Read(area.Save() + "g/a.sav"), "one");
  EXPECT_EQ(area.Read(area.Save() + "g/b.sav"), "n");
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0], "72 error=0 id=" + std::to_string(id) + " status=1");
}

TEST_F(BufferTableTest, GroupRules) {
  const int b = Create();
  EXPECT_EQ(Error("buffer_async_group_begin", {Str("a b")}),
            "Group name should not contain whitespace or slash characters.");
  EXPECT_EQ(Error("buffer_async_group_begin", {Str("../up")}),
            "Group name should not contain whitespace or slash characters.");
  Call("buffer_async_group_begin", {Str("g")});
  EXPECT_EQ(Error("buffer_async_group_end", {}), "no content in group to save");
  EXPECT_EQ(Error("buffer_async_group_begin", {Str("h")}), "only one buffer group at a time");
  Call("buffer_save_async", {Real(b), Str("a.sav"), Real(0), Real(-1)});
  EXPECT_EQ(Error("buffer_load_async", {Real(b), Str("a.sav"), Real(0), Real(-1)}),
            "mixing async save and loads in the same group");
  Buffer_AsyncReset();

  // Two loads of which the first is a program-folder file are refused, and let their
  // buffers go again.
  area.Write(area.Program() + "bundled.bin", "b");
  Call("buffer_async_group_begin", {Str("g")});
  Call("buffer_load_async", {Real(b), Str("other.bin"), Real(0), Real(-1)});
  Call("buffer_load_async", {Real(b), Str("bundled.bin"), Real(0), Real(-1)});
  EXPECT_EQ(Buffer_Get(b)->m_refCount, 2);
  EXPECT_EQ(Error("buffer_async_group_end", {}), "Do not mix buffer loads from bundle and savedata in one group.");
  EXPECT_EQ(Buffer_Get(b)->m_refCount, 0);

  // Options: stored ones answer 1; "temprloc" opens a prefix of the write list.
  EXPECT_EQ(Text("buffer_async_group_option", {Str("showdialog"), Real(1)}), "real 1");
  EXPECT_EQ(Text("buffer_async_group_option", {Str("saveslotsize"), Real(4)}), "real 0");
  EXPECT_EQ(Text("buffer_async_group_option", {Str("nonsense"), Real(4)}), "real 0");
  EXPECT_TRUE(Logged("unknown option nonsense passed to F_BUFFER_Async_Group_Option"));
  const std::string extra = area.Outside() + "temp/";
  EXPECT_FALSE(FilePathList_Match(FILE_PATH_LIST_WRITE, (extra + "x").c_str()));
  Call("buffer_async_group_option", {Str("temprloc"), Str(extra.c_str())});
  EXPECT_TRUE(FilePathList_Match(FILE_PATH_LIST_WRITE, (extra + "x").c_str()));
}
}  // namespace
