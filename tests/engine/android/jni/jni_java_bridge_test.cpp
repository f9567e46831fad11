/*
 * Exercises the bridge against a real JVM: class lookup, static fields, argument conversion,
 * object results, handle lifetime, and the split between JavaNullReference for an empty target and
 * JavaCallFailed for the other failures. Calls go through jniBridge(), and results are read back
 * as text, so an argument is checked by what Java received rather than by what was sent. Several
 * tests then use raw JNI to confirm that no Java exception is left pending, because a pending one
 * would spoil the next JNI call. The fixture's base class surrounds each test with its own check
 * on the JVM's warnings.
 */
#include "engine/android/jni/jni_java_bridge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "jvm_test.h"

namespace sf {
namespace {

using sf::testing::jniBridge;
using sf::testing::jniEnv;
using sf::testing::staticInt;
using sf::testing::stringOf;

// One class in the three spellings needed here: dotted for the bridge's findClass, slashed for raw
// JNI lookups such as staticInt, and the L...; descriptor for field types and signatures.
constexpr const char* kEcho = "org.springfling.test.Echo";
constexpr const char* kEchoSlashed = "org/springfling/test/Echo";
constexpr const char* kEchoType = "Lorg/springfling/test/Echo;";
// Argument lists for this signature must follow it position by position: long, int, long[], int[],
// String, Echo. The result is a String.
constexpr const char* kDescribe = "(JI[J[ILjava/lang/String;Lorg/springfling/test/Echo;)Ljava/lang/String;";

class JniJavaBridgeTest : public sf::testing::JvmTest {
 protected:
  // EXPECT is used because a function that returns a value cannot use ASSERT. After a failed
  // lookup the empty handle goes on to the caller, whose next bridge call then throws
  // JavaNullReference.
  JavaHandle echoClass() {
    JavaHandle cls = jniBridge().findClass(kEcho);
    EXPECT_TRUE(cls);
    return cls;
  }
  // The object comes back through the bridge's own object-result path, so every test that starts
  // here depends on callStaticObjectMethod working.
  JavaHandle make(const std::string& name) {
    return jniBridge().callStaticObjectMethod(echoClass(), "make", "(Ljava/lang/String;)Lorg/springfling/test/Echo;",
                                              {name});
  }
  // Static on the Java side so that an empty handle can be passed too: it arrives as null and is
  // answered with the text "null", where an instance call would have no target.
  std::string nameOf(const JavaHandle& echo) {
    return stringOf(jniBridge().callStaticObjectMethod(echoClass(), "nameOf",
                                                       "(Lorg/springfling/test/Echo;)Ljava/lang/String;", {echo}));
  }
  // Read through raw JNI and not through the bridge, so the count does not depend on the code
  // under test.
  std::int32_t entered() { return staticInt(kEchoSlashed, "entered"); }
};

TEST_F(JniJavaBridgeTest, FindsClassesByDottedNameAndMissingOnesAreEmpty) {
  EXPECT_TRUE(jniBridge().findClass(kEcho));
  EXPECT_TRUE(jniBridge().findClass("android.os.VibrationEffect"));
  EXPECT_TRUE(jniBridge().findClass("java.lang.String"));
  // An unknown class is an ordinary answer, an empty handle, whereas a missing field or method is
  // a JavaCallFailed.
  EXPECT_FALSE(jniBridge().findClass("org.springfling.test.NoSuchClass"));
  EXPECT_FALSE(jniEnv()->ExceptionCheck());
  // Still usable after a miss.
  EXPECT_TRUE(jniBridge().findClass(kEcho));
  // An empty name counts as a bad request, not as a class that could not be found.
  EXPECT_THROW(jniBridge().findClass(""), JavaCallFailed);
  // The length 27 takes in the 25 characters of the real name, the NUL and the x. Without it the
  // view would end at the NUL and name a class that exists.
  EXPECT_THROW(jniBridge().findClass(std::string_view("org.springfling.test.Echo\0x", 27)), JavaCallFailed);
}

TEST_F(JniJavaBridgeTest, ReadsStaticObjectFields) {
  const JavaHandle cls = echoClass();
  const JavaHandle first = jniBridge().getStaticObjectField(cls, "first", kEchoType);
  ASSERT_TRUE(first);
  EXPECT_EQ(nameOf(first), "first");
  // A field that exists but holds null gives an empty handle and no exception; only the missing
  // field below throws.
  EXPECT_FALSE(jniBridge().getStaticObjectField(cls, "none", kEchoType));
  try {
    jniBridge().getStaticObjectField(cls, "missing", kEchoType);
    // Without this line a call that threw nothing would let the test pass unnoticed.
    ADD_FAILURE() << "no failure";
  } catch (const JavaCallFailed& e) {
    EXPECT_NE(std::string(e.what()).find("java.lang.NoSuchFieldError"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(jniEnv()->ExceptionCheck());
  // A primitive field is not read as an object.
  EXPECT_THROW(jniBridge().getStaticObjectField(cls, "number", "I"), JavaCallFailed);
  // Fields are read from classes only.
  EXPECT_THROW(jniBridge().getStaticObjectField(first, "first", kEchoType), JavaCallFailed);
}

TEST_F(JniJavaBridgeTest, ArgumentsCrossWithTheirJavaTypes) {
  const JavaHandle echo = make("e");
  const JavaHandle other = make("other");
  struct Case {
    std::vector<JavaArg> args;
    const char* answer;
  };
  // These limits show that a long is not cut to 32 bits on the way and that the largest int
  // arrives unchanged.
  constexpr auto kMin64 = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
  const std::vector<Case> cases = {
      {{std::int64_t{20}, std::int32_t{40}, std::vector<std::int64_t>{0, 20, 20, 80},
        std::vector<std::int32_t>{0, 40, 0, 255}, std::string("vibrator"), other},
       "e: J=20 I=40 [J=[0, 20, 20, 80] [I=[0, 40, 0, 255] "
       "S=[U+0076 U+0069 U+0062 U+0072 U+0061 U+0074 U+006F U+0072] (8) O=other"},
      {{kMin64, kMax32, std::vector<std::int64_t>{}, std::vector<std::int32_t>{-1}, std::string(), JavaHandle{}},
       "e: J=-9223372036854775808 I=2147483647 [J=[] [I=[-1] S=[] (0) O=null"},
      // UTF-8 text: two CJK characters, a character outside the BMP, an embedded
      // NUL, and a malformed byte that becomes U+FFFD.
      {{std::int64_t{-1}, std::int32_t{-1}, std::vector<std::int64_t>{1}, std::vector<std::int32_t>{},
        std::string("\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80\0\xFF", 12), echo},
       "e: J=-1 I=-1 [J=[1] [I=[] S=[U+4E2D U+6587 U+1F600 U+0000 U+FFFD] (6) O=e"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stringOf(jniBridge().callObjectMethod(echo, "describe", kDescribe, c.args)), c.answer);
  }
}

TEST_F(JniJavaBridgeTest, ObjectResultsAreHandlesAndNullIsEmpty) {
  const JavaHandle echo = make("second");
  const JavaHandle self = jniBridge().callObjectMethod(echo, "self", "()Ljava/lang/Object;", {});
  ASSERT_TRUE(self);
  // Two JNI references to one object may differ as pointers, so identity has to be asked of the
  // JVM and not tested with ==.
  EXPECT_TRUE(jniEnv()->IsSameObject(JniJavaBridge::reference(self), JniJavaBridge::reference(echo)));
  EXPECT_FALSE(jniBridge().callObjectMethod(echo, "nothing", "()Ljava/lang/Object;", {}));
  EXPECT_EQ(nameOf(JavaHandle{}), "null");
}

TEST_F(JniJavaBridgeTest, HandlesStayValidAcrossCallsAndCollections) {
  std::vector<JavaHandle> kept;
  // Each handle outlives the call that produced it. Reading all 200 distinct names at the end
  // shows both that the objects survived and that no handle came to refer to another object.
  kept.reserve(200);
  for (int i = 0; i < 200; ++i) kept.push_back(make("kept" + std::to_string(i)));
  const JavaHandle control = jniBridge().findClass("org.springfling.test.TestControl");
  for (int round = 0; round < 3; ++round) {
    // The returned handle is dropped at the end of the statement, which gives the collection below
    // something to reclaim beside the kept objects.
    jniBridge().callStaticObjectMethod(echoClass(), "make", "(Ljava/lang/String;)Lorg/springfling/test/Echo;",
                                       {std::string("garbage")});
    jniBridge().callVoidMethod(kept[0], "touch", "(Ljava/lang/Object;)V", {control});
    // System.gc() through a plain JNI call: the handles must survive it.
    JNIEnv* env = jniEnv();
    // A handle from findClass refers to the class object itself, so it can be passed above as a
    // plain Object and be cast to jclass here.
    jclass cls = static_cast<jclass>(JniJavaBridge::reference(control));
    jmethodID collect = env->GetStaticMethodID(cls, "collect", "()V");
    // A failed lookup leaves an exception pending and a null method ID, and calling with either is
    // undefined, so the test has to stop here.
    ASSERT_FALSE(env->ExceptionCheck());
    env->CallStaticVoidMethod(cls, collect);
    ASSERT_FALSE(env->ExceptionCheck());
  }
  for (int i = 0; i < 200; ++i) EXPECT_EQ(nameOf(kept[static_cast<std::size_t>(i)]), "kept" + std::to_string(i));
}

TEST_F(JniJavaBridgeTest, JavaExceptionBecomesCallFailedAndIsCleared) {
  const JavaHandle echo = make("e");
  try {
    jniBridge().callVoidMethod(echo, "fail", "(Ljava/lang/String;)V", {std::string("boom")});
    ADD_FAILURE() << "no failure";
  } catch (const JavaNullReference& e) {
    // Placed ahead of the JavaCallFailed handler, this clause sees a JavaNullReference first even
    // if that type derives from JavaCallFailed.
    ADD_FAILURE() << "a Java exception is not a missing handle: " << e.what();
  } catch (const JavaCallFailed& e) {
    EXPECT_NE(std::string(e.what()).find("java.lang.IllegalStateException: boom"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(jniEnv()->ExceptionCheck());
  // A further call on the same object shows that the failure harmed neither the bridge nor the
  // handle.
  EXPECT_EQ(nameOf(echo), "e");
}

TEST_F(JniJavaBridgeTest, EmptyTargetIsNullReference) {
  // With an empty target there is no class in which to look up a member, so the names and
  // signatures below do not affect the outcome. Instance calls, static calls and field reads must
  // all report it with the same exception type.
  const JavaHandle none;
  EXPECT_THROW(jniBridge().getStaticObjectField(none, "first", kEchoType), JavaNullReference);
  EXPECT_THROW(jniBridge().callObjectMethod(none, "self", "()Ljava/lang/Object;", {}), JavaNullReference);
  EXPECT_THROW(jniBridge().callVoidMethod(none, "cancel", "()V", {}), JavaNullReference);
  EXPECT_THROW(jniBridge().callStaticObjectMethod(none, "make", "(J)Ljava/lang/Object;", {std::int64_t{1}}),
               JavaNullReference);
}

// A JavaObject that the bridge did not create. The bridge must recognise it as foreign, both as an
// argument and as a target, before treating it as one of its own handles.
struct FakeObject : JavaObject {};

TEST_F(JniJavaBridgeTest, MismatchedCallsFailWithoutReachingJava) {
  const JavaHandle cls = echoClass();
  const JavaHandle echo = make("e");
  const JavaHandle text = jniBridge().callObjectMethod(echo, "toString", "()Ljava/lang/String;", {});
  // A list that matches kDescribe exactly. The bad-argument cases copy it and spoil one position,
  // so the failure can only come from that change; the unspoiled list is sent at the end and must
  // work.
  const std::vector<JavaArg> good = {std::int64_t{1},
                                     std::int32_t{2},
                                     std::vector<std::int64_t>{},
                                     std::vector<std::int32_t>{},
                                     std::string("s"),
                                     echo};
  // The calls are stored as functions so that the loop can run each one inside EXPECT_THROW. They
  // capture by reference, which holds because they run while this test's locals are alive.
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  const std::string makeSig = "(Ljava/lang/String;)Lorg/springfling/test/Echo;";
  const std::vector<Case> cases = {
      {"too few arguments",
       [&] {
         std::vector<JavaArg> args = good;
         args.pop_back();
         jniBridge().callObjectMethod(echo, "describe", kDescribe, args);
       }},
      {"an int where a long goes",
       [&] {
         std::vector<JavaArg> args = good;
         args[0] = std::int32_t{1};
         jniBridge().callObjectMethod(echo, "describe", kDescribe, args);
       }},
      {"an int[] where a long[] goes",
       [&] {
         std::vector<JavaArg> args = good;
         args[2] = std::vector<std::int32_t>{1};
         jniBridge().callObjectMethod(echo, "describe", kDescribe, args);
       }},
      {"a text where an Echo goes",
       [&] {
         std::vector<JavaArg> args = good;
         args[5] = std::string("e");
         jniBridge().callObjectMethod(echo, "describe", kDescribe, args);
       }},
      {"a String object where an Echo goes",
       [&] {
         std::vector<JavaArg> args = good;
         // Handle and signature are both valid here and only the object's class is wrong, so the
         // argument has to be tested against the class named in the signature.
         args[5] = text;
         jniBridge().callObjectMethod(echo, "describe", kDescribe, args);
       }},
      {"a handle of another bridge",
       [&] {
         std::vector<JavaArg> args = good;
         args[5] = std::make_shared<FakeObject>();
         jniBridge().callObjectMethod(echo, "describe", kDescribe, args);
       }},
      {"an object method called for no result",
       [&] { jniBridge().callVoidMethod(echo, "self", "()Ljava/lang/Object;", {}); }},
      {"a void method called for an object",
       [&] { jniBridge().callObjectMethod(echo, "touch", "(Ljava/lang/Object;)V", {echo}); }},
      {"a static call on an object",
       [&] { jniBridge().callStaticObjectMethod(echo, "make", makeSig, {std::string("x")}); }},
      {"a malformed signature", [&] { jniBridge().callStaticObjectMethod(cls, "make", "(Ljava/lang/String)X", {}); }},
      {"a missing method", [&] { jniBridge().callVoidMethod(echo, "noSuchMethod", "()V", {}); }},
      {"a constructor run again on an object",
       [&] { jniBridge().callVoidMethod(echo, "<init>", "(Ljava/lang/String;)V", {std::string("x")}); }},
      {"a method name with a space", [&] { jniBridge().callVoidMethod(echo, "no such", "()V", {}); }},
      {"a target of another bridge",
       [&] { jniBridge().callVoidMethod(std::make_shared<FakeObject>(), "touch", "()V", {}); }},
  };
  // Taken after the set-up calls, so only the mismatched calls lie between this reading and the
  // one after the loop.
  const std::int32_t before = entered();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(c.call(), JavaCallFailed);
    // Checked inside the loop because an exception left by one case would make the next one fail
    // for the wrong reason.
    EXPECT_FALSE(jniEnv()->ExceptionCheck());
  }
  // An unchanged count is the evidence that the calls were refused before Java code ran.
  EXPECT_EQ(entered(), before);
  // The method cache did not keep a bad entry: the right call still works.
  EXPECT_NE(stringOf(jniBridge().callObjectMethod(echo, "describe", kDescribe, good)), "null");
}

TEST_F(JniJavaBridgeTest, CallsOffTheMainThreadFail) {
  const JavaHandle echo = make("e");
  int failures = 0;
  // The exceptions must be caught inside the thread function, since one that escaped a std::thread
  // would end the whole process.
  std::thread other([&] {
    try {
      jniBridge().findClass(kEcho);
    } catch (const JavaCallFailed&) {
      ++failures;
    }
    try {
      jniBridge().callVoidMethod(echo, "touch", "(Ljava/lang/Object;)V", {JavaHandle{}});
    } catch (const JavaCallFailed&) {
      ++failures;
    }
  });
  // Joining also orders the plain int: the other thread's increments are complete and visible
  // before failures is read.
  other.join();
  EXPECT_EQ(failures, 2);
  // The refused calls must leave the bridge usable on its own thread.
  EXPECT_TRUE(jniBridge().findClass(kEcho));
}

TEST_F(JniJavaBridgeTest, WrapsReferencesFromThePlatform) {
  JNIEnv* env = jniEnv();
  ASSERT_EQ(env->PushLocalFrame(4), 0);
  jclass cls = env->FindClass(kEchoSlashed);
  ASSERT_NE(cls, nullptr);
  // The local reference dies with the frame popped next, so wrap has to take a reference of its
  // own; using the handle after the pop proves that it did.
  const JavaHandle wrapped = jniBridge().wrap(cls);
  env->PopLocalFrame(nullptr);  // the local reference is gone; the handle is not
  const JavaHandle first = jniBridge().getStaticObjectField(wrapped, "first", kEchoType);
  EXPECT_EQ(nameOf(first), "first");
  // A null reference wraps to an empty handle, in line with null results elsewhere.
  EXPECT_FALSE(jniBridge().wrap(nullptr));
}

}  // namespace
}  // namespace sf
