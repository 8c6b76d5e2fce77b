// The multi-instance start: a copy of the game places, names and sets itself up by its
// number of command-line parameters, and only a copy before the last asks for the next,
// through the launcher entry that starts nothing.
#include <string>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Extension/ExtensionRegistry.h"
#include "UtilityWorld.h"
#include "game/settings/settings.h"

using kts::i64;
using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

struct Seen {
  std::vector<std::string> parameters;  // parameter 0 is the program
  std::vector<std::string> calls;
};
Seen& Saw() {
  static Seen seen;
  return seen;
}

std::string Text(const RValue& v) {
  return RValue_Kind(&v) == VALUE_STRING ? std::string(QXGetArgString(&v, 0)) : std::to_string((int)RValue_AsReal(&v));
}

class MultiStart : public kwtest::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    Saw() = Seen{};
    // The launcher the data file declares, backed by a routine that records its call.
    ExtensionRegistry_Add("MultiStart", "multistart_launch", [](RValue& r, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Saw().calls.push_back("launch " + (n > 0 ? Text(a[0]) : "") + " | " + (n > 1 ? Text(a[1]) : ""));
      RValue_SetReal(&r, 0);
    });
    Load({{"obj_utility"}});
    self_ = std::make_unique<kwtest::AsSelf>(Create("obj_utility"));
    Function_Replace("parameter_count", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&r, (double)Saw().parameters.size());
    });
    Function_Replace("parameter_string", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      const size_t i = (size_t)RValue_AsReal(&a[0]);
      RValue_SetStringCopy(&r, i < Saw().parameters.size() ? Saw().parameters[i].c_str() : "");
    });
    Function_Replace("window_set_position", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      Saw().calls.push_back("position " + Text(a[0]) + "," + Text(a[1]));
    });
    Function_Replace("window_set_caption", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      Saw().calls.push_back("caption " + Text(a[0]));
    });
  }
  void TearDown() override {
    self_.reset();
    ExtensionRegistry_Clear();
    GameWorld::TearDown();
  }

  // Runs the start with these parameters after the program path; what it did, and the
  // port it took ("-" for none).
  std::vector<std::string> Start(bool on, int instances, std::vector<std::string> parameters) {
    Saw().calls.clear();
    Saw().parameters = {"/games/kw"};
    Saw().parameters.insert(Saw().parameters.end(), parameters.begin(), parameters.end());
    g::multiStart = on;
    g::multiStartInstances = instances;
    g::resolutionX = 800;
    g::resolutionY = 450;
    g::onlinePortNumber = -1;
    g::steamMode = true;
    kts::scr_init_multistart();
    std::vector<std::string> out = Saw().calls;
    out.push_back("port " + Show(g::onlinePortNumber));
    return out;
  }

 private:
  std::unique_ptr<kwtest::AsSelf> self_;
};

TEST_F(MultiStart, TheParameterCountPlacesAndNamesTheCopy) {
  using V = std::vector<std::string>;
  struct Case {
    bool on;
    int instances;
    V parameters;
    V expected;
  } cases[] = {
      {false, 2, {"a", "b"}, {"port -1"}},
      {true, 2, {"a"}, {"port -1"}},
      // The first copy asks for the second with its own parameters, in order, and one more.
      {true, 2, {"a", "b"}, {"launch /games/kw | a b -secondary", "position 100,60", "caption P1", "port 32773"}},
      // The last copy of the chain asks for none.
      {true, 2, {"a", "b", "-secondary"}, {"position 940,60", "caption P2", "port 32774"}},
      // One more than the chain makes still takes its place, below the first.
      {true, 2, {"a", "b", "c", "d"}, {"position 100,570", "caption P3", "port 32775"}},
      {true, 2, {"a", "b", "c", "d", "e"}, {"port -1"}},
      {true, 3, {"x y", "b", "-secondary"}, {"launch /games/kw | x y b -secondary -secondary", "position 940,60",
                                             "caption P2", "port 32774"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Start(c.on, c.instances, c.parameters), c.expected) << c.parameters.size() << " parameters";
  }
}

TEST_F(MultiStart, ACopyPointsItsOnlineSettingsAtTheFirstCopyOverTheEnginesSockets) {
  g::connectIp = "";
  g::obState = i64(1);
  g::obLobbyType = i64(0);
  Start(true, 2, {"a", "b"});
  EXPECT_EQ(Show(g::connectIp), "127.0.0.1");
  EXPECT_EQ(Value(g::connectPort).AsReal(), 32790);
  EXPECT_FALSE((bool)Value(g::steamMode));
  EXPECT_EQ(Value(g::obConnectSteamId).AsReal(), 0);
  for (const Value& v : {Value(g::obState), Value(g::obLobbyType)}) EXPECT_EQ(v.Kind(), (uint32_t)VALUE_INT64);
  EXPECT_EQ(Value(g::obState).AsReal(), 0);
  EXPECT_EQ(Value(g::obLobbyType).AsReal(), 3);

  // Off, nothing is touched.
  g::connectIp = "";
  Start(false, 2, {"a", "b"});
  EXPECT_EQ(Show(g::connectIp), "");
  EXPECT_TRUE((bool)Value(g::steamMode));
}

}  // namespace
