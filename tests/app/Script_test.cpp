/*
 * Checks run scripts and command-line options at two levels. The Script and CommandLine tests call
 * the parsers directly and inspect the parsed commands, options and error texts. The
 * HeadlessRunner tests write their input files to the temporary directory, run the built program
 * through runGame and judge it by exit status and collected output. There status 2 means the input
 * was refused and 0 that the run finished, while "awakeStart" in the output serves as the sign
 * that the game itself began.
 */
#include "app/Script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "tests/app/RunGame.h"

using namespace stomp;

// The indices used below count commands, not lines: the comment and the blank line at the top
// yield nothing, so "key W down" is 0 and "quit" is 23.
TEST(Script, ParsesEveryCommandForm) {
  const std::string text =
      "# comment\n"
      "\n"
      "at 0 key W down\n"
      "at 0.5 key \"Left Shift\" tap\n"
      "at 1 mouse left down\n"
      "at 1 mouse move 640 360\n"
      "at 1 axis \"Mouse X\" -0.5\n"
      "at 2 joystick 0 1\n"
      "at 2 joystick release\n"
      "at 3 call kozaskript.attack\n"
      "at 3 call menuskript.LoadLevel \"Hra 3\" 2 0.5 true 1,2,3\n"
      "at 4 click \"PLAY\"\n"
      "at 4 type \"Rex\"\n"
      "at 5 store single = int 1\n"
      "at 5 store xp = float 0.5\n"
      "at 5 store PlayerName = string \"a b\"\n"
      "at 5 store delete xp\n"
      "at 6 load 2\n"
      "at 6 load \"Hra 6\"\n"
      "at 7 place tag:Player at nearest:Rigid 0 0 -6\n"
      "at 7 place name:\"Rex2\" at 1,0,2\n"
      "at 8 dump store\n"
      "at 8 dump gui\n"
      "at 8 dump scene\n"
      "at 8 screenshot shot.png\n"
      "at 9 quit\n";
  std::vector<ScriptCommand> cmds;
  ScriptError err;
  ASSERT_TRUE(parseScript(text, cmds, err)) << err.line << ": " << err.message;
  ASSERT_EQ(cmds.size(), 24u);
  EXPECT_EQ(cmds[1].name, "Left Shift");
  EXPECT_EQ(cmds[1].action, "tap");
  EXPECT_EQ(cmds[4].name, "Mouse X");
  EXPECT_FLOAT_EQ(cmds[4].value, -0.5f);
  const ScriptCommand& call = cmds[8];
  EXPECT_EQ(call.name, "menuskript");
  EXPECT_EQ(call.action, "LoadLevel");
  // The spelling of an argument decides its type: quotes give a string, 2 an int, 0.5 a float,
  // true a bool and 1,2,3 a vector. std::get throws when the variant holds another type, so these
  // checks cover the type as well as the value.
  ASSERT_EQ(call.args.size(), 5u);
  EXPECT_EQ(std::get<std::string>(call.args[0]), "Hra 3");
  EXPECT_EQ(std::get<int>(call.args[1]), 2);
  EXPECT_FLOAT_EQ(std::get<float>(call.args[2]), 0.5f);
  EXPECT_EQ(std::get<bool>(call.args[3]), true);
  EXPECT_EQ(std::get<Vec3>(call.args[4]), Vec3(1, 2, 3));
  EXPECT_EQ(std::get<std::string>(cmds[13].stored), "a b");
  const ScriptCommand& place = cmds[17];
  EXPECT_EQ(place.who.kind, ScriptTarget::Kind::Tag);
  EXPECT_EQ(place.where.kind, ScriptTarget::Kind::Nearest);
  EXPECT_EQ(place.where.text, "Rigid");
  // The three numbers after the target are an optional offset, kept apart from the target itself.
  // In the next place command 1,0,2 is the target, because it follows "at" and is joined by
  // commas.
  ASSERT_TRUE(place.offset.has_value());
  EXPECT_EQ(*place.offset, Vec3(0, 0, -6));
  EXPECT_EQ(cmds[18].who.text, "Rex2");
  EXPECT_EQ(cmds[18].where.point, Vec3(1, 0, 2));
}

// Each line breaks one rule of the grammar, and the expected fragment shows that the parser
// refused it for that reason and not for some other one.
TEST(Script, ABadLineIsReportedWithItsNumber) {
  struct Case {
    const char* line;
    const char* why;  // a fragment of the message
  };
  const std::vector<Case> cases = {
      {"key W down", "at <seconds>"},
      {"at x key W down", "not a time"},
      {"at -1 key W down", "not a time"},
      {"at 1 key W sideways", "down, up or tap"},
      {"at 1 mouse left click", "down or up"},
      {"at 1 mouse move 1", "mouse"},
      {"at 1 axis Horizontal", "axis"},
      {"at 1 joystick 1", "joystick"},
      {"at 1 call kozaskript", "<Component>.<operation>"},
      {"at 1 call kozaskript.attack bogus", "not an argument"},
      {"at 1 click PLAY", "quoted"},
      {"at 1 store level = int 3.5", "store"},
      {"at 1 store level = bool 1", "store"},
      {"at 1 load Hra", "quoted scene name"},
      {"at 1 place 1,2,3 at tag:Player", "<who>"},
      {"at 1 place tag:Player near 1,2,3", "place"},
      {"at 1 place tag:Player at 1,2", "x,y,z"},
      {"at 1 dump everything", "dump"},
      {"at 1 dump fields", "dump fields <Component>"},
      {"at 1 dump fields kozaskript near tag:Player", "dump fields <Component>"},
      {"at 1 dump fields kozaskript on", "dump fields <Component>"},
      {"at 1 dump fields kozaskript on 1,2,3", "<who>"},
      {"at 1 dump fields kozaskript on tag:", "names nothing"},
      {"at 1 call kozaskript.attack on 1,2,3", "<who>"},
      {"at 1 call kozaskript.attack on bogus", "x,y,z"},
      {"at 1 quit now", "quit"},
      {"at 1 fly away", "unknown command"},
      {"at 1 click \"PLAY", "unterminated"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptCommand> cmds;
    ScriptError err;
    // The bad line is third, after a valid command and a comment, so the reported number has to
    // count lines of text and not commands.
    const std::string text = "at 0 key W down\n# ok\n" + std::string(c.line) + "\n";
    EXPECT_FALSE(parseScript(text, cmds, err)) << c.line;
    EXPECT_EQ(err.line, 3) << c.line;
    EXPECT_NE(err.message.find(c.why), std::string::npos) << c.line << " -> " << err.message;
  }
}

TEST(CommandLine, AcceptsTheRunnerFlagsAndRejectsOthers) {
  Options o;
  std::string err;
  ASSERT_TRUE(parseCommandLine({"--headless", "--data-dir", "/tmp/x", "--seed", "7", "--fps", "30", "--seconds",
                                "2.5", "--script", "s.txt", "--dump-store", "--dump-gui", "--server", "127.0.0.1:5055"},
                               o, err))
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(*o.seed, 7u);
  EXPECT_EQ(o.fps, 30);
  EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
  EXPECT_EQ(o.server, "127.0.0.1:5055");
  // In turn: an unknown flag, a flag without its value, a negative seed, a frame rate of zero, a
  // duration that is no number, an address without a port, a port above 65535 and an empty
  // directory name.
  const std::vector<std::vector<std::string>> bad = {
      {"--fullscreen"}, {"--seed"}, {"--seed", "-3"}, {"--fps", "0"}, {"--seconds", "soon"},
      {"--server", "localhost"}, {"--server", "host:99999"}, {"--data-dir", ""}};
  for (const auto& args : bad) {
    Options b;
    EXPECT_FALSE(parseCommandLine(args, b, err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
}


// A trailing "on" with a target picks the object whose component is meant. Without it hasWho stays
// false, which leaves the choice of object to whatever runs the command.
TEST(Script, FieldDumpsAndCallsMayNameTheirCarrier) {
  const std::string text =
      "at 1 dump fields kozaskript\n"
      "at 2 dump fields Destrukce_domu on nearest:House\n"
      "at 3 call Destrukce_domu.Kill on name:\"House 2\"\n"
      "at 4 call kozaskript.PridatScoreDomy 40 on tag:Player\n"
      "at 5 call menuskript.LoadLevel \"on\" 2\n";
  std::vector<ScriptCommand> cmds;
  ScriptError err;
  ASSERT_TRUE(parseScript(text, cmds, err)) << err.line << ": " << err.message;
  ASSERT_EQ(cmds.size(), 5u);
  using K = ScriptCommand::Kind;
  using T = ScriptTarget::Kind;
  EXPECT_EQ(cmds[0].kind, K::DumpFields);
  EXPECT_EQ(cmds[0].name, "kozaskript");
  EXPECT_FALSE(cmds[0].hasWho);
  EXPECT_EQ(cmds[1].kind, K::DumpFields);
  EXPECT_EQ(cmds[1].name, "Destrukce_domu");
  EXPECT_TRUE(cmds[1].hasWho);
  EXPECT_EQ(cmds[1].who.kind, T::Nearest);
  EXPECT_EQ(cmds[1].who.text, "House");
  // The carrier clause must not leak into the arguments: here the list stays empty, and in the
  // next call only the 40 before "on" is an argument.
  EXPECT_EQ(cmds[2].kind, K::Call);
  EXPECT_EQ(cmds[2].action, "Kill");
  EXPECT_TRUE(cmds[2].hasWho);
  EXPECT_EQ(cmds[2].who.kind, T::Name);
  EXPECT_EQ(cmds[2].who.text, "House 2");
  EXPECT_TRUE(cmds[2].args.empty());
  EXPECT_TRUE(cmds[3].hasWho);
  EXPECT_EQ(cmds[3].who.kind, T::Tag);
  ASSERT_EQ(cmds[3].args.size(), 1u);
  EXPECT_EQ(std::get<int>(cmds[3].args[0]), 40);
  // A quoted "on" is an argument, not the carrier.
  EXPECT_FALSE(cmds[4].hasWho);
  ASSERT_EQ(cmds[4].args.size(), 2u);
  EXPECT_EQ(std::get<std::string>(cmds[4].args[0]), "on");
}

TEST(HeadlessRunner, ABadFieldDumpLineStopsWithStatusTwoNamingIt) {
  const std::string script = ::testing::TempDir() + "bad_fields_script.txt";
  {
    // The inner block closes the stream, so the script is completely written before the program
    // opens it.
    std::ofstream f(script);
    f << "at 0 dump store\n\nat 1 dump fields kozaskript on 0,0,0\n";
  }
  std::string out;
  EXPECT_EQ(stomp::testing::runGame("--headless --seconds 1 --data-dir " + ::testing::TempDir() + "bad_fields_data --script " + script, out), 2);
  EXPECT_NE(out.find("line 3: dump fields: <who>"), std::string::npos) << out;
}

// Covers both ways to fail before start-up: the flags and the script's contents. The first script
// line is valid, so the missing "awakeStart" shows that the whole script is parsed before any of
// it runs.
TEST(HeadlessRunner, StopsWithStatusTwoOnAnUnknownFlagOrABadScriptLine) {
  std::string out;
  EXPECT_EQ(stomp::testing::runGame("--headless --bogus", out), 2);
  EXPECT_NE(out.find("unknown option \"--bogus\""), std::string::npos) << out;

  const std::string script = ::testing::TempDir() + "bad_script.txt";
  {
    std::ofstream f(script);
    f << "at 0 dump store\nat 1 launch rocket\n";
  }
  EXPECT_EQ(stomp::testing::runGame("--headless --seconds 1 --data-dir " + ::testing::TempDir() + "bad_data --script " + script, out), 2);
  EXPECT_NE(out.find("line 2: unknown command \"launch\""), std::string::npos) << out;
  EXPECT_EQ(out.find("awakeStart"), std::string::npos) << "the game must not start";
}

// Common number parsers accept "nan" and "inf", so these need a refusal of their own. A range test
// such as "less than 0" does not stop NaN, as every ordering comparison with it is false. The
// lines cover times, coordinates, place offsets, the mouse, an axis and the joystick.
TEST(Script, NonFiniteNumbersAreRefusedWithTheirLine) {
  const std::vector<std::string> bad = {
      "at nan key W down",           "at inf quit",
      "at -inf quit",                "at 1 place tag:Player at nan,0,0",
      "at 1 place tag:Player at 0,inf,0", "at 1 place tag:Player at 1,2,3 0 nan 0",
      "at 1 mouse move nan 5",       "at 1 axis Horizontal inf",
      "at 1 joystick nan 0",
  };
  for (const auto& line : bad) {
    std::vector<ScriptCommand> cmds;
    ScriptError err;
    EXPECT_FALSE(parseScript("at 0 key W down\n" + line + "\n", cmds, err)) << line;
    EXPECT_EQ(err.line, 2) << line;
  }
}

// An index must not pass through a float on its way: 16777217 is 2^24 + 1, the first whole number
// a float cannot hold, and would come out as 16777216. 2147483647 is the largest 32-bit int, so
// one more has to be refused and not wrapped to a negative index.
TEST(Script, LoadTakesAnyWholeBuildIndexExactly) {
  for (const int index : {0, 5, 16777217, 2147483647}) {
    std::vector<ScriptCommand> cmds;
    ScriptError err;
    ASSERT_TRUE(parseScript("at 0 load " + std::to_string(index) + "\n", cmds, err)) << err.message;
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].kind, ScriptCommand::Kind::LoadIndex);
    EXPECT_EQ(cmds[0].index, index);
  }
  std::vector<ScriptCommand> cmds;
  ScriptError err;
  EXPECT_FALSE(parseScript("at 0 load 2147483648\n", cmds, err));
  EXPECT_FALSE(parseScript("at 0 load 1.5\n", cmds, err));
}

// Both flags that take seconds must apply the same rule, and the message has to name the flag at
// fault.
TEST(CommandLine, SecondsMustBeFinite) {
  for (const char* flag : {"--seconds", "--stats-from"})
    for (const char* v : {"nan", "inf", "-inf", "infinity", "NAN", "-1", "soon"}) {
      Options o;
      std::string err;
      EXPECT_FALSE(parseCommandLine({flag, v}, o, err)) << flag << " " << v;
      EXPECT_NE(err.find(flag), std::string::npos) << err;
    }
}

namespace {

// Named per process: copies of the suite in other checkouts share the temporary directory.
std::string tempPath(const std::string& name) {
  const std::string p = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
  // Clears what an earlier run with the same process number may have left, since mkfifo fails on
  // an existing path. The missing-script case also depends on this: its path is removed here and
  // then never created.
  std::remove(p.c_str());
  return p;
}

}  // namespace

// A script path is judged before its contents are used, and the message must give both the path
// and the reason.
TEST(HeadlessRunner, RefusesAScriptThatIsNotASmallRegularFile) {
  const std::string fifo = tempPath("script_fifo");
  // Nothing writes to this FIFO, so a plain open for reading would wait without end.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = tempPath("script_big.txt");
  {
    std::ofstream f(big);
    const std::string line = "at 0 dump store\n";
    // A line is 16 bytes and 1048576 / 16 is 65536. The "<=" writes one line more, 65537 in all or
    // 1048592 bytes, which puts the file just over the limit. Its lines are all valid, so size is
    // the only ground for refusal.
    for (size_t n = 0; n <= (1u << 20) / line.size(); ++n) f << line;
  }
  struct Case {
    std::string path, why;
  };
  // /dev/zero opens at once but never ends, so it tests a different danger from the FIFO: reading
  // without limit.
  const std::vector<Case> cases = {
      {fifo, "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {::testing::TempDir(), "is a directory"},
      {big, "is larger than 1048576 bytes"},
      {tempPath("script_missing.txt"), "does not exist"},
  };
  for (const auto& c : cases) {
    std::string out;
    // timeout: before the fix a FIFO blocked start-up for good.
    EXPECT_EQ(stomp::testing::runGame("--headless --seconds 1 --data-dir " + ::testing::TempDir() +
                                          "hostile_data --script " + c.path,
                                      out, "timeout 20"),
              2)
        << c.path << "\n"
        << out;
    EXPECT_NE(out.find("--script " + c.path + " " + c.why), std::string::npos) << out;
    EXPECT_EQ(out.find("awakeStart"), std::string::npos) << "the game must not start";
  }
  std::remove(fifo.c_str());
  std::remove(big.c_str());
}

// A non-finite time can come in by the script or by --seconds, and both must end in status 2. The
// timeout turns a run that would never finish into a failure.
TEST(HeadlessRunner, NonFiniteTimesStopTheRunWithStatusTwo) {
  const std::string script = tempPath("nan_script.txt");
  {
    std::ofstream f(script);
    f << "at 0 dump store\nat nan quit\n";
  }
  std::string out;
  // Begins with a space because it is appended straight after other arguments.
  const std::string data = " --data-dir " + ::testing::TempDir() + "nan_data";
  EXPECT_EQ(stomp::testing::runGame("--headless" + data + " --script " + script, out, "timeout 20"), 2) << out;
  EXPECT_NE(out.find("line 2: \"nan\" is not a time"), std::string::npos) << out;
  for (const char* s : {"nan", "inf"}) {
    EXPECT_EQ(stomp::testing::runGame(std::string("--headless --seconds ") + s + data, out, "timeout 20"), 2) << s;
    EXPECT_NE(out.find("--seconds wants a finite number"), std::string::npos) << out;
  }
}

// Unlike a bad script, bad settings are not fatal: the run must log the problem, go on with its
// defaults and exit with 0. As with the script, a FIFO in place of the file must not block
// start-up.
TEST(HeadlessRunner, ASettingsFileThatIsNotASmallRegularFileIsLoggedAndTheDefaultsStay) {
  const std::string data = ::testing::TempDir() + "settings_fifo_data";
  // A FIFO left by an earlier run would make mkfifo fail, so the directory is rebuilt from
  // nothing.
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  ASSERT_EQ(::mkfifo((data + "/settings.json").c_str(), 0600), 0);
  std::string out;
  EXPECT_EQ(stomp::testing::runGame("--headless --seconds 0.5 --data-dir " + data, out, "timeout 20"), 0) << out;
  EXPECT_NE(out.find("settings.json is not a regular file; the settings stay as they were"), std::string::npos) << out;
  EXPECT_NE(out.find("awakeStart"), std::string::npos) << "the game starts all the same";
}

// The parser test above ends at the parsed command; this one follows the number into the running
// game, whose message must repeat all its digits. The load comes at 0.1 s of a 0.3 s run, and
// status 0 shows that an unknown scene does not end the run.
TEST(HeadlessRunner, ALoadIndexReachesTheRuntimeUnchanged) {
  const std::string script = tempPath("load_script.txt");
  {
    std::ofstream f(script);
    f << "at 0.1 load 2147483647\n";
  }
  std::string out;
  EXPECT_EQ(stomp::testing::runGame("--headless --seconds 0.3 --data-dir " + ::testing::TempDir() +
                                        "load_data --script " + script,
                                    out, "timeout 20"),
            0);
  EXPECT_NE(out.find("no scene with build index 2147483647"), std::string::npos) << out;
}

// A data directory that cannot even be examined leaves the game running on an in-memory store.
TEST(HeadlessRunner, ADataDirectoryThatCannotBeExaminedStillStartsTheGame) {
  const std::string loop = ::testing::TempDir() + "data_loop";
  std::filesystem::remove_all(loop);
  std::filesystem::create_directories(loop);
  // The two links point at each other, so resolving any path through them fails with an error,
  // which is a different answer from "does not exist".
  std::filesystem::create_symlink("b", loop + "/a");
  std::filesystem::create_symlink("a", loop + "/b");
  // The second path ends in a name of 300 characters, longer than the 255 bytes that common file
  // systems allow for one name.
  const std::string cases[] = {loop + "/a/data", ::testing::TempDir() + std::string(300, 'x')};
  for (const std::string& dir : cases) {
    std::string out;
    EXPECT_EQ(stomp::testing::runGame("--headless --seconds 0.5 --dump-store --data-dir " + dir, out, "timeout 20"), 0)
        << out;
    EXPECT_NE(out.find("keeping settings in memory for this run"), std::string::npos) << out;
    EXPECT_NE(out.find("awakeStart"), std::string::npos) << out;
  }
}

// Too long a run is accepted and shortened, not refused, even for a finite value as large as
// 1e308. 86401 is one second over the limit, and 86400 itself must pass unchanged.
TEST(CommandLine, ARunOfMoreThanADayIsCutToADay) {
  for (const char* v : {"1e308", "86401", "1e9"}) {
    Options o;
    std::string err;
    ASSERT_TRUE(parseCommandLine({"--seconds", v}, o, err)) << v << ": " << err;
    EXPECT_DOUBLE_EQ(*o.seconds, kMaxRunSeconds) << v;
  }
  Options o;
  std::string err;
  ASSERT_TRUE(parseCommandLine({"--seconds", "86400"}, o, err));
  EXPECT_DOUBLE_EQ(*o.seconds, 86400.0);
}
