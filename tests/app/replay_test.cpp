// Records sessions with --record and plays them back with --replay: the same
// log byte for byte and the same store, whatever the clock, seed and data
// folder of the replay; recordings that cannot be played fail with one line.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/autoplay.h"
#include "app/recorder.h"
#include "app/recording.h"
#include "app/session.h"
#include "run_exe.h"

namespace {

using namespace sf::test;
using ::testing::HasSubstr;

// The clock the recorded sessions start from. Replays are given 1999 or no clock at all, so one
// that used its own time instead of the recording's would start from another date.
const std::string kNow = "2024-03-03 14:05:09";
const std::string kDriverScene = kData + "/driver_scene.json";

// Asks the program itself for the store, so the tests need not know how it is laid out on disk.
// Only standard output comes back: a listing that failed would look like an empty store.
std::string storeOf(const std::string& dataDir) { return run("store --data-dir '" + dataDir + "' list").out; }

// The stream is a temporary, so it is flushed and closed when the statement ends and a program run
// next finds all the bytes. Binary mode keeps newline bytes as they are. The parent folder must
// exist, as the stream does not create it.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A session recorded, then replayed into a folder of its own with another
// clock and seed given (which a replay ignores).
struct RecordAndReplay {
  Result session, replay;
  // Store listings and the recording's bytes, not paths: the folder they were read from is local
  // to recordAndReplay.
  std::string sessionStore, replayStore, recording;
};

// Adds --data-dir and --record itself, so sessionArgs must not give them. replayArgs needs only
// the scene and the log format; the input, the length and the starting state have to come from the
// recording.
RecordAndReplay recordAndReplay(const std::string& sessionArgs, const std::string& replayArgs) {
  TempDir scratch;
  const std::string file = scratch.str() + "/session.sfrec";
  RecordAndReplay out;
  out.session = run(sessionArgs + " --data-dir '" + scratch.str() + "/session' --record '" + file + "'");
  // The replay gets a folder next to the session's, not the same one, because a replay refuses a
  // folder that already holds a store.
  out.replay = run("--replay '" + file + "' " + replayArgs + " --now '1999-01-01 00:00:00' --seed 12345 --data-dir '" +
                   scratch.str() + "/replay'");
  // Both stores are listed only after both runs have ended, so each listing shows the final state.
  out.sessionStore = storeOf(scratch.str() + "/session");
  out.replayStore = storeOf(scratch.str() + "/replay");
  out.recording = readFile(file);
  return out;
}

TEST(Replay, AScriptedSessionReplaysToTheSameLogDumpsAndStore) {
  RecordAndReplay r = recordAndReplay("--headless --dev --scene " + kDriverScene + " --script " + kData +
                                          "/driver_script.txt --log jsonl --now '" + kNow + "' --seed 7",
                                      "--scene " + kDriverScene + " --log jsonl");
  ASSERT_EQ(r.session.exitCode, 0) << r.session.err;
  ASSERT_EQ(r.replay.exitCode, 0) << r.replay.err;
  // Checked against the kept log before the replay is compared: a failure here means the session
  // itself changed, while a failure only on the next check points at recording or replaying.
  EXPECT_EQ(r.session.out, readFile(kData + "/driver_expected.jsonl"));
  EXPECT_EQ(r.replay.out, r.session.out);
  EXPECT_EQ(r.replayStore, r.sessionStore);
  // The script's refused clicks are not input: the replay has nothing to refuse.
  EXPECT_EQ(r.replay.err, "");
}

// Only the session is given --script and --seconds 21. The replay has to find both the taps and
// the moment to stop in the recording.
TEST(Replay, TheScriptedFlightReplaysWithItsClockMovesTapsAndTimedEnd) {
  const std::string scenes = std::string(SF_SOURCE_DIR) + "/tests/game/run/scenes";
  RecordAndReplay r = recordAndReplay("--headless --scene " + scenes + "/flight.json --script " + scenes +
                                          "/flight.script --log jsonl --seed 3 --now '" + kNow + "' --seconds 21",
                                      "--scene " + scenes + "/flight.json --log jsonl");
  ASSERT_EQ(r.session.exitCode, 0) << r.session.err;
  ASSERT_EQ(r.replay.exitCode, 0) << r.replay.err;
  EXPECT_EQ(r.session.out, readFile(kData + "/flight_expected.jsonl"));
  EXPECT_EQ(r.replay.out, r.session.out);
  EXPECT_EQ(r.replayStore, r.sessionStore);
}

TEST(Replay, ABotBatchReplaysToTheSameStoreAndItsLog) {
  // The bot prints its table, not the log; the replay prints the log, and
  // checks it against the digest the recording keeps (exit 1 if it differs).
  RecordAndReplay r = recordAndReplay("--headless --autoplay 3 --policy cheapest --seed 9 --fps 30 --now '" + kNow +
                                          "' --scene " + std::string(SF_SOURCE_DIR) + "/assets/scenes/main.json",
                                      "--scene " + std::string(SF_SOURCE_DIR) + "/assets/scenes/main.json --log jsonl");
  ASSERT_EQ(r.session.exitCode, 0) << r.session.err;
  ASSERT_EQ(r.replay.exitCode, 0) << r.replay.err;
  EXPECT_THAT(r.replay.out, HasSubstr("\"message\":\"===>GAEventLog:Progression_Complete:Level\""));
  // Shows that the store holds something, so the equality below cannot pass on two empty listings.
  EXPECT_THAT(r.sessionStore, HasSubstr("\"TotalMoney\""));
  EXPECT_EQ(r.replayStore, r.sessionStore);
  // Three whole runs at 30 frames a second: well under 20 KB a minute.
  EXPECT_LT(r.recording.size(), 20000u);
}

// Guards the round trip through reader and encoder. The second run gets neither --now nor --seed,
// so equal bytes mean that what the file keeps of them was carried over from the first recording
// and not taken from defaults.
TEST(Replay, ReplayingAReplayRecordsTheSameRecording) {
  TempDir scratch;
  const std::string first = scratch.str() + "/first.sfrec", second = scratch.str() + "/second.sfrec";
  Result session =
      run("--headless --dev --scene " + kDriverScene + " --script " + kData + "/driver_script.txt --log none --now '" +
          kNow + "' --seed 7 --data-dir '" + scratch.str() + "/a' --record '" + first + "'");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  Result replay = run("--replay '" + first + "' --scene " + kDriverScene + " --log none --record '" + second + "'");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(readFile(second), readFile(first));
}

// ------------------------------------------------------------ bad recordings

// A whole recording of the driver scene, its bytes.
std::string driverRecording() {
  // Recorded on the first call and kept for the rest of the process, so the tests that need these
  // bytes share one run of the program.
  static const std::string bytes = [] {
    TempDir scratch;
    const std::string file = scratch.str() + "/r.sfrec";
    run("--headless --scene " + kDriverScene + " --script " + kData + "/driver_script.txt --log none --now '" + kNow +
        "' --seed 7 --seconds 3 --data-dir '" + scratch.str() + "/d' --record '" + file + "'");
    return readFile(file);
  }();
  // Returned by value: callers flip, cut and overwrite bytes in their own copy without spoiling
  // the kept one for later tests.
  return bytes;
}

struct BadRecording {
  // Becomes the end of the test's name, so it must be unique in the table and made of letters,
  // digits or underscores, as GoogleTest requires.
  const char* name;
  // A function rather than the bytes themselves: the table is built at program start, and most
  // rows need driverRecording, which runs the program. The call waits until the test body runs.
  std::string (*make)();
  const char* says;  // in the one line on standard error
};

std::string emptyFile() { return ""; }
// Starts with a zip file's signature. The space after \x04 is needed: a hex escape takes in every
// hex digit that follows, so an "a" right behind it would become part of the number.
std::string notOurs() { return "PK\x03\x04 a zip file, not a recording"; }
// Twelve bytes still include the layout number at index 5, so the file gets past the checks on its
// start and fails for its length instead.
std::string headerCut() { return driverRecording().substr(0, 12); }
// Flips one bit of the middle byte, for example 0x41 to 0x61. XOR with a nonzero value always
// changes the byte and the length stays the same, so only a checksum can tell.
std::string flipped() {
  std::string b = driverRecording();
  b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x20);
  return b;
}
// The byte at index 5 holds the layout number. Nothing else is adjusted, and the expected message
// names layout 9, so a reader has to report an unknown layout rather than a damaged block.
std::string otherLayout() {
  std::string b = driverRecording();
  b[5] = 9;
  return b;
}
// The recording in front is whole and valid, so this fails only if the reader looks beyond the end
// block.
std::string trailing() { return driverRecording() + "more"; }

const BadRecording kBad[] = {
    {"Empty", emptyFile, "the recording is empty"},
    {"NotARecording", notOurs, "not a springfling recording"},
    {"HeaderCutOff", headerCut, "the recording stops short inside its header"},
    {"DamagedBlock", flipped, "is damaged (its checksum fails)"},
    {"AnotherLayout", otherLayout, "recording layout 9, this build reads layout 1"},
    {"BytesAfterTheEnd", trailing, "bytes after the end block"},
};

// The case's name in the test's listing.
void PrintTo(const BadRecording& c, std::ostream* out) { *out << c.name; }

class BadRecordings : public ::testing::TestWithParam<BadRecording> {};

TEST_P(BadRecordings, EndWithExitTwoAndOneLineNamingTheFile) {
  TempDir scratch;
  const std::string file = scratch.str() + "/bad.sfrec";
  writeFile(file, GetParam().make());
  Result r = run("--replay '" + file + "' --scene " + kDriverScene + " --log jsonl");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  // With --log jsonl a session would print its log here, so empty output shows that the recording
  // was refused before anything was played.
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, ::testing::StartsWith("springfling: " + file + ": "));
  EXPECT_THAT(r.err, HasSubstr(GetParam().says));
  // Exactly one newline: together with the prefix checked above, this rules out a second message
  // or a usage text after the error.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The last argument names the cases, giving for example
// Cases/BadRecordings.EndWithExitTwoAndOneLineNamingTheFile/Empty in place of a bare index. It
// must return a std::string, hence the conversion from const char*.
INSTANTIATE_TEST_SUITE_P(Cases, BadRecordings, ::testing::ValuesIn(kBad),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Replay, ARecordingOfAnotherSceneNamesBothHashes) {
  TempDir scratch;
  const std::string file = scratch.str() + "/r.sfrec";
  writeFile(file, driverRecording());
  const std::string other = std::string(SF_SOURCE_DIR) + "/tests/game/run/scenes/flight.json";
  Result r = run("--replay '" + file + "' --scene " + other);
  EXPECT_EQ(r.exitCode, 2);
  // Both hashes are worked out from the files as they are now, so editing either scene does not
  // break this test.
  const std::string mine = sf::cli::hashText(sf::cli::sceneHash(readFile(kDriverScene)));
  const std::string theirs = sf::cli::hashText(sf::cli::sceneHash(readFile(other)));
  // The recorded scene appears by file name alone, without its folder, while the scene given now
  // appears with the path from the command line.
  EXPECT_EQ(r.err, "springfling: " + file + ": recorded on the scene driver_scene.json (hash " + mine +
                       "), the scene " + other + " hashes to " + theirs + "\n");
}

TEST(Replay, ARecordingOfAnotherVersionNamesBoth) {
  // The version is the header's first text: rewrite it and its checksum.
  sf::cli::RecordingRead read = sf::cli::readRecording(driverRecording());
  ASSERT_TRUE(read.recording) << read.error;
  // A copy, so that read keeps the real version, which the expected message needs below.
  sf::cli::RecordingHeader h = read.recording->header;
  h.version = "0.0.1";
  sf::cli::RecordingEncoder enc;
  // Only the header is written, with no blocks and no end. The version must therefore be checked
  // before completeness, or the run would end with 3 for a recording cut short and not with 2.
  std::string bytes = enc.start(h);
  TempDir scratch;
  const std::string file = scratch.str() + "/r.sfrec";
  writeFile(file, bytes);
  Result r = run("--replay '" + file + "' --scene " + kDriverScene);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "springfling: " + file + ": recorded by springfling 0.0.1, this is springfling " +
                       read.recording->header.version + "\n");
}

TEST(Replay, ARecordingCutShortReplaysToItsLastWholeBlockAndSaysWhere) {
  TempDir scratch;
  const std::string whole = scratch.str() + "/whole.sfrec";
  // The scripted flight: 21 blocks of a second each.
  const std::string scenes = std::string(SF_SOURCE_DIR) + "/tests/game/run/scenes";
  Result session = run("--headless --scene " + scenes + "/flight.json --script " + scenes +
                       "/flight.script --log jsonl --seed 3 --now '" + kNow + "' --seconds 21 --data-dir '" +
                       scratch.str() + "/a' --record '" + whole + "'");
  ASSERT_EQ(session.exitCode, 0) << session.err;
  const std::string bytes = readFile(whole);
  sf::cli::RecordingRead read = sf::cli::readRecording(bytes);
  // The whole file must have its end block, or the missing end checked after the cut would prove
  // nothing about the cut.
  ASSERT_TRUE(read.recording && read.recording->end);
  // Cut in the middle of a block, as a session killed while writing leaves it.
  const std::string cut = scratch.str() + "/cut.sfrec";
  writeFile(cut, bytes.substr(0, bytes.size() / 2));
  // The same half is read in this process to get the frame, second, block and byte counts that the
  // program's message has to repeat, so no number is written down here.
  sf::cli::RecordingRead part = sf::cli::readRecording(bytes.substr(0, bytes.size() / 2));
  ASSERT_TRUE(part.recording);
  ASSERT_FALSE(part.recording->end);
  ASSERT_GT(part.recording->framesTotal, 0u);
  Result r = run("--replay '" + cut + "' --scene " + scenes + "/flight.json --log jsonl");
  // Replays tell their outcomes apart by exit code: 0 for the same log and store, 1 for a
  // different result, 2 for a recording that is refused, and 3 for one played as far as it goes.
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(r.err, "springfling: " + cut + ": the recording stops short after frame " +
                       std::to_string(part.recording->framesTotal) + " (" +
                       fmt::format("{:.3f}", part.recording->secondsTotal) + " s of play, " +
                       std::to_string(part.recording->wholeBlocks) + " whole blocks, " +
                       std::to_string(part.recording->wholeBytes) + " bytes): replayed to there\n");
  // The log up to there is the session's, line for line.
  EXPECT_FALSE(r.out.empty());
  // The replay's length decides how much of the session's log is compared. A replay that printed
  // more than the session would fail too, since substr stops at the end and the strings would
  // differ.
  EXPECT_EQ(session.out.substr(0, r.out.size()), r.out);
}

TEST(Replay, AReplayThatGoesAnotherWayThanTheSessionSaysSo) {
  // The recording's end keeps the digests of the log and the store: here
  // they are made wrong, as a replay that diverged would find them.
  const std::string bytes = driverRecording();
  sf::cli::RecordingRead read = sf::cli::readRecording(bytes);
  ASSERT_TRUE(read.recording && read.recording->end);
  sf::cli::RecordingEncoder enc;
  // An encoder with no frames or events waiting gives the end block alone, so encoding the same
  // end again measures how many bytes to cut off the file's tail.
  const std::size_t endSize = enc.finish(*read.recording->end).size();
  sf::cli::RecordingEnd other = *read.recording->end;
  // Flipping the lowest bit gives a different digest whatever the value was: 6 becomes 7 and 7
  // becomes 6. The line count is left alone, which is why the message shows the same number twice.
  other.logDigest ^= 1;
  other.storeDigest ^= 1;
  TempDir scratch;
  const std::string file = scratch.str() + "/r.sfrec";
  // Everything before the old end block is kept byte for byte and a new, well-formed end goes
  // behind it. The file reads without error, so only the comparison after the replay can fail.
  writeFile(file, bytes.substr(0, bytes.size() - endSize) + enc.finish(other));
  Result r = run("--replay '" + file + "' --scene " + kDriverScene);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "springfling: " + file + ": the replay went another way than the session: another log (" +
                       std::to_string(other.logLines) + " lines, the session's " + std::to_string(other.logLines) +
                       "), another store at the end\n");
}

TEST(Replay, ARecordingThatCannotBeWrittenFailsTheSession) {
  const std::string args = "--headless --seconds 2 --scene " + kDriverScene + " --log none";
  TempDir scratch;
  // On Linux /dev/full opens normally and fails every write as if the disk were full, so the error
  // comes up while recording and the session ends with 1. The path in a missing folder below
  // cannot be opened at all and gives 2.
  Result full = run(args + " --data-dir '" + scratch.str() + "/a' --record /dev/full");
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_THAT(full.err, HasSubstr("springfling: the recording /dev/full could not be written ("));
  EXPECT_THAT(full.err, HasSubstr("springfling: --record: /dev/full was not written whole"));
  Result nowhere = run(args + " --data-dir '" + scratch.str() + "/b' --record '" + scratch.str() + "/no/such/r.sfrec'");
  EXPECT_EQ(nowhere.exitCode, 2);
  EXPECT_THAT(nowhere.err, HasSubstr("springfling: --record: cannot write " + scratch.str() + "/no/such/r.sfrec: "));
}

TEST(Replay, NeverOverwritesAStoreInTheDataFolderGiven) {
  TempDir scratch;
  const std::string file = scratch.str() + "/r.sfrec";
  writeFile(file, driverRecording());
  const std::string data = scratch.str() + "/saved";
  std::filesystem::create_directories(data);
  // Must succeed, as without a store in the folder the replay would have nothing to refuse. The
  // 777 is read back at the end to show that the refusal left it untouched.
  ASSERT_EQ(run("store --data-dir '" + data + "' set TotalMoney 777").exitCode, 0);
  Result r = run("--replay '" + file + "' --scene " + kDriverScene + " --data-dir '" + data + "'");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_THAT(r.err, HasSubstr("holds a settings store: a replay starts from an empty one"));
  EXPECT_EQ(run("store --data-dir '" + data + "' get TotalMoney").out, "777\n");
}

}  // namespace

namespace {

TEST(KeptSessions, TheOldestGoFirstToKeepFiveAtMost) {
  TempDir data;
  const std::string dir = sf::cli::keptSessionsDir(data.str());
  std::filesystem::create_directories(dir);
  const std::vector<std::string> old = {"window-2026-12-01-100000.sfrec", "window-2026-12-02-100000.sfrec",
                                        "window-2026-12-03-100000.sfrec", "window-2026-12-04-100000.sfrec",
                                        "window-2026-12-05-100000.sfrec", "window-2026-12-06-100000.sfrec"};
  for (const std::string& name : old) writeFile(dir + "/" + name, "x");
  // A file with another kind of name is neither removed nor counted: if it counted towards the
  // five, only three of the old sessions could stay.
  writeFile(dir + "/notes.txt", "not a session: kept");
  std::string why;
  // Makes room and returns the path for the new recording, but does not create the file, so the
  // listing below does not contain it.
  const std::string next = sf::cli::newKeptSession(data.str(), sf::DateTime::fromFields(2027, 1, 3, 9, 5, 7), &why);
  // The fields are padded to two digits, so 2027, 1, 3, 9, 5, 7 gives 2027-01-03-090507 and names
  // sort in order of time.
  EXPECT_EQ(next, dir + "/window-2027-01-03-090507.sfrec") << why;
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
  // A directory iterator gives entries in no set order, so they are sorted before comparing;
  // notes.txt comes before the window names.
  std::sort(left.begin(), left.end());
  // Four old ones and the new one make five.
  EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", old[2], old[3], old[4], old[5]}));
}

TEST(KeptSessions, TheOldestGoWhileTheyAddUpToMoreThanTheirRoom) {
  TempDir data;
  const std::string dir = sf::cli::keptSessionsDir(data.str());
  std::filesystem::create_directories(dir);
  // Just over half the room, so two of them are too much but one fits: with room for 100 bytes
  // each would have 51, making 102. Once the oldest is gone, the other and the small file fit.
  // Three files plus a new one stay under the limit of five, so only the size rule can remove any
  // here.
  const std::string big(sf::cli::kKeptSessionsBytes / 2 + 1, 'x');
  writeFile(dir + "/window-2026-12-01-100000.sfrec", big);
  writeFile(dir + "/window-2026-12-02-100000.sfrec", big);
  writeFile(dir + "/window-2026-12-03-100000.sfrec", "small");
  std::string why;
  EXPECT_FALSE(sf::cli::newKeptSession(data.str(), sf::DateTime::fromFields(2027, 1, 3, 9, 5, 7), &why).empty());
  EXPECT_FALSE(std::filesystem::exists(dir + "/window-2026-12-01-100000.sfrec"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/window-2026-12-02-100000.sfrec"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/window-2026-12-03-100000.sfrec"));
}

TEST(Replay, ASessionKilledAtAnyMomentReplaysToWhereItsRecordingStops) {
  // The bot plays on and is killed: the recording ends with its last whole block.
  TempDir scratch;
  const std::string file = scratch.str() + "/killed.sfrec", out = scratch.str() + "/out.jsonl";
  // Starts the bot in the background and polls the recording's size every 0.05 s, up to 600 times
  // or about 30 s; until the file exists, the fallback echo makes it count as 0. kill -9 cannot be
  // caught, so the program gets no chance to write an end block. The wait makes sure it is gone
  // before the file is read.
  const std::string cmd =
      kExeCommand + " --headless --autoplay 50 --seed 4 --now '" + kNow + "' --scene " + std::string(SF_SOURCE_DIR) +
      "/assets/scenes/main.json --data-dir '" + scratch.str() + "/d' --record '" + file +
      "' >/dev/null 2>&1 & pid=$!; "
      // Killed once a few blocks are on the disk (a slow emulator takes a while to start).
      "for i in $(seq 600); do [ $(stat -c %s '" +
      file + "' 2>/dev/null || echo 0) -gt 400 ] && break; sleep 0.05; done; kill -9 $pid; wait $pid";
  // Only a shell that could not be started gives -1. The command's own status is that of the
  // killed program, so it is not expected to be zero.
  ASSERT_NE(std::system(cmd.c_str()), -1);
  sf::cli::RecordingRead read = sf::cli::readRecording(readFile(file));
  ASSERT_TRUE(read.recording) << read.error;
  // Fails if the bot got through its 50 runs before the kill, in which case the recording would be
  // complete and the test would show nothing.
  ASSERT_FALSE(read.recording->end);
  Result r = run("--replay '" + file + "' --scene " + std::string(SF_SOURCE_DIR) + "/assets/scenes/main.json");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr(": the recording stops short after frame " +
                               std::to_string(read.recording->framesTotal) + " ("));
}

}  // namespace

namespace {

TEST(Replay, TheKeptWindowRecordingReplaysAsRecorded) {
  // A window session of the flight scene recorded on x86-64, which the
  // cross-CPU comparison replays on every CPU.
  Result r = run("--replay " + kData + "/window_flight.sfrec --scene " + std::string(SF_SOURCE_DIR) +
                 "/tests/game/run/scenes/flight.json --log jsonl");
  // The kept file is refused before any play if the scene's hash or the program's version is not
  // the one it was recorded with, so an edit of flight.json shows up here as exit code 2.
  EXPECT_EQ(r.exitCode, 0) << r.err
                           << "\nAfter a change of the flight scene or of the simulation made on purpose, record it "
                              "again: scripts/record_window_session.sh";
  // The window's mouse launched the pair.
  EXPECT_THAT(r.out, HasSubstr("初始Y轴飞行速度："));
}

TEST(Replay, RenderedItDrawsThirtyPicturesASecondThatMakeAVideo) {
  TempDir scratch;
  const std::string file = scratch.str() + "/r.sfrec", pictures = scratch.str() + "/pictures";
  ASSERT_EQ(run("--headless --screen 90x160 --seconds 1 --scene " + kDriverScene + " --now '" + kNow +
                "' --data-dir '" + scratch.str() + "/d' --record '" + file + "'")
                .exitCode,
            0);
  // A named object, so that it lives to the end of the test and covers both the rendering and the
  // video script; a temporary would be gone before the next line.
  LeakCheckOff leaks;
  Result r = run("--replay '" + file + "' --scene " + kDriverScene + " --render --video '" + pictures + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // One at 0 s and one every 30th of a second up to the end.
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(pictures)) count += e.path().extension() == ".png";
  // One second of play gives 1 + 30 = 31 pictures, as both the start and the end are drawn.
  EXPECT_EQ(count, 31);
  // A PNG file begins with the byte 0x89 followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(readFile(pictures + "/frame-000001.png").substr(1, 3), "PNG");
  // Skipping returns from the test at once, so it comes after the picture checks, which then run
  // on machines without ffmpeg too.
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  if (!std::string(SF_EMULATOR).empty()) GTEST_SKIP() << "the video script runs the game without the emulator";
  const std::string video = scratch.str() + "/replay.mp4";
  const std::string script = "EXE='" + kExe + "' bash '" + std::string(SF_SOURCE_DIR) + "/scripts/replay_video.sh' '" +
                             file + "' '" + video + "' --scene " + kDriverScene + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(script.c_str()), 0);
  // An MP4 file opens with a box: four bytes of size, then its type, which is ftyp for the first
  // one.
  EXPECT_EQ(readFile(video).substr(4, 4), "ftyp");
}

}  // namespace

namespace {

// Drives Session and AutoplayBot in this process instead of running the program, so that the bot's
// time limit can be set directly. The replay then goes through the program as usual.
TEST(Replay, ABotThatGivesUpOnARunReplaysItsReload) {
  // The bot gives up on a run that does not end in time and loads the scene
  // again: the recording keeps that too.
  TempDir scratch;
  sf::cli::Options o;
  o.headless = true;
  o.scene = std::string(SF_SOURCE_DIR) + "/assets/scenes/main.json";
  o.dataDir = scratch.str() + "/session";
  o.now = sf::parseIso(kNow);
  o.log = sf::cli::Options::LogFormat::None;
  o.record = scratch.str() + "/bot.sfrec";
  {
    // The inner block ends the bot's and the session's lives before the replay opens the
    // recording.
    sf::cli::Session s(o, sf::cli::SessionKind::Autoplay);
    sf::cli::AutoplayBot bot(s, "none", 1);
    // Two seconds is too short for a run to end by itself, so the bot gives up on it, which the
    // first expectation below confirms.
    bot.capSeconds = 2.0;
    EXPECT_FALSE(bot.playRun(1).ended);
    EXPECT_TRUE(bot.playRun(2).number == 2);
    ASSERT_EQ(s.quit(), 0);
    // The recording is closed after quit, so whatever quitting adds to the session has happened by
    // then.
    ASSERT_EQ(s.finishRecording(true), 0);
  }
  Result r = run("--replay '" + o.record + "' --scene " + o.scene + " --log none");
  // Needs no comparison of its own: a replay whose log or store digest differs from the
  // recording's ends with 1.
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace

namespace {

TEST(RecordingLayout, InputsThatEndABlockComeBeforeTheNextBlocksFirstFrame) {
  sf::cli::RecordingEncoder enc;
  std::string bytes = enc.start(sf::cli::RecordingHeader{});
  sf::cli::RecordedEvent clock;
  clock.kind = sf::cli::RecordedEvent::Kind::ClockMinutes;
  clock.minutes = 60.0;
  enc.event(clock);
  // Closes the first block while it holds the clock move but no frame. The frames added next go
  // into a second block, so the event and the frame it belongs to are on different sides of the
  // boundary.
  bytes += enc.takeBlock();
  enc.fixedFrames(2);
  sf::cli::RecordingEnd end;
  end.frames = 2;
  // Also writes out the two frames still waiting in the encoder, followed by the end block.
  bytes += enc.finish(end);
  sf::cli::RecordingRead read = sf::cli::readRecording(bytes);
  ASSERT_TRUE(read.recording) << read.error;
  // The two fixed frames come back as a single entry, not as one entry each.
  ASSERT_EQ(read.recording->frames.size(), 1u);
  // The entry's events begin at index 0 and number one: the clock move from the block before has
  // been attached to the frames that follow it. Played in any other order, the frames would run
  // before the clock had moved.
  EXPECT_EQ(read.recording->frames[0].firstEvent, 0u);
  EXPECT_EQ(read.recording->frames[0].eventCount, 1u);
  // Events with no frame after them are counted here, and this one has frames after it. A reader
  // that closed its list at each block boundary would give 1.
  EXPECT_EQ(read.recording->trailingCount, 0u);
}

}  // namespace
