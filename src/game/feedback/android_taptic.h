#pragma once
// The game's access to Android's vibrator service through the platform's Java
// bridge. Everything is static and lives for the whole process; the Java
// handles are obtained at the first use of the class. Where the Java side is
// missing (the desktop), every handle stays empty and pulses do nothing: with
// no vibrator a pulse stops before it reads the API level.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/android/java_bridge.h"
#include "game/feedback/haptic_types.h"

namespace sf::game {

// The host's Android activity class: our subclass of SDL's activity, which
// keeps the running activity in its static field "currentActivity".
inline constexpr const char* kPlayerClassName = "org.springfling.game.SpringflingActivity";

class AndroidTaptic {
 public:
  AndroidTaptic() = delete;

  // One pulse of the given type; types outside the enumeration send nothing.
  // A missing Java handle met on the way is logged here; any other failure
  // (a Java exception, an unreadable API level) reaches the caller.
  static void Haptic(HapticTypes type);

  static void AndroidVibrate(std::int64_t milliseconds);
  static void AndroidVibrate(std::int64_t milliseconds, std::int32_t amplitude);
  static void AndroidVibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat);
  static void AndroidVibrate(const std::vector<std::int64_t>& pattern, const std::vector<std::int32_t>& amplitudes,
                             std::int32_t repeat);

  // A 40 ms pulse.
  static void Vibrate();
  // Stops the running pulse; does nothing when there is no vibrator.
  static void AndroidCancelVibrations();

  // The API level, read from the operating-system description (the three
  // characters after its first "-"); read again on every call until a read
  // succeeded. Throws std::runtime_error when the text holds no number there.
  static std::int32_t AndroidSDKVersion();

  // Returns every static to its never-initialised state (tests only).
  static void ResetForTests();

 private:
  static void EnsureInitialized();
  static void VibrationEffectClassInitialization();
  // The shared steps of the two pattern forms (see the .cpp).
  static void VibratePattern(const std::vector<std::int64_t>& pattern, std::int32_t repeat,
                             const char* waveformSignature, const std::vector<JavaArg>& waveformArgs);

  static std::int64_t LightDuration;
  static std::int64_t MediumDuration;
  static std::int64_t HeavyDuration;
  static std::int32_t LightAmplitude;
  static std::int32_t MediumAmplitude;
  static std::int32_t HeavyAmplitude;
  static std::int32_t _sdkVersion;
  static std::vector<std::int64_t> _successPattern;
  static std::vector<std::int32_t> _successPatternAmplitude;
  static std::vector<std::int64_t> _warningPattern;
  static std::vector<std::int32_t> _warningPatternAmplitude;
  static std::vector<std::int64_t> _failurePattern;
  static std::vector<std::int32_t> _failurePatternAmplitude;
  static JavaHandle PlayerClass;
  static JavaHandle CurrentActivity;
  static JavaHandle AndroidVibrator;
  static JavaHandle VibrationEffectClass;
  static JavaHandle VibrationEffect;
  static std::int32_t DefaultAmplitude;

  static bool initialized_;
};

}  // namespace sf::game
