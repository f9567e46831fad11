/*
 * Stands in for the Java side so a test can see which vibration calls were made. Lookups of
 * classes, fields and the vibrator object succeed with a placeholder handle and leave no trace.
 * Only void calls and static object calls are written to pulses, in call order, so creating an
 * effect shows up before the vibrate call that uses it.
 */
#pragma once
// A Java side for the vibration tests: a player class, an activity, a vibrator
// and the effect class; records the vibrator's calls as text.

#include <memory>
#include <string>
#include <vector>

#include "engine/android/java_bridge.h"

namespace sf::game::test {

class RecordingJavaBridge final : public JavaBridge {
 public:
  struct Named : JavaObject {
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string name;
  };
  bool vibrateThrows = false;
  bool vibrateHitsNull = false;
  std::vector<std::string> pulses;  // "vibrate (J)V", "createOneShot (JI)..." ...

  JavaHandle findClass(std::string_view name) override { return std::make_shared<Named>(std::string(name)); }
  JavaHandle getStaticObjectField(const JavaHandle&, std::string_view, std::string_view) override {
    return std::make_shared<Named>("activity");
  }
  JavaHandle callObjectMethod(const JavaHandle&, std::string_view, std::string_view,
                              const std::vector<JavaArg>&) override {
    return std::make_shared<Named>("vibrator");
  }
  void callVoidMethod(const JavaHandle&, std::string_view name, std::string_view signature,
                      const std::vector<JavaArg>&) override {
    // Both failures come before the record, so a failed vibrate adds nothing to pulses. With both
    // flags set, vibrateThrows wins.
    if (vibrateThrows) throw JavaCallFailed("java.lang.IllegalStateException: motor stuck");
    if (vibrateHitsNull) throw JavaNullReference("vibrator gone");
    pulses.push_back(std::string(name) + " " + std::string(signature));
  }
  JavaHandle callStaticObjectMethod(const JavaHandle&, std::string_view name, std::string_view signature,
                                    const std::vector<JavaArg>&) override {
    // The failure flags are not read here: creating an effect still succeeds and is recorded.
    pulses.push_back(std::string(name) + " " + std::string(signature));
    return std::make_shared<Named>("effect");
  }
};

}  // namespace sf::game::test
