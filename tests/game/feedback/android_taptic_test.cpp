/*
 * Checks which Java calls a haptic request turns into, using a fake bridge that writes each call
 * down as text. AndroidTaptic keeps its state for the whole process: the first use looks up the
 * player class, activity and vibrator, and later pulses reuse them along with the API level and
 * effect class once those are found. From level 26 a pulse is built as a VibrationEffect; below
 * that the older vibrate calls are used. Because of the kept state, tests call ResetForTests
 * before changing the platform, and initialise() to get the first lookups out of the recorded
 * list.
 */
#include "game/feedback/android_taptic.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/android/java_bridge.h"
#include "engine/android/platform_info.h"
#include "engine/base/log.h"

namespace sf::game {
namespace {

// The level is read from the three characters after the first dash, here "26 ". These two texts
// lie on either side of the change to VibrationEffect.
constexpr const char* kApi26 = "Android OS 8.0.0 / API-26 (OPR6/4631114)";
constexpr const char* kApi25 = "Android OS 7.1.1 / API-25 (NMF26X/4114)";

// Stands for a Java object by its name alone, so a handle can be printed in a recorded call.
struct FakeObject : JavaObject {
  explicit FakeObject(std::string n) : name(std::move(n)) {}
  std::string name;
};

// The empty handle is caught before it is dereferenced. The cast is valid because the handles in
// these tests come from the fake bridge, which makes FakeObjects.
std::string nameOf(const JavaHandle& handle) {
  if (!handle) return "null";
  return static_cast<const FakeObject&>(*handle).name;
}

template <typename T>
std::string listText(const std::vector<T>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) text += ",";
    text += std::to_string(values[i]);
  }
  return text + "]";
}

// Writes 64-bit values and arrays with a trailing L, so a long passed where Java expects an int
// shows in the text: (80L, 255) is a long and an int.
std::string argText(const JavaArg& arg) {
  struct Visitor {
    std::string operator()(std::int64_t v) const { return std::to_string(v) + "L"; }
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(const std::vector<std::int64_t>& v) const { return listText(v) + "L"; }
    std::string operator()(const std::vector<std::int32_t>& v) const { return listText(v); }
    std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
    std::string operator()(const JavaHandle& v) const { return nameOf(v); }
  };
  // The visitor has an overload for each kind of argument used here; a kind that none of them
  // accepts would not compile.
  return std::visit(Visitor{}, arg);
}

// Joins target, method, JNI signature and arguments, as in "vibrator.vibrate(J)V(20L)". The
// signature is part of the text because it tells overloads of vibrate apart.
std::string callText(const JavaHandle& target, std::string_view name, std::string_view signature,
                     const std::vector<JavaArg>& args) {
  std::string text = nameOf(target) + "." + std::string(name) + std::string(signature) + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    text += argText(args[i]);
  }
  return text + ")";
}

// A Java side made of named stand-ins; records every call in order. Like the
// real bridge, a call on an empty handle throws JavaNullReference.
class FakeJavaBridge final : public JavaBridge {
 public:
  // These switches choose where the chain from class to activity to vibrator to effect breaks. An
  // empty result and a thrown failure are separate cases, since the code under test treats them
  // differently.
  bool hasPlayerClass = true;
  bool hasActivity = true;
  bool hasVibrator = true;
  bool hasEffectClass = true;
  bool effectsAreNull = false;
  bool serviceThrows = false;
  bool vibrateThrows = false;
  bool vibrateHitsNull = false;
  std::vector<std::string> calls;
  // Numbers the effects, so a test can see that the effect just created is the one played.
  int effectsMade = 0;

  JavaHandle findClass(std::string_view dottedName) override {
    // Recorded before the result is decided, as in the other methods, so calls that find nothing
    // or throw are in the list too.
    calls.push_back("findClass " + std::string(dottedName));
    if ((dottedName == kPlayerClassName && hasPlayerClass) ||
        (dottedName == "android.os.VibrationEffect" && hasEffectClass)) {
      return std::make_shared<FakeObject>(std::string(dottedName));
    }
    return {};
  }
  JavaHandle getStaticObjectField(const JavaHandle& cls, std::string_view name, std::string_view signature) override {
    calls.push_back(nameOf(cls) + "." + std::string(name) + " " + std::string(signature));
    if (!cls) throw JavaNullReference("null class");
    return hasActivity ? std::make_shared<FakeObject>("activity") : JavaHandle{};
  }
  JavaHandle callObjectMethod(const JavaHandle& object, std::string_view name, std::string_view signature,
                              const std::vector<JavaArg>& args) override {
    calls.push_back(callText(object, name, signature, args));
    if (!object) throw JavaNullReference("null object");
    // Tested before hasVibrator, so a throwing service wins over a missing one.
    if (serviceThrows) throw JavaCallFailed("java.lang.SecurityException: no vibrator for you");
    return hasVibrator ? std::make_shared<FakeObject>("vibrator") : JavaHandle{};
  }
  void callVoidMethod(const JavaHandle& object, std::string_view name, std::string_view signature,
                      const std::vector<JavaArg>& args) override {
    calls.push_back(callText(object, name, signature, args));
    if (!object) throw JavaNullReference("null object");
    // Applies to every void call, so cancel would fail in the same way as vibrate. When both
    // switches are on, this failure wins.
    if (vibrateThrows) throw JavaCallFailed("java.lang.IllegalStateException: motor stuck");
    if (vibrateHitsNull) throw JavaNullReference("Object reference not set (vibrate)");
  }
  JavaHandle callStaticObjectMethod(const JavaHandle& cls, std::string_view name, std::string_view signature,
                                    const std::vector<JavaArg>& args) override {
    calls.push_back(callText(cls, name, signature, args));
    if (!cls) throw JavaNullReference("null class");
    if (effectsAreNull) return {};
    return std::make_shared<FakeObject>("effect" + std::to_string(++effectsMade));
  }
};

// The three lookups of the first use in their required order: each needs the handle found by the
// one before.
const std::vector<std::string> kLookups = {
    "findClass org.springfling.game.SpringflingActivity",
    "org.springfling.game.SpringflingActivity.currentActivity Landroid/app/Activity;",
    "activity.getSystemService(Ljava/lang/String;)Ljava/lang/Object;(\"vibrator\")",
};
// Kept apart from the lookups above because it happens at the first pulse that needs an effect,
// not at the first use.
constexpr const char* kEffectLookup = "findClass android.os.VibrationEffect";

class AndroidTapticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Handles and an API level kept from an earlier test would otherwise hide the lookups of this
    // one.
    AndroidTaptic::ResetForTests();
    setJavaBridge(&bridge);
    setOperatingSystemDescription(kApi26);
    token = Log::subscribe([this](LogKind, const std::string& line) { logLines.push_back(line); });
  }
  // The bridge is a member of the fixture, so the process-wide pointer to it is cleared before the
  // fixture is destroyed.
  void TearDown() override {
    Log::unsubscribe(token);
    AndroidTaptic::ResetForTests();
    setJavaBridge(nullptr);
    clearPlatformInfoOverrides();
  }
  // Runs the first-use lookups and forgets them, so a test sees only its pulse.
  void initialise() {
    // Type 99 has no pulse, so the handles are looked up but neither the API level nor the effect
    // class is read. That lets tests with an unreadable level call this without an exception.
    AndroidTaptic::Haptic(static_cast<HapticTypes>(99));
    bridge.calls.clear();
  }

  FakeJavaBridge bridge;
  std::vector<std::string> logLines;
  Log::Token token = 0;
};

// The signature (JI) takes a long duration and an int amplitude, here 80 ms at 255. The second
// pulse repeats no lookup but builds a new effect.
TEST_F(AndroidTapticTest, FirstUseLooksUpHandlesOnceAndEffectClassAtFirstPulse) {
  AndroidTaptic::Haptic(HapticTypes::HeavyImpact);
  std::vector<std::string> expected = kLookups;
  expected.push_back(kEffectLookup);
  expected.push_back("android.os.VibrationEffect.createOneShot(JI)Landroid/os/VibrationEffect;(80L, 255)");
  expected.push_back("vibrator.vibrate(Landroid/os/VibrationEffect;)V(effect1)");
  EXPECT_EQ(bridge.calls, expected);

  bridge.calls.clear();
  AndroidTaptic::Haptic(HapticTypes::HeavyImpact);
  EXPECT_EQ(bridge.calls, (std::vector<std::string>{
                              "android.os.VibrationEffect.createOneShot(JI)Landroid/os/VibrationEffect;(80L, 255)",
                              "vibrator.vibrate(Landroid/os/VibrationEffect;)V(effect2)"}));
  EXPECT_TRUE(logLines.empty());
}

// The older calls take durations alone: a list of waits and pulses with its repeat index, or a
// single duration. A repeat index of -1 plays the list once.
TEST_F(AndroidTapticTest, BelowApi26NoEffectClassIsLookedUp) {
  setOperatingSystemDescription(kApi25);
  AndroidTaptic::Haptic(HapticTypes::Success);
  AndroidTaptic::Haptic(HapticTypes::LightImpact);
  std::vector<std::string> expected = kLookups;
  expected.push_back("vibrator.vibrate([JI)V([0,20,20,80]L, -1)");
  expected.push_back("vibrator.vibrate(J)V(20L)");
  EXPECT_EQ(bridge.calls, expected);
}

struct PulseCase {
  std::int32_t type;
  const char* description;
  std::vector<std::string> calls;
};

// On level 26 single pulses carry a strength and patterns carry a strength list of the same
// length, with 0 for the waits. [0,20,20,80] with [0,40,0,255] is a weak 20 ms pulse, a 20 ms gap
// and a full 80 ms pulse. Level 25 gets the same durations without strengths. Types 7 and -1 lie
// just outside the known range and send nothing.
TEST_F(AndroidTapticTest, EachTypeSendsItsPulse) {
  const std::string oneShot = "android.os.VibrationEffect.createOneShot(JI)Landroid/os/VibrationEffect;";
  const std::string waveform = "android.os.VibrationEffect.createWaveform([J[II)Landroid/os/VibrationEffect;";
  const std::string withEffect = "vibrator.vibrate(Landroid/os/VibrationEffect;)V(effect1)";
  const std::vector<PulseCase> cases = {
      {0, kApi26, {oneShot + "(20L, 40)", withEffect}},
      {1, kApi26, {oneShot + "(20L, 40)", withEffect}},
      {2, kApi26, {oneShot + "(40L, 120)", withEffect}},
      {3, kApi26, {oneShot + "(80L, 255)", withEffect}},
      {4, kApi26, {waveform + "([0,20,20,80]L, [0,40,0,255], -1)", withEffect}},
      {5, kApi26, {waveform + "([0,80,20,40]L, [0,255,0,120], -1)", withEffect}},
      {6, kApi26, {waveform + "([0,40,20,40,20,80,20,20]L, [0,120,0,120,0,255,0,40], -1)", withEffect}},
      {7, kApi26, {}},
      {-1, kApi26, {}},
      {0, kApi25, {"vibrator.vibrate(J)V(20L)"}},
      {1, kApi25, {"vibrator.vibrate(J)V(20L)"}},
      {2, kApi25, {"vibrator.vibrate(J)V(40L)"}},
      {3, kApi25, {"vibrator.vibrate(J)V(80L)"}},
      {4, kApi25, {"vibrator.vibrate([JI)V([0,20,20,80]L, -1)"}},
      {5, kApi25, {"vibrator.vibrate([JI)V([0,80,20,40]L, -1)"}},
      {6, kApi25, {"vibrator.vibrate([JI)V([0,40,20,40,20,80,20,20]L, -1)"}},
      {7, kApi25, {}},
      {-1, kApi25, {}},
  };
  for (const PulseCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " on " + c.description);
    // The API level is kept once read, so a new description has no effect until this reset.
    AndroidTaptic::ResetForTests();
    // The expected text names effect1, so the count starts again for each case.
    bridge.effectsMade = 0;
    setOperatingSystemDescription(c.description);
    initialise();
    AndroidTaptic::Haptic(static_cast<HapticTypes>(c.type));
    // The effect class lookup belongs to the first pulse on API level 26.
    std::vector<std::string> expected = c.calls;
    if (!expected.empty() && std::string(c.description) == kApi26) {
      expected.insert(expected.begin(), kEffectLookup);
    }
    EXPECT_EQ(bridge.calls, expected);
  }
  EXPECT_TRUE(logLines.empty());
}

// A single pulse can fall back to the plain call with its duration, 40 ms here. Patterns are
// dropped, both the one with strengths and the one without.
TEST_F(AndroidTapticTest, MissingEffectClassFallsBackForOneShotAndDropsPatterns) {
  bridge.hasEffectClass = false;
  initialise();
  AndroidTaptic::Haptic(HapticTypes::MediumImpact);
  AndroidTaptic::Haptic(HapticTypes::Warning);
  AndroidTaptic::AndroidVibrate({0, 10}, -1);
  // The class is looked for again at every pulse while it is missing.
  EXPECT_EQ(bridge.calls,
            (std::vector<std::string>{kEffectLookup, "vibrator.vibrate(J)V(40L)", kEffectLookup, kEffectLookup}));
}

TEST_F(AndroidTapticTest, NullEffectFallsBackForOneShotAndDropsPatterns) {
  bridge.effectsAreNull = true;
  initialise();
  AndroidTaptic::Haptic(HapticTypes::Selection);
  AndroidTaptic::Haptic(HapticTypes::Failure);
  // The four calls are the class lookup, the failed one-shot, its plain replacement and the failed
  // waveform. Nothing follows the waveform.
  ASSERT_EQ(bridge.calls.size(), 4u);
  EXPECT_EQ(bridge.calls[2], "vibrator.vibrate(J)V(20L)");
  EXPECT_NE(bridge.calls[3].find("createWaveform"), std::string::npos);
}

// The vibrator is checked before the API level is read. Otherwise the description without a level
// would throw here.
TEST_F(AndroidTapticTest, MissingVibratorSendsNothingWhateverTheApiLevelText) {
  bridge.hasVibrator = false;
  for (const char* description : {kApi25, kApi26, "no level here"}) {
    SCOPED_TRACE(description);
    AndroidTaptic::ResetForTests();
    setOperatingSystemDescription(description);
    initialise();
    for (std::int32_t type = 0; type <= 6; ++type) {
      EXPECT_NO_THROW(AndroidTaptic::Haptic(static_cast<HapticTypes>(type)));
    }
    EXPECT_NO_THROW(AndroidTaptic::AndroidVibrate({0, 10}, -1));
    EXPECT_NO_THROW(AndroidTaptic::Vibrate());
    EXPECT_NO_THROW(AndroidTaptic::AndroidCancelVibrations());
    EXPECT_TRUE(bridge.calls.empty());
  }
  EXPECT_TRUE(logLines.empty());
}

TEST_F(AndroidTapticTest, MissingPlayerClassOrActivityLeavesEveryHandleEmpty) {
  // The first pass has no player class; the second finds the class but gets no activity. The
  // lookups must stop at the first empty handle, because the fake records a call on an empty
  // handle before it throws.
  for (int missing = 0; missing < 2; ++missing) {
    AndroidTaptic::ResetForTests();
    bridge.calls.clear();
    bridge.hasPlayerClass = missing != 0;
    bridge.hasActivity = false;
    EXPECT_NO_THROW(AndroidTaptic::Haptic(HapticTypes::HeavyImpact));
    EXPECT_NO_THROW(AndroidTaptic::AndroidCancelVibrations());
    for (const std::string& call : bridge.calls) {
      EXPECT_EQ(call.find("getSystemService"), std::string::npos) << call;
      EXPECT_EQ(call.find("vibrate"), std::string::npos) << call;
    }
  }
  // An empty log shows that no null reference was thrown and caught along the way.
  EXPECT_TRUE(logLines.empty());
}

TEST_F(AndroidTapticTest, EmptyBridgeOfTheDesktopSendsNothingAndLogsNothing) {
  setJavaBridge(nullptr);
  for (const char* description : {kApi25, kApi26, ""}) {
    AndroidTaptic::ResetForTests();
    if (*description) {
      setOperatingSystemDescription(description);
    } else {
      clearPlatformInfoOverrides();  // the machine's own text
    }
    // Runs from one below the known types to one above them.
    for (std::int32_t type = -1; type <= 7; ++type) {
      EXPECT_NO_THROW(AndroidTaptic::Haptic(static_cast<HapticTypes>(type)));
    }
    EXPECT_NO_THROW(AndroidTaptic::Vibrate());
    EXPECT_NO_THROW(AndroidTaptic::AndroidVibrate({0, 10}, -1));
    EXPECT_NO_THROW(AndroidTaptic::AndroidCancelVibrations());
  }
  EXPECT_TRUE(logLines.empty());
}

// Vibrate sends a plain 40 ms pulse even on level 26, with no effect and no class lookup.
TEST_F(AndroidTapticTest, CancelAndVibrateReachTheVibrator) {
  initialise();
  AndroidTaptic::Vibrate();
  AndroidTaptic::AndroidCancelVibrations();
  EXPECT_EQ(bridge.calls, (std::vector<std::string>{"vibrator.vibrate(J)V(40L)", "vibrator.cancel()V()"}));
}

TEST_F(AndroidTapticTest, PatternWithoutAmplitudesUsesPlainWaveform) {
  initialise();
  // Without strengths the waveform call has the signature ([JI) instead of ([J[II). The 2 is the
  // index in the list from which the pattern repeats, and it must arrive unchanged.
  AndroidTaptic::AndroidVibrate({0, 30, 10, 30}, 2);
  EXPECT_EQ(
      bridge.calls,
      (std::vector<std::string>{
          kEffectLookup, "android.os.VibrationEffect.createWaveform([JI)Landroid/os/VibrationEffect;([0,30,10,30]L, 2)",
          "vibrator.vibrate(Landroid/os/VibrationEffect;)V(effect1)"}));
  AndroidTaptic::ResetForTests();
  setOperatingSystemDescription(kApi25);
  initialise();
  AndroidTaptic::AndroidVibrate({0, 30, 10, 30}, 2);
  EXPECT_EQ(bridge.calls, (std::vector<std::string>{"vibrator.vibrate([JI)V([0,30,10,30]L, 2)"}));
}

// The three characters may have white space around the number and a plus sign before it, but
// nothing else. "x-1000" gives 100 because the fourth character is not read. "a-b-26 " fails
// because the first dash is followed by "b-2".
TEST_F(AndroidTapticTest, SdkVersionReadsThreeCharactersAfterTheFirstDash) {
  struct Case {
    const char* description;
    std::int32_t level;  // -1: no number there
  };
  const std::vector<Case> cases = {
      {kApi26, 26},
      {kApi25, 25},
      {"Android OS 14 / API-34 (UP1A/1)", 34},
      {"x- 7 y", 7},
      {"x-\t9\n", 9},
      {"x-100", 100},
      {"x-1000", 100},
      {"a-+12", 12},
      {"a-b-26 ", -1},
      {"Android OS 13 / API-33", -1},  // only two characters follow
      {"no dash at all", -1},
      {"x-", -1},
      {"x-   ", -1},
      {"x-2 6", -1},
      {"x-26x", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // A level read in one case would be returned in the next without this.
    AndroidTaptic::ResetForTests();
    setOperatingSystemDescription(c.description);
    if (c.level == -1) {
      EXPECT_THROW(AndroidTaptic::AndroidSDKVersion(), std::runtime_error);
    } else {
      EXPECT_EQ(AndroidTaptic::AndroidSDKVersion(), c.level);
    }
  }
}

TEST_F(AndroidTapticTest, UnreadableApiLevelSendsNothingAndIsReadAgainNextPulse) {
  setOperatingSystemDescription("Android OS 8.0.0 / API-xx (OPR6)");
  initialise();
  for (HapticTypes type : {HapticTypes::LightImpact, HapticTypes::Success}) {
    // The handlers are tried in order, so a null reference is caught apart from the general
    // runtime error. The message must contain the text that could not be read.
    try {
      AndroidTaptic::Haptic(type);
      ADD_FAILURE() << "no failure";
    } catch (const JavaNullReference&) {
      ADD_FAILURE() << "an unreadable API level is not a missing handle";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("API-xx"), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(bridge.calls.empty());

  // The failed read was not kept, so this description is used at the next pulse. The change to
  // level 26 below comes too late: the pulse still takes the plain form.
  setOperatingSystemDescription(kApi25);
  AndroidTaptic::Haptic(HapticTypes::LightImpact);
  // Once read, the level stays.
  setOperatingSystemDescription(kApi26);
  AndroidTaptic::Haptic(HapticTypes::LightImpact);
  EXPECT_EQ(bridge.calls, (std::vector<std::string>{"vibrator.vibrate(J)V(20L)", "vibrator.vibrate(J)V(20L)"}));
  EXPECT_TRUE(logLines.empty());
}

// Haptic catches a null reference itself and logs it with the name of the method. A failed Java
// call is not caught and reaches the caller without adding a log line, for single pulses and
// patterns alike.
TEST_F(AndroidTapticTest, NullReferenceInsideHapticIsLoggedAndOtherFailuresPass) {
  initialise();
  bridge.vibrateHitsNull = true;
  EXPECT_NO_THROW(AndroidTaptic::Haptic(HapticTypes::HeavyImpact));
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_NE(logLines[0].find("Object reference not set (vibrate)"), std::string::npos);
  EXPECT_NE(logLines[0].find("AndroidTaptic.Haptic"), std::string::npos);

  bridge.vibrateHitsNull = false;
  bridge.vibrateThrows = true;
  EXPECT_THROW(AndroidTaptic::Haptic(HapticTypes::HeavyImpact), JavaCallFailed);
  EXPECT_THROW(AndroidTaptic::Haptic(HapticTypes::Failure), JavaCallFailed);
  EXPECT_EQ(logLines.size(), 1u);
}

// The first use counts as done even when the service lookup throws. The vibrator handle then stays
// empty and later pulses do nothing until the state is reset.
TEST_F(AndroidTapticTest, FailedServiceLookupReachesFirstCallerAndIsNotRetried) {
  bridge.serviceThrows = true;
  EXPECT_THROW(AndroidTaptic::Haptic(HapticTypes::LightImpact), JavaCallFailed);
  bridge.calls.clear();
  EXPECT_NO_THROW(AndroidTaptic::Haptic(HapticTypes::LightImpact));
  for (const std::string& call : bridge.calls) {
    EXPECT_EQ(call.find("getSystemService"), std::string::npos) << call;
    EXPECT_EQ(call.find("vibrator."), std::string::npos) << call;
  }
}

}  // namespace
}  // namespace sf::game
