// Extension packages written by the data file writer: loading, binding to the
// compiled-in registry, calls at 500000 + id, options, the runner interface and
// damaged chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ExtensionWorld.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Extension/RunnerInterface.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Code/Variable.h"
#include "fixtures/Builtins.h"
#include "tools/gamedata/TextFormat.h"

namespace {

using kwtest::Real;

std::vector<std::string> s_calls;

std::string Describe(const RValue& v) {
  switch (RValue_Kind(v)) {
    case VALUE_REAL: {
      char text[32];
      std::snprintf(text, sizeof(text), "%g", v.val);
      return text;
    }
    case VALUE_STRING: return std::string("\"") + RefString_Text(v.pRefString) + "\"";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_BOOL: return v.val != 0 ? "true" : "false";
    default: return "<kind " + std::to_string(RValue_Kind(v)) + ">";
  }
}

void Record(const char* name, int argc, RValue* args) {
  std::string call = name;
  for (int i = 0; i < argc; ++i) call += " " + Describe(args[i]);
  s_calls.push_back(call);
}

void AddExport(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("add", argc, args);
  RValue_SetReal(&result, args[0].val + args[1].val);
}
void GreetExport(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("greet", argc, args);
  std::string text = "hello ";
  text += RValue_Kind(args[0]) == VALUE_STRING ? RefString_Text(args[0].pRefString) : "nobody";
  RValue_SetStringCopy(&result, text.c_str());
}
void SilentExport(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { Record("silent", argc, args); }

gamedata::ExtensionFunction Fn(const char* name, int id, int result, const char* external,
                               std::vector<int32_t> args) {
  gamedata::ExtensionFunction f;
  f.name = name;
  f.id = id;
  f.resultType = result;
  f.externalName = external;
  f.argTypes = std::move(args);
  return f;
}

class ExtensionTest : public ExtensionWorld {
 protected:
  void SetUp() override {
    ExtensionWorld::SetUp();
    s_calls.clear();
    ExtensionRegistry_Add("Lobby", "add_ext", AddExport);
    ExtensionRegistry_Add("Lobby", "greet_ext", GreetExport);
    ExtensionRegistry_Add("Lobby", "silent_ext", SilentExport);
    ExtensionRegistry_Add("Engine", "add_ext", AddExport);

    gamedata::Extension lobby;
    lobby.maker = "Someone";
    lobby.name = "Lobby";
    lobby.version = "2.1.0";
    lobby.className = "LobbyClass";
    gamedata::ExtensionFile dll;
    dll.fileName = "lobby.dll";
    dll.functions = {Fn("lobby_add", 0, 2, "add_ext", {2, 2}), Fn("lobby_greet", 3, 1, "greet_ext", {1}),
                     Fn("lobby_silent", 4, 1, "silent_ext", {}), Fn("lobby_missing", 5, 2, "missing_ext", {2}),
                     Fn("lobby_wide", 6, 2, "add_ext", std::vector<int32_t>(17, 2))};
    dll.functions[0].callKind = 12;
    gamedata::ExtensionFile scripts;
    scripts.fileName = "helpers.kts";
    scripts.functions = {Fn("lobby_helper", 7, 2, "lobby_helper", {})};
    lobby.files = {dll, scripts};
    lobby.options = {{"flag", gamedata::Base64("True"), 0},   {"lower", gamedata::Base64("true"), 0},
                     {"count", gamedata::Base64("3.5"), 1},   {"title", gamedata::Base64("Hi there"), 2},
                     {"odd", gamedata::Base64("x"), 7}};

    gamedata::Extension empty;
    empty.present = false;

    gamedata::Extension engine;
    engine.maker = EXTENSION_SKIPPED_MAKER;
    engine.name = "Engine";
    gamedata::ExtensionFile engineFile;
    engineFile.fileName = "engine.dll";
    engineFile.functions = {Fn("engine_add", 9, 2, "add_ext", {2, 2})};
    engine.files = {engineFile};

    g.extensions = {lobby, empty, engine};
  }

  // Calls 500000 + id with the given arguments; the result's description.
  std::string Call(int id, std::vector<RValue> args) {
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    RValueHolder result;
    Extension_CallByIndex(nullptr, nullptr, result.get(), (int)args.size(), FUNCTION_INDEX_EXTENSION_BASE + id,
                          pointers.data());
    for (RValue& a : args) RValue_Clear(&a);
    return Describe(*result.get());
  }
  static RValue Int(int32_t i) {
    RValue v;
    RValue_InitInt32(&v, i);
    return v;
  }
  static RValue Text(const char* t) {
    RValue v;
    RValue_InitString(&v, t);
    return v;
  }
};

TEST_F(ExtensionTest, DeclarationsWrittenByTheWriterAreLoaded) {
  ASSERT_TRUE(Load());
  ASSERT_EQ(Extension_Count(), 3);
  EXPECT_EQ(Extension_GetPackage(1), nullptr) << "an empty slot stays empty";
  CExtensionPackage* p = Extension_GetPackage(0);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetMakerName(), "Someone");
  EXPECT_STREQ(p->GetName(), "Lobby");
  EXPECT_STREQ(p->GetVersion(), "2.1.0");
  EXPECT_STREQ(p->GetClassName(), "LobbyClass");
  ASSERT_EQ(p->GetFileCount(), 2);
  const CExtensionFile* dll = p->GetFile(0);
  EXPECT_STREQ(dll->GetFileName(), "lobby.dll");
  EXPECT_STREQ(dll->GetInitFunction(), "");
  EXPECT_EQ(dll->GetKind(), 1);
  ASSERT_EQ(dll->GetFunctionCount(), 5);
  const CExtensionFunction* add = dll->GetFunction(0);
  EXPECT_STREQ(add->GetName(), "lobby_add");
  EXPECT_STREQ(add->GetExternalName(), "add_ext");
  EXPECT_EQ(add->GetCallKind(), 12);
  EXPECT_EQ(add->GetArgCount(), 2);
  EXPECT_EQ(add->GetReturnType(), 2);
  EXPECT_EQ(add->GetPackage(), p);
  const CExtensionFunction* wide = dll->GetFunction(4);
  EXPECT_EQ(wide->GetArgCount(), 17) << "types past the sixteenth are ignored, the count is kept";
  EXPECT_EQ(p->FindFunction("lobby_greet")->GetId(), 3);
  EXPECT_EQ(p->FindFunction("nothing"), nullptr);
  ASSERT_EQ(p->GetOptionCount(), 5);
  EXPECT_STREQ(p->FindOption("title")->GetValue(), gamedata::Base64("Hi there").c_str());
}

TEST_F(ExtensionTest, CallsAt500000PlusIdReachTheRegistryWithDeclaredTypes) {
  ASSERT_TRUE(Load());
  int index = -1;
  ASSERT_TRUE(Function_ResolveName("lobby_add", &index));
  EXPECT_EQ(index, FUNCTION_INDEX_EXTENSION_BASE + 0);
  ASSERT_TRUE(Function_ResolveName("lobby_greet", &index));
  EXPECT_EQ(index, FUNCTION_INDEX_EXTENSION_BASE + 3);

  // Real arguments arrive as reals: numbers of every kind are read, the rest is 0.
  EXPECT_EQ(Call(0, {Real(2), Int(3)}), "5");
  EXPECT_EQ(Call(0, {Text("7"), Real(1)}), "1");
  // Text arguments arrive as strings; anything else is no text.
  EXPECT_EQ(Call(3, {Text("Ann")}), "\"hello Ann\"");
  EXPECT_EQ(Call(3, {Real(4)}), "\"hello nobody\"");
  // A text result that the function leaves out reads as the empty text.
  EXPECT_EQ(Call(4, {}), "\"\"");
  EXPECT_EQ(s_calls, (std::vector<std::string>{"add 2 3", "add 0 1", "greet \"Ann\"", "greet undefined", "silent"}));

  // A call with another argument count than declared calls nothing.
  s_calls.clear();
  EXPECT_EQ(Call(0, {Real(1)}), "0");
  EXPECT_TRUE(s_calls.empty());
}

TEST_F(ExtensionTest, UnboundFunctionsAnswerTheRealZero) {
  ASSERT_TRUE(Load());
  int library = 0, kind = 0;
  // No registry entry: bound to -1 with the reason logged; the call gives 0.
  ASSERT_TRUE(Extension_GetBinding(5, &library, &kind));
  EXPECT_EQ(library, -1);
  EXPECT_EQ(kind, 0);
  EXPECT_TRUE(Printed("Could not find function \"missing_ext\" in \"lobby.dll\" with argument types [0]."));
  EXPECT_EQ(Call(5, {Real(1)}), "0");
  // Seventeen arguments are refused by the definition.
  EXPECT_TRUE(Printed("ERROR :: DLL_Define :: function add_ext has too many parameters (limit 16) - has 17"));
  ASSERT_TRUE(Extension_GetBinding(6, &library, &kind));
  EXPECT_EQ(library, -1);
  EXPECT_TRUE(s_calls.empty());
}

TEST_F(ExtensionTest, SkippedMakerAndScriptFilesAreNotBound) {
  ASSERT_TRUE(Load());
  // The engine's own package is listed but contributes no ids or bindings.
  EXPECT_EQ(Extension_FindPackage("Engine"), 2);
  EXPECT_EQ(Extension_FindFunctionIndex("engine_add"), 9);
  int library = 0, kind = 0;
  EXPECT_FALSE(Extension_GetBinding(9, &library, &kind)) << "ids of the skipped package size no table";
  EXPECT_EQ(Call(9, {Real(1), Real(2)}), "undefined");
  // Functions of game script files have no kind: calling them does nothing.
  ASSERT_TRUE(Extension_GetBinding(7, &library, &kind));
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(Call(7, {}), "undefined");
  EXPECT_TRUE(s_calls.empty());
  RValueHolder result;
  EXPECT_FALSE(Extension_CallById(nullptr, nullptr, 7, 0, nullptr, result.get()));
  EXPECT_FALSE(Extension_CallById(nullptr, nullptr, -1, 0, nullptr, result.get()));
  EXPECT_FALSE(Extension_CallById(nullptr, nullptr, 100, 0, nullptr, result.get()));
}

TEST_F(ExtensionTest, SwitchedOffCallsAnswerTheRealZeroEvenForText) {
  ASSERT_TRUE(Load());
  g_Options.extensionsDisabled = true;
  EXPECT_EQ(Call(0, {Real(2), Real(3)}), "0");
  EXPECT_EQ(Call(3, {Text("Ann")}), "0");
  EXPECT_TRUE(s_calls.empty());
}

TEST_F(ExtensionTest, OptionValuesByKind) {
  ASSERT_TRUE(Load());
  const int lobby = Extension_FindPackage("Lobby");
  ASSERT_EQ(lobby, 0);
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {{"flag", "true"}, {"lower", "false"}, {"count", "3.5"}, {"title", "\"Hi there\""},
               {"odd", "undefined"}, {"unknown", "undefined"}};
  for (const Case& c : cases) {
    RValueHolder v;
    Extension_GetOptionValue(lobby, c.name, v.get());
    EXPECT_EQ(Describe(*v.get()), c.value) << c.name;
  }
  RValueHolder v;
  Extension_GetOptionCount(lobby, v.get());
  EXPECT_EQ(Describe(*v.get()), "5");
  Extension_GetVersion(lobby, v.get());
  EXPECT_EQ(Describe(*v.get()), "\"2.1.0\"");
  for (int bad : {-1, 1, 3}) {
    Extension_GetVersion(bad, v.get());
    EXPECT_EQ(Describe(*v.get()), "undefined") << bad;
    Extension_GetOptionValue(bad, "flag", v.get());
    EXPECT_EQ(Describe(*v.get()), "undefined") << bad;
  }
  Extension_GetOptionNames(lobby, v.get());
  ASSERT_EQ(RValue_Kind(*v.get()), VALUE_ARRAY);
  RefDynamicArrayOfRValue* names = v.get()->pArray;
  ASSERT_EQ(RefArray_Length(names), 5);
  EXPECT_EQ(Describe(*RefArray_Element(names, 3)), "\"title\"");
  RValue_Clear(v.get());
  delete names;  // no collector in this world
}

TEST_F(ExtensionTest, EachPackageIsOfferedTheRunnerInterfaceOnce) {
  static int s_offers;
  static size_t s_size;
  static const QXRunnerInterface* s_table;
  s_offers = 0;
  ExtensionRegistry_AddInitialise("Lobby", [](const QXRunnerInterface* t, size_t size) {
    ++s_offers;
    s_size = size;
    s_table = t;
  });
  // The engine's own package is offered nothing.
  ExtensionRegistry_AddInitialise("Engine", [](const QXRunnerInterface*, size_t) { ++s_offers; });
  gamedata::ExtensionFile second;
  second.fileName = "lobby_more.dll";
  g.extensions[0].files.push_back(second);
  ASSERT_TRUE(Load());
  EXPECT_EQ(s_offers, 1);
  EXPECT_EQ(s_size, 792u);
  ASSERT_NE(s_table, nullptr);

  // Services that exist are filled, the others are null.
  const QXRunnerInterface& t = *s_table;
  EXPECT_EQ(t.Reserved31, nullptr);
  EXPECT_EQ(t.HttpGet, nullptr);
  EXPECT_NE(t.DsMapCreate, nullptr);
  EXPECT_EQ(t.BufferGet, nullptr);
  ASSERT_NE(t.DebugConsoleOutput, nullptr);
  t.DebugConsoleOutput("from %s %d\n", "extension", 7);
  EXPECT_TRUE(Printed("from extension 7"));
  RValue args[2];
  RValue_InitReal(&args[0], 1.5);
  RValue_InitInt32(&args[1], 9);
  EXPECT_EQ(t.KTSGetReal(args, 0), 1.5);
  EXPECT_EQ(t.KTSGetInt32(args, 1), 9);
  EXPECT_EQ(t.KindOfValue(&args[1]), (int32_t)VALUE_INT32);
  EXPECT_EQ(t.ArrayLength(&args[0]), -1);
  RValueHolder r;
  t.ExtensionCallFunction("Lobby", "lobby_greet", "Bo", r.get());
  EXPECT_EQ(Describe(*r.get()), "\"hello Bo\"");
  EXPECT_EQ(t.ExtensionCallFunctionReal("Lobby", "lobby_nothing", "x"), 0.0);
  char encoded[8];
  EXPECT_TRUE(t.Base64Encode("abc", 3, encoded, sizeof(encoded)));
  EXPECT_STREQ(encoded, "YWJj");
  EXPECT_FALSE(t.Base64Encode("abcd", 4, encoded, sizeof(encoded))) << "no room for the encoding";
}

TEST_F(ExtensionTest, ExternalFreeUnbindsTheLibrarysFunctions) {
  ASSERT_TRUE(Load());
  NativeLibrary_Register();
  int library = -1;
  ASSERT_TRUE(Extension_GetBinding(0, &library, nullptr));
  ASSERT_GE(library, 0);
  auto external = [&](const char* name, std::vector<RValue> args) {
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    RValueHolder result;
    Builtin_CallByIndex(nullptr, nullptr, result.get(), (int)args.size(), Function_FindBuiltin(name),
                        pointers.data());
    for (RValue& a : args) RValue_Clear(&a);
    return Describe(*result.get());
  };
  EXPECT_EQ(external("external_call", {Real(library), Real(4), Real(5)}), "9");
  EXPECT_EQ(external("external_call", {Real(-1), Real(4), Real(5)}), "-1");
  external("external_free", {Text("lobby.dll")});
  EXPECT_EQ(external("external_call", {Real(library), Real(4), Real(5)}), "0");
  EXPECT_EQ(Call(0, {Real(2), Real(3)}), "0");
  EXPECT_EQ(Call(3, {Text("Ann")}), "0") << "every function of the library is released";
}

TEST_F(ExtensionTest, TextDescriptionWritesTheSameChunk) {
  gamedata::GameData described = GameData_Minimal();
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(R"(
extension Someone Lobby version=3.0 class=Lobby
extfile lobby.dll init=lobby_init final=lobby_end kind=1
extfunc lobby_add 2 2 add_ext 2 2 call=11
extfunc lobby_greet 1 1 greet_ext 1
extoption title 2 "Hi there"
extension -
)",
                                         &described, &error))
      << error;
  g = described;
  ASSERT_TRUE(Load());
  ASSERT_EQ(Extension_Count(), 2);
  CExtensionPackage* p = Extension_GetPackage(0);
  EXPECT_STREQ(p->GetFile(0)->GetInitFunction(), "lobby_init");
  EXPECT_STREQ(p->GetFile(0)->GetFinalFunction(), "lobby_end");
  EXPECT_EQ(Call(2, {Real(20), Real(22)}), "42");
  EXPECT_EQ(Call(1, {Text("Cy")}), "\"hello Cy\"");
  RValueHolder v;
  Extension_GetOptionValue(0, "title", v.get());
  EXPECT_EQ(Describe(*v.get()), "\"Hi there\"");
  EXPECT_FALSE(gamedata::ParseDescription("extfunc f 1 2 x\n", &described, &error));
}

// --- damaged chunks ----------------------------------------------------------------------------

TEST_F(ExtensionTest, DamagedChunksFailTheLoadWithAClearError) {
  const gamedata::GameData good = g;
  struct Case {
    const char* what;
    void (*damage)(gamedata::GameData&);
    const char* message;
  } cases[] = {
      {"package offset outside the file",
       [](gamedata::GameData& d) { d.damage.patches.push_back({"EXTN", 4, 0xFFFFFF00u}); },
       "an extension package entry lies outside the file"},
      {"maker text outside the file",
       [](gamedata::GameData& d) { d.damage.patches.push_back({"EXTN", 16, 0x7FFFFFF0u}); },
       "an extension package entry lies outside the file"},
      {"file list outside the file",
       [](gamedata::GameData& d) { d.damage.patches.push_back({"EXTN", 32, 0xFFFFFFF0u}); },
       "an extension file list lies outside the file"},
      {"negative id", [](gamedata::GameData& d) { d.extensions[0].files[0].functions[0].id = -1; },
       "the extension function lobby_add has the id -1"},
      {"huge id", [](gamedata::GameData& d) { d.extensions[0].files[0].functions[0].id = 0x7FFFFFF0; },
       "the extension function lobby_add has the id 2147483632"},
      {"negative argument count",
       [](gamedata::GameData& d) { d.extensions[0].files[0].functions[1].argCount = -3; },
       "the extension function lobby_greet has -3 arguments"},
  };
  for (const Case& c : cases) {
    GameFile_Free();
    g_Error.aborting = false;
    g = good;
    c.damage(g);
    EXPECT_FALSE(Load()) << c.what;
    EXPECT_EQ(g_GameFile.exitCode, 1) << c.what;
    EXPECT_NE(std::string(g_GameFile.errorText).find(c.message), std::string::npos)
        << c.what << ": " << g_GameFile.errorText;
    EXPECT_EQ(Extension_Count(), 0) << c.what;
  }
}

TEST_F(ExtensionTest, ChunkShorterThanItsCountIsDamage) {
  g.extensions.clear();
  g.raw.push_back({"EXTN", GameData_Words({3, 0}), {}});
  EXPECT_FALSE(Load());
  EXPECT_NE(std::string(g_GameFile.errorText).find("fewer package offsets than its count"), std::string::npos)
      << g_GameFile.errorText;
}
}  // namespace

namespace {
// The query built-ins by name, as compiled code calls them; the result's description,
// or the error raised.
class ExtensionBuiltinTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    Variable_InitNames(0, 8);  // runtime errors are thrown
    InitMiscFunctions();
  }
  std::string Query(const char* name, std::vector<const char*> texts) {
    std::vector<RValue> args(texts.size());
    std::vector<RValue*> pointers;
    for (size_t i = 0; i < texts.size(); ++i) {
      RValue_InitString(&args[i], texts[i]);
      pointers.push_back(&args[i]);
    }
    RValueHolder result;
    std::string out;
    try {
      Builtin_CallByIndex(nullptr, nullptr, result.get(), (int)args.size(), Function_FindBuiltin(name),
                          pointers.data());
      out = Describe(*result.get());
    } catch (const QXKTSException& e) {
      out = e.Message();
    }
    for (RValue& a : args) RValue_Clear(&a);
    return out;
  }
};

TEST_F(ExtensionBuiltinTest, QueriesAnswerByPackageNameAndCheckTheirArgumentCounts) {
  ASSERT_TRUE(Load());
  EXPECT_EQ(Query("extension_exists", {"Lobby"}), "1");
  EXPECT_EQ(Query("extension_exists", {"lobby"}), "0") << "names match case and all";
  EXPECT_EQ(Query("extension_exists", {"Lobby", "extra"}), "extension_exists() - requires one argument to be passed in");
  EXPECT_EQ(Query("extension_get_version", {"Lobby"}), "\"2.1.0\"");
  EXPECT_EQ(Query("extension_get_version", {"Nope"}), "undefined");
  EXPECT_EQ(Query("extension_get_option_count", {"Lobby"}), "5");
  EXPECT_EQ(Query("extension_get_option_value", {"Lobby", "flag"}), "true");
  EXPECT_EQ(Query("extension_get_option_value", {"Lobby", "count"}), "3.5");
  EXPECT_EQ(Query("extension_get_option_value", {"Lobby", "missing"}), "undefined");
  EXPECT_EQ(Query("extension_get_option_value", {"Lobby"}),
            "extension_get_option_value() - requires two arguments to be passed in");
  EXPECT_EQ(Query("extension_get_options", {"Nope"}), "undefined");
  EXPECT_EQ(Query("extension_get_option_names", {}),
            "extension_get_option_names() - requires one argument to be passed in");
  for (const char* name : {"extension_get_version", "extension_get_options", "extension_get_option_count"}) {
    EXPECT_EQ(Query(name, {}), std::string(name) + "() - requires one argument to be passed in");
  }
  // The getters offered to extension libraries.
  EXPECT_EQ(Extension_OptionRealByName("Lobby", "count"), 3.5);
  EXPECT_EQ(Extension_OptionRealByName("Lobby", "flag"), 1.0);
  EXPECT_EQ(Extension_OptionRealByName("Lobby", "title"), 0.0);
  EXPECT_STREQ(Extension_OptionStringByName("Lobby", "title"), "Hi there");
  EXPECT_STREQ(Extension_OptionStringByName("Lobby", "missing"), "");
  RValueHolder value;
  Extension_OptionValueByName(value.get(), "Lobby", "lower");
  EXPECT_EQ(Describe(*value.get()), "false");
}
}  // namespace
