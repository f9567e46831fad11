#pragma once
// The Java bridge over JNI.
//
// The bridge belongs to one thread, the one that created it: on Android the
// game's main thread, which SDL starts from Java, so class lookups there go
// through the application's class loader. Every call made on any other thread
// fails with JavaCallFailed.
//
// Handles hold global references, so they stay valid across calls and frames.
// Each call runs inside its own local frame: the game's main thread never
// returns to Java, and local references would otherwise pile up for the whole
// session. Every Java exception is checked, cleared and turned into
// JavaCallFailed (its class and message); an empty handle as the target of a
// call is JavaNullReference. Arguments are checked against the signature before
// they cross, so a mismatch fails without reaching Java.
//
// Release every handle before the JVM goes away.

#include <jni.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/android/java_bridge.h"

namespace sf {

class JniJavaBridge final : public JavaBridge {
 public:
  // Binds the bridge to `vm` and to the calling thread, which must be attached.
  explicit JniJavaBridge(JavaVM* vm);
  ~JniJavaBridge() override;
  JniJavaBridge(const JniJavaBridge&) = delete;
  JniJavaBridge& operator=(const JniJavaBridge&) = delete;

  JavaHandle findClass(std::string_view dottedName) override;
  JavaHandle getStaticObjectField(const JavaHandle& cls, std::string_view name, std::string_view signature) override;
  JavaHandle callObjectMethod(const JavaHandle& object, std::string_view name, std::string_view signature,
                              const std::vector<JavaArg>& args) override;
  void callVoidMethod(const JavaHandle& object, std::string_view name, std::string_view signature,
                      const std::vector<JavaArg>& args) override;
  JavaHandle callStaticObjectMethod(const JavaHandle& cls, std::string_view name, std::string_view signature,
                                    const std::vector<JavaArg>& args) override;

  // A handle for a reference the platform hands over (for example the activity
  // from SDL); the bridge takes its own global reference, the caller keeps its.
  JavaHandle wrap(jobject reference);
  // The reference a handle of this bridge stands for; nullptr for an empty one.
  static jobject reference(const JavaHandle& handle);

 private:
  enum class Return { Void, Object };
  JNIEnv* env(std::string_view call) const;
  JavaHandle call(const JavaHandle& target, bool isStatic, std::string_view name, std::string_view signature,
                  const std::vector<JavaArg>& args, Return kind);

  JavaVM* vm_;
  std::thread::id thread_;
  jclass classClass_ = nullptr;            // java.lang.Class, global
  jclass noClassDefFoundError_ = nullptr;  // java.lang.NoClassDefFoundError, global
  jmethodID toString_ = nullptr;           // java.lang.Object.toString
};

}  // namespace sf
