#pragma once
// The world of the legacy 3D primitive and shape tests: the vertex built-ins the
// primitive scripts call are replaced by a recorder that keeps every submitted
// primitive with its vertices, its kind, its texture and whether texture repeat was on
// when it was submitted. texture_get_uvs answers the region 0.25, 0.5 to 0.75, 1 for
// any texture but -1 (which has the whole page).
#include <cmath>
#include <string>
#include <vector>

#include "LegacyWorld.h"

namespace kwtest {

struct Vertex3D {
  double x = NAN, y = NAN, z = NAN, nx = NAN, ny = NAN, nz = NAN, colour = NAN, alpha = NAN, u = NAN, v = NAN;
};
struct Primitive3D {
  double kind, texture;
  bool repeat;
  std::vector<Vertex3D> v;
};
struct Prim3DLog {
  std::vector<Vertex3D> open;
  std::vector<Primitive3D> submitted;
  int begins = 0, ends = 0;
  static Prim3DLog& Get() {
    static Prim3DLog log;
    return log;
  }
};

class Prim3DWorld : public LegacyWorld {
 protected:
  void SetUp() override;
  static std::vector<Primitive3D>& Submitted() { return Prim3DLog::Get().submitted; }
  // The debug lines written since SetUp (or the last call).
  std::vector<std::string> TakeDebugLines();
};

}  // namespace kwtest
