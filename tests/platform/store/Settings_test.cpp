/*
 * Loads small JSON files into Settings and checks what the getters return and what is logged.
 * Values build up in one Settings object: a successful load or parse merges its fields in, while a
 * failed one leaves the earlier values alone. Tests that need a starting value set it with
 * Settings::parse, which needs no file, and then try the failing input against it.
 */
#include "platform/store/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/Log.h"

using namespace stomp;

namespace {

// The path is returned even if the file could not be written; the load that follows then fails.
// Callers remove the file themselves.
std::string writeFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  return path;
}

// The log is captured from before the test body to its end, so a test that checks several inputs
// has to clear it in between.
class SettingsFile : public ::testing::Test {
 protected:
  Settings settings;
  LogCapture log;
};

}  // namespace

TEST_F(SettingsFile, FieldsOfTheFileAreReadByTypeAndMissingOnesGiveTheFallback) {
  const std::string path = writeFile("settings_ok.json", R"({"link": "https://example.org/yt", "flag": true, "n": 1})");
  ASSERT_TRUE(settings.load(path));
  EXPECT_EQ(settings.getString("link", "x"), "https://example.org/yt");
  EXPECT_TRUE(settings.getBool("flag", false));
  EXPECT_TRUE(settings.has("n"));
  EXPECT_FALSE(settings.has("other"));
  EXPECT_EQ(settings.getString("other", "fallback"), "fallback");
  EXPECT_TRUE(settings.getBool("missing", true));
  // A missing field is an ordinary case and is not logged, unlike one of the wrong type.
  EXPECT_TRUE(log.lines().empty());
  std::remove(path.c_str());
}

TEST_F(SettingsFile, ALaterFileReplacesOnlyTheFieldsItGives) {
  const std::string first = writeFile("settings_first.json", R"({"a": "one", "b": "two"})");
  const std::string second = writeFile("settings_second.json", R"({"b": "three"})");
  ASSERT_TRUE(settings.load(first));
  ASSERT_TRUE(settings.load(second));
  EXPECT_EQ(settings.getString("a", ""), "one");
  EXPECT_EQ(settings.getString("b", ""), "three");
  std::remove(first.c_str());
  std::remove(second.c_str());
}

TEST_F(SettingsFile, BadJsonIsLoggedAndChangesNothing) {
  std::string error;
  ASSERT_TRUE(Settings::parse(R"({"link": "kept"})", settings, error));
  // In turn: an object cut short, valid JSON that is not an object, text that is not JSON, and an
  // empty file.
  const std::vector<std::string> bad = {"{\"link\": ", "[1, 2]", "not json", ""};
  for (const auto& text : bad) {
    const std::string path = writeFile("settings_bad.json", text);
    // Otherwise the message of the previous round would satisfy the check below.
    log.clear();
    EXPECT_FALSE(settings.load(path)) << text;
    EXPECT_TRUE(log.contains("settings")) << text;
    EXPECT_EQ(settings.getString("link", ""), "kept") << text;
    std::remove(path.c_str());
  }
}

TEST_F(SettingsFile, AFieldOfTheWrongTypeIsLoggedAndGivesTheFallback) {
  std::string error;
  ASSERT_TRUE(Settings::parse(R"({"link": 42, "flag": "yes", "list": [1]})", settings, error));
  EXPECT_EQ(settings.getString("link", "https://default"), "https://default");
  EXPECT_TRUE(log.contains("\"link\" must be a string; keeping \"https://default\""));
  EXPECT_FALSE(settings.getBool("flag", false));
  EXPECT_TRUE(log.contains("\"flag\" must be true or false"));
  EXPECT_EQ(settings.getString("list", "d"), "d");
}

TEST_F(SettingsFile, AMissingFileIsReportedAndKeepsTheValues) {
  std::string error;
  ASSERT_TRUE(Settings::parse(R"({"link": "kept"})", settings, error));
  EXPECT_FALSE(settings.load(::testing::TempDir() + "no_such_settings.json"));
  EXPECT_EQ(settings.getString("link", ""), "kept");
}
