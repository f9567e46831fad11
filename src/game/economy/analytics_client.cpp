#include "game/economy/analytics_client.h"

#include <cerrno>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/base/datetime.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"

namespace sf::game {

namespace {
AnalyticsClient* g_client = nullptr;

JsonlAnalyticsClient& builtIn() {
  static JsonlAnalyticsClient client;
  return client;
}
}  // namespace

const char* progressionStatusName(GAProgressionStatus status) {
  switch (status) {
    case GAProgressionStatus::Start:
      return "start";
    case GAProgressionStatus::Complete:
      return "complete";
    case GAProgressionStatus::Fail:
      return "fail";
    case GAProgressionStatus::Undefined:
      break;
  }
  return "undefined";
}

void appendJsonString(std::string& out, std::string_view text) {
  bool plain = true;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x80) {
      plain = false;
      break;
    }
  }
  if (!plain) {
    // Control characters and anything beyond ASCII: the library's own
    // escaping and its replacement of invalid UTF-8.
    out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

namespace {
// Room for a line of the game's own events (about 120 characters).
constexpr std::size_t kLineRoom = 192;
}  // namespace

JsonlAnalyticsClient::JsonlAnalyticsClient() : ring_(kMaxQueued) {
  for (std::string& slot : ring_) slot.reserve(kLineRoom);
  line_.reserve(kLineRoom);
  // The data folder's path, known at the first event.
  dataDir_.reserve(512);
  path_.reserve(512 + sizeof("/analytics.jsonl"));
}

void JsonlAnalyticsClient::Initialize() { ++initializeCount_; }

void JsonlAnalyticsClient::AddProgressionEvent(GAProgressionStatus status, std::string_view progression01,
                                               std::string_view progression02) {
  try {
    // {"time":"...","status":"...","progression01":"...","progression02":"..."}
    std::string& line = line_;
    line.assign("{\"time\":");
    appendJsonString(line, formatDefaultText(clock().now()).view());
    line += ",\"status\":";
    appendJsonString(line, progressionStatusName(status));
    line += ",\"progression01\":";
    appendJsonString(line, progression01);
    line += ",\"progression02\":";
    appendJsonString(line, progression02);
    line += '}';

    // The oldest line gives its slot (and its room) to the newest.
    if (queued_ == kMaxQueued) {
      ring_[first_].assign(line);
      first_ = (first_ + 1) % kMaxQueued;
    } else {
      ring_[(first_ + queued_) % kMaxQueued].assign(line);
      ++queued_;
    }

    Engine* engine = Engine::current();
    if (!engine || engine->app().dataDir.empty()) return;
    line += '\n';
    if (!append(engine->app().dataDir) && !warned_) {
      warned_ = true;
      Log::warning("analytics: cannot append to " + path_ + "; events stay queued only");
    }
  } catch (const std::exception&) {
    // An event that cannot be recorded is dropped; play goes on.
  }
}

bool JsonlAnalyticsClient::append(std::string_view dataDir) {
  if (dataDir != dataDir_ || path_.empty()) {
    dataDir_.assign(dataDir);
    path_.assign(dataDir);
    path_ += '/';
    path_ += kFileName;
  }
  // Opened for each line, as a line that reached the file is there whatever
  // happens to the game next.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  std::string_view rest = line_;
  while (ok && !rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return (::close(fd) == 0) && ok;
}

std::deque<std::string> JsonlAnalyticsClient::TakeQueued() {
  std::deque<std::string> out;
  for (std::size_t i = 0; i < queued_; ++i) out.push_back(ring_[(first_ + i) % kMaxQueued]);
  first_ = 0;
  queued_ = 0;
  return out;
}

AnalyticsClient& analytics() { return g_client ? *g_client : builtIn(); }
void setAnalytics(AnalyticsClient* client) { g_client = client; }

}  // namespace sf::game
