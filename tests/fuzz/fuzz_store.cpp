// Settings store files: the input is the image of settings.db. Whatever it
// holds, opening it gives a usable store (a file that cannot be used is moved
// aside and the store starts empty; the folder is fine, so nothing else may
// fail); everything in it reads; writes commit and save; and the next open
// finds the file good, with exactly what was read, changed by what was written.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/store/settings_store.h"
#include "fuzz_support.h"

namespace {

using sf::fuzz::check;

// One folder for the whole run, emptied before every input.
const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    const char* base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/sf-fuzz-store-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) sf::fuzz::fail("mkdtemp");
    std::atexit([] { std::filesystem::remove_all(folder()); });
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// Files moved aside as unusable.
std::size_t movedAside(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    n += e.path().filename().string().find(".corrupt-") != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = folder();
  for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
  const std::string path = (dir / sf::kSettingsFileName).string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  std::map<std::string, sf::StoreValue> expected;
  {
    std::string error;
    auto s = sf::SettingsStore::open(path, &error);
    check(s != nullptr, "a file in a good folder left the game without a store: " + error);
    expected = s->all();
    check(expected.size() == s->all().size(), "reads differ");
    for (const auto& [key, value] : expected) {
      if (const auto* i = std::get_if<std::int32_t>(&value))
        check(s->getInt(key, *i == 0 ? 1 : 0) == *i, "integer read differs from the listing: " + key);
      else
        check(s->getString(key, "\x01") == std::get<std::string>(value), "text read differs from the listing: " + key);
    }
    s->setInt("TotalMoney", 990);
    s->setString("TheLastRunTime", "3/3/2024 14:5:9");
    expected["TotalMoney"] = 990;
    expected["TheLastRunTime"] = std::string("3/3/2024 14:5:9");
    for (const auto& entry : expected) {
      if (entry.first != "TotalMoney" && entry.first != "TheLastRunTime") {
        const std::string key = entry.first;
        s->deleteKey(key);
        expected.erase(key);
        break;
      }
    }
    check(s->commitFrame(), "commit failed: " + s->lastCommitError());
    s->setInt("SpringPenLevel", 3);
    expected["SpringPenLevel"] = 3;
    check(s->save(), "save failed: " + s->lastCommitError());
  }
  const std::size_t aside = movedAside(dir);
  std::string error;
  auto again = sf::SettingsStore::open(path, &error);
  check(again != nullptr, "the saved store does not open again: " + error);
  check(movedAside(dir) == aside, "the saved store was moved aside on the next open");
  check(again->all() == expected, "the next open does not find what was read and written");
  return 0;
}
