// The game on a disk that fills up while it plays: the data folder is on a
// small tmpfs mounted by the test (skipped, saying why, where it cannot be
// mounted: it needs root). A first session plays and ends normally; in the
// second, the test fills the disk while the bot plays. The second session
// must say what it could not save and end with exit code 1, its report must
// be reported as not written, nothing committed before must be lost, and once
// there is room again the game starts on the same store as if nothing
// happened.

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "whole_game_support.h"

namespace sf::test {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tmpfs of `size` mounted on a new folder; unmounted when done.
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, const char* size) : path_(folder + "/disk") {
    std::filesystem::create_directories(path_);
    if (::geteuid() != 0) {
      why_ = "mounting a tmpfs needs root";
      return;
    }
    const std::string options = std::string("size=") + size + ",mode=0700";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& path() const { return path_; }

  // Writes a file until the disk is full; returns the bytes written.
  std::size_t fill() {
    std::FILE* f = std::fopen((path_ + "/filler").c_str(), "wb");
    if (f == nullptr) return 0;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::vector<char> block(4096, 'x');
    std::size_t total = 0;
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) total += block.size();
    std::fclose(f);
    return total;
  }
  void makeRoom() { std::filesystem::remove(path_ + "/filler"); }

 private:
  std::string path_;
  std::string why_;
  bool mounted_ = false;
};

TEST(DiskFull, FillingUpDuringPlayLosesNothingCommittedAndIsReported) {
  ScratchFolder scratch("sf-disk-full");
  ASSERT_TRUE(scratch.made());
  SmallDisk disk(scratch.str(), "4m");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string data = disk.path() + "/data";
  const std::string err = scratch.str() + "/stderr.txt";
  const std::string report = disk.path() + "/runs.csv";

  // A first session that ends normally: what it saved is committed.
  {
    Game first({"--headless", "--autoplay", "2", "--seed", "1", "--now", "2024-03-03 14:05:09", "--data-dir", data},
               "/dev/null", err);
    const int status = first.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(err);
  }
  const Progress before = readProgress(data + "/settings.db");
  ASSERT_EQ(before.check, "ok");
  ASSERT_GT(worthOf(before), 0);

  // The second: the disk fills while the bot plays; the runs go on. Enough
  // runs that even a fast build is still playing when the disk fills.
  {
    Game second({"--headless", "--autoplay", "24", "--seed", "2", "--now", "2024-03-03 16:05:09", "--data-dir", data,
                 "--report", report},
                "/dev/null", err);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_GT(disk.fill(), 0u);
    const int status = second.wait();
    const std::string lines = readAll(err);
    ASSERT_TRUE(WIFEXITED(status)) << lines;
    EXPECT_EQ(WEXITSTATUS(status), 1) << lines;
    EXPECT_NE(lines.find("springfling: the settings store " + data + "/settings.db could not be saved ("),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("; not saved: "), std::string::npos) << lines;
    EXPECT_NE(lines.find("springfling: --report: could not write all of " + report), std::string::npos) << lines;
  }
  const Progress after = readProgress(data + "/settings.db");
  ASSERT_EQ(after.check, "ok");
  EXPECT_GE(worthOf(after), worthOf(before)) << "committed progress was lost";
  for (const Upgrade& u : kUpgrades)
    EXPECT_EQ(after.get(u.moneyKey, u.initialPrice), priceAt(u, after.get(u.levelKey, 1))) << u.moneyKey;

  // With room again, the next start finds its store as it was left.
  disk.makeRoom();
  {
    Game third({"--headless", "--seconds", "1", "--log", "none", "--data-dir", data}, "/dev/null", err);
    const int status = third.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(err);
  }
  EXPECT_EQ(movedAsideFiles(data), 0);
  const Progress last = readProgress(data + "/settings.db");
  ASSERT_EQ(last.check, "ok");
  EXPECT_GE(worthOf(last), worthOf(after));
}

}  // namespace
}  // namespace sf::test
