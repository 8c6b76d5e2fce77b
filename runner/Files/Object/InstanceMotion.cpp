// How an instance moves by itself each step: friction and gravity acting on its
// speed, following a path with its end actions, and the movement cores of the motion
// built-ins (towards a point, snapping, bouncing, moving to or out of contact).
#include <cmath>

#include "Files/Code/Error.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Path/Path.h"

namespace {
constexpr float kPi = 3.1415927f;

constexpr int PATH_END_STOP = 0;
constexpr int PATH_END_RESTART = 1;
constexpr int PATH_END_CONTINUE = 2;
constexpr int PATH_END_REVERSE = 3;

// The path's offset (dx, dy) from its first point, rotated by the orientation and
// scaled, as the follower places it around its origin.
inline void OrientPath(const CInstancePathState& ps, float dx, float dy, float* ox, float* oy) {
  const float o = ps.path_orientation * kPi / 180.0f;
  const float c = std::cos(o), s = std::sin(o);
  *ox = (dx * c + dy * s) * ps.path_scale;
  *oy = (dy * c - dx * s) * ps.path_scale;
}
}  // namespace

void CInstance::ApplyFrictionGravity() {
  if (friction != 0) {
    const float s = speed;
    const float n = s > 0 ? s - friction : s + friction;
    if ((s > 0 && n < 0) || (s < 0 && n > 0)) {
      speed = 0;
      UpdateVelocity();
    } else if (s != 0 && n != s) {
      speed = n;
      UpdateVelocity();
    }
  }
  if (gravity != 0) {
    const float t = gravity_direction * kPi / 180.0f;
    hspeed += std::cos(t) * gravity;
    vspeed -= std::sin(t) * gravity;
    UpdateSpeedDirection();
  }
}

bool CInstance::FollowPath() {
  CInstancePathState* ps = m_pPathState;
  if (!ps) return false;
  const CPath* path = Path_Data(ps->path_index);
  if (!path) return false;
  const float length = path->GetLength();
  if (!(length > 0)) return false;

  float px, py, factor;
  path->GetPosition(ps->path_position, &px, &py, &factor);
  float advance = ps->path_speed * factor / (ps->path_scale * 100.0f) / length;
  // A scale of 0 with a speed of 0 gives no number: the follower stands still.
  if (std::isnan(advance)) advance = 0;
  float position = ps->path_position + advance;
  position = position < 0 ? 0.0f : position > 1 ? 1.0f : position;
  ps->path_position = position;

  bool reachedEnd = false;
  if (position == 0 || position == 1) {
    reachedEnd = ps->path_speed != 0;
    const bool backwards = position == 0 && ps->path_speed < 0;
    const bool forwards = position == 1 && ps->path_speed > 0;
    switch (ps->path_endaction) {
      case PATH_END_STOP:
        ps->path_index = -1;
        break;
      case PATH_END_RESTART:
        ps->path_position = 1 - position;
        break;
      case PATH_END_CONTINUE: {
        const PathPoint& first = path->GetPoint(0);
        const PathPoint& last = path->GetPoint(path->GetNumber() - 1);
        float ox, oy;
        OrientPath(*ps, last.x - first.x, last.y - first.y, &ox, &oy);
        if (forwards) {
          ps->path_xstart += ox;
          ps->path_ystart += oy;
        } else if (backwards) {
          ps->path_xstart -= ox;
          ps->path_ystart -= oy;
        }
        ps->path_position = 1 - position;
        break;
      }
      case PATH_END_REVERSE:
        if (backwards) {
          ps->path_position = -position + 0.0f;
          ps->path_speed = -ps->path_speed;
        } else if (forwards) {
          ps->path_speed = -ps->path_speed;
          ps->path_position = 2 - position;
        }
        break;
      default:
        ps->path_position = 1;
        ps->path_index = -1;
        break;
    }
  }

  // The point at the (new) position, placed around the origin.
  path->GetPosition(ps->path_position, &px, &py, &factor);
  const PathPoint& first = path->GetPoint(0);
  float ox, oy;
  OrientPath(*ps, px - first.x, py - first.y, &ox, &oy);
  const float tx = ox + ps->path_xstart;
  const float ty = oy + ps->path_ystart;
  // The instance keeps a direction along the path but no speed of its own.
  if (tx - x != hspeed) SetHspeed(tx - x);
  if (ty - y != vspeed) SetVspeed(ty - y);
  if (speed != 0) {
    speed = 0;
    UpdateVelocity();
  }
  SetPosition(tx, ty);
  return reachedEnd;
}

void CInstance::StartPath(int path, float pathSpeed, float scale, float orientation, bool relative, int endAction) {
  CInstancePathState* ps = PathState();
  ps->path_index = path;
  if (path < 0) return;
  const CPath* p = Path_Data(path);
  if (!p || !(p->GetLength() > 0)) {
    ps->path_index = -1;
    return;
  }
  ps->path_speed = pathSpeed;
  ps->path_position = pathSpeed >= 0 ? 0.0f : 1.0f;
  ps->path_positionprevious = ps->path_position;
  ps->path_scale = scale;
  if (scale < 0) ps->path_index = -1;
  ps->path_orientation = orientation;
  ps->path_endaction = endAction;
  if (relative) {
    ps->path_xstart = x;
    ps->path_ystart = y;
    return;
  }
  float px, py, factor;
  p->GetPosition(pathSpeed < 0 ? 1.0f : 0.0f, &px, &py, &factor);
  SetPosition(px, py);
  ps->path_xstart = p->GetPoint(0).x;
  ps->path_ystart = p->GetPoint(0).y;
}

void CInstance::MoveTowardsPoint(float px, float py, float newSpeed) {
  SetHspeed(px - x);
  SetVspeed(py - y);
  SetSpeed(newSpeed);
}

void CInstance::MoveSnap(double hsnap, double vsnap) {
  float nx = x, ny = y;
  if (hsnap > 0) nx = (float)(std::nearbyint((double)x / hsnap) * hsnap);
  if (vsnap > 0) ny = (float)(std::nearbyint((double)y / vsnap) * vsnap);
  SetPosition(nx, ny);
}

namespace {
// The free test of the contact, outside and bounce cores.
inline bool FreeAt(CInstance* self, float px, float py, bool againstAll) {
  return againstAll ? CInstance::PlaceEmpty(self, px, py, TARGET_ALL) : CInstance::PlaceFree(self, px, py);
}

// The number of unit steps the contact and outside cores take at most.
inline int StepCount(float maxDistance) {
  if (!(maxDistance > 0)) return 1000;
  const double n = std::nearbyint((double)maxDistance);
  return n < 2147483647.0 ? (int)n : 2147483647;
}
}  // namespace

void CInstance::MoveBounce(bool advanced, bool againstAll) {
  bool blocked = false;
  if (!FreeAt(this, x, y, againstAll)) {
    SetPosition(xprevious, yprevious);
    blocked = true;
  }
  if (advanced) {
    // Directions on either side of the nearest multiple of 10: the first free one
    // clockwise and the first free one counter-clockwise bound the way out.
    const float base = (float)(std::nearbyint((double)direction / 10.0) * 10.0);
    auto freeAhead = [&](float degrees) {
      const float t = degrees * kPi / 180.0f;
      return FreeAt(this, x + std::cos(t) * speed, y - std::sin(t) * speed, againstAll);
    };
    float minus = base, plus = base;
    for (int i = 1; i <= 35; ++i) {
      minus = base - 10.0f * (float)i;
      if (freeAhead(minus)) break;
      blocked = true;
    }
    int plusAt = 0;
    for (int j = 1; j <= 35; ++j) {
      plus = base + 10.0f * (float)j;
      if (freeAhead(plus)) {
        plusAt = j;
        break;
      }
      blocked = true;
    }
    if (plusAt == 1 && !blocked) return;
    SetDirection(plus + minus + 180.0f - base);
    return;
  }
  const bool hFree = FreeAt(this, x + hspeed, y, againstAll);
  const bool vFree = FreeAt(this, x, y + vspeed, againstAll);
  const bool dFree = FreeAt(this, x + hspeed, y + vspeed, againstAll);
  if (!hFree) {
    SetHspeed(-hspeed);
    if (!vFree) SetVspeed(-vspeed);
  } else if (vFree) {
    if (!dFree) {
      SetHspeed(-hspeed);
      SetVspeed(-vspeed);
    }
  } else {
    SetVspeed(-vspeed);
  }
}

void CInstance::MoveContact(float directionDegrees, float maxDistance, bool againstAll) {
  const float t = directionDegrees * kPi / 180.0f;
  const float dx = std::cos(t), dy = -std::sin(t);
  if (!FreeAt(this, x, y, againstAll)) return;
  const int n = StepCount(maxDistance);
  for (int i = 0; i < n; ++i) {
    const float nx = x + dx, ny = y + dy;
    if (!FreeAt(this, nx, ny, againstAll)) return;
    SetPosition(nx, ny);
  }
}

void CInstance::MoveOutside(float directionDegrees, float maxDistance, bool againstAll) {
  const float t = directionDegrees * kPi / 180.0f;
  const float dx = std::cos(t), dy = -std::sin(t);
  if (FreeAt(this, x, y, againstAll)) return;
  const int n = StepCount(maxDistance);
  for (int i = 0; i < n; ++i) {
    SetPosition(x + dx, y + dy);
    if (FreeAt(this, x, y, againstAll)) return;
  }
}

void Instance_MoveSnap(QXObjectBase* self, double hsnap, double vsnap) {
  if (!self || self->m_kind != OBJECT_KIND_INSTANCE) {
    ReportRuntimeError("current self is not an instance");
    return;
  }
  static_cast<CInstance*>(self)->MoveSnap(hsnap, vsnap);
}
