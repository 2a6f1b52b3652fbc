/*
 * Checks which addresses the link service accepts and what it writes to the log. With launching
 * off, as it is by default, an accepted address is only logged, so these tests open no browser. A
 * refused address is logged too, but escaped and shortened. Each LogCapture has to exist before
 * the call whose lines it inspects.
 */
#include "platform/web/Links.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

using namespace stomp;

TEST(Links, OnlyPlainWebAndStoreAddressesAreAccepted) {
  // Refused are other schemes, a leading dash, spaces, line breaks, semicolons and excessive
  // length.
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
  Links links;
  ASSERT_FALSE(links.launching());
  LogCapture log;
  EXPECT_TRUE(links.open("https://example.org/page"));
  EXPECT_TRUE(log.contains("open link: https://example.org/page"));
  EXPECT_EQ(log.count("open link"), 1);
}

TEST(Links, ARefusedAddressIsLoggedAndNotOpened) {
  LogCapture log;
  EXPECT_FALSE(Links().open("-x https://example.org"));
  EXPECT_FALSE(log.contains("open link: -x"));
  EXPECT_TRUE(log.contains("refused"));
}

TEST(Links, ARefusedAddressIsLoggedOnOneLineEscapedAndCut) {
  LogCapture log;
  // Unescaped, the line break would start what looks like a separate log record, and the escape
  // sequence would clear a terminal.
  const std::string hostile = "https://example.org/\n[t=0.000 f=0] forged \x1b[2J" + std::string(5000, 'a');
  EXPECT_FALSE(Links().open(hostile));
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0];
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  EXPECT_NE(line.find("https://example.org/\\n[t=0.000 f=0] forged \\x1b[2J"), std::string::npos) << line;
  EXPECT_LT(line.size(), 600u) << "the address is cut, not logged whole";
  // The full size is still reported, so the reader can tell how much was cut.
  const std::string length = std::to_string(hostile.size()) + " bytes)";
  EXPECT_NE(line.find(length), std::string::npos) << line;
}

TEST(Links, EscapingForTheLogKeepsPlainTextAndMarksEverythingElse) {
  // The explicit length of 9 carries the zero byte and what follows it into the string; without it
  // the text would end at nul.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text, 100%", "plain text, 100%"},
      {"a\tb\rc\nd", "a\\tb\\rc\\nd"},
      {"say \"hi\" \\ bye", "say \\\"hi\\\" \\\\ bye"},
      {std::string("nul\0bell\x07", 9) + "\x7f", "nul\\x00bell\\x07\\x7f"},
      {"Příliš žluťoučký", "Příliš žluťoučký"},  // UTF-8 passes through
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(escapeForLog(in), out) << in;
  // The limit counts input bytes kept; the size in brackets is that of the whole input.
  EXPECT_EQ(escapeForLog("abcdef", 3), "abc... (6 bytes)");
}

// The switch lives in the service of one runtime, not in a global.
TEST(Links, LaunchingBelongsToOneRuntime) {
  Runtime a, b;
  a.service<Links>().setLaunching(true);
  EXPECT_TRUE(a.service<Links>().launching());
  EXPECT_FALSE(b.service<Links>().launching()) << "a second runtime in the process is headless still";
  LogCapture log;
  EXPECT_TRUE(b.service<Links>().open("https://example.org/b"));
  EXPECT_TRUE(log.contains("open link: https://example.org/b"));
}
