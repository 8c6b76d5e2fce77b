#include "TextEntryWorld.h"

#include "Files/Object/Object.h"

namespace kwtest {

std::vector<std::string>& Completions() {
  static std::vector<std::string> lines;
  return lines;
}
std::vector<std::string>& Drawn() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace kwtest

namespace kts {
// The completion script the tests give their boxes: runs with the box as self.
Value textboxcomp_test_record() {
  KTS_FRAME(textboxcomp_test_record);
  kwtest::Completions().push_back("'" + kwtest::Show(message) + "' " + kwtest::Show(vars[0]));
  return undefined;
}
KTS_SCRIPT(textboxcomp_test_record);
}  // namespace kts

namespace kwtest {
namespace {
namespace g = kts::global;

template <std::set<int> FakePad::*Field>
void PadEntry(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  const int pad = int(RValue_AsReal(&a[0]));
  const int code = int(RValue_AsReal(&a[1]));
  RValue_SetReal(&r, pad == 0 && (FakePad::Get().*Field).count(code) > 0);
}

template <const char* Name>
void Record(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  std::string line = Name;
  for (int i = 0; i < argc; ++i) {
    kts::Value v;
    RValue_Assign(&v.v, &args[i]);
    line += v.Kind() == VALUE_STRING ? " '" + Show(v) + "'" : " " + Show(v);
  }
  Drawn().push_back(line);
  RValue_SetReal(&result, 0);
}
constexpr char kSprite[] = "sprite";
constexpr char kRect[] = "rect";
constexpr char kText[] = "text";
constexpr char kFont[] = "font";
constexpr char kFog[] = "fog";

// Every character 10 units wide, whatever the font.
void Width(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  kts::Value text;
  RValue_Assign(&text.v, &a[0]);
  RValue_SetReal(&r, 10 * kts::string_length(kts::string(text)).AsReal());
}
void Quiet(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&r, 0); }
}  // namespace

std::vector<std::string> TextEntryWorld::names_;

std::vector<ObjectSpec> TextEntryWorld::WorldObjects() const {
  names_.clear();
  for (const ObjectSpec& o : Objects()) names_.push_back(o.name);
  names_[kts::obj_text_entry_box] = "obj_text_entry_box";
  for (int i = int(names_.size()); i <= kts::obj_text_entry_input_unlocker; ++i) {
    names_.push_back("obj_place_" + std::to_string(i));
  }
  names_[kts::obj_text_entry_controller_control] = "obj_text_entry_controller_control";
  names_[kts::obj_text_entry_keyboard_control] = "obj_text_entry_keyboard_control";
  names_[kts::obj_text_entry_input_unlocker] = "obj_text_entry_input_unlocker";
  std::vector<ObjectSpec> objects;
  for (const std::string& n : names_) objects.push_back({n.c_str()});
  return objects;
}

void TextEntryWorld::SetUp() {
  clock.Install();
  SettingsWorld::SetUp();
  IO_Init();
  g_Window = GameWindow{};
  FakePad::Get() = FakePad{};
  Completions().clear();
  Drawn().clear();
  Function_Replace("gamepad_button_check", PadEntry<&FakePad::held>);
  Function_Replace("gamepad_button_check_pressed", PadEntry<&FakePad::pressed>);
  Function_Replace("gamepad_button_check_released", PadEntry<&FakePad::released>);
  Function_Replace("gamepad_axis_value", Quiet);
  Function_Replace("string_width", Width);
  Function_Replace("draw_set_font", Record<kFont>);

  // English, with the string the box looks up.
  for (int r = 0; r <= kts::LanguageParam::fontHandle; ++r) g::languageParams[r][0] = 0;
  g::languageParams[kts::LanguageParam::name][0] = "English";
  g::languageParams[kts::LanguageParam::enabled][0] = 1;
  g::languageParams[kts::LanguageParam::fontHandle][0] = 3;
  g::languageParams[kts::LanguageParam::fontLoaded][0] = true;
  g::config[15] = 0;
  g::languageMap = kts::ds_map_create();
  kts::ds_map_add(g::languageMap, "textbox_charlimit", "FULL");
  g::pinkColor = 11513855;
  g::soundEnabled = false;
  g::playerMax[0] = 4;
  g::playerMax[1] = 10;

  for (int i : {16, 37, 38, 39, 40, 41}) g::config[i] = 0;
  for (int p = 0; p < 4; ++p) g::playerRemove[0][p] = false;
  g::hbCanUse = true;
  g::trailerMode = false;
  g::mouseMoved = false;
  g::mouseLC = false;
  g::mouseRC = false;
  g::mouseMC = false;
  Create("obj_input_save");
  controller = Create("obj_input_controller");
  Perform_Event(controller, controller, EVENT_OTHER, 4);  // Room Start: the multiplayer set-up
  kts::noNewInputsFor.of(Id(controller)) = 0;
  // The keyboard on port 0, a controller (pad 0) on port 1.
  g::playerInputs = 2;
  g::playerInputType[kKeyboardPort] = 0;
  g::playerInputControllerSlot[kKeyboardPort] = 8;
  g::playerInputForKeyboard = kKeyboardPort;
  g::playerInputType[kPadPort] = 1;
  g::playerInputControllerSlot[kPadPort] = 0;
  g::playerInputControllerPluggedIn[0] = true;
  g::playerInputForController[0] = kPadPort;
}

void TextEntryWorld::TearDown() {
  SettingsWorld::TearDown();
  clock.Uninstall();
}

kts::Value TextEntryWorld::Open(int port, double x, double y) {
  kts::Value box = kts::instance_create(x, y, kts::obj_text_entry_box);
  kts::inputId.of(box) = port;
  kts::completionScript.of(box) = kts::ref(kts::textboxcomp_test_record);
  if (port >= 0) g::inputLock[port] = true;
  return box;
}

void TextEntryWorld::Steps(int n) {
  for (int i = 0; i < n; ++i) {
    clock.NextFrame();
    IO_Update();
    Run_Step();
  }
}

void TextEntryWorld::Tap(std::initializer_list<int> buttons) {
  FakePad& pad = FakePad::Get();
  for (int b : buttons) {
    pad.pressed.insert(b);
    pad.held.insert(b);
  }
  Steps();
  for (int b : buttons) {
    pad.pressed.erase(b);
    pad.held.erase(b);
  }
}

void TextEntryWorld::Run(InputScript& script, const std::function<void(int frame)>& after) {
  for (int f = 0; f < script.Frames(); ++f) {
    clock.NextFrame();
    script.Feed(f);
    IO_Update();
    Run_Step();
    if (after) after(f);
  }
}

std::vector<CInstance*> TextEntryWorld::Live(int object) {
  std::vector<CInstance*> out;
  CObject* o = Object_FindByIndex(object);
  for (CObjectInstanceNode* n = o ? o->m_instances.first : nullptr; n; n = n->next) {
    if (n->inst->m_instFlags & INSTFLAG_DESTROY_BEGUN) continue;
    out.push_back(n->inst);
  }
  return out;
}

void TextEntryWorld::RecordDrawing() {
  Function_Replace("draw_sprite_ext", Record<kSprite>);
  Function_Replace("draw_rectangle_color", Record<kRect>);
  Function_Replace("draw_text_transformed_color", Record<kText>);
  Function_Replace("draw_text_transformed_colour", Record<kText>);
  Function_Replace("gpu_set_fog", Record<kFog>);
  Function_Replace("draw_set_halign", Quiet);
  Function_Replace("draw_set_valign", Quiet);
  Drawn().clear();
}

}  // namespace kwtest
