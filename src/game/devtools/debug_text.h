#pragma once
// Shows the latest log message of the whole game on the text label of the
// same object, coloured by the message's kind. Only in developer mode
// (AppInfo::developerMode); otherwise the label is hidden.

#include <string>

#include "engine/base/log.h"
#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class DebugText final : public Component {
 public:
  Ref<Text> logText;

  ~DebugText() override;
  void onCreate() override;
  void onDestroy() override;

  // Called for every log message; the stack trace is not shown.
  void HandleLog(const std::string& message, const std::string& stackTrace, LogKind type);

 private:
  void Unsubscribe();
  Log::Token token_ = 0;
};

}  // namespace sf::game
