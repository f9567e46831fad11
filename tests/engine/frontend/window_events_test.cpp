// The window's trips away reach the game as the phone's do: the order of the
// focus and pause notifications for minimising, restoring and a focus lost
// without minimising, each sent once per change.

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend_fixture.h"

namespace sf::frontend::test {
namespace {

// Writes down every app notification it gets.
class Recorder final : public Component {
 public:
  void onAppPause(bool paused) override { seen.push_back(paused ? "pause true" : "pause false"); }
  void onAppFocus(bool focused) override { seen.push_back(focused ? "focus true" : "focus false"); }
  std::vector<std::string> seen;
};

class WindowEventsTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    if (IsSkipped()) return;
    load(R"({"objects": [{"name": "Listener"}]})");
    recorder_ = &scene().findByPath("Listener")->addComponent<Recorder>();
    step();
    recorder_->seen.clear();
  }
  static void push(Uint8 windowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
  }
  static void pushApp(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
  // The window's events, then a frame that delivers what they queued.
  std::vector<std::string> step() {
    recorder_->seen.clear();
    EXPECT_TRUE(frontend_->pumpEvents());
    frame();
    return recorder_->seen;
  }
  using Seen = std::vector<std::string>;
  Recorder* recorder_ = nullptr;
};

TEST_F(WindowEventsTest, MinimisingAndRestoringGoAsOnThePhone) {
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(step(), (Seen{"focus true"}));

  // Minimised: the focus goes first, then the pause; the focus lost that the
  // window system sends as well changes nothing more.
  push(SDL_WINDOWEVENT_MINIMIZED);
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(step(), (Seen{"focus false", "pause true"}));
  EXPECT_TRUE(frontend_->away());
  // A focus that comes while still minimised waits for the restore.
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(step(), Seen{});

  // Restored: the pause ends, then the focus comes back with the keyboard.
  push(SDL_WINDOWEVENT_RESTORED);
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  Seen back = step();
  EXPECT_FALSE(frontend_->away());
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.front(), "pause false");
  EXPECT_EQ(back.back(), "focus true");
  EXPECT_EQ(back.size(), 2u);
}

TEST_F(WindowEventsTest, AFocusLostWithoutMinimisingSendsOnlyTheFocus) {
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  step();
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(step(), (Seen{"focus false"}));
  EXPECT_FALSE(frontend_->away());
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(step(), (Seen{"focus true"}));
  // Restoring a window that was never minimised (from maximised) is no return.
  push(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(step(), Seen{});
}

TEST_F(WindowEventsTest, TheAppsBackgroundIsATripAwayToo) {
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  step();
  pushApp(SDL_APP_WILLENTERBACKGROUND);
  push(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(step(), (Seen{"focus false", "pause true"}));
  pushApp(SDL_APP_DIDENTERFOREGROUND);
  push(SDL_WINDOWEVENT_RESTORED);
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  Seen back = step();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], "pause false");
  EXPECT_EQ(back[1], "focus true");
}

TEST_F(WindowEventsTest, EscAndClosingEndTheGame) {
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    EXPECT_FALSE(frontend_->pumpEvents()) << key;
  }
  pushApp(SDL_QUIT);
  EXPECT_FALSE(frontend_->pumpEvents());
  // Letters and digits reach the game; Alt+letter does not.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_p;
  SDL_PushEvent(&e);
  e.key.keysym.sym = SDLK_t;
  e.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&e);
  EXPECT_TRUE(frontend_->pumpEvents());
  EXPECT_TRUE(engine_->input().keyDown('P'));
  EXPECT_FALSE(engine_->input().keyDown('T'));
}

}  // namespace
}  // namespace sf::frontend::test
