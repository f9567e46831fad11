#include "engine/base/log.h"

namespace sf {

const char* logKindName(LogKind kind) {
  switch (kind) {
    case LogKind::Log:
      return "log";
    case LogKind::Warning:
      return "warning";
    case LogKind::Error:
      return "error";
    case LogKind::Assertion:
      return "assertion";
    case LogKind::Exception:
      return "exception";
  }
  return "log";
}

std::vector<Log::Entry>& Log::entries() {
  static std::vector<Entry> list;
  return list;
}

namespace {
Log::Token g_next = 1;

// The line buffers keep their room, and get it when the engine starts, so a
// log line of play allocates nothing, not even the first one of a session.
constexpr std::size_t kLineRoom = 1024;

std::string roomy() {
  std::string s;
  s.reserve(kLineRoom);
  return s;
}

// 0: the line told to the listeners; 1: the line joined from pieces.
std::string& lineBuffer(int which) {
  static std::string buffers[2] = {roomy(), roomy()};
  return buffers[which];
}
}  // namespace

void Log::makeRoom() { lineBuffer(0); }

void Log::write(LogKind kind, std::string_view message) {
  // The text goes to the listeners from a buffer that keeps its room, so a
  // log line allocates nothing once one as long has been written; a line
  // written by a listener while it is told gets its own copy.
  std::string& buffer = lineBuffer(0);
  static int depth = 0;
  std::string nested;
  std::string& text = depth == 0 ? buffer : nested;
  text.assign(message);
  ++depth;
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{depth};
  auto& list = entries();
  // Index loop: a listener may subscribe or unsubscribe while we deliver.
  std::size_t n = list.size();
  for (std::size_t i = 0; i < n && i < list.size(); ++i) {
    if (list[i].fn) {
      auto fn = list[i].fn;  // keep it alive if it unsubscribes itself
      fn(kind, text);
    }
  }
  // Drop entries emptied during delivery.
  std::erase_if(list, [](const Entry& e) { return !e.fn; });
}

void Log::writeJoined(LogKind kind, std::initializer_list<std::string_view> pieces) {
  // write() copies the line before telling anyone, so a line joined by a
  // listener while it is told may reuse this buffer.
  std::string& line = lineBuffer(1);
  line.clear();
  for (std::string_view p : pieces) line += p;
  write(kind, line);
}

Log::Token Log::subscribe(LogSubscriber subscriber) {
  Token t = g_next++;
  entries().push_back({t, std::move(subscriber)});
  return t;
}

void Log::unsubscribe(Token token) {
  for (auto& e : entries())
    if (e.token == token) e.fn = nullptr;
}

std::size_t Log::subscriberCount() {
  std::size_t n = 0;
  for (auto& e : entries())
    if (e.fn) ++n;
  return n;
}

}  // namespace sf
