#pragma once
// Runs the built springfling executable for the end-to-end tests.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sf::test {

inline const std::string kExe = std::string(SF_BINARY_DIR) + "/src/app/springfling";
// The command line that starts the program at `path`: through the emulator
// (qemu-user) in a cross build, where this test itself runs emulated.
inline std::string commandFor(const std::string& path) {
  return (std::string(SF_EMULATOR).empty() ? "" : std::string(SF_EMULATOR) + " ") + "'" + path + "'";
}
inline const std::string kExeCommand = commandFor(kExe);
inline const std::string kData = std::string(SF_SOURCE_DIR) + "/tests/app/data";

struct Result {
  int exitCode;
  std::string out;
  std::string err;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("sf-driver-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
  static inline int counter_ = 0;
};

// While it lives, the programs run have no leak check under the sanitizers:
// the GL driver they unload at exit keeps memory that the check reports as
// theirs (the in-process render tests keep the driver loaded for that reason).
class LeakCheckOff {
 public:
  LeakCheckOff() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    had_ = asan != nullptr;
    previous_ = asan ? asan : "";
    setenv("ASAN_OPTIONS", (previous_.empty() ? std::string() : previous_ + ":").append("detect_leaks=0").c_str(), 1);
  }
  ~LeakCheckOff() {
    if (had_) setenv("ASAN_OPTIONS", previous_.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
  }
  LeakCheckOff(const LeakCheckOff&) = delete;
  LeakCheckOff& operator=(const LeakCheckOff&) = delete;

 private:
  std::string previous_;
  bool had_ = false;
};

// Runs the program with `args`; `before` goes ahead of the command in the
// shell line (a limit, a timeout).
inline Result run(const std::string& args, const std::string& before = "") {
  TempDir scratch;
  std::string errPath = scratch.str() + "/stderr.txt";
  std::string cmd = before + kExeCommand + " " + args + " 2>" + errPath;
  Result r{-1, "", ""};
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = readFile(errPath);
  return r;
}

}  // namespace sf::test
