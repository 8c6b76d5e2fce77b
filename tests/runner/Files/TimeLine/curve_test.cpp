// Animation curves: evaluation of linear, bezier and catmull-rom channels through the
// sample cache, the cache's rebuild on change, the curve table, the script properties
// and the animcurve_ built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Run/GameFile.h"
#include "Files/Function/Function_Resource.h"
#include "Files/TimeLine/AnimCurve.h"
#include "fixtures/Builtins.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace {

using kwtest::Real;

std::string Raised(const std::function<void()>& fn) { return kwtest::RaisedMessage(fn, "(nothing)"); }

std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

class CurveTest : public kwtest::RunnerTest {
 protected:
  CurveTest() {
    // The table's roots live in the global root container.
    GC_CreateGlobals();
    Lines().clear();
    Console_SetLogCallback([](const char* text) { Lines().push_back(text); });
  }
  ~CurveTest() override { Console_SetLogCallback(nullptr); }

  // A channel of the type over points {x, y} (handles 0).
  static CAnimCurveChannel* Channel(int type, std::vector<std::pair<float, float>> points, int iterations = 16) {
    CAnimCurveChannel* ch = new CAnimCurveChannel();
    std::vector<CCurvePoint*> list;
    for (auto [x, y] : points) {
      CCurvePoint* p = new CCurvePoint();
      p->m_posx = x;
      p->m_value = y;
      list.push_back(p);
    }
    ch->SetPoints(list.data(), (int32_t)list.size());
    ch->m_type = type;
    ch->m_iterations = iterations;
    return ch;
  }
  // A curve of the table holding the channel, so that collections keep both.
  static CAnimCurve* InTable(CAnimCurveChannel* ch) {
    CAnimCurve* c = CAnimCurveManager::CreateNew();
    c->SetChannels(&ch, 1);
    return c;
  }
};

TEST_F(CurveTest, LinearChannelsInterpolateAndHoldTheirEnds) {
  CAnimCurveChannel* ch = Channel(0, {{0, 0}, {1, 10}});
  const std::pair<float, float> cases[] = {{0.25f, 2.5f}, {-3, 0}, {7, 10}, {0, 0}, {1, 10}};
  for (auto [x, y] : cases) EXPECT_FLOAT_EQ(ch->Evaluate(x), y) << x;
  // Two samples at one x: the search ends on the later one.
  EXPECT_FLOAT_EQ(Channel(0, {{0, 1}, {0.5f, 3}, {0.5f, 5}, {1, 5}})->Evaluate(0.5f), 5);
  // A type the table does not name samples linearly too.
  EXPECT_FLOAT_EQ(Channel(7, {{0, 0}, {1, 10}})->Evaluate(0.5f), 5);
}

TEST_F(CurveTest, BezierSamplesFollowTheCubicWeights) {
  CAnimCurveChannel* ch = Channel(2, {{0, 0}, {1, 10}});
  EXPECT_FLOAT_EQ(ch->Evaluate(0.5f), 5);
  ASSERT_EQ(ch->m_sampleCount, 33);
  for (int j = 0; j < 33; ++j) {
    const float t = j / 32.0f, u = 1 - t;
    // Zero handles put the inner control points on the ends: x = 3ut^2 + t^3.
    const float x = j == 32 ? 1 : 3 * u * t * t + t * t * t;
    EXPECT_NEAR(ch->m_samples[j].x, x, 1e-6) << j;
    EXPECT_NEAR(ch->m_samples[j].y, 10 * ch->m_samples[j].x, 1e-5) << j;
  }
  // Handles bend the segment: an out-handle straight up lifts its first half.
  CAnimCurveChannel* bent = Channel(2, {{0, 0}, {1, 0}});
  bent->m_points[0]->m_outX = 0.25f;
  bent->m_points[0]->m_outY = 4;
  EXPECT_GT(bent->Evaluate(0.25f), 0.5f);
  // Iterations of 0 or below: only the last point.
  for (int iterations : {0, -5, INT32_MIN + 4}) {
    CAnimCurveChannel* none = Channel(2, {{0, 0}, {1, 10}}, iterations);
    EXPECT_FLOAT_EQ(none->Evaluate(0.3f), 10);
    EXPECT_EQ(none->m_sampleCount, 1);
  }
}

TEST_F(CurveTest, CatmullRomStaysInsideEachSegmentAndKeepsNegativeValues) {
  CAnimCurveChannel* ch = Channel(1, {{0, 0}, {1, 1}});
  ch->Evaluate(0.5f);
  ASSERT_EQ(ch->m_sampleCount, 17);
  for (int j = 0; j < 17; ++j) {
    EXPECT_GE(ch->m_samples[j].x, 0) << j;
    EXPECT_LE(ch->m_samples[j].x, 1) << j;
    if (j > 0) EXPECT_GE(ch->m_samples[j].x, ch->m_samples[j - 1].x) << j;
  }
  EXPECT_FLOAT_EQ(ch->m_samples[16].x, 1);
  // All-negative values normalise by the lowest value and a range of 2, and come back.
  CAnimCurveChannel* low = Channel(1, {{0, -4}, {1, -2}});
  EXPECT_FLOAT_EQ(low->Evaluate(0), -4);
  EXPECT_FLOAT_EQ(low->Evaluate(1), -2);
  const float mid = low->Evaluate(0.5f);
  EXPECT_GT(mid, -4);
  EXPECT_LT(mid, -2);
  // Three points: two segments of 16 samples and the last point.
  CAnimCurveChannel* three = Channel(1, {{0, 0}, {0.5f, 8}, {1, 2}});
  EXPECT_FLOAT_EQ(three->Evaluate(0.5f), 8);
  EXPECT_EQ(three->m_sampleCount, 33);
}

TEST_F(CurveTest, ShortCachesNeverReadPastTheirSamples) {
  // No points, one point, and spline channels with one point (which log why).
  EXPECT_FLOAT_EQ(Channel(0, {})->Evaluate(0.5f), 0);
  EXPECT_FLOAT_EQ(Channel(0, {{0.3f, 7}})->Evaluate(0.9f), 7);
  EXPECT_FLOAT_EQ(Channel(2, {{0.3f, 7}})->Evaluate(0.9f), 0);
  EXPECT_FLOAT_EQ(Channel(1, {{0.3f, 7}})->Evaluate(0.9f), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Cannot evaluate bezier animation curve, a minimum of 2 points is required\n",
                         "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n"}));
  // An iteration count no rebuild can honour is held to the limits.
  CAnimCurveChannel* huge = Channel(2, {{0, 0}, {0.5f, 1}, {1, 0}}, 1 << 30);
  EXPECT_NEAR(huge->Evaluate(0.5f), 1, 1e-3);
  EXPECT_EQ(huge->m_sampleCount, 2 * 2 * ANIMCURVE_MAX_ITERATIONS + 1);
  std::vector<std::pair<float, float>> many;
  for (int i = 0; i <= 4096; ++i) many.push_back({i / 4096.0f, (float)(i % 2)});
  CAnimCurveChannel* dense = Channel(1, many, ANIMCURVE_MAX_ITERATIONS);
  dense->Evaluate(0.5f);
  EXPECT_LE(dense->m_sampleCount, ANIMCURVE_MAX_SAMPLES + 1);
  EXPECT_GE(dense->m_sampleCount, 4097);
}

TEST_F(CurveTest, AChangedPointRebuildsTheCacheAndReachesItsCurve) {
  CAnimCurveChannel* ch = Channel(0, {{0, 0}, {1, 10}});
  CAnimCurve* curve = InTable(ch);
  EXPECT_FLOAT_EQ(ch->Evaluate(0.5f), 5);
  curve->EnsureFresh(curve->m_changeStamp);
  const int32_t seen = curve->m_changeStamp;
  EXPECT_FALSE(curve->EnsureFresh(seen));
  ch->m_points[1]->m_value = 20;
  ch->m_points[1]->MarkChanged();
  EXPECT_FLOAT_EQ(ch->Evaluate(0.5f), 10);  // rebuilt
  EXPECT_TRUE(curve->EnsureFresh(seen));
  // Nothing changed since: the cache stays and the curve reports nothing new.
  const int32_t now = curve->m_changeStamp;
  EXPECT_FALSE(ch->NeedsRebuild());
  EXPECT_FALSE(curve->EnsureFresh(now));
}

TEST_F(CurveTest, TheTableReusesFreedSlotsAndFindsByName) {
  CAnimCurve* a = CAnimCurveManager::CreateNew();
  CAnimCurve* b = CAnimCurveManager::CreateNew();
  a->m_name = MemoryManager_StrDup("a");
  b->m_name = MemoryManager_StrDup("b");
  EXPECT_EQ(a->m_index, 0);
  EXPECT_EQ(b->m_index, 1);
  CAnimCurveManager::Destroy(a);
  EXPECT_FALSE(CAnimCurveManager::Exists(a));
  EXPECT_EQ(AnimCurve_Find("b"), 1);
  EXPECT_EQ(AnimCurve_Find("a"), -1);
  EXPECT_EQ(CAnimCurveManager::CreateNew()->m_index, 0);
  EXPECT_EQ(g_AnimCurves.capacity, 2);
  EXPECT_EQ(AnimCurve_Name(1), std::string("b"));
  EXPECT_EQ(AnimCurve_Name(0), nullptr);
  EXPECT_EQ(CAnimCurveManager::GetCurve(2), nullptr);
  EXPECT_EQ(CAnimCurveManager::GetCurve(-1), nullptr);
  // Out of the table, nothing holds the first curve: the collector frees it.
  GC_CollectAll();
  EXPECT_EQ(g_AnimCurves.count, 2);
}

// --- properties --------------------------------------------------------------------------------

class CurvePropertyTest : public CurveTest {
 protected:
  static void Get(QXObjectBase* obj, const char* name, RValue* out, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder target;
    RValue_SetObject(target.get(), obj);
    Variable_GetOnTarget(target.get(), Variable_GetOrAddId(name), index, out, nullptr, nullptr);
  }
  static void Set(QXObjectBase* obj, const char* name, RValue* value, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder target;
    RValue_SetObject(target.get(), obj);
    Variable_SetOnTarget(target.get(), Variable_GetOrAddId(name), index, value);
  }
  static void SetReal(QXObjectBase* obj, const char* name, double v) {
    RValueHolder value;
    RValue_SetReal(value.get(), v);
    Set(obj, name, value.get());
  }
  // An array value of object references.
  static void ArrayOf(RValue* out, std::vector<QXObjectBase*> objects) {
    MakeArrayOfObjects(out, objects.data(), (int32_t)objects.size());
  }
};

TEST_F(CurvePropertyTest, PropertiesReadAndWriteTheFields) {
  CAnimCurveChannel* ch = Channel(0, {{0, 0}, {1, 10}});
  CAnimCurve* curve = InTable(ch);
  RValueHolder out;
  RValueHolder text;
  RValue_SetStringCopy(text.get(), "ease");
  Set(curve, "name", text.get());
  EXPECT_STREQ(curve->m_name, "ease");
  Get(curve, "channels", out.get());
  ASSERT_EQ(RValue_Kind(out.get()), VALUE_ARRAY);
  EXPECT_EQ(((RefDynamicArrayOfRValue*)out.get()->ptr)->m_length, 1);
  Get(curve, "channels", out.get(), 0);
  EXPECT_EQ(out.get()->pObj, ch);

  EXPECT_FLOAT_EQ(ch->Evaluate(0.5f), 5);
  SetReal(ch, "type", 2);
  EXPECT_EQ(ch->m_type, 2);
  EXPECT_EQ(ch->m_sampleCount, 0);  // cleared with the change
  SetReal(ch, "iterations", 4);
  EXPECT_EQ(ch->m_iterations, 4);
  EXPECT_FLOAT_EQ(ch->Evaluate(1), 10);
  EXPECT_EQ(ch->m_sampleCount, 9);
  Get(ch, "iterations", out.get());
  EXPECT_EQ(out.get()->val, 4);

  SetReal(ch->m_points[1], "value", 30);
  Get(ch->m_points[1], "value", out.get());
  EXPECT_EQ(out.get()->val, 30);
  EXPECT_FLOAT_EQ(ch->Evaluate(1), 30);  // the point's change rebuilt the cache

  // Points given whole, one point twice.
  CCurvePoint* p = new CCurvePoint();
  p->m_posx = 0.5f;
  p->m_value = 1;
  ArrayOf(out.get(), {p, p});
  Set(ch, "points", out.get());
  EXPECT_EQ(ch->m_pointCount, 2);
  EXPECT_EQ(ch->m_points[1], p);
}

TEST_F(CurvePropertyTest, MisusedPropertiesRaiseAndChangeNothing) {
  CAnimCurveChannel* ch = Channel(0, {{0, 0}, {1, 10}});
  CAnimCurveChannel* other = Channel(0, {});
  CAnimCurve* curve = InTable(ch);
  curve->SetChannels(std::vector<CAnimCurveChannel*>{ch, other}.data(), 2);
  RValueHolder out;
  EXPECT_EQ(Raised([&] { Get(curve, "channels", out.get(), 5); }),
            "Trying to access entry 5 in an array with 2 elements");
  EXPECT_EQ(Raised([&] { Get(ch, "type", out.get(), 1); }), "trying to index a property which is not an array");
  ArrayOf(out.get(), {other});
  EXPECT_EQ(Raised([&] { Set(ch, "points", out.get()); }), "Entry 0 in array passed to points property is not a point");
  EXPECT_EQ(ch->m_pointCount, 2);
  EXPECT_EQ(Raised([&] { Set(ch, "points", out.get(), 0); }),
            "Can't currently set an individual element of the points property");
  ArrayOf(out.get(), {ch->m_points[0]});
  EXPECT_EQ(Raised([&] { Set(curve, "channels", out.get()); }),
            "Entry 0 in array passed to channels property is not an animation curve channel");
  EXPECT_EQ(curve->m_channelCount, 2);
  // Something that is not an array is ignored.
  RValue_SetReal(out.get(), 3);
  EXPECT_EQ(Raised([&] { Set(curve, "channels", out.get()); }), "(nothing)");
  EXPECT_EQ(curve->m_channelCount, 2);
}

// --- built-ins -------------------------------------------------------------------------------

class CurveBuiltinTest : public CurveTest {
 protected:
  CurveBuiltinTest() {
    g_GameFile.modernRuntime = true;
    Resource_RegisterFunctions();
  }
  // Calls a built-in by name with the arguments; the result's copy in out.
  static void Call(const char* name, std::vector<RValue> args, RValue* out) {
    int index = -1;
    ASSERT_TRUE(Function_ResolveName(name, &index)) << name;
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    Builtin_CallByIndex(nullptr, nullptr, out, (int)args.size(), index, pointers.data());
  }
  static RValue Obj(QXObjectBase* obj) {
    RValue r;
    RValue_InitUndefined(&r);
    RValue_SetObject(&r, obj);
    return r;
  }
};

TEST_F(CurveBuiltinTest, CurvesAreMadeFoundAndDestroyed) {
  RValueHolder out;
  Call("animcurve_create", {}, out.get());
  ASSERT_EQ(RValue_Kind(out.get()), VALUE_OBJECT);
  CAnimCurve* made = static_cast<CAnimCurve*>(out.get()->pObj);
  EXPECT_EQ(made->m_index, 0);
  CAnimCurve* loaded = CAnimCurveManager::CreateNew();
  loaded->m_fromGameData = true;

  Call("animcurve_exists", {Real(0)}, out.get());
  EXPECT_EQ(out.get()->val, 1);
  Call("animcurve_get", {Real(1)}, out.get());
  EXPECT_EQ(out.get()->pObj, loaded);
  EXPECT_EQ(Raised([&] { Call("animcurve_get", {Real(7)}, out.get()); }), "animcurve_get() - specified curve not valid");
  EXPECT_EQ(Raised([&] { Call("animcurve_destroy", {Obj(loaded)}, out.get()); }),
            "animcurve_destroy() - can't delete a curve created in the IDE");
  EXPECT_TRUE(CAnimCurveManager::Exists(loaded));
  Call("animcurve_destroy", {Real(0)}, out.get());
  Call("animcurve_exists", {Real(0)}, out.get());
  EXPECT_EQ(out.get()->val, 0);
  Call("animcurve_exists", {Obj(made)}, out.get());
  EXPECT_EQ(out.get()->val, 0);  // the struct is no longer in the table
  EXPECT_EQ(Raised([&] { Call("animcurve_destroy", {Real(0)}, out.get()); }),
            "animcurve_destroy() - specified curve not valid");
}

TEST_F(CurveBuiltinTest, ChannelsAreFoundByNameOrIndexAndEvaluated) {
  CAnimCurveChannel* ch = Channel(0, {{0, 0}, {1, 10}});
  ch->m_name = MemoryManager_StrDup("Alpha");
  CAnimCurve* curve = InTable(ch);
  RValueHolder out;
  RValue name;
  RValue_InitUndefined(&name);
  RValue_SetStringCopy(&name, "Alpha");
  RValue lower;
  RValue_InitUndefined(&lower);
  RValue_SetStringCopy(&lower, "alpha");

  Call("animcurve_get_channel", {Obj(curve), name}, out.get());
  EXPECT_EQ(out.get()->pObj, ch);
  Call("animcurve_get_channel", {Real(0), lower}, out.get());
  EXPECT_EQ(out.get()->val, -1);  // names count case
  Call("animcurve_get_channel_index", {Real(0), name}, out.get());
  EXPECT_EQ(out.get()->val, 0);
  // A missing curve: -1 quietly from one, an error from the other.
  EXPECT_EQ(Raised([&] { Call("animcurve_get_channel", {Real(9), Real(0)}, out.get()); }), "(nothing)");
  EXPECT_EQ(out.get()->val, -1);
  EXPECT_EQ(Raised([&] { Call("animcurve_get_channel_index", {Real(9), name}, out.get()); }),
            "animcurve_get() - specified curve not valid");
  EXPECT_EQ(Raised([&] { Call("animcurve_get_channel", {Real(0), Real(1)}, out.get()); }),
            "animcurve_get_channel() - specified channel index out of range");
  EXPECT_EQ(Raised([&] { Call("animcurve_get_channel", {Obj(ch), Real(0)}, out.get()); }),
            "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");

  Call("animcurve_channel_evaluate", {Obj(ch), Real(0.25)}, out.get());
  EXPECT_DOUBLE_EQ(out.get()->val, 2.5);
  EXPECT_EQ(Raised([&] { Call("animcurve_channel_evaluate", {Obj(curve), Real(0)}, out.get()); }),
            "animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
  Call("animcurve_point_new", {}, out.get());
  EXPECT_EQ(out.get()->pObj->m_kind, OBJECT_KIND_ANIMCURVEPOINT);
  Call("animcurve_channel_new", {}, out.get());
  EXPECT_EQ(static_cast<CAnimCurveChannel*>(out.get()->pObj)->m_iterations, 16);
  RValue_Destroy(&name);
  RValue_Destroy(&lower);
}

}  // namespace
