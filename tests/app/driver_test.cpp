// Runs the built executable the way a person or a script would and checks
// its output, exit codes and determinism.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/frontend/png.h"
#include "run_exe.h"

namespace {

using namespace sf::test;

// Arguments of a repeatable run: the start time and the seed are fixed, so only the data folder
// differs between calls. The log goes to standard output as JSON lines, which the tests compare as
// text.
std::string scripted(const std::string& dataDir) {
  return "--headless --dev --data-dir " + dataDir + " --scene " + kData + "/driver_scene.json --script " + kData +
         "/driver_script.txt --log jsonl --now \"2024-03-03 14:05:09\" --seed 7";
}

// The whole output is compared byte for byte, so a wanted change to a log line or a dump needs the
// expected file changed with it. Clicks that cannot land do not fail the run: the exit code stays
// 0.
TEST(HeadlessDriver, ScriptedRunMatchesTheExpectedLogAndDumps) {
  TempDir data;
  Result r = run(scripted(data.str()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, readFile(kData + "/driver_expected.jsonl"));
  // Clicks that cannot land are reported on standard error, never in the log stream.
  EXPECT_THAT(r.err, ::testing::HasSubstr("script line 4: click Locked: the button is not interactable"));
  EXPECT_THAT(r.err, ::testing::HasSubstr("script line 5: click Hidden: no active object named \"Hidden\""));
}

TEST(HeadlessDriver, SameSeedScriptAndClockGiveByteIdenticalOutput) {
  // Two folders, so that the second run does not start from the store the first one left.
  TempDir a, b;
  Result first = run(scripted(a.str()));
  Result second = run(scripted(b.str()));
  // Two empty outputs would be equal too, so the first must hold something.
  EXPECT_FALSE(first.out.empty());
  EXPECT_EQ(first.out, second.out);
}

// No script is given here, so the time limit alone ends the run, and the store must be on disk
// afterwards.
TEST(HeadlessDriver, SecondsStopsTheRunWithANormalEnd) {
  TempDir data;
  Result r = run("--headless --seconds 0.5 --data-dir " + data.str() + " --scene " + kData + "/driver_scene.json");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(data.str() + "/settings.db"));
}

TEST(HeadlessDriver, CaptureWritesTheLastDrawnFrameOnlyWhenFramesAreDrawn) {
  TempDir data;
  std::ofstream(data.str() + "/shots.txt") << "0.2 capture " << data.str() << "/shot.png\n";
  // Both runs share these arguments and differ only in --render. The capture at 0.2 falls inside
  // the 0.3 seconds played.
  const std::string args = "--headless --seconds 0.3 --screen 90x160 --data-dir " + data.str() + " --scene " + kData +
                           "/driver_scene.json --script " + data.str() + "/shots.txt";
  // Without --render nothing is drawn: the capture is refused on standard error.
  Result plain = run(args);
  // A refused capture is reported but does not change the exit code.
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_THAT(plain.err, ::testing::HasSubstr("script line 1: capture " + data.str() + "/shot.png:"));
  EXPECT_FALSE(std::filesystem::exists(data.str() + "/shot.png"));
  // Made after the plain run, so that only the run that draws goes without the leak check.
  LeakCheckOff leakCheckOff;
  Result drawn = run("--render " + args);
  if (drawn.err.find("--render:") != std::string::npos) GTEST_SKIP() << "no offscreen GL here: " << drawn.err;
  EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
  const std::string png = readFile(data.str() + "/shot.png");
  // A PNG file opens with an eight-byte signature whose bytes 1 to 3 are the letters PNG. The size
  // check comes first because substr throws when it starts past the end of an empty string.
  ASSERT_GT(png.size(), 8u) << drawn.err;
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// One refused command line. In args, @DATA stands for the test's temporary folder and @SCENE for
// the driver scene; message is a substring of the error.
struct BadInput {
  const char* args;
  const char* message;
};

class HeadlessDriverErrors : public ::testing::TestWithParam<BadInput> {};

// Writes the whole set of broken files for each row, though a row uses few of them, then fills in
// the placeholders and runs the program once.
TEST_P(HeadlessDriverErrors, FailWithExitCodeTwoAndOneClearLine) {
  TempDir data;
  std::filesystem::create_directories(data.str());
  std::ofstream(data.str() + "/bad.txt") << "0 tap\n# fine\n\n1.5 tapp\n";
  std::ofstream(data.str() + "/nocapture.txt") << "1 capture\n";
  // A scene whose model file is broken: the models folder is beside the scenes folder.
  std::filesystem::create_directories(data.str() + "/scenes");
  std::filesystem::create_directories(data.str() + "/models");
  // Begins with the four letters that open a binary glTF file, but no valid header follows.
  std::ofstream(data.str() + "/models/broken.glb") << "glTF\x02 not really";
  std::ofstream(data.str() + "/scenes/model.json")
      << R"({"objects": [{"name": "Giant", "components": [{"type": "MeshRenderer", "fields": {"mesh": "broken.glb#Head"}}]}]})";
  // The comma before the closing brace is what makes this malformed.
  std::ofstream(data.str() + "/bad.json") << "{\"objects\": [{\"name\": \"A\",}]}";
  // 1e400 does not fit a double. The error is expected to give the place as a JSON pointer:
  // /objects/0/position/0 is the first number of the first object's position.
  std::ofstream(data.str() + "/huge.json") << "{\"objects\": [{\"name\": \"A\", \"position\": [1e400, 0, 0]}]}";
  std::string args = GetParam().args;
  for (std::string key : {"@DATA", "@SCENE"}) {
    auto at = args.find(key);
    // Only the first occurrence of each placeholder is replaced, so a row may use each of them
    // once.
    if (at == std::string::npos) continue;
    args.replace(at, key.size(), key == "@DATA" ? data.str() : kData + "/driver_scene.json");
  }
  Result r = run("--headless --data-dir " + data.str() + " " + args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_THAT(r.err, ::testing::HasSubstr(GetParam().message));
  // Exactly one newline means one line of error, with no second message after it.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The model scene has two rows because a row checks one substring: first the place in the scene,
// then the model and the reason. The two --gl rows differ as well: gles2 is refused as a value
// even with --render, while gles3 is a good value refused because nothing is drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessDriverErrors,
    ::testing::Values(BadInput{"--scene @SCENE --script @DATA/bad.txt", "bad.txt:4: unknown command \"tapp\""},
                      BadInput{"--scene @DATA/bad.json", "bad.json:1: malformed JSON"},
                      BadInput{"--scene @SCENE --now 2024-13-01", "--now: expected \"YYYY-MM-DD HH:MM:SS\""},
                      BadInput{"--scene @SCENE --screen 100", "--screen: expected WxH"},
                      BadInput{"--scene @SCENE --seed -4", "--seed: expected a whole number"},
                      BadInput{"--scene @SCENE --frobnicate", "frobnicate"},
                      BadInput{"--scene @SCENE --fps 0", "--fps"},
                      BadInput{"--scene @SCENE --seconds nan", "--seconds"},
                      BadInput{"--scene @DATA/huge.json", "huge.json: /objects/0/position/0"},
                      BadInput{"--scene @SCENE --script @DATA/nocapture.txt",
                               "nocapture.txt:1: capture takes the path"},
                      BadInput{"--scene @DATA/scenes/model.json", "model.json: /objects/0/components/0/fields/mesh: "},
                      BadInput{"--scene @DATA/scenes/model.json", "models/broken.glb#Head: not a readable glTF file"},
                      BadInput{"--scene @SCENE --render --gl gles2", "--gl"},
                      BadInput{"--scene @SCENE --gl gles3", "--gl goes with the window or --render"}));

// --gl picks the context of --render: the main scene's screenshot key (in
// developer mode) takes a picture on desktop GL 3.3 core and on OpenGL ES
// 3.0, and the two show the same shop.
TEST(GlFlag, TheGameDrawsAndCapturesOnEitherFlavour) {
  LeakCheckOff leakCheckOff;
  std::vector<sf::Picture> shots;
  for (const char* gl : {"gl33", "gles3"}) {
    TempDir data;
    // The key falls at 0.2 of the 0.4 seconds played, which leaves time for the picture to be
    // written.
    std::ofstream(data.str() + "/script.txt") << "0.2 key P\n";
    Result r = run(
        std::string("--headless --dev --render --gl ") + gl + " --screen 108x192 --seconds 0.4 --log none --seed 3" +
        " --now \"2024-03-03 14:05:09\" --data-dir " + data.str() + " --script " + data.str() + "/script.txt");
    // Without a window or context to draw in, the test is skipped; any other failure still counts.
    if (r.exitCode == 1 && r.err.find("--render: window:") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.exitCode, 0) << gl << ": " << r.err;
    std::vector<std::filesystem::path> pngs;
    // The picture's file name is not known here, so the folder is searched for it, and exactly one
    // must turn up.
    for (const auto& e : std::filesystem::recursive_directory_iterator(data.str()))
      if (e.path().extension() == ".png") pngs.push_back(e.path());
    ASSERT_EQ(pngs.size(), 1u) << gl << ": one screenshot";
    sf::Picture p;
    std::string error;
    ASSERT_TRUE(sf::frontend::readPng(pngs[0].string(), p, &error)) << error;
    // With both pictures held to the same size, the loop below can use one index for the two.
    ASSERT_EQ(p.width, 108);
    ASSERT_EQ(p.height, 192);
    shots.push_back(std::move(p));
  }
  // Not blank, and alike: at most one channel level apart on average.
  int lo = 255, hi = 0;
  double diff = 0;
  // Runs over all four channels, alpha included: 108 x 192 x 4 = 82944 bytes. The average stays
  // under 1 only if the differences add up to less than 82944, which allows small rounding
  // differences between the contexts.
  for (std::size_t i = 0; i < shots[0].rgba.size(); ++i) {
    lo = std::min(lo, static_cast<int>(shots[0].rgba[i]));
    hi = std::max(hi, static_cast<int>(shots[0].rgba[i]));
    diff += std::abs(static_cast<int>(shots[0].rgba[i]) - static_cast<int>(shots[1].rgba[i]));
  }
  // Where alpha is 255 the highest value is 255 as well, so some channel must then be below 155.
  EXPECT_GT(hi - lo, 100) << "a blank picture";
  EXPECT_LT(diff / static_cast<double>(shots[0].rgba.size()), 1.0);
}

// Each command is a process of its own, so a value can only reach the next one through the store
// file.
TEST(StoreTool, EditsTheStoreOfTheDataFolder) {
  TempDir data;
  std::string store = "store --data-dir " + data.str() + " ";
  EXPECT_EQ(run(store + "set TotalMoney 990").exitCode, 0);
  EXPECT_EQ(run(store + "set-text TheLastRunTime \"3/3/2024 14:5:9\"").exitCode, 0);
  Result list = run(store + "list");
  EXPECT_EQ(list.exitCode, 0);
  // The names come out sorted, not in the order they were set. The number is bare, and the value
  // from set-text is quoted.
  EXPECT_EQ(list.out, "{\"TheLastRunTime\":\"3/3/2024 14:5:9\",\"TotalMoney\":990}\n");
  Result bad = run(store + "set TotalMoney lots");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_THAT(bad.err, ::testing::HasSubstr("TotalMoney"));
  // Still 990: the refused edit did not touch the old value.
  EXPECT_EQ(run(store + "get TotalMoney").out, "990\n");
}

// A store file SQLite refuses for a reason of its own (here a schema format
// number it does not read, header bytes 44..47) is moved aside by the game
// and by an edit of the store tool, which then start with an empty store
// instead of failing; a read of the tool reports it and leaves it as it is.
TEST(DamagedStore, GameAndAnEditMoveAFileSqliteRefusesAsideAndAReadReportsIt) {
  // What the first command to meet the damaged file must do: its exit code, and whether it moves
  // the file aside.
  struct Case {
    const char* first;
    int exitCode;
    bool movedAside;
  };
  const std::string scene = " --scene " + kData + "/driver_scene.json";
  for (const Case c : {Case{"--headless --seconds 0.5 --log none", 0, true}, Case{"store set SoundOn 1", 0, true},
                       Case{"store list", 1, false}, Case{"store get TotalMoney", 1, false}}) {
    SCOPED_TRACE(c.first);
    TempDir data;
    const std::string db = data.str() + "/settings.db";
    ASSERT_EQ(run("store --data-dir " + data.str() + " set TotalMoney 990").exitCode, 0);
    std::string bytes = readFile(db);
    // The header of an SQLite file is 100 bytes long, so bytes 44 to 47 are surely there to
    // overwrite. Four bytes replace four, and the length stays the same.
    ASSERT_GT(bytes.size(), 100u);
    bytes.replace(44, 4, "\x05\x05\x05\x05");
    std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;

    const bool game = std::string(c.first).rfind("store", 0) != 0;
    // The folder flag has to go between the word store and its command: substr(5) cuts off "store"
    // and keeps the space, so "store list" becomes "store --data-dir DIR list".
    const std::string command = game ? std::string(c.first) + " --data-dir " + data.str() + scene
                                     : "store --data-dir " + data.str() + std::string(c.first).substr(5);
    Result r = run(command);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.movedAside) {
      // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
      EXPECT_TRUE(readFile(db + ".corrupt-1") == bytes) << "not moved aside whole";
      Result list = run("store --data-dir " + data.str() + " list");
      EXPECT_EQ(list.exitCode, 0) << list.err;
      // The list need not be empty, since the edit has just stored SoundOn; only the old 990 must
      // be gone.
      EXPECT_THAT(list.out, ::testing::Not(::testing::HasSubstr("990")));
    } else {
      EXPECT_THAT(r.err, ::testing::HasSubstr(db + " is unusable"));
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_FALSE(std::filesystem::exists(db + ".corrupt-1"));
      // A read must leave the damaged file byte for byte as it was, with no copy set aside.
      EXPECT_TRUE(readFile(db) == bytes) << "the read changed the file";
    }
  }
}

}  // namespace
