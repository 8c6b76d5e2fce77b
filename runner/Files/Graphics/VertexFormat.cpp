#include "Files/Graphics/VertexFormat.h"

#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kBuckets = 128;

struct VertexFormatState {
  VertexFormat* buckets[kBuckets] = {};
  int count = 0;
  VertexFormat* cached = nullptr;
  VertexFormat* building = nullptr;
  uint32_t nextBit = 0;
  uint32_t nextId = 0;
};
VertexFormatState s_vf;

void FreeFormat(VertexFormat* f) {
  VertexFormat_FreeDeviceElements(f);
  MemFree(f->elements);
  MemFree(f);
}

void Insert(VertexFormat* f) {
  VertexFormat*& head = s_vf.buckets[f->id & (kBuckets - 1)];
  f->prev = nullptr;
  f->next = head;
  if (head) head->prev = f;
  head = f;
  ++s_vf.count;
}

void Unlink(VertexFormat* f) {
  if (f->prev) f->prev->next = f->next;
  else s_vf.buckets[f->id & (kBuckets - 1)] = f->next;
  if (f->next) f->next->prev = f->prev;
  --s_vf.count;
}

// Every add built-in: refused without a format under construction or after 32 elements.
void Add(const char* name, int type, int usage) {
  if (!s_vf.building) {
    ReportRuntimeError("%s(): haven't started a new format.", name);
    return;
  }
  if (s_vf.nextBit == 0) {
    ReportRuntimeError("%s(): Too many elements", name);
    return;
  }
  VertexFormat_AddElement(s_vf.building, type, usage, s_vf.nextBit);
  s_vf.nextBit <<= 1;
}
}  // namespace

int VertexFormat_TypeSize(int type) {
  switch (type) {
    case VF_TYPE_FLOAT1:
    case VF_TYPE_COLOUR:
    case VF_TYPE_UBYTE4:
      return 4;
    case VF_TYPE_FLOAT2:
      return 8;
    case VF_TYPE_FLOAT3:
      return 12;
    case VF_TYPE_FLOAT4:
      return 16;
    default:
      return 0;
  }
}

VertexFormat* VertexFormat_Get(uint32_t id) {
  if (s_vf.cached && s_vf.cached->id == id) return s_vf.cached;
  for (VertexFormat* f = s_vf.buckets[id & (kBuckets - 1)]; f; f = f->next)
    if (f->id == id) return s_vf.cached = f;
  s_vf.cached = nullptr;
  return nullptr;
}

void VertexFormat_AddElement(VertexFormat* f, int type, int usage, uint32_t bit) {
  f->elements = static_cast<VertexFormatElement*>(
      MemRealloc_CodeMain(f->elements, sizeof(VertexFormatElement) * size_t(f->elementCount + 1)));
  f->elements[f->elementCount++] = {f->stride, uint32_t(type), uint32_t(usage), bit};
  f->bitMask |= bit;
  f->stride += uint32_t(VertexFormat_TypeSize(type));
  if (usage >= 0 && usage < 32) f->usageMask |= 1u << usage;
}

void VertexFormat_BuildDeviceElements(VertexFormat* f) {
  VertexFormat_FreeDeviceElements(f);
  if (f->elementCount == 0) return;
  f->deviceElements = static_cast<VertexFormatDeviceElement*>(
      MemAlloc_CodeMain(sizeof(VertexFormatDeviceElement) * size_t(f->elementCount)));
  for (int i = 0; i < f->elementCount; ++i) {
    int index = 0;
    for (int k = 0; k < i; ++k)
      if (f->elements[k].usage == f->elements[i].usage) ++index;
    f->deviceElements[i] = {int(f->elements[i].usage), index, int(f->elements[i].type), f->elements[i].offset};
  }
}

void VertexFormat_FreeDeviceElements(VertexFormat* f) {
  MemFree(f->deviceElements);
  f->deviceElements = nullptr;
}

void VertexFormat_FreeAll() {
  GR_Vertex_Flush();
  for (VertexFormat*& head : s_vf.buckets) {
    for (VertexFormat* f = head; f;) {
      VertexFormat* next = f->next;
      FreeFormat(f);
      f = next;
    }
    head = nullptr;
  }
  s_vf.count = 0;
  s_vf.cached = nullptr;
}

void VertexData_SwapByteOrder(const VertexFormat* f, uint8_t* data, int count, int start, int size, bool wrap) {
  if (!f || !data || (size < 0 && wrap) || f->stride == 0 || count <= 0) return;
  const int64_t stride = f->stride;
  bool wrapping = false;
  if (size >= 0) {
    if (!wrap) {
      if (int64_t(start) + int64_t(count) * stride > size) count = int(size > start ? (int64_t(size) - start) / stride : 0);
    } else {
      if (int64_t(count) * stride > size) count = int(int64_t(size) / stride);
      wrapping = int64_t(start) + int64_t(count) * stride > size;
    }
  }
  if (size > 0 && wrap) start %= size;
  for (int v = 0; v < count; ++v)
    for (int e = 0; e < f->elementCount; ++e) {
      const int type = int(f->elements[e].type);
      const int components = type == VF_TYPE_FLOAT2 ? 2 : type == VF_TYPE_FLOAT3 ? 3 : type == VF_TYPE_FLOAT4 ? 4 : 1;
      for (int k = 0; k < components; ++k) {
        const int64_t at = int64_t(start) + v * stride + f->elements[e].offset + 4 * k;
        int64_t p[4];
        for (int i = 0; i < 4; ++i) p[i] = wrapping ? (at + i) % size : at + i;
        // Without a size there is nothing to check against; with one, nothing outside.
        if (size >= 0 && !wrapping && p[3] >= size) return;
        const uint8_t b0 = data[p[0]], b1 = data[p[1]];
        data[p[0]] = data[p[3]];
        data[p[1]] = data[p[2]];
        data[p[2]] = b1;
        data[p[3]] = b0;
      }
    }
}

void F_VertexFormatBegin(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue*) {
  RValue_SetReal(&result, -1);
  if (argc != 0) {
    ReportRuntimeError("vertex_format_begin(): Illegal argument count");
    return;
  }
  if (s_vf.building) {
    ReportRuntimeError("vertex_format_begin(): Can't start a new format, still creating another one.");
    return;
  }
  s_vf.building = static_cast<VertexFormat*>(MemAllocZero_CodeMain(sizeof(VertexFormat)));
  s_vf.nextBit = 1;
}

void F_VertexFormatAddPosition(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Add("vertex_format_add_position", VF_TYPE_FLOAT2, 1);
}
void F_VertexFormatAddPosition3D(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Add("vertex_format_add_position_3d", VF_TYPE_FLOAT3, 1);
}
void F_VertexFormatAddColour(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Add("vertex_format_add_colour", VF_TYPE_COLOUR, 2);
}
void F_VertexFormatAddNormal(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Add("vertex_format_add_normal", VF_TYPE_FLOAT3, 3);
}
void F_VertexFormatAddTexcoord(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Add("vertex_format_add_textcoord", VF_TYPE_FLOAT2, 4);
}

void F_VertexFormatAddCustom(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int type = QXGetArgInt32(args, 0);
  int usage = QXGetArgInt32(args, 1);
  if (type < 1 || type > 6) {
    ReportRuntimeError("vertex_format_add_custom(): illegal types");
    return;
  }
  if (usage < 1 || usage > 14) {
    ReportRuntimeError("vertex_format_add_custom(): illegal usage");
    return;
  }
  if (usage == 5 || usage == 6) usage = 4;
  Add("vertex_format_add_custom", type, usage);
}

void F_VertexFormatEnd(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  VertexFormat* f = s_vf.building;
  if (!f) {
    RValue_SetReal(&result, -1);
    ReportRuntimeError("vertex_format_end(): Can't end format, you haven't started one yet.");
    return;
  }
  f->id = VERTEX_FORMAT_CUSTOM_BIT | s_vf.nextId++;
  Insert(f);
  VertexFormat_BuildDeviceElements(f);
  s_vf.building = nullptr;
  s_vf.nextBit = 0;
  RValue_SetReal(&result, double(f->id));
}

void F_VertexFormatDelete(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const uint32_t id = uint32_t(QXGetArgInt64(args, 0));
  // Whatever is batched may be in this format.
  GR_Vertex_Flush();
  VertexFormat* f = VertexFormat_Get(id);
  if (!f) return;
  if (s_vf.cached == f) s_vf.cached = nullptr;
  Unlink(f);
  FreeFormat(f);
}

void VertexFormat_RegisterFunctions() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
  static const Entry kEntries[] = {
      {"vertex_format_begin", F_VertexFormatBegin, 0},
      {"vertex_format_add_position", F_VertexFormatAddPosition, 0},
      {"vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0},
      {"vertex_format_add_colour", F_VertexFormatAddColour, 0},
      {"vertex_format_add_color", F_VertexFormatAddColour, 0},
      {"vertex_format_add_normal", F_VertexFormatAddNormal, 0},
      {"vertex_format_add_textcoord", F_VertexFormatAddTexcoord, 0},
      {"vertex_format_add_texcoord", F_VertexFormatAddTexcoord, 0},
      {"vertex_format_add_custom", F_VertexFormatAddCustom, 2},
      {"vertex_format_end", F_VertexFormatEnd, 0},
      {"vertex_format_delete", F_VertexFormatDelete, 1},
  };
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}

void VertexFormat_ResetState() {
  for (VertexFormat*& head : s_vf.buckets)
    for (VertexFormat* f = head; f;) {
      VertexFormat* next = f->next;
      FreeFormat(f);
      f = next;
    }
  if (s_vf.building) FreeFormat(s_vf.building);
  s_vf = VertexFormatState{};
}
