// The instance save record, copying instances and the small instance services.
#include <cmath>
#include <string>

#include "CollisionWorld.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Serialise.h"
#include "Files/Code/Variable.h"
#include "Files/Object/InstanceServices.h"

namespace {
using colltest::AddSprite;

class SaveTest : public colltest::CollisionTest {
 protected:
  int thing = world.AddObject("thing");
  int pair = world.AddObject("pair");
  int sprite = AddSprite(0, 0, 9, 9);
  int hp = Variable_GetOrAddId("hp");
  int label = Variable_GetOrAddId("label");
  void SetUp() override {
    world.Handle(pair, EVENT_COLLISION, thing);
    world.Link();
  }

  CInstance* Filled() {
    CInstance* inst = Make(thing, 12.5f, -3, sprite);
    inst->image_index = 2;
    inst->image_speed = 0.5f;
    inst->SetImageXScale(-2);
    inst->image_alpha = 0.25f;
    inst->image_blend = 0x123456;
    inst->depth = -7;
    inst->SetHspeed(3);
    inst->SetVspeed(-4);
    inst->gravity = 0.5f;
    inst->SetAlarm(0, 30);
    inst->SetAlarm(11, 2);
    inst->m_layerId = 9;
    CInstancePathState* p = inst->PathState();
    p->path_index = 4;
    p->path_speed = 2;
    p->path_scale = 1.5f;
    p->path_endaction = 3;
    p->path_xstart = 100;
    p->path_ystart = 60;
    p->timeline_index = 6;
    inst->SetPathPosition(0.25f);
    RValue_SetReal(inst->GetVarRefForWrite(hp), 42);
    RValue_SetStringCopy(inst->GetVarRefForWrite(label), "boss");
    return inst;
  }

  static double Real(CInstance* inst, int id) { return inst->FindSlot(id)->val; }
};

TEST_F(SaveTest, TheRecordRoundTrips) {
  CInstance* source = Filled();
  IBuffer buffer(16, BUFFER_GROW, 1);
  source->WriteToBuffer(&buffer);
  EXPECT_FALSE(source->m_instFlags & INSTFLAG_BBOX_DIRTY);

  CInstance* target = world.Create(thing, 0, 0);
  buffer.Seek(BUFFER_SEEK_START, 0);
  ASSERT_TRUE(target->ReadFromBuffer(&buffer, true));
  EXPECT_EQ(buffer.m_position, buffer.m_usedSize);
  EXPECT_EQ(target->id, source->id);
  EXPECT_EQ(target->object_index, thing);
  EXPECT_EQ(target->sprite_index, sprite);
  EXPECT_EQ(target->image_index, 2);
  EXPECT_EQ(target->image_xscale, -2);
  EXPECT_EQ(target->image_alpha, 0.25f);
  EXPECT_EQ(target->image_blend, 0x123456u);
  EXPECT_EQ(target->depth, -7);
  EXPECT_EQ(target->x, 12.5f);
  EXPECT_EQ(target->y, -3);
  EXPECT_EQ(target->hspeed, 3);
  EXPECT_EQ(target->speed, 5);
  EXPECT_EQ(target->gravity, 0.5f);
  EXPECT_EQ(target->bbox_left, source->bbox_left);
  EXPECT_EQ(target->bbox_right, source->bbox_right);
  EXPECT_EQ(target->bbox_bottom, source->bbox_bottom);
  EXPECT_EQ(target->alarm[0], 30);
  EXPECT_EQ(target->alarm[11], 2);
  EXPECT_EQ(target->alarm[5], -1);
  EXPECT_EQ(target->m_layerId, 9);
  ASSERT_NE(target->m_pPathState, nullptr);
  EXPECT_EQ(target->m_pPathState->path_index, 4);
  EXPECT_EQ(target->m_pPathState->path_position, 0.25f);
  EXPECT_EQ(target->m_pPathState->path_scale, 1.5f);
  EXPECT_EQ(target->m_pPathState->path_endaction, 3);
  EXPECT_EQ(target->m_pPathState->path_xstart, 100);
  EXPECT_EQ(target->m_pPathState->timeline_index, 6);
  EXPECT_EQ(Real(target, hp), 42);
  EXPECT_STREQ(QXGetArgString(target->FindSlot(label), 0), "boss");
  EXPECT_EQ(world.Object(thing)->m_instances.count, 2);
}

TEST_F(SaveTest, RecordsWithoutVariablesOrPathAndFlagsKeptByTheReader) {
  CInstance* plain = Make(thing, 1, 2, sprite);
  IBuffer buffer(16, BUFFER_GROW, 1);
  plain->WriteToBuffer(&buffer);
  // The record ends with the layer id and a variable count of 0.
  buffer.Seek(BUFFER_SEEK_START, buffer.m_usedSize - 4);
  EXPECT_EQ(Buffer_ReadInt32Value(&buffer), 0);

  CInstance* reader = Make(thing, 0, 0, sprite);
  reader->PathState()->path_speed = 7;
  reader->m_instFlags |= INSTFLAG_ON_LAYER;
  const bool inTree = reader->m_instFlags & INSTFLAG_IN_COLLISION_TREE;
  buffer.Seek(BUFFER_SEEK_START, 0);
  ASSERT_TRUE(reader->ReadFromBuffer(&buffer, true));
  EXPECT_EQ(reader->m_pPathState->path_speed, 7);  // no path in the record: untouched
  EXPECT_TRUE(reader->m_instFlags & INSTFLAG_ON_LAYER);
  EXPECT_EQ((reader->m_instFlags & INSTFLAG_IN_COLLISION_TREE) != 0, inTree);

  // A deactivated record does not join its object's lists.
  plain->m_instFlags |= INSTFLAG_DEACTIVATED;
  IBuffer asleep(16, BUFFER_GROW, 1);
  plain->WriteToBuffer(&asleep);
  CInstance* late = new CInstance(0, 0, 999999, -1, false);
  asleep.Seek(BUFFER_SEEK_START, 0);
  const int before = world.Object(thing)->m_instances.count;
  ASSERT_TRUE(late->ReadFromBuffer(&asleep, true));
  EXPECT_EQ(late->object_index, thing);
  EXPECT_TRUE(late->m_instFlags & INSTFLAG_DEACTIVATED);
  EXPECT_EQ(world.Object(thing)->m_instances.count, before);
  world.Room().AddInstance(late);
}

TEST_F(SaveTest, ARecordCutShortIsRefusedAtEveryLength) {
  CInstance* source = Filled();
  // A buffer string read at the very end takes what is left without its zero byte,
  // so the record ends with numbers here.
  RValue_SetReal(source->GetVarRefForWrite(label), 3);
  IBuffer full(16, BUFFER_GROW, 1);
  source->WriteToBuffer(&full);
  CInstance* reader = world.Create(thing, 0, 0);
  for (int length = 0; length < full.m_usedSize; ++length) {
    IBuffer cut(length > 0 ? length : 1, BUFFER_FIXED, 1);
    full.Copy(0, length, &cut, 0);
    if (length == 0) cut.Resize(0);
    std::string message = "(no error)";
    try {
      EXPECT_FALSE(reader->ReadFromBuffer(&cut, false)) << length;
    } catch (const QXKTSException& e) {
      message = e.Message();
    }
    EXPECT_NE(message, "(no error)") << length;
  }
}

TEST_F(SaveTest, CopiesGetANewIdAndTheSourcesState) {
  CInstance* source = Filled();
  source->m_instFlags |= INSTFLAG_ON_LAYER;
  ASSERT_TRUE(source->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
  CInstance* copy = Instance_Copy(source, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, source->id);
  EXPECT_EQ(CInstance_FindById(copy->id), copy);
  EXPECT_EQ(copy->x, source->x);
  EXPECT_EQ(copy->image_xscale, -2);
  EXPECT_EQ(copy->alarm[0], 30);
  EXPECT_EQ(copy->m_pPathState->path_position, 0.25f);
  // The path keeps its origin, so the copy follows it from where the source does.
  EXPECT_EQ(copy->m_pPathState->path_xstart, 100);
  EXPECT_EQ(copy->m_pPathState->path_ystart, 60);
  EXPECT_FALSE(copy->m_instFlags & INSTFLAG_ON_LAYER);
  EXPECT_EQ(world.Room().m_active.tail, copy);
  EXPECT_EQ(world.Object(thing)->m_instances.count, 2);
  // Own variables: changing the copy's leaves the source's alone.
  EXPECT_EQ(Real(copy, hp), 42);
  RValue_SetReal(copy->GetVarRefForWrite(hp), 1);
  EXPECT_EQ(Real(source, hp), 42);
  // The copy stands in the index on its own.
  RTreeRect r;
  EXPECT_TRUE(Instance_GetRTree()->FindByScan(copy, &r));
  EXPECT_TRUE(copy->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
}

TEST_F(SaveTest, CopyingOverAnIndexedInstanceKeepsItsIndexEntryTracked) {
  CInstance* indexed = Make(pair, 0, 0, sprite);
  CInstance* loose = world.Create(thing, 50, 50);
  ASSERT_TRUE(indexed->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
  ASSERT_FALSE(loose->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
  indexed->CopyFrom(loose, false);
  EXPECT_TRUE(indexed->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
  indexed->RemoveFromRTree();
  RTreeRect r;
  EXPECT_FALSE(Instance_GetRTree()->FindByScan(indexed, &r));
}

class ServicesTest : public colltest::CollisionTest {
 protected:
  int thing = world.AddObject("thing");
  void SetUp() override { world.Link(); }
};

TEST_F(ServicesTest, TheCollectListHoldsAnInstanceOnceAtTheEnd) {
  CInstance* a = world.Create(thing);
  CInstance* b = world.Create(thing);
  CInstance::CollectListAppend(a);
  CInstance::CollectListAppend(b);
  EXPECT_TRUE(CInstance::CollectListMove(a));
  EXPECT_EQ(Instance_CollectListFirst(), b);
  EXPECT_EQ(b->m_collectLink.next, a);
  EXPECT_EQ(a->m_collectLink.next, nullptr);
  EXPECT_TRUE(CInstance::CollectListMove(b));
  EXPECT_EQ(Instance_CollectListFirst(), a);
  EXPECT_EQ(a->m_collectLink.next, b);
}

TEST_F(ServicesTest, MotionDepthAndImageIndex) {
  CInstance* inst = world.Create(thing);
  inst->AddMotion(90, 2);
  EXPECT_EQ(inst->vspeed, -2);
  EXPECT_NEAR(inst->hspeed, 0, 1e-6);
  EXPECT_EQ(inst->direction, 90);
  inst->depth = 12;
  EXPECT_EQ(CInstance::GetDepth(inst), 12);
  QXObjectBase plain(4, VALUE_UNSET);
  EXPECT_EQ(CInstance::GetDepth(&plain), 0);
  EXPECT_EQ(CInstance::GetImageIndex(&plain), 0);
  inst->image_index = 2;
  EXPECT_EQ(CInstance::GetImageIndex(inst), 2);  // no skeleton: unchanged

  // A skeleton animation whose length doubles keeps the same point of it.
  static float s_length, s_scaled;
  s_length = 4;
  s_scaled = 1;
  const int skeleton = AddSprite(0, 0, 9, 9);
  colltest::Sprites()[(size_t)skeleton]->m_spriteType = SPRITE_TYPE_SKELETON;
  kwtest::Fakes().Skeleton_GetAnimationPosition = [](void*, int, float* out) {
    *out = s_length;
    return true;
  };
  kwtest::Fakes().Skeleton_ScaleTime = [](void*, float f) { s_scaled *= f; };
  static int s_state;
  inst->SetSpriteIndex(skeleton);
  inst->m_pSkeleton = &s_state;
  inst->image_index = 2;
  EXPECT_EQ(CInstance::GetImageIndex(inst), 2);
  s_length = 8;
  EXPECT_EQ(CInstance::GetImageIndex(inst), 4);
  EXPECT_EQ(s_scaled, 2);
  inst->m_pSkeleton = nullptr;
  EXPECT_EQ(inst->GetSpriteFrameCount(), 1);
}
}  // namespace
