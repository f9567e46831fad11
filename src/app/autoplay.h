#pragma once
// The auto-play bot: plays whole runs through the real game, with the same
// input a player gives (button clicks by object name, taps on the screen),
// and reports what each run did.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "engine/base/random.h"

namespace sf::cli {

class Session;

// One run as the bot saw it.
struct AutoplayRun {
  int number = 0;
  std::string grade;                                       // "Perfect", "Amazing", "Good", "Bad" or "None"
  double distance = 0.0;                                   // metres, from the result panel's record label
  std::int64_t money = 0;                                  // coins of the run, from the result panel
  std::int64_t total = 0;                                  // the stored money total after the payout
  int springPen = 0, elasticForce = 0, standbyReward = 0;  // levels at the launch
  double seconds = 0.0;                                    // game time from the launch tap to the result panel
  bool ended = false;                                      // false: the run did not end within the cap
  bool died = false;                                       // ended on a breakable or soft prop rather than at rest
  // The four road changes, at about 1000, 3000, 6000 and 12000 m: met, and
  // the seconds from the tap to the distance bar's new level (-1: not met).
  std::array<bool, 4> roadChange{};
  std::array<double, 4> roadChangeAt{-1.0, -1.0, -1.0, -1.0};
  int purchases = 0;         // upgrades bought before the launch
  std::int64_t claimed = 0;  // offline reward claimed before the launch
  // How the run moved, from the pair's body, frame by frame.
  double stopSeconds = -1.0;       // from the tap to the stop (rest, or the death); -1: none seen
  double slowSeconds = 0.0;        // from the last moment at 5 m/s or more (speed) to the stop
  double creepSeconds = 0.0;       // the same with the forward speed alone
  double slowFlightSeconds = 0.0;  // seconds of flight (launch to stop) below 5 m/s
  double flightSeconds = 0.0;      // seconds from the launch to the stop
  double maxX = 0.0;               // furthest physical X of the pair's body
  double clockMinutes = 0.0;       // game-clock minutes since the batch began, at the reload
  double cycleSeconds = 0.0;       // game seconds from the upgrade panel to the reload
  // The pair on screen: shares of the screen, over the frames of each phase.
  int riseFrames = 0, riseOutOfView = 0;                          // launch camera live, pair not wholly on screen
  double riseMaxSea = 0.0;                                        // most of the screen's height below the sea's horizon
  int flightFrames = 0, flightUnderHud = 0, flightOutOfView = 0;  // flight camera live, until the stop
  double flightMinWidth = 0.0;  // least width of the pair's bounds, share of the screen's width
  double flightMedianWidth = 0.0;
  double riseMinWidth = 0.0;  // least width of the pair during the launch camera's shot
  int riseUnderHud = 0;       // launch camera frames with the pair under the HUD
  // Props that acted on the pair, by kind (the prop's object name).
  std::vector<std::pair<std::string, int>> propsMet;
  int propsMetTotal() const;
};

// Plays runs on an open session.
class AutoplayBot {
 public:
  // `policy`: cheapest, spring, elastic, standby or none.
  AutoplayBot(Session& session, std::string policy, std::uint64_t seed);

  // The game clock's moment from which `clockMinutes` counts (the session's
  // start when not set).
  std::optional<DateTime> batchStart;
  // The HUD's band at the top of the screen, share of the screen's height
  // (170 px at 540 x 960): the pair should stay below it.
  double hudShare = 170.0 / 960.0;

  // Plays one run from the upgrade panel to the reload after the payout.
  AutoplayRun playRun(int number);

  // A run longer than this (game seconds from the tap) is a failure.
  double capSeconds = 300.0;
  // Taps per second of flight; each tap dives when the game allows it.
  double diveRate = 0.3;
  // Called after every frame the bot plays (the render tests sample the picture).
  std::function<void()> afterFrame;

 private:
  double now();
  void frame();
  // Marks the road changes the distance bar shows by now.
  void noteRoadChanges(AutoplayRun& run, double sinceTap);
  // Runs frames until `done` holds or `seconds` of game time have passed.
  template <class F>
  bool waitUntil(F&& done, double seconds);
  void waitFor(double seconds);
  bool clickable(const std::string& name);
  // Clicks the named button in the next frame, as a player would: only if
  // it is active and interactable then. Runs that frame.
  void click(const std::string& name);
  void tap();
  void buyUpgrades(AutoplayRun& run);

  std::string readGrade();

  Session& session_;
  DateTime sessionStart_;
  std::string policy_;
  Random random_;
};

// The run table: a header and one row per run.
std::string runTableHeader();
std::string runTableRow(const AutoplayRun& run);
std::string runCsvHeader();
std::string runCsvRow(const AutoplayRun& run);
// Median, minimum and maximum of run length, distance and money, the runs
// that reached each road change and the longest run.
std::string runSummary(const std::vector<AutoplayRun>& runs);

}  // namespace sf::cli
