#pragma once
// The game's log: messages with a kind, delivered in the order written to
// every subscriber. Subscribers are called on the main thread, synchronously.

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

enum class LogKind { Log, Warning, Error, Assertion, Exception };

// "log", "warning", "error", "assertion", "exception".
const char* logKindName(LogKind kind);

using LogSubscriber = std::function<void(LogKind, const std::string&)>;

class Log {
 public:
  using Token = std::uint64_t;

  // Hands `message` (one line, as written) to every subscriber in the order
  // they subscribed; with none it goes nowhere.
  static void write(LogKind kind, std::string_view message);
  static void info(std::string_view message) { write(LogKind::Log, message); }
  static void warning(std::string_view message) { write(LogKind::Warning, message); }
  static void error(std::string_view message) { write(LogKind::Error, message); }
  // One line from pieces ("Trigger", intText(level)), joined in a buffer that
  // keeps its room: a line allocates nothing once one as long was written.
  static void writeJoined(LogKind kind, std::initializer_list<std::string_view> pieces);
  template <std::convertible_to<std::string_view>... More>
  static void info(std::string_view first, std::string_view second, const More&... more) {
    writeJoined(LogKind::Log, {first, second, std::string_view(more)...});
  }
  template <std::convertible_to<std::string_view>... More>
  static void warning(std::string_view first, std::string_view second, const More&... more) {
    writeJoined(LogKind::Warning, {first, second, std::string_view(more)...});
  }

  // Gives the line buffers their room (the engine does it as it starts).
  static void makeRoom();
  // Subscribes a listener; the token unsubscribes it. Unsubscribing from inside
  // a listener is safe (the listener is skipped from then on).
  static Token subscribe(LogSubscriber subscriber);
  static void unsubscribe(Token token);
  // Unsubscribing an unknown token does nothing.
  static std::size_t subscriberCount();

 private:
  struct Entry {
    Token token;
    LogSubscriber fn;
  };
  static std::vector<Entry>& entries();
};

}  // namespace sf
