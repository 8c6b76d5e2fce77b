// Package initialisation and finalisation at game start and end, the options struct,
// and the native-library entry points that never load a library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ExtensionWorld.h"
#include "RunnerMain.h"
#include "Files/Base/IniFile.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Run/GameFile.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Object/Instance.h"
#include "Files/Script/Script.h"
#include "fixtures/NativeCodeRegistry.h"

namespace {
std::vector<std::string> s_calls;

std::string SelfText(QXObjectBase* self) {
  if (!self || self->m_kind != OBJECT_KIND_INSTANCE) return "no instance";
  CInstance* inst = static_cast<CInstance*>(self);
  return "instance at " + std::to_string((int)inst->x) + "," + std::to_string((int)inst->y);
}

void InitExport(RValue&, QXObjectBase* self, QXObjectBase* other, int argc, RValue*) {
  s_calls.push_back("init " + SelfText(self) + (self == other ? " as both" : "") + " args " + std::to_string(argc));
}
RValue* FinalScript(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**) {
  s_calls.push_back("final script " + SelfText(self));
  return result;
}

// A collector world and the script table over it.
class LifecycleTest : public ExtensionWorld {
 protected:
  std::unique_ptr<kwtest::NativeCodeRegistry> code;
  void SetUp() override {
    ExtensionWorld::SetUp();
    s_calls.clear();
    g_GCFlags.threadedSweep = false;
    GC_CreateGlobals();
    code = std::make_unique<kwtest::NativeCodeRegistry>();
    ExtensionRegistry_Add("Lobby", "init_ext", InitExport);

    gamedata::Extension lobby;
    lobby.maker = "Someone";
    lobby.name = "Lobby";
    gamedata::ExtensionFile dll;
    dll.fileName = "lobby.dll";
    dll.initFunction = "lobby_init";
    dll.finalFunction = "lobby_final";
    gamedata::ExtensionFunction init;
    init.name = "lobby_init";
    init.id = 0;
    init.externalName = "init_ext";
    dll.functions = {init};
    lobby.files = {dll};
    lobby.options = {{"flag", gamedata::Base64("True"), 0}, {"title", gamedata::Base64("Hi"), 2}};
    g.extensions = {lobby};
  }
  void TearDown() override {
    code.reset();
    ExtensionWorld::TearDown();
  }
  void LoadFinalScript() {
    int index = code->Add("kts_Script_lobby_final", FinalScript);
    ASSERT_TRUE(code->LoadScripts({{"kts_Script_lobby_final", index}}));
    ASSERT_TRUE(Script_Prepare());
  }
};

TEST_F(LifecycleTest, InitialisationAndFinalisationRunWithAFreshInstance) {
  LoadFinalScript();
  ASSERT_TRUE(Load());
  EXPECT_TRUE(Extension_Initialise());
  EXPECT_TRUE(Extension_Finalise());
  EXPECT_EQ(s_calls, (std::vector<std::string>{"init instance at 0,0 as both args 0", "final script instance at 0,0"}));
}

TEST_F(LifecycleTest, MissingInitialisationFunctionRaisesAndStopsTheWalk) {
  g.extensions[0].files[0].initFunction = "nowhere";
  gamedata::ExtensionFile later;
  later.fileName = "later.dll";
  later.initFunction = "lobby_init";
  g.extensions[0].files.push_back(later);
  ASSERT_TRUE(Load());
  std::string raised;
  try {
    Extension_Initialise();
  } catch (const QXKTSException& e) {
    raised = e.Message();
  }
  EXPECT_EQ(raised, "Could not locate initialization function nowhere");
  EXPECT_TRUE(s_calls.empty()) << "the walk stops at the first missing function";
  try {
    Extension_Finalise();
  } catch (const QXKTSException& e) {
    raised = e.Message();
  }
  EXPECT_EQ(raised, "Could not locate finalization function lobby_final");
}

TEST_F(LifecycleTest, OptionsStructHoldsEveryDecodedOption) {
  ASSERT_TRUE(Load());
  RValueHolder options;
  Extension_GetOptions(0, options.get());
  ASSERT_EQ(RValue_Kind(*options.get()), VALUE_OBJECT);
  QXObjectBase* s = options.get()->pObj;
  const RValue* flag = s->FindSlot(Variable_FindIdByName("flag"));
  const RValue* title = s->FindSlot(Variable_FindIdByName("title"));
  ASSERT_NE(flag, nullptr);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(RValue_Kind(*flag), VALUE_BOOL);
  EXPECT_EQ(flag->val, 1.0);
  EXPECT_EQ(flag->flags, 0u);
  EXPECT_STREQ(RefString_Text(title->pRefString), "Hi");
  RValueHolder none;
  Extension_GetOptions(4, none.get());
  EXPECT_EQ(RValue_Kind(*none.get()), VALUE_UNDEFINED);
}

// --- no native library is ever loaded ---------------------------------------------------------

class NativeLibraryTest : public ExtensionWorld {
 protected:
  void SetUp() override {
    ExtensionWorld::SetUp();
    Variable_InitNames(0, 8);  // runtime errors are thrown
    NativeLibrary_Register();
  }
  void TearDown() override {
    Variable_FreeNames();
    ExtensionWorld::TearDown();
  }
  // external_define with the given arguments: its result, or the error it raised.
  std::string Define(std::vector<double> numbers, const char* library = "evil.dll") {
    std::vector<RValue> args(2 + numbers.size());
    RValue_InitString(&args[0], library);
    RValue_InitString(&args[1], "payload");
    for (size_t i = 0; i < numbers.size(); ++i) RValue_InitReal(&args[2 + i], numbers[i]);
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    RValueHolder result;
    std::string out;
    try {
      Builtin_CallByIndex(nullptr, nullptr, result.get(), (int)args.size(), Function_FindBuiltin("external_define"),
                          pointers.data());
      out = std::to_string((int)result.get()->val);
    } catch (const QXKTSException& e) {
      out = e.Message();
    }
    for (RValue& a : args) RValue_Clear(&a);
    return out;
  }
};

TEST_F(NativeLibraryTest, ExternalDefineNeverLoadsALibrary) {
  // call type, result type, argument count, argument types
  EXPECT_EQ(Define({0, 2, 2, 2, 1}), "Error defining an external function.");
  EXPECT_TRUE(Printed("DLL_Define: function \"payload\" of \"evil.dll\" is not defined: native libraries are not "
                      "loaded on this platform"));
  EXPECT_EQ(DLL_Count(), 0);
  EXPECT_EQ(Define({0, 2, 2, 2}), "Wrong number of arguments to external_define()");
  EXPECT_EQ(Define({0, 2, 17, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}),
            "DLL functions can have at most 16 arguments");
  EXPECT_EQ(Define({0, 2, 5, 2, 2, 2, 2, 1}), "DLL functions with more than 4 arguments cannot have string arguments");
  EXPECT_EQ(Define({0, 2, 5, 0, 0, 0, 0, 2}), "DLL functions with more than 4 arguments cannot have string arguments")
      << "beyond four arguments every type must be 0";
  EXPECT_EQ(Define({0, 2, 2, 0}), "Wrong number of arguments to external_define()") << "n = 2 with 6 arguments";
}

TEST_F(NativeLibraryTest, DefinitionChecksAreLogged) {
  int32_t texts[17] = {1, 1, 1, 1};
  EXPECT_EQ(DLL_Define("lib.dll", "four", 4, texts, false), -1);
  EXPECT_FALSE(Printed("more than 4 parameters")) << "four text arguments are allowed";
  EXPECT_EQ(DLL_Define("lib.dll", "five", 5, texts, false), -1);
  EXPECT_TRUE(Printed("ERROR :: DLL_Define :: function five has more than 4 parameters and they are not all numbers"));
  int32_t reals[17] = {};
  EXPECT_EQ(DLL_Define("lib.dll", "wide", 17, reals, false), -1);
  EXPECT_TRUE(Printed("ERROR :: DLL_Define :: function wide has too many parameters (limit 16) - has 17"));
}

TEST_F(NativeLibraryTest, PreGraphicsHookOfTheOptionsFileIsIgnored) {
  const std::string present = WriteText("present.dll", "MZ not really a library");
  const std::string list = Dir() + "/missing.dll|" + present;
  // The libraries lie in the program folder: the game's own folder.
  GameFile_SetName((Dir() + "/data.win").c_str());
  Runner_ForgetFolders();
  struct Forget {
    ~Forget() {
      GameFile_SetName(nullptr);
      Runner_ForgetFolders();
    }
  } forget;
  const std::string ini = "[Hooks]\nPreGraphicsInitFile=" + list + "\nPreGraphicsInitArg=go\n";
  IniFile options("options.ini", ini.c_str(), (int)ini.size());
  ReadOptionsIni(&options);
  EXPECT_TRUE(Printed("Extension_LoadLibrary: \"" + present +
                      "\" is not loaded and PreGraphicsInitialisation(\"go\") is not called"));
  EXPECT_FALSE(Printed("Failed to initialized extension"));

  Lines().clear();
  EXPECT_EQ(Extension_LoadLibrary("a.dll|b.dll", "PreGraphicsInitialisation", ""), -1);
  EXPECT_TRUE(Printed("Failed to initialized extension, tried files: a.dll|b.dll."));
}

TEST_F(NativeLibraryTest, EnvironmentVariablesAreCopied) {
  setenv("KW_EXTENSION_TEST_VALUE", "value 1", 1);
  char* value = Platform_GetEnv("KW_EXTENSION_TEST_VALUE");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "value 1");
  MemFree(value);
  unsetenv("KW_EXTENSION_TEST_VALUE");
  EXPECT_EQ(Platform_GetEnv("KW_EXTENSION_TEST_VALUE"), nullptr);
}
}  // namespace
