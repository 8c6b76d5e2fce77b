// Layer effect descriptions: the FEDS chunk, the JSON of a description and its
// parameters' defaults, descriptions found by name, and damaged entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Graphics/Effects.h"
#include "Files/Run/GameFile.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {

// A runner test: a damaged chunk reports through the runner's error state, which the
// next test must not inherit.
class EffectsTest : public kwtest::RunnerTest {
 protected:
  void TearDown() override {
    Effects_ResetState();
    kwtest::RunnerTest::TearDown();
  }
  // A FEDS chunk of {name, JSON} entries.
  bool Load(const std::vector<std::pair<std::string, std::string>>& entries, bool damage = false) {
    gamedata::GameData g;
    gamedata::RawChunk raw;
    raw.tag = "FEDS";
    auto word = [&](uint32_t v) {
      const size_t at = raw.bytes.size();
      raw.bytes.resize(at + 4);
      std::memcpy(&raw.bytes[at], &v, 4);
    };
    word(1);
    word(uint32_t(entries.size()));
    const size_t table = raw.bytes.size();
    for (size_t i = 0; i < entries.size(); ++i) word(0);
    for (size_t i = 0; i < entries.size(); ++i) {
      const uint32_t entry = uint32_t(raw.bytes.size());
      std::memcpy(&raw.bytes[table + 4 * i], &entry, 4);  // payload offset, made absolute below
      raw.strings.push_back({entry, entries[i].first});
      raw.strings.push_back({entry + 4, entries[i].second});
      word(0);
      word(0);
    }
    g.raw = {raw};
    file = gamedata::Write(g);
    uint32_t size = 0;
    const uint32_t at = gamedata::FindChunk(file, "FEDS", &size);
    for (size_t i = 0; i < entries.size(); ++i) {
      const uint32_t w = at + 8 + 4 * uint32_t(i);
      gamedata::PutU32(file, w, gamedata::GetU32(file, w) + at);
    }
    if (damage) gamedata::PutU32(file, at + 8, uint32_t(file.size() - 4));
    reader = GameFileReader(file.data(), uint32_t(file.size()));
    GameFileChunk chunk{0, at, size, &reader};
    return FEDS_Load(chunk);
  }
  std::vector<uint8_t> file;
  GameFileReader reader;
};

const char* const kGrey = R"({"name":"grey","displayname":"Grey","type":"filter","parameters":[
  {"name":"g_Tint","displayname":"Tint","type":"float","elements":4,"defaults":[1,0,0]},
  {"name":"g_Strength","type":"float","elements":1,"default":0.5,"min":0,"max":1},
  7,
  {"name":"g_Noise","type":"sampler","elements":1,"default":"spr_noise","options":"filter|repeat"},
  {"name":"g_Steps","type":"int","elements":2,"arraysize":2,"defaults":[1,2,3,4,5]}]})";

TEST_F(EffectsTest, DescriptionsAndTheirParameters) {
  ASSERT_TRUE(Load({{"_filter_grey", kGrey}, {"_filter_odd", R"({"name":"odd","type":"Filter"})"}}));
  EXPECT_EQ(Effects_InfoCount(), 2);
  EffectInfo* grey = Effects_FindInfo("_filter_grey");
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->effectKind, EFFECT_KIND_FILTER);
  EXPECT_STREQ(grey->target, "grey_shader");
  EXPECT_STREQ(grey->displayName, "Grey");
  ASSERT_EQ(grey->parameterCount, 4) << "the malformed parameter is skipped";
  const EffectParameterInfo& tint = grey->parameters[0];
  ASSERT_EQ(tint.defaults.count, 4);
  EXPECT_EQ(std::vector<double>(tint.defaults.numbers, tint.defaults.numbers + 4), (std::vector<double>{1, 0, 0, 0}));
  EXPECT_EQ(grey->parameters[1].defaults.count, 1);
  EXPECT_EQ(grey->parameters[1].defaults.numbers[0], 0.5);
  EXPECT_EQ(grey->parameters[1].max.numbers[0], 1);
  const EffectParameterInfo& noise = grey->parameters[2];
  EXPECT_EQ(noise.type, EFFECT_PARAM_SAMPLER);
  EXPECT_STREQ(noise.defaults.texts[0], "spr_noise");
  EXPECT_TRUE(noise.repeat && noise.filter);
  EXPECT_EQ(grey->parameters[3].defaults.count, 4) << "2 elements x 2 entries, the rest dropped";

  // "Filter" is not "filter": no kind, so no instance can be made of it.
  EXPECT_EQ(Effects_FindInfo("_filter_odd")->effectKind, EFFECT_KIND_NONE);
}

TEST_F(EffectsTest, NamesWithoutADescriptionGetADefaultOne) {
  EffectInfo* script = Effects_FindInfo("effect_rain");
  EXPECT_EQ(script->effectKind, EFFECT_KIND_SCRIPT);
  EXPECT_STREQ(script->target, "effect_rain");
  EffectInfo* filter = Effects_FindInfo("_filter_blur");
  EXPECT_EQ(filter->effectKind, EFFECT_KIND_FILTER);
  EXPECT_STREQ(filter->target, "_filter_blur_shader");
  EXPECT_EQ(Effects_FindInfo("_filter_blur"), filter) << "stored";
  EXPECT_EQ(Effects_FindInfo(nullptr), nullptr);
}

TEST_F(EffectsTest, BadJsonAndEntriesOutsideTheFile) {
  bool parsed = true;
  EffectInfo* empty = EffectInfo_Parse("{not json", &parsed);
  EXPECT_FALSE(parsed);
  EXPECT_EQ(empty->effectKind, EFFECT_KIND_NONE);
  EffectInfo_Free(empty);
  EXPECT_EQ(kwtest::RaisedMessage([&] { Load({{"_filter_bad", "[1,"}}); }), "JSON parse error");
  EXPECT_EQ(Effects_FindInfo("_filter_bad")->parameterCount, 0) << "kept, empty";
  const std::string message = kwtest::RaisedMessage([&] { EXPECT_FALSE(Load({{"_filter_grey", kGrey}}, true)); });
  EXPECT_NE(message.find("effect 0 does not fit the file"), std::string::npos) << message;
}

TEST_F(EffectsTest, AReplacedDescriptionStaysReadableForWhatWasMadeFromIt) {
  ASSERT_TRUE(Load({{"_filter_grey", kGrey}}));
  EffectInfo* first = Effects_FindInfo("_filter_grey");
  ASSERT_TRUE(Load({{"_filter_grey", R"({"name":"grey2","type":"filter"})"}}));
  EXPECT_STREQ(Effects_FindInfo("_filter_grey")->name, "grey2");
  EXPECT_STREQ(first->name, "grey");
  EXPECT_EQ(first->parameterCount, 4);
}

}  // namespace
