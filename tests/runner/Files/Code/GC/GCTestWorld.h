#pragma once
// A collector world for tests: global struct and root container in the oldest
// generation and every collector statistic reset; the runner's reset after the test
// collects everything and checks that nothing was left registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Platform/Timing.h"
#include "fixtures/RunnerTest.h"

class GCWorld : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    g_GCFlags.threadedSweep = false;
    ResetStatistics();
    GC_CreateGlobals();
  }

  void TearDown() override { Timing_SetClock(nullptr); }

  // Statistics survive GC_Reset by design; tests start from a clean history.
  // Index ranges are left alone: they are how the collector finds the objects.
  static void ResetStatistics() {
    for (int g = 0; g < GC_NUM_GENERATIONS; ++g) {
      GCGeneration& gen = g_GC.generations[g];
      gen.lastCollection = -1;
      gen.time = 0;
      gen.baselineMarked = gen.baselineFreed = gen.lastMarked = gen.lastFreed = 0;
      gen.freedRatio = 4096.0f;
      gen.previousMaxAge = gen.maxAge = 0;
      gen.recordedGeneration = 0;
    }
    g_GC.nextTarget = 0;
    g_GC.collectionCounter = 0;
    g_GC.quota = 0.0;
    g_GC.previousLive = -1;
    g_GC.threadedInEffect = false;
  }

  static QXObjectBase* NewStruct() {
    return QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  }
  // Pooled structs stay in memory on the free list after they are freed, so their
  // table index tells whether the collector still has them.
  static bool Registered(QXObjectBase* obj) { return obj->m_gcIndex >= 0; }

  // Arrays (each holding the next in a ring) and structs (each holding every array as
  // "arr0", "arr1", ...), made in turn until some array lies below a struct in the
  // object table and some above one: freed indices come back in any order, so the
  // table order of new objects is not known beforehand. The arrays' own counts are
  // the caller's to release.
  struct Holders {
    std::vector<RValue> arrays;
    std::vector<QXObjectBase*> structs;
  };
  static Holders HoldersInBothTableOrders() {
    Holders h;
    for (int i = 0; i < 64; ++i) {
      RValue a;
      RValue_InitUndefined(&a);
      if (i % 2) h.structs.push_back(NewStruct());
      RValue_SetArray(&a, RefArray_New());
      RValue_InitReal(RefArray_ElementForWrite(&a, 0), 1.0);
      h.arrays.push_back(a);
      if (i % 2 == 0) h.structs.push_back(NewStruct());
      int32_t lowArray = INT32_MAX, highArray = -1, lowStruct = INT32_MAX, highStruct = -1;
      for (const RValue& v : h.arrays) {
        lowArray = std::min(lowArray, v.pArray->m_gcIndex);
        highArray = std::max(highArray, v.pArray->m_gcIndex);
      }
      for (QXObjectBase* s : h.structs) {
        lowStruct = std::min(lowStruct, s->m_gcIndex);
        highStruct = std::max(highStruct, s->m_gcIndex);
      }
      if (i >= 1 && lowArray < highStruct && highArray > lowStruct) break;
    }
    const size_t n = h.arrays.size();
    for (size_t i = 0; i < n; ++i) {
      RValue_Assign(RefArray_ElementForWrite(&h.arrays[i], 1), &h.arrays[(i + 1) % n]);
      for (size_t j = 0; j < n; ++j) {
        RValue_Assign(h.structs[i]->GetMemberForWrite(("arr" + std::to_string(j)).c_str()), &h.arrays[j]);
      }
    }
    return h;
  }
  static void Hold(const char* name, QXObjectBase* obj) { g_Globals.global->SetMemberObject(name, obj, 0); }
};
