/*
 * Checks how many entries a catalogue document is taken to hold, which ids and image addresses are
 * read from it, and how remote text is prepared for the log. The helper builds arrays of equal
 * length for the table of counts; uneven or misshapen documents are written out in full.
 */
#include "promo/Catalogue.h"

#include <gtest/gtest.h>

using namespace stomp;

namespace {

// The count is pasted in as raw JSON, so the caller chooses its type: 3 is a number, "\"3\"" a
// string and null is null.
nlohmann::json catalogue(const std::string& pocet, int entries) {
  std::string ids, images;
  for (int i = 0; i < entries; ++i) {
    ids += std::string(i ? "," : "") + "\"id" + std::to_string(i) + "\"";
    images += std::string(i ? "," : "") + "\"http://127.0.0.1/" + std::to_string(i) + ".png\"";
  }
  return nlohmann::json::parse("{\"pocet\": " + pocet + ", \"data\": {\"adresy\": [" + ids + "], \"obrazky\": [" +
                               images + "]}}");
}

struct CountCase {
  const char* pocet;
  int entries;
  int expected;
};

}  // namespace

TEST(Catalogue, TheCountIsBoundedByBothArraysAndSixtyFourAndIsZeroWhenNotANumber) {
  // The result is the smallest of the count, the entries and 64, with fractions dropped: 2.7 gives
  // 2. A string counts only if all of it is a number.
  const CountCase cases[] = {
      {"5", 5, 5},     {"9", 3, 3},   {"\"3\"", 3, 3}, {"\"abc\"", 3, 0}, {"-1", 3, 0},     {"1e9", 3, 3},
      {"2.7", 3, 2},   {"0", 3, 0},   {"null", 3, 0},  {"\"3x\"", 3, 0},  {"100", 100, 64}, {"2", 5, 2},
  };
  for (const CountCase& c : cases) EXPECT_EQ(catalogueCount(catalogue(c.pocet, c.entries)), c.expected) << c.pocet;
}

TEST(Catalogue, ArraysOfDifferentLengthsOrMissingOnesGiveOnlyWhatBothHold) {
  EXPECT_EQ(catalogueCount(nlohmann::json::parse(R"({"pocet": 3, "data": {"adresy": ["a","b","c"], "obrazky": ["x"]}})")), 1);
  EXPECT_EQ(catalogueCount(nlohmann::json::parse(R"({"pocet": 3, "data": {"adresy": ["a"]}})")), 0);
  EXPECT_EQ(catalogueCount(nlohmann::json::parse(R"({"pocet": 3, "data": []})")), 0);
  EXPECT_EQ(catalogueCount(nlohmann::json::parse(R"([1, 2, 3])")), 0);
  EXPECT_EQ(catalogueCount(nlohmann::json::parse(R"("text")")), 0);
  // An element of the wrong type becomes an empty string but keeps its place, so ids and images
  // still pair up by index.
  const Catalogue c = readCatalogue(nlohmann::json::parse(R"({"pocet": 2, "data": {"adresy": ["a", 7], "obrazky": [null, "u"]}})"));
  ASSERT_EQ(c.count, 2);
  EXPECT_EQ(c.ids, (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(c.images, (std::vector<std::string>{"", "u"}));
}

TEST(Catalogue, RemoteTextForTheLogLosesControlCharactersAndIsCut) {
  EXPECT_EQ(cleanForLog("ab\ncd\x1b[2J\tef"), "abcd[2Jef");
  const std::string cut = cleanForLog(std::string(5000, 'x'), 100);
  EXPECT_EQ(cut.rfind(std::string(100, 'x'), 0), 0u);
  EXPECT_NE(cut.find("(5000 bytes)"), std::string::npos);
  EXPECT_LT(cut.size(), 130u);
}
