#include "Prim3DWorld.h"

#include "Files/Code/Conversion.h"

namespace kwtest {
namespace {

double Arg(const RValue* args, int i) { return RValue_ToReal(&args[i]); }
Vertex3D& Last() {
  std::vector<Vertex3D>& open = Prim3DLog::Get().open;
  if (open.empty()) open.emplace_back();
  return open.back();
}

void VBegin(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Prim3DLog::Get().open.clear();
  ++Prim3DLog::Get().begins;
  RValue_SetUndefined(&r);
}
void VPosition(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Vertex3D v;
  v.x = Arg(a, 1);
  v.y = Arg(a, 2);
  v.z = Arg(a, 3);
  Prim3DLog::Get().open.push_back(v);
  RValue_SetUndefined(&r);
}
void VNormal(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Last().nx = Arg(a, 1);
  Last().ny = Arg(a, 2);
  Last().nz = Arg(a, 3);
  RValue_SetUndefined(&r);
}
void VColour(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Last().colour = Arg(a, 1);
  Last().alpha = Arg(a, 2);
  RValue_SetUndefined(&r);
}
void VTexcoord(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Last().u = Arg(a, 1);
  Last().v = Arg(a, 2);
  RValue_SetUndefined(&r);
}
void VEnd(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  ++Prim3DLog::Get().ends;
  RValue_SetUndefined(&r);
}
void VSubmit(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Prim3DLog& log = Prim3DLog::Get();
  log.submitted.push_back(Primitive3D{Arg(a, 1), Arg(a, 2), (bool)Builtin("gpu_get_texrepeat"), log.open});
  RValue_SetUndefined(&r);
}
void Uvs(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  const bool whole = RValue_ToReal(&a[0]) == -1;
  kts::Value uvs = Builtin("array_create", {4, 0});
  uvs[0] = whole ? 0 : 0.25;
  uvs[1] = whole ? 0 : 0.5;
  uvs[2] = whole ? 1 : 0.75;
  uvs[3] = 1;
  RValue_Assign(&r, &uvs.v);
}

}  // namespace

void Prim3DWorld::SetUp() {
  LegacyWorld::SetUp();
  Prim3DLog::Get() = Prim3DLog{};
  Function_Replace("vertex_begin", VBegin);
  Function_Replace("vertex_position_3d", VPosition);
  Function_Replace("vertex_normal", VNormal);
  Function_Replace("vertex_colour", VColour);
  Function_Replace("vertex_texcoord", VTexcoord);
  Function_Replace("vertex_end", VEnd);
  Function_Replace("vertex_submit", VSubmit);
  Function_Replace("texture_get_uvs", Uvs);
  Console().clear();
}

std::vector<std::string> Prim3DWorld::TakeDebugLines() {
  std::vector<std::string> lines;
  for (std::string l : Console()) {
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    lines.push_back(l);
  }
  Console().clear();
  return lines;
}

}  // namespace kwtest
