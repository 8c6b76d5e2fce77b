// The title logo's decoration: where the figures and the lettering are drawn, and how
// their progress moves and fades them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "FakeImages.h"
#include "UtilityWorld.h"
#include "fixtures/FrameClock.h"

namespace kwtest {
namespace {

using kts::Value;

std::vector<std::vector<double>>& Drawn() {
  static std::vector<std::vector<double>> d;
  return d;
}
void RecordSprite(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  std::vector<double> a;
  for (int i = 0; i < argc; ++i) a.push_back(RValue_ToReal(&args[i]));
  Drawn().push_back(a);
  RValue_SetReal(&result, 0);
}

class LogoDeco : public UtilityWorld {
 protected:
  void SetUp() override {
    UtilityWorld::SetUp();
    Drawn().clear();
    Function_Replace("draw_sprite_ext", RecordSprite);
    FakeImages_Install();
    FakeImages_Register("logo_char", 500);
    FakeImages_Register("logo_title", 501);
    clock_.Install();
    clock_.Advance(4321000);
    kts::sprSc = 2;
    const double xs[] = {10, -40, 0}, ys[] = {5, 20, -30};
    for (int i = 0; i < 3; ++i) {
      kts::spr[i] = 3 - i;
      kts::sprX[i] = xs[i];
      kts::sprY[i] = ys[i];
    }
  }
  void TearDown() override {
    clock_.Uninstall();
    UtilityWorld::TearDown();
  }
  void Progress(int figures, double p, double lettering) {
    kts::numSprites = figures;
    for (int i = 0; i < 3; ++i) kts::sprP[i] = p;
    kts::logoPercent = lettering;
  }
  static double Bob(int i) {
    const double t = std::fmod(4321.0 - i * 7777 + 12222, 12222) / 12222;
    return -4 + 8 * (std::sin(2 * 3.1415 * t) + 1) / 2;
  }
  FrameClock clock_{16667, 0};
};

TEST_F(LogoDeco, InPlaceTheFiguresBobAndTheLetteringSitsBelowThem) {
  Progress(3, 1, 1);
  kts::scr_logodeco_draw(100, 50, 0.8);
  ASSERT_EQ(Drawn().size(), 4u);
  const double xs[] = {120, 20, 100}, ys[] = {60, 90, -10};
  for (int i = 0; i < 3; ++i) {
    const std::vector<double>& d = Drawn()[size_t(i)];
    EXPECT_EQ(d[0], 500);
    EXPECT_EQ(d[1], 3 - i);
    EXPECT_EQ(d[2], xs[i]);
    EXPECT_NEAR(d[3], ys[i] + Bob(i), 1e-9) << i;
    EXPECT_EQ((std::vector<double>(d.begin() + 4, d.end())), (std::vector<double>{2, 2, 0, 16777215, 0.8}));
  }
  EXPECT_EQ(Drawn()[3], (std::vector<double>{501, 0, 370, 430, 1, 1, 0, 16777215, 0.8}));
}

TEST_F(LogoDeco, ProgressMovesDownAndFadesIn) {
  const struct {
    int figures;
    double p, lettering, alpha;
  } cases[] = {{3, 0, 0, 1}, {3, 0.5, 0.25, 0.6}, {0, 1, 0.5, 1}};
  for (const auto& c : cases) {
    Drawn().clear();
    Progress(c.figures, c.p, c.lettering);
    kts::scr_logodeco_draw(100, 50, c.alpha);
    ASSERT_EQ(Drawn().size(), size_t(c.figures) + 1);
    for (int i = 0; i < c.figures; ++i) {
      const std::vector<double>& d = Drawn()[size_t(i)];
      const double ys[] = {60, 90, -10};
      EXPECT_NEAR(d[3], ys[i] + Bob(i) - (1 - c.p) * 100, 1e-9);
      EXPECT_NEAR(d[8], c.alpha * c.p, 1e-12);
    }
    const std::vector<double>& title = Drawn().back();
    EXPECT_EQ(title[0], 501);
    EXPECT_NEAR(title[3], 430 - (1 - c.lettering) * 100, 1e-9);
    EXPECT_NEAR(title[8], c.alpha * c.lettering, 1e-12);
  }
}

TEST_F(LogoDeco, TwoCallersInOneFrameShowTheSameBob) {
  Progress(3, 1, 1);
  kts::scr_logodeco_draw(0, 0, 1);
  Progress(3, 1, 1);
  kts::scr_logodeco_draw(0, 0, 1);
  ASSERT_EQ(Drawn().size(), 8u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Drawn()[i], Drawn()[i + 4]);
}

}  // namespace
}  // namespace kwtest
