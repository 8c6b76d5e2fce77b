// Animation curves: the classes, the curve table, the ACRV chunk and embedded curve
// records, the sample cache and its evaluation, and the script properties.
#include "Files/TimeLine/AnimCurve.h"

#include <cmath>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameFileReader.h"
#include "Platform/MemoryManager.h"

AnimCurveState g_AnimCurves;

namespace {
// --- properties ----------------------------------------------------------------------------

int64_t IndexOf(const RValue* v) { return RValue_AsInt64(v); }
bool Whole(const RValue* index) { return IndexOf(index) == (int64_t)ARRAY_INDEX_NO_INDEX; }

// A non-array property named with an element index.
bool RefuseIndex(const RValue* index) {
  if (Whole(index)) return false;
  ReportRuntimeError("trying to index a property which is not an array");
  return true;
}

template <typename T>
T* As(QXObjectBase* obj, int kind) {
  return obj && obj->m_kind == kind ? static_cast<T*>(obj) : nullptr;
}

void ReplaceName(char** name, const RValue* value) {
  const char* text = QXGetArgString(value, 0);
  char* copy = MemoryManager_StrDup(text ? text : "");
  MemFree(*name);
  *name = copy;
}

// Element i of an array property, or the whole array.
void GetChildren(RValue* out, const RValue* index, QXObjectBase* const* children, int32_t count) {
  if (Whole(index)) {
    MakeArrayOfObjects(out, children, count);
    return;
  }
  const int64_t i = IndexOf(index);
  if (i < 0 || i >= count) {
    ReportRuntimeError("Trying to access entry %d in an array with %d elements", (int)i, (int)count);
    return;
  }
  if (children[i]) {
    RValue_SetObject(out, children[i]);
  } else {
    RValue_SetUndefined(out);
  }
}

// The array a channels or points setter was given, checked whole before anything
// changes; false (nothing to store) otherwise.
bool ChildrenFrom(const RValue* value, const RValue* index, int kind, const char* property, const char* what,
                  RefDynamicArrayOfRValue** out) {
  if (!Whole(index)) {
    ReportRuntimeError("Can't currently set an individual element of the %s property", property);
    return false;
  }
  if (RValue_Kind(value) != VALUE_ARRAY || !value->ptr) return false;
  RefDynamicArrayOfRValue* a = (RefDynamicArrayOfRValue*)value->ptr;
  if (a->m_length > 0 && !a->m_pElements) {
    ReportRuntimeError("Invalid array passed to %s property", property);
    return false;
  }
  for (int32_t i = 0; i < a->m_length; ++i) {
    const RValue* e = &a->m_pElements[i];
    if (RValue_Kind(e) != VALUE_OBJECT || !e->pObj || e->pObj->m_kind != kind) {
      ReportRuntimeError("Entry %d in array passed to %s property is not %s", (int)i, property, what);
      return false;
    }
  }
  *out = a;
  return true;
}

void GetCurveName(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CAnimCurve* c = As<CAnimCurve>(target, OBJECT_KIND_ANIMCURVE);
  if (!c || RefuseIndex(&args[0])) return;
  RValue_SetStringCopy(out, c->m_name ? c->m_name : "");
}
void SetCurveName(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CAnimCurve* c = As<CAnimCurve>(target, OBJECT_KIND_ANIMCURVE);
  if (!c || RefuseIndex(&args[1])) return;
  ReplaceName(&c->m_name, &args[0]);
  c->EnsureFresh(c->m_changeStamp);
  c->MarkChanged();
}
void GetCurveChannels(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CAnimCurve* c = As<CAnimCurve>(target, OBJECT_KIND_ANIMCURVE);
  if (c) GetChildren(out, &args[0], (QXObjectBase* const*)c->m_channels, c->m_channelCount);
}
void SetCurveChannels(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CAnimCurve* c = As<CAnimCurve>(target, OBJECT_KIND_ANIMCURVE);
  RefDynamicArrayOfRValue* a = nullptr;
  if (!c || !ChildrenFrom(&args[0], &args[1], OBJECT_KIND_ANIMCURVECHANNEL, "channels",
                          "an animation curve channel", &a)) {
    return;
  }
  CAnimCurveChannel** list = (CAnimCurveChannel**)MemAlloc_CodeMain(sizeof(CAnimCurveChannel*) * (a->m_length + 1));
  for (int32_t i = 0; i < a->m_length; ++i) list[i] = static_cast<CAnimCurveChannel*>(a->m_pElements[i].pObj);
  c->SetChannels(list, a->m_length);
  MemFree(list);
  c->EnsureFresh(c->m_changeStamp);
  c->MarkChanged();
}

void GetChannelName(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CAnimCurveChannel* ch = As<CAnimCurveChannel>(target, OBJECT_KIND_ANIMCURVECHANNEL);
  if (!ch || RefuseIndex(&args[0])) return;
  RValue_SetStringCopy(out, ch->m_name ? ch->m_name : "");
}
void SetChannelName(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CAnimCurveChannel* ch = As<CAnimCurveChannel>(target, OBJECT_KIND_ANIMCURVECHANNEL);
  if (!ch || RefuseIndex(&args[1])) return;
  ReplaceName(&ch->m_name, &args[0]);
  if (ch->NeedsRebuild()) ch->RefreshPoints();
  ch->MarkChanged();
}
void GetChannelType(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CAnimCurveChannel* ch = As<CAnimCurveChannel>(target, OBJECT_KIND_ANIMCURVECHANNEL);
  if (ch && !RefuseIndex(&args[0])) RValue_SetReal(out, ch->m_type);
}
void SetChannelType(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CAnimCurveChannel* ch = As<CAnimCurveChannel>(target, OBJECT_KIND_ANIMCURVECHANNEL);
  if (!ch || RefuseIndex(&args[1])) return;
  ch->m_type = QXGetArgInt32(args, 0);
  ch->ClearCache();
  ch->MarkChanged();
}
void GetChannelIterations(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CAnimCurveChannel* ch = As<CAnimCurveChannel>(target, OBJECT_KIND_ANIMCURVECHANNEL);
  if (ch && !RefuseIndex(&args[0])) RValue_SetReal(out, ch->m_iterations);
}
void SetChannelIterations(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CAnimCurveChannel* ch = As<CAnimCurveChannel>(target, OBJECT_KIND_ANIMCURVECHANNEL);
  if (!ch || RefuseIndex(&args[1])) return;
  ch->m_iterations = QXGetArgInt32(args, 0);
  ch->ClearCache();
  ch->MarkChanged();
}
void GetChannelPoints(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CAnimCurveChannel* ch = As<CAnimCurveChannel>(target, OBJECT_KIND_ANIMCURVECHANNEL);
  if (ch) GetChildren(out, &args[0], (QXObjectBase* const*)ch->m_points, ch->m_pointCount);
}
void SetChannelPoints(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CAnimCurveChannel* ch = As<CAnimCurveChannel>(target, OBJECT_KIND_ANIMCURVECHANNEL);
  RefDynamicArrayOfRValue* a = nullptr;
  if (!ch || !ChildrenFrom(&args[0], &args[1], OBJECT_KIND_ANIMCURVEPOINT, "points", "a point", &a)) return;
  CCurvePoint** list = (CCurvePoint**)MemAlloc_CodeMain(sizeof(CCurvePoint*) * (a->m_length + 1));
  for (int32_t i = 0; i < a->m_length; ++i) list[i] = static_cast<CCurvePoint*>(a->m_pElements[i].pObj);
  ch->SetPoints(list, a->m_length);
  MemFree(list);
  ch->ClearCache();
  ch->MarkChanged();
}

float NumberOf(const RValue* v) { return (float)(RValue_Kind(v) == VALUE_REAL ? v->val : QXGetArgReal(v, 0)); }

void GetPointX(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CCurvePoint* p = As<CCurvePoint>(target, OBJECT_KIND_ANIMCURVEPOINT);
  if (p && !RefuseIndex(&args[0])) RValue_SetReal(out, p->m_posx);
}
void SetPointX(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CCurvePoint* p = As<CCurvePoint>(target, OBJECT_KIND_ANIMCURVEPOINT);
  if (!p || RefuseIndex(&args[1])) return;
  p->m_posx = NumberOf(&args[0]);
  p->MarkChanged();
}
void GetPointValue(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CCurvePoint* p = As<CCurvePoint>(target, OBJECT_KIND_ANIMCURVEPOINT);
  if (p && !RefuseIndex(&args[0])) RValue_SetReal(out, p->m_value);
}
void SetPointValue(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CCurvePoint* p = As<CCurvePoint>(target, OBJECT_KIND_ANIMCURVEPOINT);
  if (!p || RefuseIndex(&args[1])) return;
  p->m_value = NumberOf(&args[0]);
  p->MarkChanged();
}

const ObjectPropertyEntry kCurveProperties[] = {{"name", GetCurveName, SetCurveName},
                                                {"channels", GetCurveChannels, SetCurveChannels}};
const ObjectPropertyEntry kChannelProperties[] = {{"name", GetChannelName, SetChannelName},
                                                  {"type", GetChannelType, SetChannelType},
                                                  {"iterations", GetChannelIterations, SetChannelIterations},
                                                  {"points", GetChannelPoints, SetChannelPoints}};
const ObjectPropertyEntry kPointProperties[] = {{"posx", GetPointX, SetPointX}, {"value", GetPointValue, SetPointValue}};

// --- the table -------------------------------------------------------------------------------

int32_t SlotOf(const QXObjectBase* obj) {
  for (int32_t i = 0; i < g_AnimCurves.capacity; ++i) {
    if (g_AnimCurves.curves[i] == obj) return i;
  }
  return -1;
}

// Empties the curve's slot; with releaseRoot the table's root goes too.
bool TakeOut(CAnimCurve* curve, bool releaseRoot) {
  const int32_t slot = SlotOf(curve);
  if (slot < 0) return false;
  g_AnimCurves.curves[slot] = nullptr;
  --g_AnimCurves.count;
  if (releaseRoot) ObjectContainer_Remove(curve);
  return true;
}
}  // namespace

// --- classes -----------------------------------------------------------------------------------

CCurvePoint::CCurvePoint() {
  m_kind = OBJECT_KIND_ANIMCURVEPOINT;
  InitClass(&g_Sequences.prototypes[SEQPROTO_POINT], "CurvePoint", "CurvePointPrototype", kPointProperties, 2);
}

CAnimCurveChannel::CAnimCurveChannel() {
  m_kind = OBJECT_KIND_ANIMCURVECHANNEL;
  InitClass(&g_Sequences.prototypes[SEQPROTO_CHANNEL], "AnimationCurveChannel", "AnimationCurveChannelPrototype",
            kChannelProperties, 4);
}

CAnimCurveChannel::~CAnimCurveChannel() {
  MemFree(m_name);
  MemFree(m_points);
  MemFree(m_samples);
}

bool CAnimCurveChannel::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  for (int32_t i = 0; i < m_pointCount; ++i) GCRemember(m_points[i], false);
  return true;
}

void CAnimCurveChannel::SetPoints(CCurvePoint* const* points, int32_t count) {
  MemFree(m_points);
  m_points = (CCurvePoint**)MemAllocZero_CodeMain(sizeof(CCurvePoint*) * (size_t)(count > 0 ? count : 1));
  m_pointCount = count;
  for (int32_t i = 0; i < count; ++i) {
    m_points[i] = points[i];
    GC_WriteBarrier(this, points[i]);
  }
}

CurveSample* CAnimCurveChannel::AddSample() {
  if (m_sampleCount == m_sampleCapacity) {
    m_sampleCapacity = m_sampleCapacity ? m_sampleCapacity * 2 : 1;
    m_samples = (CurveSample*)MemRealloc_CodeMain(m_samples, sizeof(CurveSample) * (size_t)m_sampleCapacity);
  }
  CurveSample* s = &m_samples[m_sampleCount++];
  s->x = 0;
  s->y = 0;
  return s;
}

int32_t CAnimCurveChannel::LargestPointStamp() const {
  int32_t largest = m_changeStamp;
  for (int32_t i = 0; i < m_pointCount; ++i) {
    if (m_points[i] && m_points[i]->m_changeStamp > largest) largest = m_points[i]->m_changeStamp;
  }
  return largest;
}

bool CAnimCurveChannel::NeedsRebuild() {
  if (m_sampleCount == 0) return true;
  const int32_t counter = g_Sequences.changeCounter;
  if (m_refreshStamp >= counter) return false;
  for (int32_t i = 0; i < m_pointCount; ++i) {
    if (m_points[i] && m_points[i]->EnsureFresh(m_changeStamp)) {
      m_refreshStamp = counter;
      return true;
    }
  }
  m_refreshStamp = counter;
  return false;
}

void CAnimCurveChannel::FillCache() {
  m_sampleCount = 0;
  if (m_type == 1) {
    BuildCatmullRom();
  } else if (m_type == 2) {
    BuildBezier();
  } else {
    for (int32_t i = 0; i < m_pointCount; ++i) {
      if (!m_points[i]) continue;
      CurveSample* s = AddSample();
      s->x = m_points[i]->m_posx;
      s->y = m_points[i]->m_value;
    }
  }
}

void CAnimCurveChannel::RefreshPoints() {
  FillCache();
  m_changeStamp = LargestPointStamp();
}

void CAnimCurveChannel::Refresh() {
  for (int32_t i = 0; i < m_pointCount; ++i) {
    if (m_points[i] && m_points[i]->EnsureFresh(m_changeStamp)) {
      RefreshPoints();
      return;
    }
  }
}

namespace {
// The samples per segment a spline is built with (perSegment samples for each of the
// channel's segments), within both limits; 0 or below gives 0 (no samples).
int32_t SplineIterations(int32_t iterations, int32_t segments, int32_t perIteration) {
  if (iterations <= 0) return 0;
  if (iterations > ANIMCURVE_MAX_ITERATIONS) iterations = ANIMCURVE_MAX_ITERATIONS;
  const int64_t budget = ANIMCURVE_MAX_SAMPLES / ((int64_t)(segments > 0 ? segments : 1) * perIteration);
  if (iterations > budget) iterations = budget > 0 ? (int32_t)budget : 1;
  return iterations;
}
}  // namespace

void CAnimCurveChannel::BuildBezier() {
  if (m_pointCount < 2) {
    Console_ReleasePrintf("Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
    return;
  }
  const int32_t m = 2 * SplineIterations(m_iterations, m_pointCount - 1, 2);
  const float step = m > 0 ? 1.0f / (float)m : 0.0f;
  for (int32_t k = 0; k + 1 < m_pointCount; ++k) {
    const CCurvePoint* a = m_points[k];
    const CCurvePoint* b = m_points[k + 1];
    if (!a || !b) continue;
    const float x0 = a->m_posx, y0 = a->m_value;
    const float x1 = x0 + a->m_outX, y1 = y0 + a->m_outY;
    const float x3 = b->m_posx, y3 = b->m_value;
    const float x2 = x3 + b->m_inX, y2 = y3 + b->m_inY;
    for (int32_t j = 0; j < m; ++j) {
      const float t = (float)j * step, u = 1.0f - t;
      const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
      CurveSample* s = AddSample();
      s->x = w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3;
      s->y = w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3;
    }
  }
  const CCurvePoint* last = m_points[m_pointCount - 1];
  if (last) {
    CurveSample* s = AddSample();
    s->x = last->m_posx;
    s->y = last->m_value;
  }
}

void CAnimCurveChannel::BuildCatmullRom() {
  const int32_t n = m_pointCount;
  if (n < 2) {
    Console_ReleasePrintf("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (!m_points[i]) return;
  }
  float lo = m_points[0]->m_value, hi = lo;
  for (int32_t i = 1; i < n; ++i) {
    if (m_points[i]->m_value < lo) lo = m_points[i]->m_value;
    if (m_points[i]->m_value > hi) hi = m_points[i]->m_value;
  }
  float range = hi - lo;
  if (!(range > 1.0f)) range = 1.0f;
  const float scale = 1.0f / range;
  if (g_AnimCurves.scratchCapacity < n + 2) {
    g_AnimCurves.scratch = (CurveSample*)MemRealloc_CodeMain(g_AnimCurves.scratch, sizeof(CurveSample) * (size_t)(n + 2));
    g_AnimCurves.scratchCapacity = n + 2;
  }
  CurveSample* b = g_AnimCurves.scratch;
  for (int32_t i = 0; i < n; ++i) b[i + 1] = CurveSample{m_points[i]->m_posx, (m_points[i]->m_value - lo) * scale};
  b[0] = b[1];
  b[n + 1] = b[n];
  const int32_t it = SplineIterations(m_iterations, n - 1, 1);
  auto spacing = [](const CurveSample& p, const CurveSample& q) {
    float d2 = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    if (d2 == 0.0f) d2 = 0.0001f;
    return std::pow(std::sqrt((double)d2), 0.5);
  };
  for (int32_t s = 0; s + 1 < n; ++s) {
    const CurveSample p0 = b[s], p1 = b[s + 1], p2 = b[s + 2], p3 = b[s + 3];
    const double t1 = spacing(p0, p1);
    const double t2 = t1 + spacing(p1, p2);
    const double t3 = t2 + spacing(p2, p3);
    if (it <= 0) continue;
    float prev = p1.x;
    for (int32_t j = 0; j < it; ++j) {
      const double t = t1 + (double)j * (t2 - t1) / (double)it;
      auto mix = [](double wa, const CurveSample& a, double wb, const CurveSample& c) {
        return CurveSample{(float)(wa * a.x + wb * c.x), (float)(wa * a.y + wb * c.y)};
      };
      const CurveSample a1 = mix((t1 - t) / t1, p0, t / t1, p1);
      const CurveSample a2 = mix((t2 - t) / (t2 - t1), p1, (t - t1) / (t2 - t1), p2);
      const CurveSample a3 = mix((t3 - t) / (t3 - t2), p2, (t - t2) / (t3 - t2), p3);
      const CurveSample b1 = mix((t2 - t) / t2, a1, t / t2, a2);
      const CurveSample b2 = mix((t3 - t) / (t3 - t1), a2, (t - t1) / (t3 - t1), a3);
      const CurveSample c = mix((t2 - t) / (t2 - t1), b1, (t - t1) / (t2 - t1), b2);
      float x = c.x > prev ? c.x : prev;
      if (!(p2.x > x)) x = p2.x;
      prev = x;
      CurveSample* out = AddSample();
      out->x = x;
      out->y = c.y * range + lo;
    }
  }
  CurveSample* last = AddSample();
  last->x = m_points[n - 1]->m_posx;
  last->y = m_points[n - 1]->m_value;
}

float CAnimCurveChannel::Evaluate(float x) {
  if (NeedsRebuild()) {
    RefreshPoints();
    // Current as of the last stamp handed out: a change made after this one takes the
    // counter's present value and so is seen as newer.
    const int32_t latest = g_Sequences.changeCounter - 1;
    if (latest > m_changeStamp) m_changeStamp = latest;
  }
  if (x < 0.0f) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  const int32_t n = m_sampleCount;
  // Fewer than two samples: no segment to follow, nothing read past the cache.
  if (n == 0) return 0.0f;
  if (n == 1) return m_samples[0].y;
  int32_t lo = 0, hi = n - 1, mid = hi / 2;
  while (mid != lo) {
    if (m_samples[mid].x <= x) {
      lo = mid;
    } else {
      hi = mid;
    }
    mid = (lo + hi) / 2;
  }
  const CurveSample& p = m_samples[mid];
  const CurveSample& q = m_samples[mid + 1];
  if (p.x == q.x) return p.y;
  return (x - p.x) / (q.x - p.x) * (q.y - p.y) + p.y;
}

CAnimCurve::CAnimCurve() {
  m_kind = OBJECT_KIND_ANIMCURVE;
  InitClass(&g_Sequences.prototypes[SEQPROTO_CURVE], "AnimationCurve", "AnimationCurvePrototype", kCurveProperties,
            2);
}

CAnimCurve::~CAnimCurve() {
  MemFree(m_name);
  MemFree(m_channels);
}

bool CAnimCurve::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  for (int32_t i = 0; i < m_channelCount; ++i) GCRemember(m_channels[i], false);
  return true;
}

void CAnimCurve::ClearWeakRefs() {
  // Still in the table only when its root went first (the table's reset).
  TakeOut(this, false);
  QXObjectBase::ClearWeakRefs();
}

void CAnimCurve::Refresh() {
  const int32_t s = m_changeStamp;
  for (int32_t i = 0; i < m_channelCount; ++i) {
    CAnimCurveChannel* ch = m_channels[i];
    if (ch && ch->EnsureFresh(s) && ch->m_changeStamp > m_changeStamp) m_changeStamp = ch->m_changeStamp;
  }
}

void CAnimCurve::SetChannels(CAnimCurveChannel* const* channels, int32_t count) {
  MemFree(m_channels);
  m_channels = (CAnimCurveChannel**)MemAllocZero_CodeMain(sizeof(CAnimCurveChannel*) * (size_t)(count > 0 ? count : 1));
  m_channelCount = count;
  for (int32_t i = 0; i < count; ++i) {
    m_channels[i] = channels[i];
    GC_WriteBarrier(this, channels[i]);
  }
}

// --- the table -------------------------------------------------------------------------------

CAnimCurve* CAnimCurveManager::CreateNew() {
  CAnimCurve* curve = new CAnimCurve();
  AnimCurveState& t = g_AnimCurves;
  if (t.count == t.capacity) {
    const int32_t grown = t.capacity ? t.capacity * 2 : 1;
    t.curves = (CAnimCurve**)MemRealloc_CodeMain(t.curves, sizeof(CAnimCurve*) * (size_t)grown);
    for (int32_t i = t.capacity; i < grown; ++i) t.curves[i] = nullptr;
    t.capacity = grown;
  }
  for (int32_t i = 0; i < t.capacity; ++i) {
    if (t.curves[i]) continue;
    t.curves[i] = curve;
    curve->m_index = i;
    ++t.count;
    GC_AddRoot(curve);
    return curve;
  }
  return nullptr;  // not reached: the table grew above
}

void CAnimCurveManager::Destroy(CAnimCurve* curve) {
  if (curve) TakeOut(curve, true);
}

CAnimCurve* CAnimCurveManager::GetCurve(int32_t index) {
  if (index < 0 || index >= g_AnimCurves.capacity) return nullptr;
  return g_AnimCurves.curves[index];
}

bool CAnimCurveManager::Exists(const QXObjectBase* obj) { return obj && SlotOf(obj) >= 0; }

bool AnimCurve_Exists(int32_t index) { return CAnimCurveManager::GetCurve(index) != nullptr; }

int32_t AnimCurve_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < g_AnimCurves.capacity; ++i) {
    CAnimCurve* c = g_AnimCurves.curves[i];
    if (c && c->m_name && std::strcmp(c->m_name, name) == 0) return i;
  }
  return -1;
}

const char* AnimCurve_Name(int32_t index) {
  CAnimCurve* c = CAnimCurveManager::GetCurve(index);
  return c ? c->m_name : nullptr;
}

void AnimCurve_FreeAll() {
  AnimCurveState& t = g_AnimCurves;
  for (int32_t i = 0; i < t.capacity; ++i) {
    if (t.curves[i]) ObjectContainer_Remove(t.curves[i]);
  }
  MemFree(t.curves);
  MemFree(t.scratch);
  t = AnimCurveState{};
}

// --- loading -------------------------------------------------------------------------------

namespace {
char* CopyText(const char* text) { return text ? MemoryManager_StrDup(text) : nullptr; }

// The channel records of a curve; the curve keeps what was read before a failure.
void ReadChannels(GameFileCursor& c, CAnimCurve* curve, uint32_t count) {
  curve->m_channels = (CAnimCurveChannel**)MemAllocZero_CodeMain(sizeof(CAnimCurveChannel*) * (count ? count : 1));
  curve->MarkChanged();
  for (uint32_t j = 0; j < count && c.Ok(); ++j) {
    CAnimCurveChannel* ch = new CAnimCurveChannel();
    curve->m_channels[curve->m_channelCount++] = ch;
    ch->m_name = CopyText(c.Text());
    ch->m_type = c.S32();
    ch->m_iterations = (int32_t)c.U32();
    const uint32_t points = c.Count(24);
    ch->m_points = (CCurvePoint**)MemAllocZero_CodeMain(sizeof(CCurvePoint*) * (points ? points : 1));
    ch->MarkChanged();
    for (uint32_t k = 0; k < points && c.Ok(); ++k) {
      CCurvePoint* p = new CCurvePoint();
      p->m_posx = c.F32();
      p->m_value = c.F32();
      p->m_inX = c.F32();
      p->m_inY = c.F32();
      p->m_outX = c.F32();
      p->m_outY = c.F32();
      p->MarkChanged();
      ch->m_points[ch->m_pointCount++] = p;
      GC_WriteBarrier(ch, p);
    }
    GC_WriteBarrier(curve, ch);
  }
}
}  // namespace

CAnimCurve* AnimCurve_LoadEmbedded(GameFileCursor& cursor, bool inTable) {
  cursor.U32();
  const uint32_t count = cursor.Count(16);
  if (!cursor.Ok()) return nullptr;
  CAnimCurve* curve = inTable ? CAnimCurveManager::CreateNew() : new CAnimCurve();
  ReadChannels(cursor, curve, count);
  if (!cursor.Ok()) {
    // The collector frees what was made once nothing holds it.
    if (inTable) CAnimCurveManager::Destroy(curve);
    return nullptr;
  }
  return curve;
}

bool AnimCurve_LoadChunk(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  c.U32();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the animation curve list holds fewer offsets than its count");
  if (g_AnimCurves.count > 0) {
    // Keys name asset curves by entry number, which only an empty table keeps.
    return GameFile_Damaged("the animation curves come after curves of another chunk");
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t offset = c.U32();
    CAnimCurve* curve = CAnimCurveManager::CreateNew();
    curve->m_fromGameData = true;
    // A missing record keeps the entry's number taken, by an empty curve.
    if (offset == 0) continue;
    GameFileCursor r(file, offset, file.Size());
    curve->m_name = CopyText(r.Text());
    r.U32();
    const uint32_t channels = r.Count(16);
    if (r.Ok()) ReadChannels(r, curve, channels);
    if (!r.Ok()) return GameFile_Damaged("animation curve %u lies outside the file", i);
  }
  return true;
}

// --- built-ins ---------------------------------------------------------------------------------

namespace {
bool CountIs(int argc, int wanted, const char* message) {
  if (argc == wanted) return true;
  ReportRuntimeError("%s", message);
  return false;
}

bool IsStruct(const RValue& v) { return RValue_Kind(v) == VALUE_OBJECT; }

// A curve argument: a curve struct, or the index of a curve of the table. A struct is
// taken as it is (it may be a curve outside the table); null for anything else.
CAnimCurve* CurveArg(const RValue* args, int i) {
  if (IsStruct(args[i])) return As<CAnimCurve>(args[i].pObj, OBJECT_KIND_ANIMCURVE);
  return CAnimCurveManager::GetCurve(QXGetArgInt32(args, i));
}

// The first channel with exactly this name, -1 for none.
int32_t ChannelByName(const CAnimCurve* curve, const char* name) {
  for (int32_t i = 0; name && i < curve->m_channelCount; ++i) {
    const CAnimCurveChannel* ch = curve->m_channels[i];
    if (ch && ch->m_name && std::strcmp(ch->m_name, name) == 0) return i;
  }
  return -1;
}

void F_AnimCurveCreate(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, -1);
  CAnimCurve* curve = CAnimCurveManager::CreateNew();
  if (!curve) {
    ReportRuntimeError("animcurve_create() - could not create new curve");
    return;
  }
  RValue_SetObject(&result, curve);
}

void F_AnimCurveDestroy(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "animcurve_destroy() - requires a curve ID or object")) return;
  CAnimCurve* curve = CurveArg(args, 0);
  if (!curve) {
    ReportRuntimeError("animcurve_destroy() - specified curve not valid");
    return;
  }
  if (curve->m_fromGameData) {
    ReportRuntimeError("animcurve_destroy() - can't delete a curve created in the IDE");
    return;
  }
  CAnimCurveManager::Destroy(curve);
}

void F_AnimCurveExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "animcurve_exists() - requires an animcurve ID or struct")) return;
  bool exists;
  if (IsStruct(args[0])) {
    CAnimCurve* curve = As<CAnimCurve>(args[0].pObj, OBJECT_KIND_ANIMCURVE);
    exists = curve && CAnimCurveManager::Exists(curve);
  } else {
    exists = AnimCurve_Exists(QXGetArgInt32(args, 0));
  }
  RValue_SetReal(&result, exists ? 1 : 0);
}

void F_AnimCurveGet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "animcurve_get() - requires a curve ID")) return;
  CAnimCurve* curve = CurveArg(args, 0);
  if (!curve) {
    ReportRuntimeError("animcurve_get() - specified curve not valid");
    return;
  }
  RValue_SetObject(&result, curve);
}

void F_AnimCurveGetChannel(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "animcurve_get_channel() - wrong number of arguments")) return;
  CAnimCurve* curve;
  if (IsStruct(args[0])) {
    curve = As<CAnimCurve>(args[0].pObj, OBJECT_KIND_ANIMCURVE);
    if (!curve) {
      ReportRuntimeError(
          "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
      return;
    }
  } else {
    curve = CAnimCurveManager::GetCurve(QXGetArgInt32(args, 0));
    if (!curve) return;
  }
  if (RValue_Kind(args[1]) == VALUE_STRING) {
    const int32_t i = ChannelByName(curve, QXGetArgString(args, 1));
    if (i >= 0) RValue_SetObject(&result, curve->m_channels[i]);
    return;
  }
  const int32_t i = QXGetArgInt32(args, 1);
  if (i < 0 || i >= curve->m_channelCount) {
    ReportRuntimeError("animcurve_get_channel() - specified channel index out of range");
    return;
  }
  if (!curve->m_channels[i]) {
    ReportRuntimeError("animcurve_get_channel() - specified channel is invalid");
    return;
  }
  RValue_SetObject(&result, curve->m_channels[i]);
}

void F_AnimCurveGetChannelIndex(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "animcurve_get_channel_index() - wrong number of arguments")) return;
  CAnimCurve* curve = CurveArg(args, 0);
  if (!curve) {
    ReportRuntimeError("animcurve_get() - specified curve not valid");
    return;
  }
  if (RValue_Kind(args[1]) != VALUE_STRING) {
    ReportRuntimeError("animcurve_get_channel() - second parameter must be channel name");
    return;
  }
  RValue_SetReal(&result, ChannelByName(curve, QXGetArgString(args, 1)));
}

void F_AnimCurveChannelNew(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetObject(&result, new CAnimCurveChannel());
}

void F_AnimCurvePointNew(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetObject(&result, new CCurvePoint());
}

void F_AnimCurveChannelEvaluate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, 0);
  if (!CountIs(argc, 2, "animcurvechannel_evaluate() - wrong number of arguments")) return;
  CAnimCurveChannel* ch =
      IsStruct(args[0]) ? As<CAnimCurveChannel>(args[0].pObj, OBJECT_KIND_ANIMCURVECHANNEL) : nullptr;
  if (!ch) {
    ReportRuntimeError("animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
    return;
  }
  RValue_SetReal(&result, ch->Evaluate(QXGetArgFloat(args, 1)));
}
}  // namespace

TRoutine AnimCurve_FindBuiltin(const char* name) {
  struct Entry {
    const char* name;
    TRoutine fn;
  };
  static const Entry kEntries[] = {
      {"animcurve_get", F_AnimCurveGet},
      {"animcurve_get_channel", F_AnimCurveGetChannel},
      {"animcurve_get_channel_index", F_AnimCurveGetChannelIndex},
      {"animcurve_channel_evaluate", F_AnimCurveChannelEvaluate},
      {"animcurve_create", F_AnimCurveCreate},
      {"animcurve_destroy", F_AnimCurveDestroy},
      {"animcurve_exists", F_AnimCurveExists},
      {"animcurve_channel_new", F_AnimCurveChannelNew},
      {"animcurve_point_new", F_AnimCurvePointNew},
  };
  for (const Entry& e : kEntries) {
    if (!std::strcmp(e.name, name)) return e.fn;
  }
  return nullptr;
}
