#pragma once
// The bridge from the game to the Java side of the host platform. On Android
// it is backed by JNI; on the desktop the empty bridge is installed and every
// handle it returns is empty.
//
// Failures cross as exceptions so that callers can tell them apart:
// - JavaNullReference: the call needed an object or class handle that is
//   empty (the Java side was never reached, or returned null).
// - JavaCallFailed: the Java side threw; the message carries the Java
//   exception's class and message. The exception is already cleared.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sf {

// An opaque reference to a Java class or object, kept alive while any copy of
// the handle lives. Empty handles stand for null.
class JavaObject {
 public:
  virtual ~JavaObject() = default;
};
using JavaHandle = std::shared_ptr<JavaObject>;

// One argument of a Java call: long, int, long[], int[], a String, or an object.
using JavaArg = std::variant<std::int64_t, std::int32_t, std::vector<std::int64_t>, std::vector<std::int32_t>,
                             std::string, JavaHandle>;

class JavaNullReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JavaCallFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;

  // Class by its dotted name ("android.os.VibrationEffect"); empty when the
  // class does not exist. Must be called on the main thread.
  virtual JavaHandle findClass(std::string_view dottedName) = 0;
  // Static object field; `signature` is the field's JNI type
  // ("Landroid/app/Activity;").
  virtual JavaHandle getStaticObjectField(const JavaHandle& cls, std::string_view name, std::string_view signature) = 0;
  // Methods are named with their JNI signature, e.g. "(J)V".
  virtual JavaHandle callObjectMethod(const JavaHandle& object, std::string_view name, std::string_view signature,
                                      const std::vector<JavaArg>& args) = 0;
  virtual void callVoidMethod(const JavaHandle& object, std::string_view name, std::string_view signature,
                              const std::vector<JavaArg>& args) = 0;
  virtual JavaHandle callStaticObjectMethod(const JavaHandle& cls, std::string_view name, std::string_view signature,
                                            const std::vector<JavaArg>& args) = 0;
};

// The bridge of a platform without Java: every lookup gives an empty handle,
// and a call on an empty handle throws JavaNullReference.
class NullJavaBridge final : public JavaBridge {
 public:
  JavaHandle findClass(std::string_view) override { return {}; }
  JavaHandle getStaticObjectField(const JavaHandle& cls, std::string_view, std::string_view) override;
  JavaHandle callObjectMethod(const JavaHandle& object, std::string_view, std::string_view,
                              const std::vector<JavaArg>&) override;
  void callVoidMethod(const JavaHandle& object, std::string_view, std::string_view,
                      const std::vector<JavaArg>&) override;
  JavaHandle callStaticObjectMethod(const JavaHandle& cls, std::string_view, std::string_view,
                                    const std::vector<JavaArg>&) override;
};

// The game's bridge; the empty bridge unless the platform installs another.
JavaBridge& javaBridge();
// Installs a bridge (the caller keeps ownership); nullptr restores the empty one.
void setJavaBridge(JavaBridge* bridge);

}  // namespace sf
