/*
 * Plays whole runs of the game without a player and reports how each went. The bot acts on the
 * game through queued clicks and taps, and each wait is a loop that runs frames until enough game
 * time has passed. One run goes from the upgrade panel through the shop, the meter and the flight
 * to the payout and the next load of the scene, while a watcher samples the flight after each
 * frame. The filled records then become table rows, CSV lines and a summary.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/session.h"
#include "app/window.h"
#include "engine/camera/camera_system.h"
#include "engine/camera/framing.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/ui.h"
#include "engine/physics/rigid_body.h"
#include "game/common/settings_keys.h"
#include "game/run/player_controller.h"
#include "game/run/progress_bar.h"

namespace sf::cli {

namespace {

// The shop's three upgrades: button, price label and the policy that buys it.
struct Upgrade {
  const char* button;
  const char* priceLabel;
  const char* policy;
};
constexpr Upgrade kUpgrades[] = {
    {"SpringPenButton", "SpringPenMoneyText", "spring"},
    {"ElasticForceButton", "ElasticForceMoneyText", "elastic"},
    {"StandbyRewardButton", "StandbyRewardMoneyText", "standby"},
};

// In the order of the children of TextPanel: readGrade() uses the child's index here.
const char* const kGrades[] = {"Perfect", "Amazing", "Good", "Bad"};

// The leading number of a label ("123.4m" -> 123.4); false when there is none.
bool leadingNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // When strtod converts nothing it leaves end at the start of the text, so "-" gives false, with
  // out set to 0. An empty text returns earlier and leaves out as it was.
  out = std::strtod(s.c_str(), &end);
  return end != s.c_str();
}

// A missing object or one without a Text gives an empty string, which leadingNumber() refuses, so
// callers need no check of their own.
std::string labelOf(const Scene& scene, const std::string& name) {
  GameObject* g = scene.find(name);
  Text* t = g ? g->getComponent<Text>() : nullptr;
  return t ? t->text : std::string();
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 4, 10 gives (2 + 4)
// / 2 = 3.
double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

// The clock is read here once, as the start that clockMinutes is counted from when no batchStart
// is set.
AutoplayBot::AutoplayBot(Session& session, std::string policy, std::uint64_t seed)
    : session_(session),
      sessionStart_(session.clock().now()),
      policy_(std::move(policy)),
      random_(seed ^ 0x9E3779B97F4A7C15ull) {}

namespace {

// What the bot follows of the pair from frame to frame of one run.
class FlightWatch {
 public:
  // Keeps a reference to the run, which must outlive the watch. Call frame() after each frame of
  // the flight and finish() once at the end, since the widths reach the run only there.
  FlightWatch(AutoplayRun& run, double hudShare) : run_(run), hudShare_(hudShare) {}

  // One frame, `t` seconds after the tap, `dt` long.
  void frame(Engine& e, double t, double dt) {
    GameObject* p = e.scene().findWithTag("Player");
    auto* pc = p ? p->getComponent<game::PlayerController>() : nullptr;
    if (!pc) return;
    if (t < kLaunchDelay) return;
    const bool stopped = run_.stopSeconds >= 0.0;
    if (!stopped) {
      RigidBody* rb = pc->rb.get();
      Vec3 v = rb ? rb->velocity() : Vec3{};
      // The farthest point reached, so a pair that rolls back does not lower it.
      run_.maxX = std::max(run_.maxX, static_cast<double>(p->position().x));
      // While the speed is 5 or more this moves along with t, so at the stop it holds the last
      // fast moment: last fast at 14.0 and stopped at 16.5 gives slowSeconds 2.5. Slow frames in
      // mid-flight add to slowFlightSeconds instead, even if the pair speeds up again.
      if (v.length() >= 5.0f) lastFast_ = t;
      else run_.slowFlightSeconds += dt;
      if (v.x >= 5.0f) lastForwardFast_ = t;
      run_.flightSeconds = t - kLaunchDelay;
      // isStartFly may still be false in the first frames watched. Only a fall from true to false
      // means the flight is over, so having seen it true must be remembered.
      if (pc->isStartFly) sawStartFly_ = true;
      if (pc->isPlayerDead || (sawStartFly_ && !pc->isStartFly)) {
        run_.stopSeconds = t;
        run_.slowSeconds = t - lastFast_;
        run_.creepSeconds = t - lastForwardFast_;
      }
    }
    // The shot: the pair's bounds through the main camera.
    const CameraSystem* cams = CameraSystem::current();
    // The framing is counted by which virtual camera is live; frames with neither the rise camera
    // nor the follow camera live are left out.
    const VirtualCamera* live = cams ? cams->live() : nullptr;
    Camera* cam = Camera::main();
    if (!live || !cam || !pc->manPuppet.get() || !pc->womanPuppet.get()) return;
    GameObject* pair[] = {&pc->manPuppet->gameObject(), &pc->womanPuppet->gameObject()};
    Bounds3 b = pairBounds_.of(pair);
    // The height is held to at least 1 so that the aspect ratio never divides by zero.
    CameraView view{cam->gameObject().position(), cam->gameObject().rotation(), cam->fieldOfView,
                    static_cast<float>(e.app().screenWidth) / static_cast<float>(std::max(1, e.app().screenHeight))};
    ScreenRect r = projectBounds(view, b);
    if (live == pc->firstFlyCam.get()) {
      ++run_.riseFrames;
      if (!r.inside()) ++run_.riseOutOfView;
      if (r.inFront && r.top < hudShare_) ++run_.riseUnderHud;
      // A pair behind the camera counts as width 0, which pulls the minimum down to 0 rather than
      // leaving the frame out.
      riseWidths_.push_back(r.inFront ? r.width() : 0.0);
      run_.riseMaxSea = std::max(run_.riseMaxSea, static_cast<double>(belowHorizonShare(view, 0.0f)));
    } else if (live == pc->followCam.get() && !stopped) {
      ++run_.flightFrames;
      if (!r.inside()) ++run_.flightOutOfView;
      if (r.inFront && r.top < hudShare_) ++run_.flightUnderHud;
      widths_.push_back(r.inFront ? r.width() : 0.0);
    }
  }

  // The rise comes first because a run may have rise frames and no follow frames. With no samples
  // the run's width fields keep their initial values.
  void finish() {
    if (!riseWidths_.empty()) run_.riseMinWidth = *std::min_element(riseWidths_.begin(), riseWidths_.end());
    if (widths_.empty()) return;
    run_.flightMinWidth = *std::min_element(widths_.begin(), widths_.end());
    run_.flightMedianWidth = median(widths_);
  }

 private:
  // The meter launches the pair this long after the tap.
  static constexpr double kLaunchDelay = 2.0;
  AutoplayRun& run_;
  double hudShare_;
  // Both start at the launch, so a pair that never reaches the speed limit counts as slow from the
  // launch on, not from the tap.
  double lastFast_ = kLaunchDelay, lastForwardFast_ = kLaunchDelay;
  bool sawStartFly_ = false;
  std::vector<double> widths_, riseWidths_;
  GroupBounds pairBounds_;  // the pair's colliders, looked up once
};

}  // namespace

// The bot's only clock for waits and durations. It is read from the engine, so a wait has to run
// frames to get anywhere.
double AutoplayBot::now() { return session_.engine().time().unscaledTime; }

// Call it on each frame of the flight: it sees only the bar's present length, and a level that
// came and went between two calls would be missed.
void AutoplayBot::noteRoadChanges(AutoplayRun& run, double sinceTap) {
  // Each road change sets the distance bar's level length to where the new
  // level ends: 3000, 6000, 12000 and 24000 m in turn.
  static constexpr float kLengths[] = {3000.0f, 6000.0f, 12000.0f, 24000.0f};
  GameObject* g = session_.engine().scene().find("ProgressBar");
  auto* bar = g ? g->getComponent<game::ProgressBar>() : nullptr;
  if (!bar) return;
  // The exact comparison works because these whole numbers have exact float values. A flag once
  // set is not touched again, so roadChangeAt keeps the first moment.
  for (std::size_t i = 0; i < run.roadChange.size(); ++i)
    if (!run.roadChange[i] && bar->currentLevelLength == kLengths[i]) {
      run.roadChange[i] = true;
      run.roadChangeAt[i] = sinceTap;
    }
}

// Sums the meetings over the kinds: 3 of one kind and 1 of another give 4, where propsMet.size()
// gives 2.
int AutoplayRun::propsMetTotal() const {
  int n = 0;
  for (const auto& kind : propsMet) n += kind.second;
  return n;
}

// Waits, clicks and taps all run their frames through here, so the afterFrame hook sees each frame
// the bot plays.
void AutoplayBot::frame() {
  session_.frame();
  if (afterFrame) afterFrame();
}

// The condition is tested before the deadline: one that already holds costs no frame, and one met
// by the last frame still counts as success.
template <class F>
bool AutoplayBot::waitUntil(F&& done, double seconds) {
  const double until = now() + seconds;
  while (!done()) {
    if (now() >= until) return false;
    frame();
  }
  return true;
}

void AutoplayBot::waitFor(double seconds) {
  // The small margin absorbs rounding in the summed frame times. Without it, 0.6 s at 60 frames a
  // second could end at 0.5999999 after 36 frames and run a 37th.
  const double until = now() + seconds;
  while (now() + 1e-9 < until) frame();
}

bool AutoplayBot::clickable(const std::string& name) {
  GameObject* g = session_.engine().scene().find(name);
  Button* b = g ? g->getComponent<Button>() : nullptr;
  return b && b->interactable && b->isActiveAndEnabled();
}

void AutoplayBot::click(const std::string& name) {
  Engine& e = session_.engine();
  // The button is looked up again when the queued input runs, since it may have gone or been
  // disabled by then. The name is captured by value. A click that finds no usable button does
  // nothing but still takes a frame.
  e.queueInput([&e, name] {
    GameObject* g = e.scene().find(name);
    Button* b = g ? g->getComponent<Button>() : nullptr;
    if (b && b->interactable && b->isActiveAndEnabled()) e.deliverClick(*b);
  });
  frame();
}

void AutoplayBot::tap() {
  Engine& e = session_.engine();
  Vec2 at{static_cast<float>(e.app().screenWidth) / 2, static_cast<float>(e.app().screenHeight) / 2};
  // Press and release go into one queued input, so the whole tap falls within a single frame.
  e.queueInput([&e, at] {
    e.input().pressPointer(at);
    e.input().releasePointer(at);
  });
  frame();
}

void AutoplayBot::buyUpgrades(AutoplayRun& run) {
  if (policy_ == "none") return;
  // A purchase disables what the new total no longer covers; buy until no
  // button of the policy is interactable.
  for (int guard = 0; guard < 200; ++guard) {
    const Upgrade* pick = nullptr;
    double pickPrice = 0.0;
    for (const Upgrade& u : kUpgrades) {
      // "cheapest" considers all three upgrades and any other policy only the one it names, so a
      // name that matches none buys nothing.
      if (policy_ != "cheapest" && policy_ != u.policy) continue;
      if (!clickable(u.button)) continue;
      double price = 0.0;
      if (!leadingNumber(labelOf(session_.engine().scene(), u.priceLabel), price)) continue;
      // The strict comparison keeps the earlier entry on a tie: prices 300, 280 and 280 pick the
      // elastic force.
      if (!pick || price < pickPrice) {
        pick = &u;
        pickPrice = price;
      }
    }
    if (!pick) return;
    click(pick->button);
    ++run.purchases;
    // click() has already run one frame; this second one passes before the price labels and
    // buttons are read again for the next pick.
    frame();
  }
}

std::string AutoplayBot::readGrade() {
  GameObject* panel = session_.engine().scene().find("TextPanel");
  if (!panel) return "None";
  // The grade on show is the first child scaled up from zero. If none is, the grade reads "None".
  for (std::size_t i = 0; i < 4 && i < panel->childCount(); ++i)
    if (panel->child(i)->localScale().x > 0.01f) return kGrades[i];
  return "None";
}

// Plays one run from the loaded scene to the next load. The run's ended flag is set only when the
// payout was collected and a new scene came up; giving up at any earlier point returns the record
// as far as it was filled.
AutoplayRun AutoplayBot::playRun(int number) {
  AutoplayRun run;
  run.number = number;
  Engine& e = session_.engine();
  Scene& scene = e.scene();
  // Kept to recognise the end of the run: the scene has been loaded anew once its count differs
  // from this.
  const std::uint64_t load = scene.loadCount();
  const double cycleStart = now();
  auto finishCycle = [&] {
    run.cycleSeconds = now() - cycleStart;
    // Counted from the start of the batch, not of this run, so clockMinutes adds up from run to
    // run.
    run.clockMinutes = totalMinutesBetween(batchStart.value_or(sessionStart_), session_.clock().now());
  };

  // The upgrade panel is up once the scene's first frame has run; a player
  // takes a moment to look at it (the offline reward pops in meanwhile).
  if (!waitUntil([&] { return clickable("UpgradeCloseButton"); }, 10.0)) return run;
  waitFor(0.6);

  // The offline reward, when offered: claim it and wait for the panel to go.
  if (GameObject* panel = scene.find("StandbyPanel");
      panel && panel->localScale().x > 0.5f && clickable("ClaimButton")) {
    std::int32_t before = game::readKey(game::keys::TotalMoney);
    click("ClaimButton");
    // The claim is the change in the stored total across the click. The first value is widened to
    // 64 bits, so the subtraction cannot overflow.
    run.claimed = static_cast<std::int64_t>(game::readKey(game::keys::TotalMoney)) - before;
    waitFor(1.8);
  }

  buyUpgrades(run);
  // Read after the shopping, so these are the levels the run is flown with.
  run.springPen = game::readKey(game::keys::SpringPenLevel);
  run.elasticForce = game::readKey(game::keys::ElasticForceLevel);
  run.standbyReward = game::readKey(game::keys::StandbyRewardLevel);

  click("UpgradeCloseButton");
  // Stop the meter at a random moment of its swing.
  waitFor(static_cast<double>(random_.range(0.3f, 3.5f)));
  tap();
  const double tapTime = now();
  waitFor(1.0);
  run.grade = readGrade();

  // The flight: tap now and then (a tap dives whenever the game allows one),
  // until the result panel offers the payout.
  bool ended = false;
  FlightWatch watch(run, hudShare);
  while (now() - tapTime < capSeconds) {
    if (clickable("CollectButton")) {
      ended = true;
      break;
    }
    noteRoadChanges(run, now() - tapTime);
    // The chance is a rate per second times the frame's length, so the dives per second do not
    // depend on the frame rate: a rate of 0.6 at 1/60 s gives 0.01 a frame. No random number is
    // drawn in the first 3 seconds. Both branches run exactly one frame.
    if (now() - tapTime > 3.0 && random_.nextDouble() < diveRate * session_.frameTime()) tap();
    else frame();
    watch.frame(e, now() - tapTime, session_.frameTime());
  }
  watch.finish();
  run.seconds = now() - tapTime;
  if (!ended) {
    // Give up on this run: start the next one from a fresh scene.
    scene.requestReload();
    // The reload was asked of the scene directly and not through queued input, so the recorder is
    // told of it separately.
    session_.recorder().reloadRequested();
    waitUntil([&] { return scene.loadCount() != load; }, 5.0);
    finishCycle();
    return run;
  }

  waitFor(0.5);
  // The player is read before the payout is collected, because collecting leads to the scene being
  // loaded again.
  if (GameObject* p = scene.findWithTag("Player"))
    if (auto* pc = p->getComponent<game::PlayerController>()) {
      run.died = pc->isPlayerDead;
      run.propsMet = pc->propsMet();
    }
  leadingNumber(labelOf(scene, "RecordText"), run.distance);
  double money = 0.0;
  if (leadingNumber(labelOf(scene, "ResultMoneyText"), money)) run.money = static_cast<std::int64_t>(money);
  click("CollectButton");
  run.total = game::readKey(game::keys::TotalMoney);
  run.ended = waitUntil([&] { return scene.loadCount() != load; }, 5.0);
  finishCycle();
  return run;
}

// ------------------------------------------------------------------ tables

std::string runTableHeader() {
  // The column widths are repeated in runTableRow(); change them in both or the table no longer
  // lines up.
  return fmt::format("{:>4} {:<8} {:>10} {:>7} {:>8} {:>6} {:>7} {:>7} {:>8} {:<5} {}", "run", "grade", "distance",
                     "money", "total", "spring", "elastic", "standby", "seconds", "end", "road");
}

std::string runTableRow(const AutoplayRun& r) {
  if (!r.ended)
    return fmt::format("{:>4} {:<8} did not end within {:.0f} s of game time (levels {}/{}/{})", r.number,
                       r.grade.empty() ? "-" : r.grade, r.seconds, r.springPen, r.elasticForce, r.standbyReward);
  // Where each change happens on the road, by the same index as the lengths in noteRoadChanges():
  // the first change, at 1000 m, sets the length 3000. A run past two changes shows "1000+3000".
  static const char* const kAt[] = {"1000", "3000", "6000", "12000"};
  std::string road;
  for (std::size_t i = 0; i < r.roadChange.size(); ++i)
    if (r.roadChange[i]) road += (road.empty() ? "" : "+") + std::string(kAt[i]);
  if (road.empty()) road = "-";
  return fmt::format("{:>4} {:<8} {:>10.1f} {:>7} {:>8} {:>6} {:>7} {:>7} {:>8.2f} {:<5} {}", r.number, r.grade,
                     r.distance, r.money, r.total, r.springPen, r.elasticForce, r.standbyReward, r.seconds,
                     r.died ? "prop" : "rest", road);
}

std::string runCsvHeader() {
  // runCsvRow() must give its values in exactly this order; a new column goes to the same place in
  // both.
  return "run,grade,distance,money,total,spring_pen,elastic_force,standby_reward,seconds,ended,road_change_1000,"
         "road_change_3000,purchases,claimed,end,"
         "stop_seconds,slow_seconds,creep_seconds,slow_flight_seconds,flight_seconds,max_x,"
         "road_change_1000_at,road_change_3000_at,clock_minutes,cycle_seconds,"
         "rise_frames,rise_out_of_view,rise_max_sea,flight_frames,flight_under_hud,flight_out_of_view,"
         "flight_min_width,flight_median_width,road_change_6000,road_change_12000,road_change_6000_at,"
         "road_change_12000_at,rise_min_width,rise_under_hud,props_met,prop_kinds,props_by_kind";
}

std::string runCsvRow(const AutoplayRun& r) {
  // Times of events that did not happen are left empty.
  auto at = [](double s) { return s < 0.0 ? std::string() : fmt::format("{:.2f}", s); };
  // "ReboundPad:3;StrikeTarget:1": the kinds in the order first met.
  std::string kinds;
  for (const auto& [kind, n] : r.propsMet) kinds += fmt::format("{}{}:{}", kinds.empty() ? "" : ";", kind, n);
  return fmt::format(
      "{},{},{:.1f},{},{},{},{},{},{:.2f},{},{},{},{},{},{},"
      "{},{:.2f},{:.2f},{:.2f},{:.2f},{:.1f},{},{},{:.2f},{:.2f},"
      "{},{},{:.3f},{},{},{},{:.4f},{:.4f},{},{},{},{},{:.4f},{},{},{},{}",
      r.number, r.grade.empty() ? "-" : r.grade, r.distance, r.money, r.total, r.springPen, r.elasticForce,
      r.standbyReward, r.seconds, r.ended ? 1 : 0, r.roadChange[0] ? 1 : 0, r.roadChange[1] ? 1 : 0, r.purchases,
      r.claimed,
      !r.ended ? "none"
      : r.died ? "prop"
               : "rest",
      at(r.stopSeconds), r.slowSeconds, r.creepSeconds, r.slowFlightSeconds, r.flightSeconds, r.maxX,
      at(r.roadChangeAt[0]), at(r.roadChangeAt[1]), r.clockMinutes, r.cycleSeconds, r.riseFrames, r.riseOutOfView,
      r.riseMaxSea, r.flightFrames, r.flightUnderHud, r.flightOutOfView, r.flightMinWidth, r.flightMedianWidth,
      r.roadChange[2] ? 1 : 0, r.roadChange[3] ? 1 : 0, at(r.roadChangeAt[2]), at(r.roadChangeAt[3]), r.riseMinWidth,
      r.riseUnderHud, r.propsMetTotal(), r.propsMet.size(), kinds);
}

std::string runSummary(const std::vector<AutoplayRun>& runs) {
  std::vector<double> secs, dist, money;
  int failed = 0, road2 = 0, road3 = 0, road6 = 0, road12 = 0, died = 0, first2 = 0, first3 = 0;
  const AutoplayRun* longest = nullptr;
  // Runs that did not end only raise the failed count. Their times and distances would bend the
  // medians, so all other figures cover ended runs alone.
  for (const AutoplayRun& r : runs) {
    if (!r.ended) {
      ++failed;
      continue;
    }
    secs.push_back(r.seconds);
    dist.push_back(r.distance);
    money.push_back(static_cast<double>(r.money));
    road2 += r.roadChange[0] ? 1 : 0;
    road3 += r.roadChange[1] ? 1 : 0;
    road6 += r.roadChange[2] ? 1 : 0;
    road12 += r.roadChange[3] ? 1 : 0;
    // 0 stands for "not yet", which works because runAutoplay() numbers its runs from 1.
    if (r.roadChange[0] && !first2) first2 = r.number;
    if (r.roadChange[1] && !first3) first3 = r.number;
    died += r.died ? 1 : 0;
    // Points into the caller's vector, which stays unchanged here. On equal times the earlier run
    // is kept.
    if (!longest || r.seconds > longest->seconds) longest = &r;
  }
  auto line = [](const char* what, const std::vector<double>& v, const char* unit, int decimals) {
    if (v.empty()) return fmt::format("{:<10} -\n", what);
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return fmt::format("{:<10} median {:.{}f}{}, min {:.{}f}{}, max {:.{}f}{}\n", what, median(v), decimals, unit, *lo,
                       decimals, unit, *hi, decimals, unit);
  };
  std::string out;
  out += fmt::format("runs       {} played, {} ended, {} did not end\n", runs.size(), runs.size() - failed, failed);
  out += fmt::format("ends       {} at rest, {} on a breakable or soft prop\n", secs.size() - died, died);
  out += line("seconds", secs, " s", 1);
  out += line("distance", dist, " m", 1);
  out += line("money", money, "", 0);
  auto firstText = [](int n) { return n ? fmt::format(" (first in run {})", n) : std::string(); };
  out += fmt::format(
      "road       {} reached the change at 1000 m{}, {} the change at 3000 m{}, {} at 6000 m, {} at "
      "12000 m\n",
      road2, firstText(first2), road3, firstText(first3), road6, road12);
  if (longest)
    out += fmt::format("longest    run {}: {:.1f} s, {:.1f} m, {} coins, levels {}/{}/{}\n", longest->number,
                       longest->seconds, longest->distance, longest->money, longest->springPen, longest->elasticForce,
                       longest->standbyReward);
  return out;
}

// ------------------------------------------------------------------ entry

int runAutoplay(const Options& options) {
  Options o = options;
  // The bot's table is the output; the game's log lines would drown it.
  o.log = Options::LogFormat::None;
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(o, SessionKind::Autoplay);
  } catch (const SessionError& err) {
    std::fprintf(stderr, "springfling: %s\n", err.message.c_str());
    return err.exitCode;
  }
  std::FILE* csv = nullptr;
  if (!o.report.empty()) {
    // Opened before the first run, so a path that cannot be written fails at once and not after a
    // long batch. An existing report is emptied.
    csv = std::fopen(o.report.c_str(), "w");
    if (!csv) {
      std::fprintf(stderr, "springfling: --report: cannot write %s\n", o.report.c_str());
      return 2;
    }
    std::fprintf(csv, "%s\n", runCsvHeader().c_str());
  }

  AutoplayBot bot(*session, o.policy, o.seed.value_or(1));
  bot.batchStart = o.batchStart;
  std::vector<AutoplayRun> runs;
  std::printf("%s\n", runTableHeader().c_str());
  for (int i = 1; i <= o.autoplay; ++i) {
    runs.push_back(bot.playRun(i));
    std::printf("%s\n", runTableRow(runs.back()).c_str());
    // Shows each row as soon as its run is over, even when the output goes to a pipe or a file.
    std::fflush(stdout);
    if (csv) std::fprintf(csv, "%s\n", runCsvRow(runs.back()).c_str());
  }
  std::printf("\n%s", runSummary(runs).c_str());
  int saved = session->quit();
  // finishRecording() runs whatever quit() returned, but its code counts only if quitting
  // succeeded, so the first failure is the one kept.
  if (const int recorded = session->finishRecording(true); saved == 0) saved = recorded;
  // A report that did not reach the disk whole (a full disk) is a failure.
  bool reportWritten = true;
  if (csv) {
    reportWritten = std::ferror(csv) == 0;
    // The error flag has to be read before the stream is closed. fclose stands on the left so that
    // it runs even after an earlier write error; it also flushes, which can itself fail.
    reportWritten = std::fclose(csv) == 0 && reportWritten;
    if (!reportWritten) std::fprintf(stderr, "springfling: --report: could not write all of %s\n", o.report.c_str());
  }
  bool allEnded = std::all_of(runs.begin(), runs.end(), [](const AutoplayRun& r) { return r.ended; });
  return allEnded && saved == 0 && reportWritten ? 0 : 1;
}

}  // namespace sf::cli
