#include "engine/store/store_tool.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/one_line.h"
#include "engine/store/data_folder_lock.h"
#include "engine/store/settings_store.h"

namespace sf {

namespace {

constexpr const char* kUsage = "usage: store list | get KEY | set KEY INTEGER | set-text KEY TEXT | delete KEY | clear";

// A whole decimal number in 32 bits: an optional '-', digits, nothing else.
std::optional<std::int32_t> parseInt32(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int32_t value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use: "12x" yields 12 with ptr left on the
  // 'x', so the end check refuses it. "2147483648" is refused through ec as out of range.
  if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Quotes a key for an error line.
std::string jsonQuoted(std::string_view text) {
  // Escaping keeps a key with a line break on one line, and the replace handler stops invalid
  // UTF-8 from making dump throw.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Passes the store's own warnings (a corrupt file moved aside, a failed
// commit) to the tool's error stream while the tool runs.
class LogToStream {
 public:
  // The subscription keeps a reference to `err`, so the stream must outlive this object.
  explicit LogToStream(std::ostream& err)
      : token_(Log::subscribe([&err](LogKind kind, const std::string& line) {
          if (kind != LogKind::Log) err << logKindName(kind) << ": " << line << '\n';
        })) {}
  ~LogToStream() { Log::unsubscribe(token_); }
  // A copy would unsubscribe the same token a second time.
  LogToStream(const LogToStream&) = delete;
  LogToStream& operator=(const LogToStream&) = delete;

 private:
  Log::Token token_;
};

}  // namespace

int runStoreTool(const std::string& dbPath, const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err) {
  const std::string command = args.empty() ? "" : args[0];
  const std::size_t arity = args.empty() ? 0 : args.size() - 1;
  const bool known = ((command == "list" || command == "clear") && arity == 0) ||
                     ((command == "get" || command == "delete") && arity == 1) ||
                     ((command == "set" || command == "set-text") && arity == 2);
  if (!known) {
    if (args.empty()) err << "store: no command; " << kUsage << '\n';
    else if (command == "list" || command == "clear" || command == "get" || command == "delete" || command == "set" ||
             command == "set-text")
      err << "store: wrong number of arguments for " << command << "; " << kUsage << '\n';
    else err << "store: unknown command " << jsonQuoted(command) << "; " << kUsage << '\n';
    return 2;
  }

  std::optional<std::int32_t> number;
  if (command == "set") {
    number = parseInt32(args[2]);
    if (!number) {
      err << "store: bad integer " << jsonQuoted(args[2]) << " for key " << jsonQuoted(args[1])
          << " (a whole number from -2147483648 to 2147483647)\n";
      return 2;
    }
  }

  LogToStream forward(err);
  const std::filesystem::path file(dbPath);
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
  const bool reading = command == "list" || command == "get";
  std::string openError;
  std::unique_ptr<DataFolderLock> lock;
  std::unique_ptr<SettingsStore> s;
  if (reading) {
    // A read changes nothing: no folder, lock or journal file is made, a
    // damaged file stays where it is. While nobody writes, a shared hold
    // keeps a game from starting to (it waits), and the file is read as it
    // lies; while a game plays, through its write-ahead log.
    bool held = false;
    lock = DataFolderLock::shareToRead(folder, &held);
    s = SettingsStore::openToRead(dbPath, !held, &openError);
  } else {
    // An edit is a writer like the game: the folder is made as the game
    // makes it, and refused while a game holds it (the game would write
    // over the edit).
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      err << "store: cannot create the data folder " << oneLineText(folder) << ": " << ec.message() << '\n';
      return 1;
    }
    lock = DataFolderLock::take(folder, "store tool", &openError);
    if (lock) s = SettingsStore::open(dbPath, &openError);
  }
  if (!s) {
    err << "store: " << openError << '\n';
    return 1;
  }

  if (command == "list") {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : s->all()) {
      if (const auto* i = std::get_if<std::int32_t>(&value)) object[key] = *i;
      else object[key] = std::get<std::string>(value);
    }
    out << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
  }
  if (command == "get") {
    const auto values = s->all();
    const auto it = values.find(args[1]);
    if (it == values.end()) {
      err << "store: no key " << jsonQuoted(args[1]) << " in " << dbPath << '\n';
      return 2;
    }
    if (const auto* i = std::get_if<std::int32_t>(&it->second)) out << *i << '\n';
    else out << std::get<std::string>(it->second) << '\n';
    return 0;
  }

  if (command == "set") s->setInt(args[1], *number);
  else if (command == "set-text") s->setString(args[1], args[2]);
  else if (command == "delete") s->deleteKey(args[1]);
  else s->deleteAll();
  if (!s->save()) {
    err << "store: cannot write " << dbPath << '\n';
    return 1;
  }
  return 0;
}

}  // namespace sf
