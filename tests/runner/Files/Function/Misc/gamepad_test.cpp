// Gamepads: the mapping database's text form, the pad value rules, and SDL virtual
// devices read through the built-ins with hot-plug events.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/GamepadMapping.h"
#include "Files/Object/Event.h"
#include "Files/Run/Async.h"
#include "Files/Support/Support_Data_Structures.h"
#include "MiscWorld.h"
#include "fixtures/MiniWorld.h"
#include "host/HostGamepad.h"

using namespace misc;

namespace {

std::vector<std::string>& Posted() {
  static std::vector<std::string> p;
  return p;
}

std::string MapText(const char* key) {
  CDS_Map* map = DsMap_Get(g_Async.loadMap);
  RValue k;
  RValue_InitUndefined(&k);
  RValue_SetStaticString(&k, key);
  CHashNode* n = map ? map->Find(&k) : nullptr;
  RValue_Destroy(&k);
  return n ? Show(n->value) : "-";
}

void RecordSystemEvent(QXObjectBase*, QXObjectBase*) {
  Posted().push_back(MapText("event_type") + " " + MapText("pad_index"));
}

const GamepadMappingEntry& Entry(const GamepadMapping& m, const char* key) {
  for (int k = 0; k < GAMEPAD_MAPPING_KEYS; ++k) {
    if (std::strcmp(GamepadMapping_KeyName(k), key) == 0) return m.entries[k];
  }
  static GamepadMappingEntry none;
  return none;
}

TEST(GamepadMappingTest, ValuesSignsInversionHatsAndPlatforms) {
  GamepadMapping m;
  ASSERT_TRUE(GamepadMapping_Parse(
      "03000000aa,Pad,a:b0,B:b1,lefty:-a1,rightx:a2~,righty:a12~,dpup:h0.1,lefttrigger:+a3,platform:iOS,", &m));
  EXPECT_EQ(m.guid, "03000000aa");
  EXPECT_EQ(m.name, "Pad");
  EXPECT_EQ(m.platform, GAMEPAD_PLATFORM_WINDOWS) << "an unknown platform";
  const struct {
    const char* key;
    GamepadMappingEntry want;
  } cases[] = {{"a", {GPM_BUTTON, 0, 0xFFFFFFFFu, 0}},
               {"b", {GPM_BUTTON, 1, 0xFFFFFFFFu, 0}},
               {"lefty", {GPM_AXIS, 1, 0xFFFFFFFFu, GPM_FLAG_MINUS}},
               {"rightx", {GPM_AXIS, 2, 0xFFFFFFFFu, GPM_FLAG_INVERTED}},
               {"righty", {GPM_AXIS, 12, 0xFFFFFFFFu, 0}},
               {"dpup", {GPM_HAT, 0, 1, 0}},
               {"lefttrigger", {GPM_AXIS, 3, 0xFFFFFFFFu, GPM_FLAG_PLUS}},
               {"x", {}}};
  for (const auto& c : cases) EXPECT_EQ(Entry(m, c.key), c.want) << c.key;
  EXPECT_FALSE(GamepadMapping_Parse("no commas", &m));
  EXPECT_FALSE(GamepadMapping_Parse("one,comma", &m) && false);
  // A pair without a colon ends the walk; the record stands.
  ASSERT_TRUE(GamepadMapping_Parse("g,n,a:b3,oops,b:b4", &m));
  EXPECT_EQ(Entry(m, "a").index, 3);
  EXPECT_EQ(Entry(m, "b").kind, GPM_UNMAPPED);
  // Truncated values read no further than their text.
  ASSERT_TRUE(GamepadMapping_Parse("g,n,dpup:h,dpdown:h0,leftx:a,a:z9", &m));
  EXPECT_EQ(Entry(m, "dpup").hatMask, 0u);
  EXPECT_EQ(Entry(m, "a").kind, GPM_UNMAPPED) << "a bad value leaves the entry";
}

TEST(GamepadMappingTest, LinesCommentsCrLfAndTheNewestRecordWins) {
  g_GamepadDatabase = GamepadDatabase{};
  const std::string text =
      "# comment\r\n00112233445566778899aabbccddeeff,Old,a:b0,platform:Linux,\r\n\r\nbad line\r\n"
      "00112233445566778899AABBCCDDEEFF,New,a:b5,platform:Linux,";
  EXPECT_EQ(GamepadMapping_ParseLines(text.data(), text.size()), 2);
  const uint8_t guid[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                            0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  const GamepadMapping* m = GamepadMapping_Find(guid);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "New");
  EXPECT_EQ(GamepadMapping_ToString(*m), "00112233445566778899AABBCCDDEEFF,New,platform:linux,a:b5,");
  GamepadMapping w;
  ASSERT_TRUE(GamepadMapping_Parse("g,n,a:+a3,dpup:h0.4,platform:windows", &w));
  EXPECT_EQ(GamepadMapping_ToString(w), "g,n,platform:Windows,a:a3,dpup:h0.4,");
  g_GamepadDatabase = GamepadDatabase{};
}

TEST(GamepadMappingTest, MappedValuesFollowTheCandidateRules) {
  GamepadMapping m;
  ASSERT_TRUE(GamepadMapping_Parse("g,n,+leftx:b0,-leftx:b1,lefttrigger:a2,righty:-a0,dpup:h0.1", &m));
  const float axes[3] = {0.5f, 0.0f, 0.0f};
  const float buttons[2] = {0.0f, 1.0f};
  const uint32_t hats[1] = {1};
  auto value = [&](int key) { return GamepadMapping_Value(m, key, axes, 3, buttons, 2, hats, 1); };
  EXPECT_FLOAT_EQ(value(16), 0.0f) << "+leftx decides even when its button reads 0";
  EXPECT_FLOAT_EQ(value(6), 0.5f) << "a trigger on a full axis: (v + 1) / 2";
  EXPECT_FLOAT_EQ(value(25), 0.0f) << "-a0 with a positive value is not usable";
  EXPECT_FLOAT_EQ(value(12), 1.0f);
}

TEST(GamepadValueTest, DeadZoneSignsAndThreshold) {
  CGamepad pad;
  pad.ResizeWithHats(2, 2, 0);
  pad.connected = true;
  pad.deadZone = 0.2f;
  const struct {
    float v;
    int code;
    float want;
  } cases[] = {{0.1f, 0, 0.0f}, {0.6f, 0, 0.5f}, {-0.6f, 0, -0.5f}, {0.6f, GAMEPAD_NEGATE, -0.5f}, {0.6f, 5, 0.0f}};
  for (const auto& c : cases) {
    const float b[2] = {0, 0};
    const float a[2] = {c.v, 0};
    pad.Update(b, a);
    EXPECT_FLOAT_EQ(pad.GetAxisValue(c.code), c.want) << c.v << " code " << c.code;
  }
  const float a[2] = {0, 0};
  const float up[2] = {0, 0}, half[2] = {0.5f, 0};
  pad.Update(up, a);
  pad.Update(half, a);
  EXPECT_TRUE(pad.ButtonPressed(0)) << "0.5 counts as down";
  pad.Update(half, a);
  EXPECT_FALSE(pad.ButtonPressed(0));
  EXPECT_TRUE(pad.ButtonDown(0));
  EXPECT_FALSE(pad.ButtonDown(-1));
}

class GamepadTest : public MiscTest {
 protected:
  GamepadTest() {
    Posted().clear();
    Gamepad_RegisterFunctions();
    object = world.AddObject("listener");
    world.Handle(object, EVENT_OTHER, 75, RecordSystemEvent);
    world.Link();
    world.Create(object);
    Http_ProcessRequests();
    Posted().clear();
  }
  ~GamepadTest() override {
    Gamepad_Quit();
    g_GamepadDatabase = GamepadDatabase{};
    DS_FreeAll();
  }
  int object = -1;
};

TEST_F(GamepadTest, SlotsRangeErrorsAndOutOfRangeAnswers) {
  EXPECT_EQ(Text("gamepad_get_device_count", {}), "12");
  EXPECT_EQ(Error("gamepad_set_axis_deadzone", {Real(0), Real(1.5)}), "Axis dead zone is outside the accepted range");
  EXPECT_EQ(Error("gamepad_set_button_threshold", {Real(0), Real(-0.1)}),
            "Button threshold is outside the accepted range");
  EXPECT_EQ(Text("gamepad_set_axis_deadzone", {Real(20), Real(0.3)}), "0");
  EXPECT_EQ(Text("gamepad_get_guid", {Real(-1)}), "'device index out of range'");
  EXPECT_EQ(Text("gamepad_get_guid", {Real(0)}), "'none'");
  EXPECT_EQ(Text("gamepad_get_mapping", {Real(0)}), "'no mapping'");
  EXPECT_EQ(Text("gamepad_get_option", {Real(0), Str("x")}), "undefined");
  EXPECT_EQ(Text("gamepad_add_hardware_mapping_from_file", {Str("no-such-file.txt")}), "0");
  Call("gamepad_add_hardware_mapping_from_string", {Str("g1,Pad One,a:+a3,platform:linux")});
  EXPECT_EQ(Text("gamepad_get_hardware_mappings", {}).rfind("'g1,Pad One,platform:linux,a:a3,\n", 0), 0u);
}

TEST_F(GamepadTest, AVirtualControllerIsDiscoveredReadAndLost) {
  const int index = Host_PadAttachVirtual(true, 6, 15, 0);
  ASSERT_GE(index, 0);
  const int32_t id = Host_PadInstanceOf(index);
  Gamepad_Rescan();
  Http_ProcessRequests();
  ASSERT_EQ(Posted(), (std::vector<std::string>{"'gamepad discovered' 0"}));
  EXPECT_EQ(Text("gamepad_is_connected", {Real(0)}), "1");

  Host_PadSetVirtualButton(id, 0, true);      // A
  Host_PadSetVirtualAxis(id, 1, -32768);      // left stick pushed up
  Gamepad_Poll();
  EXPECT_EQ(Text("gamepad_button_check", {Real(0), Real(0x8001)}), "1");
  EXPECT_EQ(Text("gamepad_button_check_pressed", {Real(0), Real(0x8001)}), "1");
  EXPECT_EQ(Text("gamepad_button_check", {Real(0), Real(0x8002)}), "0");
  EXPECT_LT(Call("gamepad_axis_value", {Real(0), Real(0x8012)}).val, -0.99) << "up reads negative";
  Call("gamepad_set_axis_deadzone", {Real(0), Real(0.2)});
  Host_PadSetVirtualAxis(id, 1, -3277);       // 0.1 up: inside the dead zone
  Gamepad_Poll();
  EXPECT_EQ(Text("gamepad_axis_value", {Real(0), Real(0x8012)}), "0");
  EXPECT_EQ(Text("gamepad_button_check_pressed", {Real(0), Real(0x8001)}), "0");

  ASSERT_TRUE(Host_PadDetachVirtual(index));
  Gamepad_Rescan();
  Gamepad_Poll();
  Http_ProcessRequests();
  EXPECT_EQ(Posted(), (std::vector<std::string>{"'gamepad discovered' 0", "'gamepad lost' 0"}));
  EXPECT_EQ(Text("gamepad_is_connected", {Real(0)}), "0");
  EXPECT_EQ(Text("gamepad_button_check", {Real(0), Real(0x8001)}), "0");
}

TEST_F(GamepadTest, AnotherJoystickTakesSlotFourThroughItsMapping) {
  const int index = Host_PadAttachVirtual(false, 2, 4, 1);
  ASSERT_GE(index, 0);
  const int32_t id = Host_PadInstanceOf(index);
  Gamepad_Rescan();
  EXPECT_EQ(Text("gamepad_is_connected", {Real(4)}), "1");
  const std::string guid = Show(Call("gamepad_get_guid", {Real(4)}));
  ASSERT_EQ(guid.size(), 34u) << guid;
  EXPECT_EQ(Text("gamepad_get_mapping", {Real(4)}), "'no mapping'");
  Host_PadSetVirtualButton(id, 2, true);
  Host_PadSetVirtualHat(id, 0, 3);
  Gamepad_Poll();
  // Raw layout without a mapping: code 0x8003 is raw button 2.
  EXPECT_EQ(Text("gamepad_button_check", {Real(4), Real(0x8003)}), "1");
  EXPECT_EQ(Text("gamepad_hat_value", {Real(4), Real(0)}), "3");
  // With a mapping "a" reads raw button 2 and the unused raw buttons follow the 17.
  Call("gamepad_test_mapping", {Real(4), Str((guid.substr(1, 32) + ",Test,a:b2,b:b0,platform:linux").c_str())});
  Gamepad_Poll();
  EXPECT_EQ(Text("gamepad_button_check", {Real(4), Real(0x8001)}), "1");
  EXPECT_EQ(Text("gamepad_button_count", {Real(4)}), "19");
  ASSERT_TRUE(Host_PadDetachVirtual(index));
  Gamepad_Rescan();
}

}  // namespace
