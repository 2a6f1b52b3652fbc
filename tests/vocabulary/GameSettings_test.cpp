#include "vocabulary/GameSettings.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/store/Settings.h"

using namespace stomp;

namespace {

GameSettings fromText(const std::string& json) {
  Settings file;
  std::string error;
  EXPECT_TRUE(Settings::parse(json, file, error)) << error;
  return GameSettings::from(file);
}

}  // namespace

TEST(GameSettings, GivenFieldsReplaceTheDefaultsAndTheRestStay) {
  const GameSettings defaults;
  const GameSettings s = fromText(R"({"youtubeUrl": "https://example.org/yt", "alternativeStore": true, "extra": 1})");
  EXPECT_EQ(s.youtubeUrl, "https://example.org/yt");
  EXPECT_TRUE(s.alternativeStore);
  EXPECT_EQ(s.facebookUrl, defaults.facebookUrl);
  EXPECT_FALSE(defaults.facebookUrl.empty());
}

TEST(GameSettings, AFieldOfTheWrongTypeKeepsItsDefault) {
  LogCapture log;
  const GameSettings s = fromText(R"({"facebookUrl": 42, "alternativeStore": "yes", "googleUrl": "https://g.example"})");
  EXPECT_EQ(s.facebookUrl, GameSettings().facebookUrl);
  EXPECT_FALSE(s.alternativeStore);
  EXPECT_EQ(s.googleUrl, "https://g.example");
  EXPECT_TRUE(log.contains("\"facebookUrl\" must be a string"));
}

TEST(GameSettings, AnEmptyFileGivesTheDefaults) {
  const GameSettings s = fromText("{}");
  const GameSettings d;
  EXPECT_EQ(s.facebookUrl, d.facebookUrl);
  EXPECT_EQ(s.youtubeUrl, d.youtubeUrl);
  EXPECT_EQ(s.googleUrl, d.googleUrl);
  EXPECT_EQ(s.alternativeStoreUrl, d.alternativeStoreUrl);
  EXPECT_EQ(s.alternativeStore, d.alternativeStore);
}

TEST(GameSettings, TheCatalogueAddressAndTheAdvertSettingsAreRead) {
  const GameSettings defaults;
  EXPECT_NE(defaults.catalogueUrl.find("/Json/json.json"), std::string::npos);
  const GameSettings s = fromText(
      R"({"catalogueUrl": "http://127.0.0.1:9/c.json", "adverts": false, "advertFill": 0.25,
          "advertLoadSeconds": 0, "advertLengthSeconds": 2.5, "advertTestMode": false})");
  EXPECT_EQ(s.catalogueUrl, "http://127.0.0.1:9/c.json");
  EXPECT_FALSE(s.adverts);
  EXPECT_DOUBLE_EQ(s.advertFill, 0.25);
  EXPECT_DOUBLE_EQ(s.advertLoadSeconds, 0.0);
  EXPECT_DOUBLE_EQ(s.advertLengthSeconds, 2.5);
  EXPECT_FALSE(s.advertTestMode);
}

TEST(GameSettings, AnAdvertLengthThatIsNotANumberKeepsItsDefaultWithAWarning) {
  LogCapture log;
  const GameSettings s = fromText(R"({"advertLengthSeconds": "long"})");
  EXPECT_DOUBLE_EQ(s.advertLengthSeconds, GameSettings{}.advertLengthSeconds);
  EXPECT_TRUE(log.contains("warning: settings: \"advertLengthSeconds\" must be a number"));
}
