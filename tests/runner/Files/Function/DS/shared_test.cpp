// What the kinds share: the collector proxy that keeps stored objects alive, the shutdown
// pass, the statistics, and the CSV reader that fills a grid.
#include <cstring>

#include "DSWorld.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Code/Array.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/WeakRef.h"
#include "Files/Run/Async.h"

namespace dstest {
namespace {

class SharedTest : public DSWorld {
 protected:
  std::string CSV(const char* text) {
    const int g = LoadCSV_FromText(text, (int64_t)std::strlen(text));
    if (g < 0) return "-1";
    const CDS_Grid* grid = DsGrid_Find(g);
    std::string out = std::to_string(grid->m_width) + "x" + std::to_string(grid->m_height) + ":";
    for (int y = 0; y < grid->m_height; ++y) {
      for (int x = 0; x < grid->m_width; ++x) out += " [" + Describe(*grid->Cell(x, y)) + "]";
    }
    return out;
  }
};

TEST_F(SharedTest, StoredObjectsLiveAsLongAsTheirContainerHoldsThem) {
  // One struct per container kind, reachable only through the container.
  const int list = New("ds_list_create"), map = New("ds_map_create"), stack = New("ds_stack_create");
  const int queue = New("ds_queue_create"), priority = New("ds_priority_create");
  const int grid = (int)Number("ds_grid_create", {Real(1), Real(1)});
  std::vector<QXObjectBase*> held;
  auto make = [&] {
    RValue v;
    RValue_NewStruct(&v);
    held.push_back(v.pObj);
    return v;
  };
  Call("ds_list_add", {Real(list), make()});
  Call("ds_map_add", {Real(map), make(), Real(1)});
  Call("ds_map_add", {Real(map), Real(2), make()});
  Call("ds_stack_push", {Real(stack), make()});
  Call("ds_queue_enqueue", {Real(queue), make()});
  Call("ds_priority_add", {Real(priority), make(), make()});
  Call("ds_grid_set", {Real(grid), Real(0), Real(0), make()});
  // A container of numbers and texts never has a proxy.
  const int plain = New("ds_list_create");
  Call("ds_list_add", {Real(plain), Real(1), Str("a")});
  EXPECT_EQ(DsList_Find(plain)->m_pProxy, nullptr);
  ASSERT_NE(DsList_Find(list)->m_pProxy, nullptr);

  GC_CollectAll();
  GC_CollectAll();
  for (QXObjectBase* obj : held) EXPECT_GE(obj->m_gcIndex, 0) << "a held object was collected";
  EXPECT_EQ(Text("ds_list_find_value", {Real(list), Real(0)}).substr(0, 4), "kind");

  // Cleared, the container lets go: its proxy and the objects are collected.
  const int live = g_GC.table.liveCount;
  Call("ds_list_clear", {Real(list)});
  Call("ds_map_clear", {Real(map)});
  Call("ds_stack_clear", {Real(stack)});
  Call("ds_queue_clear", {Real(queue)});
  Call("ds_priority_clear", {Real(priority)});
  Call("ds_grid_destroy", {Real(grid)});
  GC_CollectAll();
  GC_CollectAll();
  EXPECT_EQ(g_GC.table.liveCount, live - (int)held.size() - 6);
}

TEST_F(SharedTest, FreeAllEmptiesEveryTable) {
  DS_FreeAll();
  EXPECT_EQ(g_Async.loadMap, -1);
  New("ds_list_create");
  New("ds_map_create");
  New("ds_map_create");
  New("ds_queue_create");
  g_DsPrecision = 0.5;
  g_Async.loadMap = 1;
  IBuffer counts;
  Debug_WriteDataStructureCounts(&counts);
  ASSERT_EQ(counts.m_usedSize, 24);
  const uint32_t* words = (const uint32_t*)counts.m_pData;
  EXPECT_EQ((std::vector<uint32_t>(words, words + 6)), (std::vector<uint32_t>{1, 0, 2, 1, 0, 0}));
  int highest = 0, slots = 0;
  EXPECT_EQ(DsMap_CountInUse(&highest, &slots), 2);
  EXPECT_EQ(highest, 1);
  EXPECT_EQ(DsGrid_CountInUse(&highest, &slots), 0);
  EXPECT_EQ(highest, -1);
  DS_FreeAll();
  EXPECT_EQ(g_Async.loadMap, -1);
  EXPECT_EQ(g_DsPrecision, DS_DEFAULT_PRECISION);
  EXPECT_EQ(DsMap_CountInUse(&highest, &slots), 0);
  EXPECT_EQ(slots, 0);
  EXPECT_EQ(New("ds_map_create"), 0);
}

TEST_F(SharedTest, CSVLinesAndQuotedFields) {
  EXPECT_EQ(CSV("a,b,c\r\n\r\nd,e,f"),
            "3x2: [string a] [string b] [string c] [string d] [string e] [string f]");
  EXPECT_EQ(CSV("x,\"one, two\",z\n"), "3x1: [string x] [string one, two] [string z]");
  EXPECT_EQ(CSV("a,b\nc,d,e,f\ng"), "2x3: [string a] [string b] [string c] [string d] [string g] [real 0]");
  EXPECT_EQ(CSV("\"say \"\"hi\"\"\",\"\",\"x\"y\""),
            "3x1: [string say \"hi\"] [string ] [string x\"y]");
  EXPECT_EQ(CSV("\r\n\n\r"), "-1");
  EXPECT_EQ(CSV(""), "-1");
  // A first line that asks for more cells than any grid may have is refused.
  std::string wide(70000, ',');
  std::string text = wide;
  for (int i = 0; i < 1000; ++i) text += "\n1";
  EXPECT_EQ(CSV(text.c_str()), "-1");
  // Without the save-area file layer nothing can be read by name.
  EXPECT_EQ(LoadCSV("data.csv"), -1);
}

TEST_F(SharedTest, GridCellTextStoresOnlyInsideTheGrid) {
  const int g = (int)Number("ds_grid_create", {Real(2), Real(1)});
  CDS_Grid* grid = DsGrid_Find(g);
  Grid_SetCellText(grid, 1, 0, "t");
  Grid_SetCellText(grid, 2, 0, "outside");
  Grid_SetCellText(grid, 0, 0, nullptr);
  Grid_SetCellText(nullptr, 0, 0, "none");
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(1), Real(0)}), "string t");
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(0), Real(0)}), "real 0");
}

}  // namespace
}  // namespace dstest
