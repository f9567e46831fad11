/*
 * Starts one JVM for the whole test process, keeps it in globals, and offers raw JNI helpers and
 * the JvmTest fixture on top of it. The global environment creates the JVM, its JVMTI environment
 * and the bridge before the first test, and takes them down after the last. The helpers share
 * g_env, which is valid only on the thread that created the JVM, so they must run there. Around
 * each test the fixture sends stderr through a pipe, a thread copies and stores it, and TearDown
 * counts the warnings in the stored text.
 */
#include "jvm_test.h"

#include <jvmti.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "engine/android/java_bridge.h"
#include "engine/android/platform_info.h"
#include "game/feedback/android_taptic.h"

namespace sf::testing {

namespace {

// Set by JvmEnvironment::SetUp, with the VM, environment and bridge pointers nulled again in its
// TearDown. The helpers use them without a null check, so they may be called only in between.
JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;
JniJavaBridge* g_bridge = nullptr;
jvmtiEnv* g_jvmti = nullptr;

// Ends the process instead of failing one test, because results obtained with a broken JVM or
// helper would mean nothing.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "JVM test set-up failed: %s\n", what.c_str());
  std::abort();
}

// Any exception in a helper is the test's own fault: describe it and stop.
void check(JNIEnv* env, const char* what) {
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    die(what);
  }
}

// Frees a helper's local references on every return path. The test thread never returns into Java,
// so without a frame they would pile up for the whole run. Copying is disabled because a second
// destructor would pop the caller's frame.
class Frame {
 public:
  Frame() {
    if (g_env->PushLocalFrame(16) != 0) die("PushLocalFrame");
  }
  ~Frame() { g_env->PopLocalFrame(nullptr); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
};

// Takes a slashed name and returns a local reference, so the caller must already hold an open
// Frame and must not keep the result beyond it.
jclass classOf(const char* cls) {
  jclass c = g_env->FindClass(cls);
  check(g_env, cls);
  return c;
}

class JvmEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string classPath = std::string("-Djava.class.path=") + SF_ANDROID_TEST_CLASSES;
    // The first entry points into classPath, which must outlive JNI_CreateJavaVM. The casts are
    // there because the JNI struct has a non-const char pointer. Sending VM output to stderr puts
    // it where the fixture captures it, and -Xrs reduces the JVM's use of operating system
    // signals.
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-XX:+DisplayVMOutputToStderr"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        // Small and single-threaded where it can be: ctest runs many at once.
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(std::size(options));
    args.options = options;
    // A JVM that does not know one of the options refuses to start, rather than running without
    // the JNI checks.
    args.ignoreUnrecognized = JNI_FALSE;
    if (JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&g_env), &args) != JNI_OK) {
      die("JNI_CreateJavaVM");
    }
    if (g_vm->GetEnv(reinterpret_cast<void**>(&g_jvmti), JVMTI_VERSION_1_2) != JNI_OK) {
      die("GetEnv(JVMTI)");
    }
    // JVMTI refuses SetTag without this capability, and localReferenceCount relies on tags.
    jvmtiCapabilities caps{};
    caps.can_tag_objects = 1;
    if (g_jvmti->AddCapabilities(&caps) != JVMTI_ERROR_NONE) die("AddCapabilities");
    g_bridge = new JniJavaBridge(g_vm);
    setJavaBridge(g_bridge);
  }
  void TearDown() override {
    // Handles hold global references: release them while the JVM still runs.
    game::AndroidTaptic::ResetForTests();
    // The global pointer is cleared before the bridge is deleted, so it never refers to a
    // destroyed object.
    setJavaBridge(nullptr);
    delete g_bridge;
    g_bridge = nullptr;
    g_vm->DestroyJavaVM();
    g_vm = nullptr;
    g_env = nullptr;
  }
};

// The initializer does the work: it registers the environment before main runs. GoogleTest then
// owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

}  // namespace

JavaVM* jvm() { return g_vm; }

std::size_t localReferenceCount() {
  // A nonzero value is needed because JVMTI uses zero for an untagged object.
  constexpr jlong kThisThread = 0x5f;
  jthread self = nullptr;
  if (g_jvmti->GetCurrentThread(&self) != JVMTI_ERROR_NONE) die("GetCurrentThread");
  if (g_jvmti->SetTag(self, kThisThread) != JVMTI_ERROR_NONE) die("SetTag");
  std::size_t count = 0;
  jvmtiHeapCallbacks callbacks{};
  // Called once per root and reference; only the roots are wanted, so nothing
  // is followed further.
  callbacks.heap_reference_callback = [](jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo* info, jlong, jlong,
                                         jlong, jlong*, jlong*, jint, void* user) -> jint {
    // The walk reports local references of all threads. The tag tells them apart, as threads not
    // tagged here show zero.
    if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL && info->jni_local.thread_tag == kThisThread) {
      ++*static_cast<std::size_t*>(user);
    }
    return 0;
  };
  // No filter, no class and no start object: the walk begins at the heap roots, which include the
  // JNI local references.
  if (g_jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &count) != JVMTI_ERROR_NONE) {
    die("FollowReferences");
  }
  // The tag must be removed while self is still a valid reference, and so before the deletion
  // below.
  g_jvmti->SetTag(self, 0);
  // GetCurrentThread's own result is one of them.
  g_env->DeleteLocalRef(self);
  // The walk ran while self still existed. With 3 references held by the caller it counts 4 and
  // returns 3.
  return count - 1;
}
JNIEnv* jniEnv() { return g_env; }
JniJavaBridge& jniBridge() { return *g_bridge; }

void resetStandIns(bool activityPresent) {
  Frame frame;
  jclass c = classOf("org/springfling/test/TestControl");
  jmethodID reset = g_env->GetStaticMethodID(c, "reset", "(Z)V");
  // Checked before the call as well as after it, because calling through a null method ID is
  // undefined.
  check(g_env, "reset");
  g_env->CallStaticVoidMethod(c, reset, activityPresent ? JNI_TRUE : JNI_FALSE);
  check(g_env, "reset()");
}

// The four field helpers differ only in the JNI descriptor, I, Z or J, and the accessor that goes
// with it. A wrong name or type makes the lookup throw, and check then aborts.
void setStaticInt(const char* cls, const char* field, std::int32_t value) {
  Frame frame;
  jclass c = classOf(cls);
  jfieldID f = g_env->GetStaticFieldID(c, field, "I");
  check(g_env, field);
  g_env->SetStaticIntField(c, f, value);
}

void setStaticBool(const char* cls, const char* field, bool value) {
  Frame frame;
  jclass c = classOf(cls);
  jfieldID f = g_env->GetStaticFieldID(c, field, "Z");
  check(g_env, field);
  g_env->SetStaticBooleanField(c, f, value ? JNI_TRUE : JNI_FALSE);
}

std::int64_t staticLong(const char* cls, const char* field) {
  Frame frame;
  jclass c = classOf(cls);
  jfieldID f = g_env->GetStaticFieldID(c, field, "J");
  check(g_env, field);
  return g_env->GetStaticLongField(c, f);
}

std::int32_t staticInt(const char* cls, const char* field) {
  Frame frame;
  jclass c = classOf(cls);
  jfieldID f = g_env->GetStaticFieldID(c, field, "I");
  check(g_env, field);
  return g_env->GetStaticIntField(c, f);
}

namespace {
// JNI hands out modified UTF-8: an embedded NUL arrives as two nonzero bytes, so the C string
// holds the whole text, and characters outside the BMP arrive as encoded surrogate pairs.
std::string textOf(jstring s) {
  if (!s) return "null";
  const char* chars = g_env->GetStringUTFChars(s, nullptr);
  if (!chars) die("GetStringUTFChars");
  std::string text(chars);
  g_env->ReleaseStringUTFChars(s, chars);
  return text;
}
}  // namespace

std::vector<std::string> takeCalls() {
  Frame frame;
  jclass c = classOf("org/springfling/test/TestControl");
  jmethodID take = g_env->GetStaticMethodID(c, "takeCalls", "()Ljava/lang/String;");
  check(g_env, "takeCalls");
  auto joined = static_cast<jstring>(g_env->CallStaticObjectMethod(c, take));
  check(g_env, "takeCalls()");
  const std::string text = textOf(joined);
  std::vector<std::string> lines;
  // Without this return an empty record would come out as one empty line instead of no lines.
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // For "a\nb" the first pass finds the break at 1 and adds "a", then starts at 2; the second
    // finds none, adds "b" and stops.
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string stringOf(const JavaHandle& handle) {
  jobject ref = JniJavaBridge::reference(handle);
  // Null has to be handled first, because IsInstanceOf answers true for a null reference.
  if (!ref) return "null";
  Frame frame;
  jclass stringClass = classOf("java/lang/String");
  if (g_env->IsInstanceOf(ref, stringClass) != JNI_TRUE) return "(not a String)";
  return textOf(static_cast<jstring>(ref));
}

void JvmTest::SetUp() {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Text buffered before the test has to reach the real stderr before descriptor 2 is switched.
  std::fflush(stderr);
  savedStderr_ = dup(2);
  ASSERT_GE(savedStderr_, 0);
  ASSERT_GE(dup2(fds[1], 2), 0);
  // Leaves descriptor 2 as the only write end. With this copy open the reader would never see end
  // of file, and the join in finishCapture would hang.
  close(fds[1]);
  readFd_ = fds[0];
  capturing_ = true;
  // Copies everything to the real stderr at once and keeps it; ends when the
  // pipe's last writer (our fd 2) is closed.
  tee_ = std::thread([this] {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(readFd_, buffer, sizeof buffer)) > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
      // write may accept only part of the buffer, so the rest is retried. An error gives up on
      // echoing this chunk, which is already stored in output_.
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(savedStderr_, buffer + done, static_cast<std::size_t>(n - done));
        if (w <= 0) break;
        done += w;
      }
    }
  });
  // Runs after the capture begins, so JNI warnings caused by these resets count against the test
  // too.
  resetStandIns();
  game::AndroidTaptic::ResetForTests();
  clearPlatformInfoOverrides();
}

std::string JvmTest::finishCapture() {
  if (capturing_) {
    capturing_ = false;
    // Flushed while descriptor 2 is still the pipe, so the last buffered text belongs to the
    // capture.
    std::fflush(stderr);
    dup2(savedStderr_, 2);  // closes the pipe's write end
    // The reader thread appends to output_ without a lock, so the text may be read only after this
    // join. The descriptors it uses are closed after that.
    tee_.join();
    close(readFd_);
    close(savedStderr_);
  }
  return output_;
}

void JvmTest::TearDown() {
  // Comes before finishCapture so that warnings raised while handles are released are still
  // captured.
  game::AndroidTaptic::ResetForTests();
  clearPlatformInfoOverrides();
  const std::string output = finishCapture();
  std::size_t warnings = 0;
  for (std::size_t at = output.find("WARNING"); at != std::string::npos; at = output.find("WARNING", at + 1)) {
    ++warnings;
  }
  // The expected line permits a warning but does not require one. If it appears, exactly one
  // WARNING may be in the whole output; if not, there must be none.
  const bool expected = !expectedWarning.empty() && output.find(expectedWarning) != std::string::npos;
  EXPECT_EQ(warnings, expected ? 1u : 0u) << "the JVM complained:\n" << output.substr(0, 2000);
}

}  // namespace sf::testing
