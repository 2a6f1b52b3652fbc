#include "platform/web/Links.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

using namespace stomp;

TEST(Links, OnlyPlainWebAndStoreAddressesAreAccepted) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://www.youtube.com/@stomptowngame", true},
      {"http://example.org/a?b=c&d=e", true},
      {"market://search?q=pub:Stomptown", true},
      {"", false},
      {"--help", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--version", false},
      {"https://example.org/;rm -rf", false},
      {"ftp://example.org", false},
      {"https://" + std::string(3000, 'a'), false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(Links::acceptable(url), ok) << url;
}

TEST(Links, HeadlessOpeningOnlyLogs) {
  ASSERT_FALSE(Links::launching());
  LogCapture log;
  EXPECT_TRUE(Links::open("https://example.org/page"));
  EXPECT_TRUE(log.contains("open link: https://example.org/page"));
  EXPECT_EQ(log.count("open link"), 1);
}

TEST(Links, ARefusedAddressIsLoggedAndNotOpened) {
  LogCapture log;
  EXPECT_FALSE(Links::open("-x https://example.org"));
  EXPECT_FALSE(log.contains("open link: -x"));
  EXPECT_TRUE(log.contains("refused"));
}
