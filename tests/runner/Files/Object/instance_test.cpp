// The instance record: built-in fields, setters and their side effects, activation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Object/SpatialIndex.h"
#include "fixtures/Fakes.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/MiniWorld.h"

using kwtest::MiniWorld;

namespace {
class InstanceTest : public ::testing::Test {
 protected:
  MiniWorld world;
  int plain = world.AddObject("plain");
  void SetUp() override { world.Link(); }
  CInstance* Make() { return world.Create(plain); }
};

TEST_F(InstanceTest, VelocityGivesDirectionAndSpeed) {
  struct Case {
    float h, v, direction, speed;
  } cases[] = {
      {0, 0, 0, 0}, {0, 3, 270, 3}, {0, -4, 90, 4}, {1, 1, 315, 1.4142135f}, {-2, 0, 180, 2}, {1, -1, 45, 1.4142135f},
  };
  for (const Case& c : cases) {
    CInstance* inst = Make();
    inst->m_instFlags &= ~INSTFLAG_BBOX_DIRTY;
    inst->SetHspeed(c.h);
    inst->SetVspeed(c.v);
    EXPECT_EQ(inst->direction, c.direction) << c.h << "," << c.v;
    EXPECT_EQ(inst->speed, c.speed) << c.h << "," << c.v;
    if (c.h != 0 || c.v != 0) {
      EXPECT_TRUE(inst->m_instFlags & INSTFLAG_BBOX_DIRTY);
    }
  }
}

TEST_F(InstanceTest, DirectionIsNormalisedAndSpeedGivesSnappedVelocity) {
  struct Case {
    float set, stored;
  } cases[] = {{-90, 270}, {720, 0}, {450, 90}, {-720.5f, 359.5f}, {359, 359}};
  CInstance* inst = Make();
  for (const Case& c : cases) {
    inst->SetDirection(c.set);
    EXPECT_EQ(inst->direction, c.stored) << c.set;
  }
  inst->SetDirection(90);
  inst->SetSpeed(3);
  // cos of 90 degrees in single precision is a tiny negative number: it is snapped.
  EXPECT_EQ(inst->hspeed, 0.0f);
  EXPECT_FALSE(std::signbit(inst->hspeed));
  EXPECT_EQ(inst->vspeed, -3.0f);
  inst->SetDirection(180);
  EXPECT_EQ(inst->hspeed, -3.0f);
  EXPECT_EQ(inst->vspeed, 0.0f);
}

// Whether the instance was queued for a collision refresh since the last call.
bool TakeRefresh(CInstance* inst) {
  const bool queued = Instance_OnRefreshList(inst);
  Instance_UnlinkFromRefreshList(inst);
  return queued;
}

TEST_F(InstanceTest, TransformSettersTouchNothingWhenTheValueIsUnchanged) {
  world.Object(plain)->m_flags |= OBJECTFLAG_COLLIDABLE;
  CInstance* inst = Make();
  ASSERT_TRUE(inst->m_instFlags & INSTFLAG_SIMPLE_DRAW);
  inst->m_instFlags &= ~INSTFLAG_BBOX_DIRTY;
  TakeRefresh(inst);

  inst->SetImageXScale(1);
  inst->SetImageAngle(0);
  EXPECT_FALSE(inst->m_instFlags & INSTFLAG_BBOX_DIRTY);
  EXPECT_FALSE(TakeRefresh(inst));

  inst->SetImageXScale(2);
  EXPECT_TRUE(inst->m_instFlags & INSTFLAG_BBOX_DIRTY);
  EXPECT_FALSE(inst->m_instFlags & INSTFLAG_SIMPLE_DRAW);
  EXPECT_TRUE(TakeRefresh(inst));
  inst->SetImageXScale(1);
  EXPECT_TRUE(inst->m_instFlags & INSTFLAG_SIMPLE_DRAW);
  EXPECT_TRUE(TakeRefresh(inst));

  // A NaN always counts as a change.
  inst->SetImageYScale(NAN);
  EXPECT_TRUE(TakeRefresh(inst));
  inst->SetImageYScale(NAN);
  EXPECT_TRUE(TakeRefresh(inst));
}

TEST_F(InstanceTest, CollisionRefreshOnlyForInstancesThatTakePartInCollisions) {
  CInstance* loner = Make();
  TakeRefresh(loner);
  loner->SetPosition(5, 5);
  EXPECT_FALSE(TakeRefresh(loner));
  loner->m_instFlags |= INSTFLAG_SOLID;
  loner->SetPosition(6, 5);
  EXPECT_TRUE(TakeRefresh(loner));
  loner->SetPosition(6, 5);  // unchanged: nothing
  EXPECT_FALSE(TakeRefresh(loner));
}

TEST_F(InstanceTest, SpriteChangeResetsTheFrameOnlyWhenTheNewSpriteHasTooFewFrames) {
  kwtest::InstallSprites();
  kwtest::AddSprite(0, 0, 0, 0);
  kwtest::AddSprite(0, 0, 0, 0, 0, 0, SPRITE_COLLISION_BOX, 3);
  kwtest::AddSprite(0, 0, 0, 0, 0, 0, SPRITE_COLLISION_BOX, 10);
  CInstance* inst = Make();
  inst->SetSpriteIndex(2);
  inst->image_index = 5.5f;
  inst->SetSpriteIndex(1);
  EXPECT_EQ(inst->image_index, 0.0f);
  inst->image_index = 2.9f;
  inst->SetSpriteIndex(2);
  EXPECT_EQ(inst->image_index, 2.9f);
  inst->SetSpriteIndex(7);  // no such sprite: no frames
  EXPECT_EQ(inst->image_index, 0.0f);
  EXPECT_EQ(inst->m_cachedFrameCount, -1.0f);
  kwtest::UninstallSprites();
}

TEST_F(InstanceTest, AlarmsAndThePathRecord) {
  CInstance* inst = Make();
  for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i) EXPECT_EQ(inst->alarm[i], -1);
  inst->SetAlarm(11, 4);
  inst->SetAlarm(12, 9);
  inst->SetAlarm(-1, 9);
  EXPECT_EQ(inst->GetAlarm(11), 4);
  EXPECT_EQ(inst->GetAlarm(12), -1);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(inst->alarm[i], -1);

  EXPECT_EQ(inst->m_pPathState, nullptr);
  inst->SetPathPosition(1.5f);
  ASSERT_NE(inst->m_pPathState, nullptr);
  EXPECT_EQ(inst->m_pPathState->path_position, 1.0f);
  EXPECT_EQ(inst->m_pPathState->path_index, -1);
  EXPECT_EQ(inst->m_pPathState->timeline_index, -1);
  EXPECT_EQ(inst->m_pPathState->timeline_speed, 1.0f);
  inst->SetPathPositionPrevious(-2);
  EXPECT_EQ(inst->m_pPathState->path_positionprevious, 0.0f);
}

TEST_F(InstanceTest, TheObjectGivesFlagsDepthAndMask) {
  int wall = world.AddObject("wall");
  CObject* o = world.Object(wall);
  o->m_flags = OBJECTFLAG_SOLID | OBJECTFLAG_PERSISTENT | OBJECTFLAG_MANAGED | OBJECTFLAG_MAY_COLLIDE;
  o->m_depth = -20;
  o->m_mask = 4;
  CInstance* inst = world.Create(wall, 3, 4);
  EXPECT_EQ(inst->depth, 0.0f);  // created at depth 0
  EXPECT_EQ(inst->mask_index, 4);
  EXPECT_EQ(inst->m_instFlags & (INSTFLAG_SOLID | INSTFLAG_VISIBLE | INSTFLAG_PERSISTENT | INSTFLAG_MANAGED),
            INSTFLAG_SOLID | INSTFLAG_PERSISTENT | INSTFLAG_MANAGED);
  EXPECT_EQ(inst->xstart, 3.0f);
  EXPECT_EQ(inst->yprevious, 4.0f);
  EXPECT_EQ(inst->gravity_direction, 270.0f);
  CInstance* byObject = world.Room().CreateInstance(0, 0, wall);
  EXPECT_EQ(byObject->depth, -20.0f);

  // An object index that names no object: index -1 is kept as 0, and no object.
  CInstance* orphan = new CInstance(1, 2, 5, -1, true);
  EXPECT_EQ(orphan->object_index, 0);
  EXPECT_EQ(orphan->m_pObject, nullptr);
  EXPECT_EQ(orphan->m_instFlags & INSTFLAG_INACTIVE_MASK, 0u);
  delete orphan;
}

TEST_F(InstanceTest, DeactivationMovesTheInstanceBetweenTheRoomsLists) {
  CInstance* a = Make();
  CInstance* b = Make();
  g_Instances.activeListDirty = g_Instances.deactivatedListDirty = false;
  a->Deactivate();
  EXPECT_FALSE(a->IsActive());
  EXPECT_TRUE(g_Instances.activeListDirty && g_Instances.deactivatedListDirty);
  EXPECT_EQ(g_Instances.pendingActivation.count, 1);
  world.Room().ApplyPendingActivations();
  EXPECT_EQ(world.Room().m_active.head, b);
  EXPECT_EQ(world.Room().m_deactivated.head, a);
  EXPECT_TRUE(a->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST);

  a->Activate();
  EXPECT_TRUE(a->IsActive());
  world.Room().ApplyPendingActivations();
  EXPECT_EQ(world.Room().m_deactivated.count, 0);
  EXPECT_EQ(world.Room().m_active.tail, a);
  EXPECT_EQ(g_Instances.pendingActivation.count, 0);

  // SetDeactivated changes the flag alone.
  g_Instances.activeListDirty = false;
  b->SetDeactivated(true);
  b->SetDeactivated(true);
  EXPECT_TRUE(g_Instances.activeListDirty);
  EXPECT_EQ(g_Instances.pendingActivation.count, 0);
}
}  // namespace

namespace {
bool ReadVariable(CInstance* inst, int id, double* out) {
  RValue v;
  RValue_InitUndefined(&v);
  const bool found = Variable_GetOnInstance(inst, id, ARRAY_INDEX_NO_INDEX, &v, false, false) && RValue_Kind(&v) == VALUE_REAL;
  if (found) *out = v.val;
  RValue_FreeIfCounted(&v);
  return found;
}

TEST_F(InstanceTest, AVariableReadAfterItsRemovalIsGoneAndItsNewSlotIsFound) {
  CInstance* inst = Make();
  // Ids 4 apart share an entry of the instance's small cache of slots.
  const int hp = Variable_GetOrAddId("hp");
  int twin = hp;
  for (int n = 0; twin == hp || (twin & 3) != (hp & 3); ++n) twin = Variable_GetOrAddId(("twin" + std::to_string(n)).c_str());
  RValue_SetReal(inst->GetVarRefForWrite(hp), 7);
  RValue_SetReal(inst->GetVarRefForWrite(twin), 8);
  double v = 0;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(ReadVariable(inst, hp, &v));
    EXPECT_EQ(v, 7);
    ASSERT_TRUE(ReadVariable(inst, twin, &v));
    EXPECT_EQ(v, 8);
  }
  EXPECT_TRUE(inst->RemoveSlot(hp));
  EXPECT_FALSE(ReadVariable(inst, hp, &v));
  EXPECT_EQ(inst->FindSlot(hp), nullptr);
  RValue_SetReal(inst->GetVarRefForWrite(hp), 9);
  ASSERT_TRUE(ReadVariable(inst, hp, &v));
  EXPECT_EQ(v, 9);
  EXPECT_EQ(inst->GetVarRef(hp), inst->FindSlot(hp));
  ASSERT_TRUE(ReadVariable(inst, twin, &v));
  EXPECT_EQ(v, 8);
}
}  // namespace

namespace {
// The first variables live in the record, the rest in the slot pool: values and slot
// addresses hold whichever a slot is, a removed slot's storage serves the next
// variable, and the collector thread's free moves a record's string out before the
// record goes.
TEST_F(InstanceTest, VariablesInTheRecordAndThePoolKeepTheirSlotsAndValues) {
  CInstance* inst = Make();
  std::vector<int> ids;
  std::vector<RValue*> slots;
  for (int n = 0; n < CInstance::kInlineSlots + 3; ++n) {
    ids.push_back(Variable_GetOrAddId(("inl" + std::to_string(n)).c_str()));
    slots.push_back(inst->GetVarRefForWrite(ids.back()));
    RValue_SetReal(slots.back(), n);
  }
  int inRecord = 0;
  for (RValue* s : slots) inRecord += inst->IsInlineSlot(s) ? 1 : 0;
  EXPECT_EQ(inRecord, CInstance::kInlineSlots);

  ASSERT_TRUE(inst->IsInlineSlot(slots[1]));
  EXPECT_TRUE(inst->RemoveSlot(ids[1]));
  const int fresh = Variable_GetOrAddId("inl_fresh");
  EXPECT_EQ(inst->GetVarRefForWrite(fresh), slots[1]);  // the freed storage, made unset
  EXPECT_EQ(RValue_Kind(slots[1]), VALUE_UNSET);
  for (size_t n = 0; n < ids.size(); ++n) {
    if (n == 1) continue;
    EXPECT_EQ(inst->FindSlot(ids[n]), slots[n]) << n;
    double v = -1;
    ASSERT_TRUE(ReadVariable(inst, ids[n], &v)) << n;
    EXPECT_EQ(v, (double)n);
  }

  RefString* text = RefString::MakeN("kept", 4);  // the test's count
  RValue_SetStringRecord(slots[0], text);          // and the value's
  ASSERT_EQ(text->m_refCount, 2);
  world.Room().DetachInstance(inst);
  inst->Unlink();
  inst->m_unlinked = true;
  GC_FreeOnThread(inst);
  EXPECT_EQ(text->m_refCount, 2);  // queued, not yet released
  GC_ApplyDeferredReleases();
  EXPECT_EQ(text->m_refCount, 1);
  EXPECT_STREQ(text->Text(), "kept");
  text->DecRef();
}
}  // namespace
