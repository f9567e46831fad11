// AndroidTaptic through the real JNI bridge, against the stand-in platform.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/android/platform_info.h"
#include "engine/base/log.h"
#include "game/feedback/android_taptic.h"
#include "jvm_test.h"

namespace sf::game {
namespace {

using sf::testing::jniEnv;
using sf::testing::localReferenceCount;
using sf::testing::setStaticBool;
using sf::testing::setStaticInt;
using sf::testing::staticLong;
using sf::testing::takeCalls;

constexpr const char* kControl = "org/springfling/test/TestControl";

class AndroidTapticOnJvm : public sf::testing::JvmTest {
 protected:
  void SetUp() override {
    JvmTest::SetUp();
    // The callback holds this fixture's address, so TearDown has to unsubscribe it before the
    // fixture is destroyed.
    token_ = Log::subscribe([this](LogKind, const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    Log::unsubscribe(token_);
    JvmTest::TearDown();
  }
  // The API level on both sides: the description the game parses and the
  // level the stand-in platform enforces.
  static void setApiLevel(int level) {
    setOperatingSystemDescription(level >= 26 ? "Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)"
                                              : "Android OS 7.1.2 / API-25 (N2G47O/3852959)");
    setStaticInt(kControl, "apiLevel", level);
  }
  // The first use of the class, which looks up the Java handles.
  static void initialise() {
    // Type -1 sends no pulse but still triggers the lookup. Taking the calls afterwards drops the
    // vibrator request, so a test's expected list holds only its own calls.
    AndroidTaptic::Haptic(static_cast<HapticTypes>(-1));
    takeCalls();
  }

  std::vector<std::string> logLines;

 private:
  Log::Token token_ = 0;
};

// Leaves out initialise() on purpose, so that the service lookup shows up ahead of the pulse.
TEST_F(AndroidTapticOnJvm, FirstUseAsksTheActivityForTheVibrator) {
  setApiLevel(26);
  AndroidTaptic::Haptic(HapticTypes::Selection);
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"getSystemService(vibrator)", "vibrate(oneShot(20, 40))"}));
}

TEST_F(AndroidTapticOnJvm, EveryTypeSendsItsCallsOnApi25And26) {
  struct Case {
    int level;
    // A plain number rather than the enum, so that values outside the pulse types, 7 and -1, can
    // be cast and tried as well.
    std::int32_t type;
    std::vector<std::string> calls;
  };
  // Patterns alternate pause and pulse in milliseconds, and -1 means no repeat. Type 4 on 26 waits
  // 0, pulses 20 at strength 40, pauses 20, then pulses 80 at strength 255. API 25 gets the same
  // timings without strengths, since amplitudes came with API 26.
  const std::vector<Case> cases = {
      {26, 0, {"vibrate(oneShot(20, 40))"}},
      {26, 1, {"vibrate(oneShot(20, 40))"}},
      {26, 2, {"vibrate(oneShot(40, 120))"}},
      {26, 3, {"vibrate(oneShot(80, 255))"}},
      {26, 4, {"vibrate(waveform([0, 20, 20, 80], [0, 40, 0, 255], -1))"}},
      {26, 5, {"vibrate(waveform([0, 80, 20, 40], [0, 255, 0, 120], -1))"}},
      {26, 6, {"vibrate(waveform([0, 40, 20, 40, 20, 80, 20, 20], [0, 120, 0, 120, 0, 255, 0, 40], -1))"}},
      {26, 7, {}},
      {25, 0, {"vibrate(20)"}},
      {25, 1, {"vibrate(20)"}},
      {25, 2, {"vibrate(40)"}},
      {25, 3, {"vibrate(80)"}},
      {25, 4, {"vibrate([0, 20, 20, 80], -1)"}},
      {25, 5, {"vibrate([0, 80, 20, 40], -1)"}},
      {25, 6, {"vibrate([0, 40, 20, 40, 20, 80, 20, 20], -1)"}},
      {25, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " on API level " + std::to_string(c.level));
    // Drops what the previous case looked up, so that each case starts afresh at its own level;
    // initialise() then absorbs the repeated lookup.
    AndroidTaptic::ResetForTests();
    setApiLevel(c.level);
    initialise();
    AndroidTaptic::Haptic(static_cast<HapticTypes>(c.type));
    EXPECT_EQ(takeCalls(), c.calls);
  }
  EXPECT_TRUE(logLines.empty());
}

TEST_F(AndroidTapticOnJvm, OtherFormsReachTheVibrator) {
  setApiLevel(26);
  initialise();
  AndroidTaptic::Vibrate();
  // The 2 is the index in the pattern where repeating starts, not a number of repeats: after the
  // first pass it goes on from the 10 ms pause. Both API levels must hand it on unchanged.
  AndroidTaptic::AndroidVibrate({0, 30, 10, 30}, 2);
  AndroidTaptic::AndroidCancelVibrations();
  EXPECT_EQ(takeCalls(),
            (std::vector<std::string>{"vibrate(40)", "vibrate(waveform([0, 30, 10, 30], 2))", "cancel()"}));
  AndroidTaptic::ResetForTests();
  setApiLevel(25);
  initialise();
  AndroidTaptic::AndroidVibrate({0, 30, 10, 30}, 2);
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"vibrate([0, 30, 10, 30], 2)"}));
}

TEST_F(AndroidTapticOnJvm, MissingVibratorServiceSendsNothing) {
  setStaticBool(kControl, "vibratorPresent", false);
  for (int level : {25, 26}) {
    AndroidTaptic::ResetForTests();
    setApiLevel(level);
    for (std::int32_t type = 0; type <= 6; ++type) {
      EXPECT_NO_THROW(AndroidTaptic::Haptic(static_cast<HapticTypes>(type)));
    }
    EXPECT_NO_THROW(AndroidTaptic::AndroidCancelVibrations());
    // Seven pulses and a cancel leave a single lookup: the absent service is remembered and not
    // asked for again until the reset.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"getSystemService(vibrator)"}));
  }
  EXPECT_TRUE(logLines.empty());
}

TEST_F(AndroidTapticOnJvm, MissingActivitySendsNothing) {
  sf::testing::resetStandIns(false);
  setApiLevel(26);
  EXPECT_NO_THROW(AndroidTaptic::Haptic(HapticTypes::HeavyImpact));
  EXPECT_NO_THROW(AndroidTaptic::Haptic(HapticTypes::Failure));
  // Without an activity not even the vibrator lookup is made, unlike the case of a missing
  // service, which records one request.
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_TRUE(logLines.empty());
}

TEST_F(AndroidTapticOnJvm, ExceptionInsideVibrateReachesTheCallerAndIsCleared) {
  for (int level : {25, 26}) {
    SCOPED_TRACE(level);
    AndroidTaptic::ResetForTests();
    setApiLevel(level);
    initialise();
    // Set after initialise(), so the failure comes from the vibrate call itself and not from the
    // lookup.
    setStaticBool(kControl, "vibrateThrows", true);
    for (HapticTypes type : {HapticTypes::MediumImpact, HapticTypes::Warning}) {
      try {
        AndroidTaptic::Haptic(type);
        ADD_FAILURE() << "no failure";
      } catch (const JavaNullReference& e) {
        ADD_FAILURE() << "a Java exception is not a missing handle: " << e.what();
      } catch (const JavaCallFailed& e) {
        EXPECT_NE(std::string(e.what()).find("java.lang.IllegalStateException: vibrator service died"),
                  std::string::npos)
            << e.what();
      }
      // With a Java exception still pending, most further JNI calls are not allowed, so the bridge
      // has to clear it before the C++ exception gets here.
      EXPECT_FALSE(jniEnv()->ExceptionCheck());
    }
    setStaticBool(kControl, "vibrateThrows", false);
    AndroidTaptic::Haptic(HapticTypes::HeavyImpact);
    // Calls were last taken in initialise(), so a size of one also shows that the two throwing
    // pulses recorded nothing and that the handles still work after them.
    EXPECT_EQ(takeCalls().size(), 1u);
  }
  EXPECT_TRUE(logLines.empty());
}

TEST_F(AndroidTapticOnJvm, DescriptionWithoutNumberAfterDashSendsNothing) {
  // Set directly, because setApiLevel() would also put a readable description in place.
  setStaticInt(kControl, "apiLevel", 26);
  setOperatingSystemDescription("Android OS 8.0.0 / API-?? (OPR6)");
  // Does not throw despite the unreadable level: type -1 ends before the level is needed, and the
  // lookup is done by then.
  initialise();
  EXPECT_THROW(AndroidTaptic::Haptic(HapticTypes::LightImpact), std::runtime_error);
  EXPECT_THROW(AndroidTaptic::Haptic(HapticTypes::Success), std::runtime_error);
  EXPECT_TRUE(takeCalls().empty());
  // Read again at the next pulse.
  setApiLevel(26);
  // There is no reset before this pulse and no second lookup in the expected list: the handles
  // were kept, and only the level is read anew.
  AndroidTaptic::Haptic(HapticTypes::LightImpact);
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"vibrate(oneShot(20, 40))"}));
}

// The game's main thread never returns to Java, so a bridge call that left a
// local reference or a local frame behind would keep it for the whole session.
// The JVM's heap walk counts the thread's local references: the pulses run in
// a frame of ours that holds two, and popping it must give back every one.
TEST_F(AndroidTapticOnJvm, NoLocalReferenceLeakOverTenThousandPulses) {
  setApiLevel(26);
  // Turns off the list of call texts for the long run; the callCount field is compared instead.
  setStaticBool(kControl, "recordCalls", false);
  // Done before the first counts are taken, so that the lookup and whatever it keeps are not
  // charged to the pulses.
  initialise();
  const std::int64_t before = staticLong(kControl, "callCount");
  JNIEnv* env = jniEnv();
  const std::size_t outside = localReferenceCount();
  ASSERT_EQ(env->PushLocalFrame(4), 0);
  ASSERT_NE(env->NewStringUTF("a"), nullptr);
  ASSERT_NE(env->NewStringUTF("b"), nullptr);
  ASSERT_EQ(localReferenceCount(), outside + 2);  // the count sees each reference
  constexpr int kPulses = 10000;
  const HapticTypes types[] = {HapticTypes::LightImpact, HapticTypes::HeavyImpact, HapticTypes::Success,
                               HapticTypes::Failure};
  for (int i = 0; i < kPulses; ++i) {
    AndroidTaptic::Haptic(types[i % 4]);
  }
  // Has to be checked before the pop, which would free leaked references along with the frame and
  // hide them.
  EXPECT_EQ(localReferenceCount(), outside + 2) << "references left behind";
  // A frame the bridge left pushed would be popped here instead of ours.
  env->PopLocalFrame(nullptr);
  EXPECT_EQ(localReferenceCount(), outside) << "a frame left behind";
  // Each pulse makes exactly one platform call, patterns included, so the difference is 10000; a
  // run that sent nothing could not pass as free of leaks.
  EXPECT_EQ(staticLong(kControl, "callCount") - before, kPulses);
}

}  // namespace
}  // namespace sf::game
