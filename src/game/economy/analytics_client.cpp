#include "game/economy/analytics_client.h"

#include <cstdio>
#include <exception>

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

void JsonlAnalyticsClient::Initialize() { ++initializeCount_; }

void JsonlAnalyticsClient::AddProgressionEvent(GAProgressionStatus status, std::string_view progression01,
                                               std::string_view progression02) {
  try {
    nlohmann::ordered_json j;
    j["time"] = formatDefault(clock().now());
    j["status"] = progressionStatusName(status);
    j["progression01"] = std::string(progression01);
    j["progression02"] = std::string(progression02);
    std::string line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    queue_.push_back(line);
    while (queue_.size() > kMaxQueued) queue_.pop_front();

    Engine* engine = Engine::current();
    if (!engine || engine->app().dataDir.empty()) return;
    const std::string path = engine->app().dataDir + "/" + kFileName;
    line += '\n';
    bool ok = false;
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
      ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
      ok = (std::fclose(f) == 0) && ok;
    }
    if (!ok && !warned_) {
      warned_ = true;
      Log::warning("analytics: cannot append to " + path + "; events stay queued only");
    }
  } catch (const std::exception&) {
    // An event that cannot be recorded is dropped; play goes on.
  }
}

std::deque<std::string> JsonlAnalyticsClient::TakeQueued() {
  std::deque<std::string> out;
  out.swap(queue_);
  return out;
}

AnalyticsClient& analytics() { return g_client ? *g_client : builtIn(); }
void setAnalytics(AnalyticsClient* client) { g_client = client; }

}  // namespace sf::game
