#include "platform/store/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/Log.h"

using namespace stomp;

namespace {

std::string writeFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  return path;
}

class SettingsFile : public ::testing::Test {
 protected:
  SettingsFile() { Settings::reset(); }
  ~SettingsFile() override { Settings::reset(); }
  LogCapture log;
};

}  // namespace

TEST_F(SettingsFile, GivenFieldsReplaceTheDefaultsAndTheRestStay) {
  const Settings defaults;
  const std::string path =
      writeFile("settings_ok.json", R"({"youtubeUrl": "https://example.org/yt", "alternativeStore": true, "extra": 1})");
  ASSERT_TRUE(Settings::load(path));
  EXPECT_EQ(Settings::current().youtubeUrl, "https://example.org/yt");
  EXPECT_TRUE(Settings::current().alternativeStore);
  EXPECT_EQ(Settings::current().facebookUrl, defaults.facebookUrl);
  EXPECT_FALSE(defaults.facebookUrl.empty());
  std::remove(path.c_str());
}

TEST_F(SettingsFile, BadJsonIsLoggedAndChangesNothing) {
  const std::vector<std::string> bad = {"{\"youtubeUrl\": ", "[1, 2]", "not json", ""};
  for (const auto& text : bad) {
    const std::string path = writeFile("settings_bad.json", text);
    log.clear();
    EXPECT_FALSE(Settings::load(path)) << text;
    EXPECT_TRUE(log.contains("settings")) << text;
    EXPECT_EQ(Settings::current().youtubeUrl, Settings().youtubeUrl) << text;
    std::remove(path.c_str());
  }
}

TEST_F(SettingsFile, AFieldOfTheWrongTypeKeepsItsDefault) {
  const std::string path =
      writeFile("settings_types.json", R"({"facebookUrl": 42, "alternativeStore": "yes", "googleUrl": "https://g.example"})");
  ASSERT_TRUE(Settings::load(path));
  EXPECT_EQ(Settings::current().facebookUrl, Settings().facebookUrl);
  EXPECT_FALSE(Settings::current().alternativeStore);
  EXPECT_EQ(Settings::current().googleUrl, "https://g.example");
  EXPECT_TRUE(log.contains("\"facebookUrl\" must be a string"));
  std::remove(path.c_str());
}

TEST_F(SettingsFile, AMissingFileKeepsTheDefaults) {
  EXPECT_FALSE(Settings::load(::testing::TempDir() + "no_such_settings.json"));
  EXPECT_EQ(Settings::current().googleUrl, Settings().googleUrl);
}
