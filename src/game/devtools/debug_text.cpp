#include "game/devtools/debug_text.h"

#include "engine/core/engine.h"

namespace sf::game {

DebugText::~DebugText() { Unsubscribe(); }

void DebugText::onCreate() {
  logText = gameObject().getComponent<Text>();
  // A player's game shows no developer lines: the label stays hidden and
  // nothing is listened to.
  if (!app().developerMode) {
    if (Text* label = logText.get()) label->setEnabled(false);
    return;
  }
  if (token_ == 0)
    token_ = Log::subscribe([this](LogKind kind, const std::string& message) { HandleLog(message, "", kind); });
}

// Messages that come after the label is gone (a scene reload) reach nobody.
void DebugText::onDestroy() { Unsubscribe(); }

void DebugText::Unsubscribe() {
  if (token_ != 0) Log::unsubscribe(token_);
  token_ = 0;
}

void DebugText::HandleLog(const std::string& message, const std::string& /*stackTrace*/, LogKind type) {
  const char* prefix = nullptr;
  switch (type) {
    case LogKind::Error:
      prefix = "<color=#FF0000>";
      break;
    case LogKind::Assertion:
      prefix = "<color=#0000ff>";
      break;
    case LogKind::Warning:
      prefix = "<color=#EEEE00>";
      break;
    case LogKind::Log:
      prefix = "<color=#000000>";
      break;
    case LogKind::Exception:
      break;
  }
  Text* label = logText.get();
  if (!label) return;
  // Written in place: the label keeps its room, so a new line allocates nothing.
  std::string& text = label->text;
  if (prefix) {
    text.assign(prefix);
    text += message;
    text += "</color>";
  } else {
    text.assign(message);
  }
}

}  // namespace sf::game
