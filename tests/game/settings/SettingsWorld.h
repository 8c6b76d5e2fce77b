#pragma once
// The world of the settings tests: the four objects the settings code names at their
// game indices, a save area of the test's own, an instance as self, the display width
// the option defaults read, and helpers that read the files the game wrote.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Object/Object.h"
#include "Files/IO/LoadSave.h"
#include "fixtures/SaveArea.h"
#include "game/core/TablesWorld.h"
#include "game/settings/settings.h"

namespace kwtest {

// The display width display_get_width answers.
inline double& DisplayWidth() {
  static double width = 1920;
  return width;
}

class SettingsWorld : public GameWorld {
 protected:
  SaveArea area;
  CInstance* actor = nullptr;
  // The lock markers standing, "x y object depth" each; ClearCreated destroys them.
  std::vector<std::string> Created() const {
    std::vector<std::string> out;
    CObject* marker = Object_FindByIndex(kts::obj_lunarLimiter);
    for (CObjectInstanceNode* n = marker ? marker->m_instances.first : nullptr; n; n = n->next) {
      const CInstance* i = n->inst;
      if (i->m_instFlags & INSTFLAG_DESTROY_BEGUN) continue;
      out.push_back(Show(i->x) + " " + Show(i->y) + " " + std::to_string(i->object_index) + " " + Show(i->depth));
    }
    return out;
  }
  void ClearCreated() {
    CObject* marker = Object_FindByIndex(kts::obj_lunarLimiter);
    for (CObjectInstanceNode* n = marker ? marker->m_instances.first : nullptr; n; n = n->next) n->inst->Destroy();
  }

  void SetUp() override {
    GameWorld::SetUp();
    StandInBodies().clear();
    Load(WorldObjects());
    ASSERT_EQ(ObjectIndex("obj_save_manager"), kts::obj_save_manager);
    ASSERT_EQ(ObjectIndex("obj_config_manager"), kts::obj_config_manager);
    ASSERT_EQ(ObjectIndex("obj_input_save"), kts::obj_input_save);
    DisplayWidth() = 1920;
    Function_Replace("display_get_width", [](RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&result, DisplayWidth());
    });
    actor = Create("obj_place_0");
    self_ = std::make_unique<AsSelf>(actor);
  }
  void TearDown() override {
    self_.reset();
    StandInBodies().clear();
    GameWorld::TearDown();
  }

  // The objects the world loads; a world of its own may name more of them.
  virtual std::vector<ObjectSpec> WorldObjects() const { return Objects(); }

  // Every object up to the rumble object, the settings objects at their
  // indices and the others as places.
  static std::vector<ObjectSpec> Objects() {
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n;
      for (int i = 0; i <= kts::obj_controller_vibrate; ++i) {
        if (i == kts::obj_save_manager) {
          n.push_back("obj_save_manager");
        } else if (i == kts::obj_config_manager) {
          n.push_back("obj_config_manager");
        } else if (i == kts::obj_lunarLimiter) {
          n.push_back("obj_lunarLimiter");
        } else if (i == kts::obj_input_save) {
          n.push_back("obj_input_save");
        } else if (i == kts::obj_input_controller) {
          n.push_back("obj_input_controller");
        } else if (i == kts::obj_controller_vibrate) {
          n.push_back("obj_controller_vibrate");
        } else {
          n.push_back("obj_place_" + std::to_string(i));
        }
      }
      return n;
    }();
    std::vector<ObjectSpec> objects;
    for (const std::string& n : names) objects.push_back({n.c_str()});
    return objects;
  }

  // A file of the save area, by the name the game gives it.
  static std::string PathOf(const char* name) {
    char path[2048];
    LoadSave_SaveAreaPath(path, sizeof path, name);
    return path;
  }
  static std::string Saved(const char* name) { return SaveArea::Read(PathOf(name)); }
  static void Store(const char* name, const std::string& text) { SaveArea::Write(PathOf(name), text); }

  // The keys of one section of a file the INI layer wrote, with their texts.
  static std::map<std::string, std::string> Section(const char* name, const std::string& section) {
    std::map<std::string, std::string> keys;
    const std::string text = Saved(name);
    bool inside = false;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at = end + 1;
      if (!line.empty() && line[0] == '[') {
        inside = line == "[" + section + "]";
        continue;
      }
      const size_t eq = line.find('=');
      if (!inside || eq == std::string::npos) continue;
      std::string value = line.substr(eq + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      keys[line.substr(0, eq)] = value;
    }
    return keys;
  }

 private:
  std::unique_ptr<AsSelf> self_;
};

}  // namespace kwtest
