// The sequence element built-ins: elements made on layers, their placement, and the
// head, direction, pause and play of the sequence instance behind them.
#include "Files/Code/Error.h"
#include "Files/Run/FrameLoop.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "LayerWorld.h"

namespace layertest {
namespace {

class SequenceElementBuiltins : public LayerTest {
 protected:
  void SetUp() override {
    world.Link();
    g_FrameLoop.timer.speed = 60;
    seq = CSequenceManager::CreateSequence();
    seq->m_length = 120;
    seq->m_name = MemoryManager_StrDup("seq_intro");
    AddLayer(Room(), 0, "seqs");
  }
  double Create() { return Call("layer_sequence_create", {Str("seqs"), Real(10), Real(20), Str("seq_intro")}).val; }
  CSequence* seq = nullptr;
};

TEST_F(SequenceElementBuiltins, CreationBindsAnInstanceThatTheBuiltinsSteer) {
  const double id = Create();
  ASSERT_GE(id, 0);
  EXPECT_EQ(Text("layer_sequence_exists", {Str("seqs"), Real(id)}), "1");
  EXPECT_EQ(Call("sequence_instance_exists", {Real(seq->m_index)}).val, 1);
  EXPECT_EQ(Text("layer_sequence_get_x", {Real(id)}), "10");
  const struct {
    double in, stored;
  } heads[] = {{-5, 0}, {500, 120}, {30, 30}};
  for (const auto& h : heads) {
    Call("layer_sequence_headpos", {Real(id), Real(h.in)});
    EXPECT_EQ(Call("layer_sequence_get_headpos", {Real(id)}).val, h.stored) << h.in;
  }
  Call("layer_sequence_headdir", {Real(id), Real(0.2)});
  EXPECT_EQ(Call("layer_sequence_get_headdir", {Real(id)}).val, 1);
  Call("layer_sequence_headdir", {Real(id), Real(-3)});
  Call("layer_sequence_headdir", {Real(id), Real(0)});
  EXPECT_EQ(Call("layer_sequence_get_headdir", {Real(id)}).val, -1);

  // A finished instance played again starts from its end when it plays backwards.
  auto* inst = static_cast<CSequenceInstance*>(Call("layer_sequence_get_instance", {Real(id)}).pObj);
  ASSERT_NE(inst, nullptr);
  inst->m_finished = true;
  Call("layer_sequence_play", {Real(id)});
  EXPECT_EQ(inst->m_headPosition, 119);
  EXPECT_FALSE(inst->m_finished);
  Call("layer_sequence_pause", {Real(id)});
  Call("layer_sequence_pause", {Real(id)});
  EXPECT_EQ(Text("layer_sequence_is_paused", {Real(id)}), "1");
  Call("layer_sequence_play", {Real(id)});
  EXPECT_EQ(inst->m_headPosition, 119);  // only paused: the head stays

  Call("layer_sequence_destroy", {Real(id)});
  EXPECT_EQ(Text("layer_sequence_exists", {Str("seqs"), Real(id)}), "0");
  EXPECT_EQ(Call("sequence_instance_exists", {Real(seq->m_index)}).val, 0);
  EXPECT_EQ(Call("layer_sequence_get_headdir", {Real(id)}).val, 1);
  EXPECT_EQ(Call("layer_sequence_is_paused", {Real(id)}).val, -1);
}

TEST_F(SequenceElementBuiltins, SettersMarkTheElementAndRefuseOtherKinds) {
  const double id = Create();
  Call("layer_sequence_angle", {Real(id), Real(90)});
  auto* e = static_cast<CLayerSequenceElement*>(GetLayerElementFromID(Room(), (int32_t)id));
  EXPECT_EQ(e->changedParams, SEQ_PARAM_ANGLE);
  const double sprite = AddLayerElement(Room(), GetLayerFromName(Room(), "seqs"),
                                        LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE), false);
  Log().clear();
  Call("layer_sequence_x", {Real(sprite), Real(5)});
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], "layer_sequence_x() - invalid sequence element specified");
  EXPECT_EQ(ErrorOf("layer_sequence_create", {Str("nowhere"), Real(0), Real(0), Str("seq_intro")}),
            "layer_sequence_create() - could not find specified layer in current room");
  EXPECT_EQ(ErrorOf("layer_sequence_create", {Str("seqs"), Real(0), Real(0), Str("seq_none")}),
            "layer_sequence_create() - couldn't find specified sequence\n");
  EXPECT_EQ(ErrorOf("layer_sequence_play", {}), "layer_sequence_play() - wrong number of arguments");
  Call("layer_sequence_destroy", {Real(sprite)});  // whatever its kind
  EXPECT_EQ(GetLayerElementFromID(Room(), (int32_t)sprite), nullptr);
}

}  // namespace
}  // namespace layertest
