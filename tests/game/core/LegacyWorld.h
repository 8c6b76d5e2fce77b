#pragma once
// The world of the compatibility scripts' tests: the game loaded with the test's objects
// (the global set-up has run, as it does before the first room), an instance as self,
// and a recorder that a test can put in place of a built-in to see what it was given.
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "TablesWorld.h"

namespace kwtest {

// What the replaced built-ins were called with, "name arg arg ..." per call.
inline std::vector<std::string>& BuiltinCalls() {
  static std::vector<std::string> calls;
  return calls;
}
inline void RecordCall(const char* name, int argc, const RValue* args) {
  std::string line = name;
  for (int i = 0; i < argc; ++i) {
    kts::Value v;
    RValue_Assign(&v.v, &args[i]);
    line += " " + Show(v);
  }
  BuiltinCalls().push_back(line);
}
// A recorder per built-in name, answering `answer`.
#define KWTEST_LEGACY_RECORDER(fname, text, answer)                                         \
  inline void fname(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { \
    ::kwtest::RecordCall(text, argc, args);                                                 \
    RValue_SetReal(&result, answer);                                                        \
  }

class LegacyWorld : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    BuiltinCalls().clear();
    Load(Objects());
    self_ = std::make_unique<AsSelf>(Create(Objects().front().name));
  }
  void TearDown() override {
    self_.reset();
    GameWorld::TearDown();
  }
  virtual std::vector<ObjectSpec> Objects() const { return {{"obj_shim"}, {"obj_other"}, {"obj_nothing"}}; }

 private:
  std::unique_ptr<AsSelf> self_;
};

}  // namespace kwtest
