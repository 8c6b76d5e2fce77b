#pragma once
// Animation curves: named sets of channels, each a function y(x) on [0, 1] given by
// points and an interpolation type (0 linear, 1 catmull-rom, 2 bezier). A channel
// samples itself into a polyline cache, rebuilt lazily when a point, the type or the
// iteration count changed; evaluation interpolates linearly along that cache.
//
// Curves live in the process-wide curve table (collector roots, addressed by index):
// those of the ACRV chunk, those stored in sequence track records and those scripts
// make. A curve stored in a real or colour key lies outside the table; only its key
// holds it. Game thread only.
#include <cstdint>

#include "Files/Code/CallFrame.h"
#include "Files/TimeLine/Sequence_Class.h"

class GameFileCursor;
struct GameFileChunk;

class CCurvePoint : public CSequenceBaseClass {
 public:
  CCurvePoint();
  float m_posx = 0;
  float m_value = 0;
  float m_inX = 0, m_inY = 0;    // the bezier handle before the point, relative to it
  float m_outX = 0, m_outY = 0;  // the bezier handle after it
};

struct CurveSample {
  float x;
  float y;
};

class CAnimCurveChannel : public CSequenceBaseClass {
 public:
  CAnimCurveChannel();
  ~CAnimCurveChannel() override;
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Refresh() override;

  float Evaluate(float x);
  bool NeedsRebuild();
  void RefreshPoints();
  CurveSample* AddSample();
  void ClearCache() { m_sampleCount = 0; }
  // Replaces the point array (write barriers recorded); the array may repeat a point.
  void SetPoints(CCurvePoint* const* points, int32_t count);

  char* m_name = nullptr;  // owned
  int32_t m_type = 0;
  int32_t m_iterations = 16;
  int32_t m_pointCount = 0;
  CCurvePoint** m_points = nullptr;  // owned array of collected points
  int32_t m_sampleCount = 0;
  int32_t m_sampleCapacity = 0;
  CurveSample* m_samples = nullptr;  // owned

 private:
  void FillCache();
  void BuildBezier();
  void BuildCatmullRom();
  int32_t LargestPointStamp() const;
};

class CAnimCurve : public CSequenceBaseClass {
 public:
  CAnimCurve();
  ~CAnimCurve() override;
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void ClearWeakRefs() override;
  void Refresh() override;

  void SetChannels(CAnimCurveChannel* const* channels, int32_t count);
  CAnimCurveChannel* Channel(int32_t i) const { return i >= 0 && i < m_channelCount ? m_channels[i] : nullptr; }

  int32_t m_index = -1;
  char* m_name = nullptr;  // owned
  int32_t m_channelCount = 0;
  CAnimCurveChannel** m_channels = nullptr;  // owned array of collected channels
  bool m_fromGameData = false;
};

// The iteration count a spline channel samples with is held to this, and a rebuild to
// ANIMCURVE_MAX_SAMPLES samples (fewer per segment on a channel of very many points): a
// script or a data file asking for more would make one rebuild allocate without bound.
constexpr int32_t ANIMCURVE_MAX_ITERATIONS = 4096;
constexpr int32_t ANIMCURVE_MAX_SAMPLES = 1 << 20;

struct CAnimCurveManager {
  static CAnimCurve* CreateNew();
  static void Destroy(CAnimCurve* curve);
  static CAnimCurve* GetCurve(int32_t index);
  static bool Exists(const QXObjectBase* obj);
};
bool AnimCurve_Exists(int32_t index);
int32_t AnimCurve_Find(const char* name);
const char* AnimCurve_Name(int32_t index);

// The ACRV chunk (the table must still be empty: asset curves keep their entry numbers).
bool AnimCurve_LoadChunk(const GameFileChunk& chunk);
// One curve record inside another record ({unused, channel count, channels}); the
// cursor moves past it. In the table with inTable, else free-standing. Null (cursor
// failed) for a record that does not fit.
CAnimCurve* AnimCurve_LoadEmbedded(GameFileCursor& cursor, bool inTable);

struct AnimCurveState {
  CAnimCurve** curves = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  // The catmull-rom control list, shared by every rebuild; grows, never shrinks.
  CurveSample* scratch = nullptr;
  int32_t scratchCapacity = 0;
  bool operator==(const AnimCurveState&) const = default;
};
extern AnimCurveState g_AnimCurves;
// Empties the table (every curve's root released) and frees the scratch list.
void AnimCurve_FreeAll();

// The animation-curve built-ins of the resource group by name (none for other names).
TRoutine AnimCurve_FindBuiltin(const char* name);
