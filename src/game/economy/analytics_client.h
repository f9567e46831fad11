#pragma once
// The analytics client the game reports its progression to: an initialisation
// call and a progression event (a status and two texts). Whatever the client
// does with an event, play goes on: the calls never throw.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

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
// go to the queue. An event allocates nothing: the line is written in a
// buffer that keeps its room, the queue's lines have theirs from the start,
// and the file is appended to without the C library's buffered streams.
class JsonlAnalyticsClient final : public AnalyticsClient {
 public:
  static constexpr std::size_t kMaxQueued = 1000;
  static constexpr const char* kFileName = "analytics.jsonl";

  JsonlAnalyticsClient();

  void Initialize() override;
  void AddProgressionEvent(GAProgressionStatus status, std::string_view progression01,
                           std::string_view progression02) override;

  // Lines not yet handed to a transport, oldest first; taking them empties the queue.
  std::deque<std::string> TakeQueued();
  std::size_t QueuedCount() const { return queued_; }
  int InitializeCount() const { return initializeCount_; }

 private:
  bool append(std::string_view dataDir);

  // The queue: a ring of kMaxQueued lines, the oldest at first_.
  std::vector<std::string> ring_;
  std::size_t first_ = 0;
  std::size_t queued_ = 0;
  std::string line_;
  std::string dataDir_, path_;  // the file for the data folder last written to
  int initializeCount_ = 0;
  bool warned_ = false;
};

// Appends `text` to `out` as a JSON string (quoted and escaped as
// nlohmann::json writes it, invalid UTF-8 replaced by U+FFFD).
void appendJsonString(std::string& out, std::string_view text);

// The client the game reports to; a JsonlAnalyticsClient unless another is set.
AnalyticsClient& analytics();
// Installs a client (the caller keeps ownership); nullptr restores the built-in one.
void setAnalytics(AnalyticsClient* client);

}  // namespace sf::game
