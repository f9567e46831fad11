/*
 * Turns haptic kinds, durations and patterns into calls on Android's vibrator service through the
 * Java bridge. Public calls first go through EnsureInitialized, which fills the static tables and
 * looks up the vibrator once; without a vibrator they send nothing. The API level then picks the
 * route: up to 25 the plain vibrate methods, from 26 on a VibrationEffect object built first and
 * passed to vibrate. All state is static, so it is shared by the whole process.
 */
#include "game/feedback/android_taptic.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "engine/android/platform_info.h"
#include "engine/base/log.h"

namespace sf::game {

namespace {
constexpr const char* kVibrationEffectClassName = "android.os.VibrationEffect";
constexpr const char* kCurrentActivityField = "currentActivity";
constexpr const char* kActivitySignature = "Landroid/app/Activity;";
constexpr const char* kGetSystemService = "(Ljava/lang/String;)Ljava/lang/Object;";
constexpr const char* kVibrateMilliseconds = "(J)V";
constexpr const char* kVibratePattern = "([JI)V";
constexpr const char* kVibrateEffect = "(Landroid/os/VibrationEffect;)V";
constexpr const char* kCreateOneShot = "(JI)Landroid/os/VibrationEffect;";
constexpr const char* kCreateWaveformAmplitudes = "([J[II)Landroid/os/VibrationEffect;";
constexpr const char* kCreateWaveform = "([JI)Landroid/os/VibrationEffect;";
constexpr const char* kCancel = "()V";

// The cast is needed because std::isspace is undefined for negative char values other than EOF.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A decimal integer with optional surrounding white space and sign; false when
// the text is anything else.
bool parseDecimal(const std::string& text, std::int32_t& out) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
    negative = text[begin] == '-';
    ++begin;
  }
  // Rejects blank text and a sign without digits.
  if (begin == end) return false;
  std::int32_t value = 0;  // at most three characters: no overflow
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = negative ? -value : value;
  return true;
}
}  // namespace

// EnsureInitialized assigns these values again, so a change made before the first call is lost.
std::int64_t AndroidTaptic::LightDuration = 20;
std::int64_t AndroidTaptic::MediumDuration = 40;
std::int64_t AndroidTaptic::HeavyDuration = 80;
std::int32_t AndroidTaptic::LightAmplitude = 40;
std::int32_t AndroidTaptic::MediumAmplitude = 120;
std::int32_t AndroidTaptic::HeavyAmplitude = 255;
std::int32_t AndroidTaptic::_sdkVersion = -1;
namespace {
// The patterns' room is taken when the program starts, so that the first
// pulse of a game (which fills them in) takes no memory.
template <class T>
std::vector<T> patternRoom() {
  std::vector<T> v;
  // Eight is the length of the longest pattern, the failure one.
  v.reserve(8);
  return v;
}
}  // namespace
std::vector<std::int64_t> AndroidTaptic::_successPattern = patternRoom<std::int64_t>();
std::vector<std::int32_t> AndroidTaptic::_successPatternAmplitude = patternRoom<std::int32_t>();
std::vector<std::int64_t> AndroidTaptic::_warningPattern = patternRoom<std::int64_t>();
std::vector<std::int32_t> AndroidTaptic::_warningPatternAmplitude = patternRoom<std::int32_t>();
std::vector<std::int64_t> AndroidTaptic::_failurePattern = patternRoom<std::int64_t>();
std::vector<std::int32_t> AndroidTaptic::_failurePatternAmplitude = patternRoom<std::int32_t>();
JavaHandle AndroidTaptic::PlayerClass;
JavaHandle AndroidTaptic::CurrentActivity;
JavaHandle AndroidTaptic::AndroidVibrator;
JavaHandle AndroidTaptic::VibrationEffectClass;
JavaHandle AndroidTaptic::VibrationEffect;
std::int32_t AndroidTaptic::DefaultAmplitude = 0;
bool AndroidTaptic::initialized_ = false;

void AndroidTaptic::EnsureInitialized() {
  if (initialized_) return;
  // Marked first: the handles are looked up once per process, even when the
  // Java side fails on the way (the failure reaches the first caller).
  initialized_ = true;

  LightDuration = 20;
  MediumDuration = 40;
  HeavyDuration = 80;
  LightAmplitude = 40;
  MediumAmplitude = 120;
  HeavyAmplitude = 255;
  _sdkVersion = -1;
  // Entries alternate between waiting and vibrating, in milliseconds, starting with a wait. This
  // one waits 0, vibrates 20 at amplitude 40, pauses 20 and vibrates 80 at amplitude 255. The
  // amplitude list needs one entry per duration, with 0 for the pauses. The durations are copied,
  // so changing LightDuration later does not alter the patterns.
  _successPattern = {0, LightDuration, LightDuration, HeavyDuration};
  _successPatternAmplitude = {0, LightAmplitude, 0, HeavyAmplitude};
  _warningPattern = {0, HeavyDuration, LightDuration, MediumDuration};
  _warningPatternAmplitude = {0, HeavyAmplitude, 0, MediumAmplitude};
  _failurePattern = {
      0, MediumDuration, LightDuration, MediumDuration, LightDuration, HeavyDuration, LightDuration, LightDuration};
  _failurePatternAmplitude = {0, MediumAmplitude, 0, MediumAmplitude, 0, HeavyAmplitude, 0, LightAmplitude};
  DefaultAmplitude = 0;

  // Each handle needs the one before it; a missing one leaves the rest empty
  // (on the desktop none of them exists).
  JavaBridge& bridge = javaBridge();
  PlayerClass = bridge.findClass(kPlayerClassName);
  if (PlayerClass) {
    CurrentActivity = bridge.getStaticObjectField(PlayerClass, kCurrentActivityField, kActivitySignature);
  }
  if (CurrentActivity) {
    // The service's name is passed as a Java string, and the result is the handle that the vibrate
    // and cancel calls use.
    AndroidVibrator =
        bridge.callObjectMethod(CurrentActivity, "getSystemService", kGetSystemService, {std::string("vibrator")});
  }
}

void AndroidTaptic::Haptic(HapticTypes type) {
  try {
    // Has to come before the switch, whose cases read the durations and patterns as arguments.
    EnsureInitialized();
    switch (type) {
      case HapticTypes::Selection:
      case HapticTypes::LightImpact:
        AndroidVibrate(LightDuration, LightAmplitude);
        break;
      case HapticTypes::MediumImpact:
        AndroidVibrate(MediumDuration, MediumAmplitude);
        break;
      case HapticTypes::HeavyImpact:
        AndroidVibrate(HeavyDuration, HeavyAmplitude);
        break;
      case HapticTypes::Success:
        // A repeat of -1 plays the pattern once; an index of 0 or more would loop from that entry
        // until cancelled.
        AndroidVibrate(_successPattern, _successPatternAmplitude, -1);
        break;
      case HapticTypes::Warning:
        AndroidVibrate(_warningPattern, _warningPatternAmplitude, -1);
        break;
      case HapticTypes::Failure:
        AndroidVibrate(_failurePattern, _failurePatternAmplitude, -1);
        break;
      default:
        break;
    }
  } catch (const JavaNullReference& e) {
    Log::info(std::string(e.what()) + " at AndroidTaptic.Haptic(HapticTypes " +
              std::to_string(static_cast<std::int32_t>(type)) + ")");
  }
}

// Sends a duration without a strength, so the device's default applies. The overload with an
// amplitude falls back to this one.
void AndroidTaptic::AndroidVibrate(std::int64_t milliseconds) {
  EnsureInitialized();
  if (AndroidVibrator) {
    javaBridge().callVoidMethod(AndroidVibrator, "vibrate", kVibrateMilliseconds, {milliseconds});
  }
}

void AndroidTaptic::AndroidVibrate(std::int64_t milliseconds, std::int32_t amplitude) {
  EnsureInitialized();
  // Without a vibrator nothing can be sent: stop before the API level is read,
  // so that a platform without one (the desktop) never fails on its text.
  if (!AndroidVibrator) return;
  // VibrationEffect exists from API level 26 on. Below that the amplitude cannot be passed on and
  // only the duration is used.
  if (AndroidSDKVersion() <= 25) {
    AndroidVibrate(milliseconds);
    return;
  }
  VibrationEffectClassInitialization();
  if (!VibrationEffectClass) {
    // A missing class or a failed createOneShot still gives a pulse, just without the chosen
    // strength.
    AndroidVibrate(milliseconds);
    return;
  }
  // The argument types follow the signature: the 64-bit duration for J, the 32-bit amplitude for
  // I.
  VibrationEffect = javaBridge().callStaticObjectMethod(VibrationEffectClass, "createOneShot", kCreateOneShot,
                                                        {milliseconds, amplitude});
  if (VibrationEffect && AndroidVibrator) {
    javaBridge().callVoidMethod(AndroidVibrator, "vibrate", kVibrateEffect, {VibrationEffect});
  } else {
    AndroidVibrate(milliseconds);
  }
}

// The two pattern forms differ only in the waveform they build from API level
// 26 on; below it both send the plain pattern.
void AndroidTaptic::VibratePattern(const std::vector<std::int64_t>& pattern, std::int32_t repeat,
                                   const char* waveformSignature, const std::vector<JavaArg>& waveformArgs) {
  if (!AndroidTaptic::AndroidVibrator) return;  // nothing can be sent
  // On this route waveformArgs is ignored, so amplitudes given by the caller have no effect.
  if (AndroidTaptic::AndroidSDKVersion() <= 25) {
    javaBridge().callVoidMethod(AndroidTaptic::AndroidVibrator, "vibrate", kVibratePattern, {pattern, repeat});
    return;
  }
  AndroidTaptic::VibrationEffectClassInitialization();
  // Unlike the single pulse, a pattern has no fallback from here on: without the class or the
  // effect nothing is played.
  if (!AndroidTaptic::VibrationEffectClass) return;
  AndroidTaptic::VibrationEffect = javaBridge().callStaticObjectMethod(
      AndroidTaptic::VibrationEffectClass, "createWaveform", waveformSignature, waveformArgs);
  if (AndroidTaptic::VibrationEffect && AndroidTaptic::AndroidVibrator) {
    javaBridge().callVoidMethod(AndroidTaptic::AndroidVibrator, "vibrate", kVibrateEffect,
                                {AndroidTaptic::VibrationEffect});
  }
}

void AndroidTaptic::AndroidVibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat) {
  EnsureInitialized();
  VibratePattern(pattern, repeat, kCreateWaveform, {pattern, repeat});
}

void AndroidTaptic::AndroidVibrate(const std::vector<std::int64_t>& pattern,
                                   const std::vector<std::int32_t>& amplitudes, std::int32_t repeat) {
  EnsureInitialized();
  // The order of the arguments has to follow the signature: long array, int array, int.
  VibratePattern(pattern, repeat, kCreateWaveformAmplitudes, {pattern, amplitudes, repeat});
}

void AndroidTaptic::Vibrate() {
  // MediumDuration is read before the called overload runs its own check, so the tables must be
  // set up here already.
  EnsureInitialized();
  AndroidVibrate(MediumDuration);
}

void AndroidTaptic::AndroidCancelVibrations() {
  EnsureInitialized();
  // Without a vibrator there is nothing to stop.
  if (AndroidVibrator) {
    javaBridge().callVoidMethod(AndroidVibrator, "cancel", kCancel, {});
  }
}

std::int32_t AndroidTaptic::AndroidSDKVersion() {
  EnsureInitialized();
  // The value -1 means not read yet. A successful parse is kept for later calls; a failed one
  // throws and leaves -1, so the next call tries again.
  if (_sdkVersion == -1) {
    const std::string description = operatingSystemDescription();
    const std::size_t dash = description.find('-');
    std::int32_t level = 0;
    // Exactly three characters after the first dash are parsed. "API-28 (x" yields "28 ", which is
    // trimmed to 28, while "API-28" at the very end has only two characters left and throws.
    if (dash == std::string::npos || description.size() - dash - 1 < 3 ||
        !parseDecimal(description.substr(dash + 1, 3), level)) {
      throw std::runtime_error("AndroidTaptic: no API level after the first \"-\" in \"" + description + "\"");
    }
    _sdkVersion = level;
  }
  return _sdkVersion;
}

void AndroidTaptic::VibrationEffectClassInitialization() {
  // A class once found is kept; while it is missing, each call looks for it again.
  if (!VibrationEffectClass) {
    VibrationEffectClass = javaBridge().findClass(kVibrationEffectClassName);
  }
}

// Clearing initialized_ makes the next call fill the tables and look up the handles again. The
// durations and amplitudes need no reset here, because that call assigns them anyway.
void AndroidTaptic::ResetForTests() {
  initialized_ = false;
  _sdkVersion = -1;
  _successPattern.clear();
  _successPatternAmplitude.clear();
  _warningPattern.clear();
  _warningPatternAmplitude.clear();
  _failurePattern.clear();
  _failurePatternAmplitude.clear();
  PlayerClass.reset();
  CurrentActivity.reset();
  AndroidVibrator.reset();
  VibrationEffectClass.reset();
  VibrationEffect.reset();
}

}  // namespace sf::game
