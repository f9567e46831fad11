// One game per save, with real processes: while a game plays on a data
// folder, a second game on it is refused with one line naming the folder and
// the game's process, and so is an edit of the store tool, while the tool's
// reads go on. The lock goes with the process: after the game is killed
// with SIGKILL, the next game and the next edit get the folder at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "whole_game_support.h"

namespace sf::test {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Ended {
  int exitCode;  // -1 when ended by a signal
  std::string out, err;
};

// Runs the executable to its end with `args`.
Ended runToEnd(const ScratchFolder& scratch, const std::vector<std::string>& args) {
  const std::string out = scratch.str() + "/out.txt", err = scratch.str() + "/err.txt";
  Game g(args, out, err);
  const int status = g.wait();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(out), contents(err)};
}

// Waits until the lock file of `folder` names `pid` as the game holding it.
bool heldBy(const std::string& folder, pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (contents(folder + "/springfling.lock") == std::to_string(pid) + " game\n") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(OneGamePerSave, WhileAGamePlaysASecondGameAndAnEditAreRefusedAndAKilledGameLeavesNoLock) {
  ScratchFolder data("sf-one-game"), scratch("sf-one-game-out");
  const std::vector<std::string> play{"--headless", "--log", "none", "--data-dir", data.str()};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = play;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  Game first(with({"--seconds", "10000000"}));
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(heldBy(data.str(), first.pid()));
  const std::string inUse =
      "the data folder " + data.str() + " is in use by the game (process " + std::to_string(first.pid()) + ")";

  struct Refused {
    const char* what;
    std::vector<std::string> args;
  };
  const Refused refused[] = {
      {"a second game", with({"--seconds", "1"})},
      {"a second bot", with({"--autoplay", "1"})},
      {"an edit", {"store", "--data-dir", data.str(), "set", "TotalMoney", "100000"}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    const Ended e = runToEnd(scratch, r.args);
    EXPECT_EQ(e.exitCode, 1);
    EXPECT_NE(e.err.find(inUse), std::string::npos) << e.err;
    EXPECT_EQ(e.err.find('\n'), e.err.size() - 1) << "not one line: " << e.err;
  }
  const Ended read = runToEnd(scratch, {"store", "--data-dir", data.str(), "list"});
  EXPECT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.out.substr(0, 1), "{") << read.out;

  const int status = first.killAfter(std::chrono::milliseconds(0));
  ASSERT_TRUE(WIFSIGNALED(status));
  // What the killed game committed is there to read (its first start).
  const Ended after = runToEnd(scratch, {"store", "--data-dir", data.str(), "get", "IsFirstTimeRun"});
  EXPECT_EQ(after.out, "1\n") << after.err;
  const Ended edit = runToEnd(scratch, {"store", "--data-dir", data.str(), "set", "TotalMoney", "100000"});
  EXPECT_EQ(edit.exitCode, 0) << edit.err;
  const Ended next = runToEnd(scratch, with({"--seconds", "0.5"}));
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(runToEnd(scratch, {"store", "--data-dir", data.str(), "get", "TotalMoney"}).out, "100000\n");
}

// A bot started while another plays on the same folder, each with its own
// purchases: the second is refused, and the store ends exactly as the first
// leaves it when it plays alone (two at once would each write their own money
// over the other's). The first is held still (SIGSTOP) once it holds the
// folder, so that however busy the machine, it cannot have finished before
// the second one looks.
TEST(OneGamePerSave, ABotStartedWhileAnotherPlaysIsRefusedAndTheStoreIsTheOneThatPlayed) {
  ScratchFolder scratch("sf-two-bots");
  auto bot = [&](const std::string& folder, const char* policy, const char* seed) {
    return std::vector<std::string>{
        "--headless", "--autoplay",          "10",         "--policy", policy, "--seed", seed,
        "--now",      "2024-03-03 14:05:09", "--data-dir", folder};
  };
  auto list = [&](const std::string& folder) { return runToEnd(scratch, {"store", "--data-dir", folder, "list"}).out; };
  const std::string aloneA = scratch.str() + "/alone-a", aloneB = scratch.str() + "/alone-b";
  ASSERT_EQ(runToEnd(scratch, bot(aloneA, "spring", "3")).exitCode, 0);
  ASSERT_EQ(runToEnd(scratch, bot(aloneB, "elastic", "4")).exitCode, 0);
  const std::string storeA = list(aloneA);
  ASSERT_NE(storeA, list(aloneB));

  const std::string both = scratch.str() + "/both";
  Game a(bot(both, "spring", "3"), "/dev/null", scratch.str() + "/a-err.txt");
  ASSERT_TRUE(a.started());
  const pid_t first = a.pid();
  ASSERT_TRUE(heldBy(both, first));
  ASSERT_EQ(::kill(a.pid(), SIGSTOP), 0);
  // Stopped, not ended: its /proc state turns to T (the signal is taken
  // on the process's way back from the kernel, not at once).
  auto state = [&] {
    const std::string stat = contents("/proc/" + std::to_string(a.pid()) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (state() != 'T' && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(state(), 'T') << "the first bot ended before the second started";

  const Ended b = runToEnd(scratch, bot(both, "elastic", "4"));
  ASSERT_EQ(::kill(a.pid(), SIGCONT), 0);
  const int statusA = a.wait();
  EXPECT_EQ(b.exitCode, 1) << b.err;
  EXPECT_NE(b.err.find("is in use by the game (process " + std::to_string(first) + ")"), std::string::npos) << b.err;
  ASSERT_TRUE(WIFEXITED(statusA));
  EXPECT_EQ(WEXITSTATUS(statusA), 0) << contents(scratch.str() + "/a-err.txt");
  EXPECT_EQ(list(both), storeA);
}

}  // namespace
}  // namespace sf::test
