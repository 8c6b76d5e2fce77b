// The resource group's lookup, script, object, path, room and tag built-ins, called by
// name as compiled code calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Path/Path.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Files/Script/Script.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Tags/Tags.h"
#include "Files/TimeLine/TimeLine.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/NativeCodeRegistry.h"
#include "runner/Files/Function/BuiltinWorld.h"

using bitest::ErrorOf;
using bitest::Real;

namespace {

int g_argumentCount = -1;
std::vector<double> g_received;

RValue* Collect(QXObjectBase*, QXObjectBase*, RValue* result, int argc, RValue** args) {
  g_argumentCount = g_Call.argumentCount;
  g_received.clear();
  for (int i = 0; i < argc; ++i) g_received.push_back(RValue_AsReal(args[i]));
  RValue_SetReal(result, argc);
  return result;
}

RValue* Named(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) { return result; }

class ResourceTest : public bitest::BuiltinTest {
 protected:
  int collect = -1;
  ResourceTest() {
    g_GameFile.modernRuntime = true;
    Resource_RegisterFunctions();
    collect = world.Code().Add("kts_Script_collect", Collect);
    const int named = world.Code().Add("kts_Script_named", Named);
    EXPECT_TRUE(world.Code().LoadScripts(
        {{"kts_Script_other", collect}, {"kts_Script_collect", collect}, {"kts_Script_named", named}}));
    EXPECT_TRUE(Script_Prepare());
    g_received.clear();
  }
  RValue Array(std::vector<double> values) {
    RValue v;
    RValue_InitUndefined(&v);
    Array_CreateReals(&v, int(values.size()), values.data());
    m_strings.push_back(v);
    return v;
  }
  std::vector<std::string> Texts(const RValue& array) {
    std::vector<std::string> out;
    for (int i = 0; i < RefArray_Length(array.pArray); ++i) out.push_back(bitest::Describe(*RefArray_Element(array.pArray, i)));
    return out;
  }
};

TEST_F(ResourceTest, AssetsAreFoundByNameInTheTablesOrder) {
  const int obj = world.AddObject("thing");
  world.AddObject("12");
  const int sprite = kwtest::AddSprite(0, 0, 3, 3);
  Sprite_SetSlotName(sprite, "thing");
  const int path = Path_Add();
  EXPECT_EQ(Text("asset_get_index", {Str("collect")}), bitest::RealText(SCRIPT_ID_BASE + 1));
  EXPECT_EQ(Text("asset_get_index", {Str("kts_Script_collect")}), bitest::RealText(SCRIPT_ID_BASE + 1));
  EXPECT_EQ(Text("asset_get_type", {Str("collect")}), bitest::RealText(ASSET_SCRIPT));
  // An object hides a sprite of the same name.
  EXPECT_EQ(Text("asset_get_index", {Str("thing")}), bitest::RealText(obj));
  EXPECT_EQ(Text("asset_get_type", {Str("thing")}), bitest::RealText(ASSET_OBJECT));
  // A number is looked up by its text, never taken as an index.
  EXPECT_EQ(Text("asset_get_index", {Real(12)}), bitest::RealText(obj + 1));
  for (const char* missing : {"", "Thing", "nothing"}) {
    EXPECT_EQ(Text("asset_get_index", {Str(missing)}), bitest::RealText(-1)) << missing;
    EXPECT_EQ(Text("asset_get_type", {Str(missing)}), bitest::RealText(-1)) << missing;
  }
  EXPECT_STREQ(Asset_GetName(sprite, ASSET_SPRITE), "thing");
  EXPECT_STREQ(Asset_GetName(SCRIPT_ID_BASE + 1, ASSET_SCRIPT), "collect");
  EXPECT_EQ(Asset_GetName(path + 5, ASSET_PATH), nullptr);
  EXPECT_EQ(Asset_GetName(0, 14), nullptr);
  // The no-ops answer 0 whatever they are given.
  EXPECT_EQ(Text("sprite_get_tpe", {Str("x"), Real(3)}), bitest::RealText(0));
}

TEST_F(ResourceTest, ScriptsRunByIdWithTheirArguments) {
  const double id = SCRIPT_ID_BASE + 1;
  EXPECT_EQ(Text("script_execute", {Real(id), Real(7), Real(8)}), bitest::RealText(2));
  EXPECT_EQ(g_argumentCount, 2);
  // A built-in's index calls the built-in.
  EXPECT_EQ(Text("script_execute", {Real(Function_FindBuiltin("asset_get_index")), Str("collect")}),
            bitest::RealText(id));

  const RValue abc = Array({1, 2, 3});
  struct Case {
    std::vector<RValue> args;
    std::vector<double> passed;
  } cases[] = {{{Real(id), abc}, {1, 2, 3}},
               {{Real(id), abc, Real(1)}, {2, 3}},
               {{Real(id), abc, Real(1), Real(1)}, {2}},
               {{Real(id), abc, Real(3)}, {}},
               {{Real(id), abc, Real(1), Real(-2)}, {}}};
  for (Case& c : cases) {
    g_received = {99};
    Call("script_execute_ext", c.args);
    EXPECT_EQ(g_received, c.passed);
  }
  EXPECT_EQ(ErrorOf([&] { Call("script_execute_ext", {Real(id), abc, Real(4)}); }),
            "array base offset 4 is out of range 0..3");
  EXPECT_EQ(ErrorOf([&] { Call("script_execute_ext", {Real(id), Real(5)}); }),
            "script_execute_ext : argument 2 is not an array");
  // The offset is checked first.
  EXPECT_EQ(ErrorOf([&] { Call("script_execute_ext", {Real(id), Real(5), Real(1)}); }),
            "array base offset 1 is out of range 0..0");
  EXPECT_EQ(ErrorOf([&] { Call("script_execute", {Real(id + 50)}); }), "Trying to execute non-existing script.");
  EXPECT_EQ(ErrorOf([&] { Call("script_execute", {}); }), "Trying to execute non-existing script.");

  EXPECT_EQ(Text("script_get_name", {Real(-1)}), "string <undefined>");
  RValue method;
  Method_Create(&method, Named, nullptr);
  m_strings.push_back(method);
  EXPECT_EQ(Text("script_get_name", {method}), "string named");
  EXPECT_EQ(Text("script_get_name", {Real(SCRIPT_ID_BASE)}), "string other");
  EXPECT_EQ(Text("script_get_name", {Real(99999)}), "string <unknown>");
  EXPECT_EQ(Text("script_get_name", {Real(Function_FindBuiltin("path_add"))}), "string path_add");
  EXPECT_EQ(Text("script_exists", {Real(1)}), bitest::RealText(1));
  EXPECT_EQ(Text("script_exists", {Real(SCRIPT_ID_BASE + 1)}), bitest::RealText(1));
  EXPECT_EQ(Text("script_exists", {Real(SCRIPT_ID_BASE + 3)}), bitest::RealText(0));
}

TEST_F(ResourceTest, ObjectParentsRefuseCyclesAndMissingObjectsGiveDefaults) {
  const int a = world.AddObject("a");
  const int b = world.AddObject("b", a);
  const int c = world.AddObject("c", b);
  world.Link();
  EXPECT_EQ(Text("object_is_ancestor", {Real(c), Real(a)}), bitest::RealText(1));
  EXPECT_EQ(Text("object_is_ancestor", {Real(a), Real(a)}), bitest::RealText(0));
  EXPECT_EQ(ErrorOf([&] { Call("object_set_parent", {Real(a), Real(c)}); }),
            "Creating a cycle in the parent relation.");
  EXPECT_EQ(Text("object_get_parent", {Real(a)}), bitest::RealText(-1));
  EXPECT_EQ(ErrorOf([&] { Call("object_set_parent", {Real(a), Real(40)}); }), "Setting a non-existing parent.");
  Call("object_set_solid", {Real(b), Real(1)});
  EXPECT_EQ(Text("object_get_solid", {Real(b)}), bitest::RealText(1));
  EXPECT_EQ(Text("object_get_name", {Real(40)}), "string <undefined>");
  EXPECT_EQ(Text("object_get_sprite", {Real(40)}), bitest::RealText(-1));
  EXPECT_EQ(Text("object_get_visible", {Real(40)}), bitest::RealText(0));
  EXPECT_EQ(ErrorOf([&] { Call("object_delete", {Real(40)}); }), "Trying to delete non-existing object.");
}

TEST_F(ResourceTest, TimelinesKeepOneMomentAStep) {
  const int t = int(Call("timeline_add", {}).val);
  EXPECT_EQ(Text("timeline_max_moment", {Real(t)}), bitest::RealText(0));
  EXPECT_EQ(Text("timeline_max_moment", {Real(t + 9)}), bitest::RealText(-1));
  Call("timeline_moment_add_script", {Real(t), Real(5), Real(SCRIPT_ID_BASE)});
  Call("timeline_moment_add_script", {Real(t), Real(5), Real(SCRIPT_ID_BASE + 1)});
  Call("timeline_moment_add_script", {Real(t), Real(2), Real(SCRIPT_ID_BASE)});
  EXPECT_EQ(Text("timeline_size", {Real(t)}), bitest::RealText(2));
  EXPECT_EQ(Text("timeline_max_moment", {Real(t)}), bitest::RealText(5));
  EXPECT_EQ(TimeLine_CallIndexOf(TimeLine_Data(t)->GetMomentEvent(1)), SCRIPT_ID_BASE + 1);
  EXPECT_EQ(ErrorOf([&] { Call("timeline_delete", {Real(t + 9)}); }), "Trying to delete non-existing timeline.");
}

TEST_F(ResourceTest, PathsAndRoomsAnswerTheirDefaults) {
  const int p = int(Call("path_add", {}).val);
  Call("path_add_point", {Real(p), Real(1), Real(2), Real(50)});
  Call("path_add_point", {Real(p), Real(5), Real(6), Real(70)});
  EXPECT_EQ(Text("path_get_point_speed", {Real(p), Real(1)}), bitest::RealText(70));
  EXPECT_EQ(Text("path_get_point_speed", {Real(p), Real(99)}), bitest::RealText(1));
  EXPECT_EQ(Text("path_get_point_x", {Real(p), Real(99)}), bitest::RealText(0));
  EXPECT_EQ(Text("path_get_point_x", {Real(p + 3), Real(0)}), bitest::RealText(-1));
  EXPECT_EQ(Text("path_get_closed", {Real(p + 3)}), bitest::RealText(0));
  EXPECT_EQ(Text("path_get_kind", {Real(p + 3)}), bitest::RealText(-1));
  EXPECT_EQ(ErrorOf([&] { Call("path_append", {Real(p), Real(p + 3)}); }), "(no error)");
  EXPECT_EQ(Text("path_get_number", {Real(p)}), bitest::RealText(2));
  EXPECT_EQ(ErrorOf([&] { Call("path_append", {Real(p + 3), Real(p)}); }), "Appending to non-existing path.");

  const int r = int(Call("room_add", {}).val);
  EXPECT_EQ(Text("room_instance_add", {Real(r + 4), Real(1), Real(2), Real(0)}), bitest::RefText(-1));
  const RValue& view = Call("room_get_viewport", {Real(r), Real(8)});
  EXPECT_EQ(Texts(view), (std::vector<std::string>(5, bitest::RealText(0))));
  Call("room_set_viewport", {Real(r), Real(-1), Real(1), Real(1), Real(2), Real(3), Real(4)});
  Call("room_set_viewport", {Real(r), Real(2), Real(1), Real(1), Real(2), Real(3), Real(4)});
  EXPECT_EQ(Texts(Call("room_get_viewport", {Real(r), Real(2)})),
            (std::vector<std::string>{bitest::RealText(1), bitest::RealText(1), bitest::RealText(2),
                                      bitest::RealText(3), bitest::RealText(4)}));
  Call("room_set_background_color", {Real(r), Real(0x123456), Real(0)});
  EXPECT_EQ(Room_Data(r)->m_colour, 0x123456u);
  Call("room_set_background_colour", {Real(r), Real(0x654321), Real(1)});
  EXPECT_EQ(Room_Data(r)->m_colour, 0x654321u);
  EXPECT_TRUE(Room_Data(r)->m_showColour);
}

TEST_F(ResourceTest, TagsAreInternedPerAssetAndCaseSensitive) {
  const int s = kwtest::AddSprite(0, 0, 3, 3);
  Sprite_SetSlotName(s, "spr");
  RValue aba;
  RValue_InitUndefined(&aba);
  RefDynamicArrayOfRValue* a = RefArray_New();
  RefArray_Resize(a, 4);
  RValue_SetStringCopy(RefArray_Element(a, 0), "a");
  RValue_SetStringCopy(RefArray_Element(a, 1), "b");
  RValue_SetReal(RefArray_Element(a, 2), 4);  // not a string: passed over
  RValue_SetStringCopy(RefArray_Element(a, 3), "a");
  RValue_SetArray(&aba, a);
  m_strings.push_back(aba);
  EXPECT_EQ(Text("asset_add_tags", {Str("spr"), aba}), bitest::RealText(1));
  EXPECT_EQ(Text("asset_add_tags", {Str("spr"), aba}), bitest::RealText(0));
  EXPECT_EQ(Texts(Call("asset_get_tags", {Real(s), Real(ASSET_SPRITE)})),
            (std::vector<std::string>{"string a", "string b"}));
  Call("asset_add_tags", {Str("spr"), Str("A")});
  EXPECT_EQ(Text("asset_has_tags", {Str("spr"), Str("A")}), bitest::RealText(1));
  // An unknown tag name fails "all" at once; "any" still finds a.
  Call("asset_add_tags", {Str("collect"), Str("z2")});
  RValue az = Array({});
  RefArray_Resize(az.pArray, 2);
  RValue_SetStringCopy(RefArray_Element(az.pArray, 0), "a");
  RValue_SetStringCopy(RefArray_Element(az.pArray, 1), "zz");
  EXPECT_EQ(Text("asset_has_tags", {Str("spr"), az}), bitest::RealText(0));
  EXPECT_EQ(Text("asset_has_any_tag", {Str("spr"), az}), bitest::RealText(1));
  // Removing the first tag moves the last into its place.
  Call("asset_remove_tags", {Str("spr"), Str("a")});
  EXPECT_EQ(Texts(Call("asset_get_tags", {Str("spr")})), (std::vector<std::string>{"string A", "string b"}));
  EXPECT_EQ(Texts(Call("tag_get_assets", {Str("b")})), (std::vector<std::string>{"string spr"}));
  EXPECT_EQ(Texts(Call("tag_get_asset_ids", {Str("z2"), Real(-1)})),
            (std::vector<std::string>{bitest::RealText(SCRIPT_ID_BASE + 1)}));
  EXPECT_EQ(Text("asset_clear_tags", {Str("spr")}), bitest::RealText(1));
  EXPECT_EQ(Texts(Call("asset_get_tags", {Str("spr")})), std::vector<std::string>{});

  EXPECT_EQ(ErrorOf([&] { Call("asset_add_tags", {Real(s), Str("a")}); }),
            "asset_add_tags() - asset type argument is required");
  EXPECT_EQ(ErrorOf([&] { Call("tag_get_assets", {Str("a"), Real(1)}); }),
            "tag_get_assets() - wrong number of arguments");
  Call("asset_add_tags", {Str("spr"), Real(3)});
  EXPECT_EQ(Log().back(), "asset_add_tags: parameter 2 should be string or array of strings\n");
}

}  // namespace
