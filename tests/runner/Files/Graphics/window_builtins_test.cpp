// The window built-ins over the window layer, without a window: what they store and
// read back, the calls that do nothing, and the registered stubs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Window.h"
#include "fixtures/RunnerTest.h"

namespace {

class WindowBuiltinsTest : public kwtest::RunnerTest {
 protected:
  void TearDown() override { RValue_DestroyNoThrow(&result); }
  const RValue& Call(const char* name, std::vector<double> reals) {
    WindowBuiltin fn = Window_FindBuiltin(name);
    EXPECT_NE(fn, nullptr) << name;
    std::vector<RValue> args(reals.size());
    for (size_t i = 0; i < reals.size(); ++i) RValue_InitReal(&args[i], reals[i]);
    RValue_Clear(&result);
    if (fn) fn(result, nullptr, nullptr, int(args.size()), args.data());
    return result;
  }
  double Number(const char* name) { return Call(name, {}).val; }
  RValue result{};
};

TEST_F(WindowBuiltinsTest, StoredValuesComeBack) {
  Call("window_set_cursor", {-20});  // no such cursor: stored, nothing shown
  EXPECT_EQ(Number("window_get_cursor"), -20);
  Call("window_set_cursor", {-1});
  EXPECT_EQ(Number("window_get_cursor"), -1);
  Call("window_set_colour", {0x123456});
  EXPECT_EQ(Number("window_get_colour"), 0x123456);
  EXPECT_EQ(Number("window_get_color"), 0x123456);
  Call("window_set_visible", {0});
  EXPECT_EQ(Number("window_get_visible"), 1);
  for (const char* zero : {"window_get_showicons", "window_get_stayontop", "window_get_sizeable"}) {
    EXPECT_EQ(Number(zero), 0) << zero;
  }
  Call("window_set_min_width", {300});
  EXPECT_EQ(g_GraphicsWindow.minWidth, 300);
  Call("window_set_min_width", {0});
  EXPECT_EQ(g_GraphicsWindow.minWidth, 0);

  RValue caption;
  RValue_InitString(&caption, "Hello \xE2\x98\x83");
  Window_FindBuiltin("window_set_caption")(result, nullptr, nullptr, 1, &caption);
  RValue_DestroyNoThrow(&caption);
  Call("window_get_caption", {});
  ASSERT_EQ(RValue_Kind(&result), VALUE_STRING);
  EXPECT_STREQ(RefString_Text(result.pRefString), "Hello \xE2\x98\x83");
}

TEST_F(WindowBuiltinsTest, SizeNeedsBothSidesAboveZero) {
  const int width = g_Window.newClientWidth, height = g_Window.newClientHeight;
  Call("window_set_size", {0, 600});
  Call("window_set_size", {800, -1});
  EXPECT_EQ(g_Window.newClientWidth, width);
  EXPECT_EQ(g_Window.newClientHeight, height);
  Call("window_set_size", {800, 600});
  EXPECT_EQ(g_Window.newClientWidth, 800);
  EXPECT_EQ(g_Window.newClientHeight, 600);
}

}  // namespace
