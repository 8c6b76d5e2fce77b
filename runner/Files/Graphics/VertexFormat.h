#pragma once
// Vertex formats that scripts describe (vertex_format_begin, the add built-ins,
// vertex_format_end): each element's type, usage and offset, the stride and the usages
// present. Ids are 0x1000000 | n, never reused. Game thread only.
#include <cstdint>

struct RValue;
class QXObjectBase;

constexpr uint32_t VERTEX_FORMAT_CUSTOM_BIT = 0x1000000;

// Element types: 1 float1, 2 float2, 3 float3, 4 float4, 5 colour (four bytes read as
// 0..1), 6 ubyte4 (four bytes read as integers).
constexpr int VF_TYPE_FLOAT1 = 1;
constexpr int VF_TYPE_FLOAT2 = 2;
constexpr int VF_TYPE_FLOAT3 = 3;
constexpr int VF_TYPE_FLOAT4 = 4;
constexpr int VF_TYPE_COLOUR = 5;
constexpr int VF_TYPE_UBYTE4 = 6;
// Bytes of an element type; 0 for other codes.
int VertexFormat_TypeSize(int type);

struct VertexFormatElement {
  uint32_t offset;
  uint32_t type;
  uint32_t usage;
  uint32_t bit;
};

// What an input layout is made from, one per element.
struct VertexFormatDeviceElement {
  int usage;
  int semanticIndex;  // how many earlier elements have the same usage
  int type;
  uint32_t offset;
};

struct VertexFormat {
  uint32_t id;
  int32_t elementCount;
  VertexFormatElement* elements;
  VertexFormatDeviceElement* deviceElements;
  uint32_t bitMask;    // OR of the element bits
  uint32_t stride;     // sum of the element sizes
  uint32_t usageMask;  // bit u for every usage u present
  VertexFormat* prev;
  VertexFormat* next;
};

// The record of a finished format, or none.
VertexFormat* VertexFormat_Get(uint32_t id);
void VertexFormat_AddElement(VertexFormat* format, int type, int usage, uint32_t bit);
void VertexFormat_BuildDeviceElements(VertexFormat* format);
void VertexFormat_FreeDeviceElements(VertexFormat* format);
// Every format freed (the batch flushed first); the next id stays where it was.
void VertexFormat_FreeAll();
// Reverses the bytes of every 4-byte component of count vertices.
void VertexData_SwapByteOrder(const VertexFormat* format, uint8_t* data, int count, int start, int size, bool wrap);
void VertexFormat_RegisterFunctions();

// The built-ins.
void F_VertexFormatBegin(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_VertexFormatAddPosition(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_VertexFormatAddPosition3D(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_VertexFormatAddColour(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_VertexFormatAddNormal(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_VertexFormatAddTexcoord(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_VertexFormatAddCustom(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_VertexFormatEnd(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_VertexFormatDelete(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);

// Back to the start: every format freed without a flush, ids from 0 again.
void VertexFormat_ResetState();
