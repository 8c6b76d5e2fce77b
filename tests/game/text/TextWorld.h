#pragma once
// The world of the text tests: the game loaded with one object whose instance is self,
// sheets written into the program folder, and the language state set up as the start
// leaves it (a current language, the string table's containers).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/game/GameWorld.h"
#include "game/text/text.h"

namespace kwtest {

class TextWorld : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    Load({{"obj_text"}});
    self_ = std::make_unique<AsSelf>(Create("obj_text"));
    namespace g = kts::global;
    g::config[15] = 0;
    g::languageMap = kts::ds_map_create();
    g::languageEnumMap = kts::ds_map_create();
    kts::Value empty;
    empty[0] = "";
    g::languageEnum = empty;
    kts::langNameMap = kts::ds_map_create();
    kts::langDescMap = kts::ds_map_create();
    kts::langTitleMap = kts::ds_map_create();
    kts::langUpgradeMap = kts::ds_map_create();
    Console().clear();
  }
  void TearDown() override {
    self_.reset();
    GameWorld::TearDown();
  }

  // Writes <program folder>/<name>.csv.
  void Sheet(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(Dir() + "/" + name).parent_path());
    WriteText(name + ".csv", text);
  }

  // The debug lines written since the last call, each without its line end.
  std::vector<std::string> Messages() {
    std::vector<std::string> lines;
    for (std::string line : Console()) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      lines.push_back(line);
    }
    Console().clear();
    return lines;
  }

 private:
  std::unique_ptr<AsSelf> self_;
};

}  // namespace kwtest
