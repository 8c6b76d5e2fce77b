// Writes the container text fuzzer's seeds with the runner's own writers: every kind
// holding values of every kind that a text can carry, nested arrays, the older layouts'
// version words, a colon text and a CSV text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace {
std::string s_folder;
int s_count = 0;

void Save(uint8_t mode, const std::string& bytes) {
  std::ofstream f(s_folder + "/dstext_" + std::to_string(s_count++), std::ios::binary);
  f.put((char)mode);
  f.write(bytes.data(), (std::streamsize)bytes.size());
}

// A written container text back to its bytes.
void SaveText(char* hex) {
  std::string bytes;
  for (size_t i = 0; hex && hex[i] && hex[i + 1]; i += 2) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    bytes += (char)(nibble(hex[i]) << 4 | nibble(hex[i + 1]));
  }
  Save(0, bytes);
  // The same stream under the older version words and with the legacy flag.
  for (int older = 1; older <= 2 && bytes.size() >= 4; ++older) {
    std::string old = bytes;
    old[0] = (char)(old[0] - older);
    Save(0, old);
  }
  Save(2, bytes);
  MemoryManager_Free(hex);
}

std::vector<RValue> Values() {
  std::vector<RValue> v(8);
  RValue_InitReal(&v[0], 2.5);
  RValue_InitString(&v[1], "text");
  RValue_InitInt32(&v[2], -7);
  RValue_InitInt64(&v[3], 1ll << 40);
  RValue_InitBool(&v[4], true);
  RValue_InitUndefined(&v[5]);
  RValue_InitReference(&v[6], 0x7FF8000000000123ll);
  RValue_InitUndefined(&v[7]);
  RValue one;
  RValue_InitReal(&one, 1);
  RValue row;
  RValue_InitUndefined(&row);
  RefArray_SetElement(&row, &one, nullptr, 0);
  RefArray_SetElement(&v[7], &row, nullptr, 0);
  RefArray_SetElement(&v[7], &v[1], nullptr, 1);
  RValue_Clear(&row);
  return v;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_dstext_seeds FOLDER\n");
    return 2;
  }
  s_folder = argv[1];
  GC_CreateGlobals();
  std::vector<RValue> values = Values();

  CDS_List list;
  CDS_Stack stack;
  CDS_Queue queue;
  CDS_Priority priority;
  CDS_Map map;
  CDS_Grid grid;
  grid.SetSize(3, 3);
  for (size_t i = 0; i < values.size(); ++i) {
    list.Add(&values[i]);
    stack.Push(&values[i]);
    queue.Enqueue(&values[i]);
    priority.Add(&values[i], &values[(i + 1) % values.size()]);
    RValue key;
    RValue_InitReal(&key, (double)i);
    map.Add(&key, &values[i]);
    map.Add(&values[i < 5 ? i : 1], &key);
    grid.Store((int)(i % 3), (int)(i / 3), &values[i]);
  }
  RValue out;
  RValue_InitUndefined(&out);
  queue.Dequeue(&out);
  RValue_Clear(&out);
  SaveText(list.WriteText());
  SaveText(stack.WriteText());
  SaveText(queue.WriteText());
  SaveText(priority.WriteText());
  SaveText(map.WriteText());
  SaveText(grid.WriteText());
  Save(1, "1:6870:4024000000000000,3:6161:6262,0:3FF0:40");
  Save(1, "a,\"b,c\",d\r\n\r\n\"say \"\"hi\"\"\",2\n3");
  for (RValue& v : values) RValue_Clear(&v);
  return 0;
}
