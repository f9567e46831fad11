#include "engine/base/log.h"

namespace sf {

const char* logKindName(LogKind kind) {
  switch (kind) {
    case LogKind::Log: return "log";
    case LogKind::Warning: return "warning";
    case LogKind::Error: return "error";
    case LogKind::Assertion: return "assertion";
    case LogKind::Exception: return "exception";
  }
  return "log";
}

std::vector<Log::Entry>& Log::entries() {
  static std::vector<Entry> list;
  return list;
}

namespace {
Log::Token g_next = 1;
}

void Log::write(LogKind kind, std::string_view message) {
  std::string text(message);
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
