/*
 * Gives a store test its own folder on disk, a recording of log lines, and whole-file reads and
 * writes of raw bytes. Both classes tie cleanup to scope: when the object goes, the folder with
 * its contents or the log subscription goes too. Neither can be copied, because two copies would
 * release the same folder or token twice.
 */
#pragma once
// Helpers shared by the store tests: a scratch folder, a log recorder and
// small file utilities.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace sf::test {

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sf-store-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so pattern holds the real folder name only after
    // this call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the test program.
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Records every log line written while it lives.
class LogRecorder {
 public:
  // The callback keeps this, so the recorder must stay at one address while subscribed.
  LogRecorder()
      : token_(Log::subscribe([this](LogKind kind, const std::string& line) { lines.emplace_back(kind, line); })) {}
  ~LogRecorder() { Log::unsubscribe(token_); }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<std::pair<LogKind, std::string>> lines;

  std::size_t count(LogKind kind) const {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.first == kind ? 1 : 0;
    return n;
  }

 private:
  Log::Token token_;
};

inline std::string readFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace sf::test
