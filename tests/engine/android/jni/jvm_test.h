#pragma once
// One JVM per test process, created with -Xcheck:jni, with the stand-in Java
// classes on its class path; and a fixture that fails a test whenever the JVM's
// JNI checks complain while it runs.

#include <gtest/gtest.h>
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/android/jni/jni_java_bridge.h"

namespace sf::testing {

JavaVM* jvm();
JNIEnv* jniEnv();
JniJavaBridge& jniBridge();

// Direct access to the stand-in platform's controls (org.springfling.test.TestControl).
void resetStandIns(bool activityPresent = true);
void setStaticInt(const char* cls, const char* field, std::int32_t value);
void setStaticBool(const char* cls, const char* field, bool value);
std::int64_t staticLong(const char* cls, const char* field);
std::int32_t staticInt(const char* cls, const char* field);
// The calls the stand-in platform recorded since the last take.
std::vector<std::string> takeCalls();
// The text of a java.lang.String handle.
std::string stringOf(const JavaHandle& handle);
// How many JNI local references the calling thread holds in all its frames,
// counted by the JVM's own heap walk (JVMTI), whatever its JNI checks report.
std::size_t localReferenceCount();

// Captures what the JVM writes while a test runs (its JNI warnings go to
// stderr) and fails the test if any of it is a warning. The output still
// reaches the real stderr as it comes, so nothing is lost if the test dies.
class JvmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Ends the capture (once) and returns everything captured.
  std::string finishCapture();
  // A JVM warning line the test provokes on purpose: allowed once.
  std::string expectedWarning;

 private:
  int savedStderr_ = -1;
  int readFd_ = -1;
  std::thread tee_;
  std::string output_;
  bool capturing_ = false;
};

}  // namespace sf::testing
