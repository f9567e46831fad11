#pragma once
// The analytics client the game reports its progression to: an initialisation
// call and a progression event (a status and two texts). Whatever the client
// does with an event, play goes on: the calls never throw.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace sf::game {

enum class GAProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

// "undefined", "start", "complete", "fail".
const char* progressionStatusName(GAProgressionStatus status);

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  // May be called any number of times in one process.
  virtual void Initialize() = 0;
  virtual void AddProgressionEvent(GAProgressionStatus status, std::string_view progression01,
                                   std::string_view progression02) = 0;
};

// Appends every event as one JSON line to "analytics.jsonl" in the game's data
// folder: {"time": "yyyy-MM-dd HH:mm:ss", "status": "...", "progression01":
// "...", "progression02": "..."}, the time from the game's clock. Each line is
// also kept in a queue for a network transport to send; the queue keeps the
// newest kMaxQueued lines. A write that fails is logged once as a warning and
// otherwise ignored. With no engine running or no data folder set, lines only
// go to the queue.
class JsonlAnalyticsClient final : public AnalyticsClient {
 public:
  static constexpr std::size_t kMaxQueued = 1000;
  static constexpr const char* kFileName = "analytics.jsonl";

  void Initialize() override;
  void AddProgressionEvent(GAProgressionStatus status, std::string_view progression01,
                           std::string_view progression02) override;

  // Lines not yet handed to a transport, oldest first; taking them empties the queue.
  std::deque<std::string> TakeQueued();
  std::size_t QueuedCount() const { return queue_.size(); }
  int InitializeCount() const { return initializeCount_; }

 private:
  std::deque<std::string> queue_;
  int initializeCount_ = 0;
  bool warned_ = false;
};

// The client the game reports to; a JsonlAnalyticsClient unless another is set.
AnalyticsClient& analytics();
// Installs a client (the caller keeps ownership); nullptr restores the built-in one.
void setAnalytics(AnalyticsClient* client);

}  // namespace sf::game
