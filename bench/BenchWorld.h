#pragma once
// Shared teardown for the bench programs that build a world of objects and instances.
// A header, not a source: every bench/*.cpp is a program of its own.
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"

// Drops the objects and instance globals, then lets the collector free everything the
// world made; run after the room is deleted.
inline void BenchWorld_Release() {
  Object_Init();
  Instance_ResetGlobals();
  Instance_ForgetPrototype();
  GC_ReleaseGlobals();
  GC_CollectAll();
  GC_CollectAll();
  GC_Reset();
  ObjectPool_FreeAll();
}
