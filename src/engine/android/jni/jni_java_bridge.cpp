/*
 * Carries the game's calls into Java through JNI. A handle is a JniObject, which owns a global
 * reference and remembers the methods already looked up on it. Lookups and calls follow one path:
 * env() checks the thread, a LocalFrame collects the local references, and makeHandle() turns the
 * result into a global reference before the frame is popped. A Java exception is cleared first and
 * then rethrown as JavaCallFailed. Argument types are checked here before Java is entered, because
 * JNI itself does not promise to check them.
 */
#include "engine/android/jni/jni_java_bridge.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace sf {

namespace {

// ---------------------------------------------------------------------------
// Text between the game's UTF-8 and Java's UTF-16. Malformed input becomes
// U+FFFD; nothing is ever read past the end.

void appendUtf8(std::string& out, std::uint32_t cp) {
  // Does not check cp itself. Its caller has replaced lone surrogates, and a surrogate pair
  // reaches at most 0x10FFFF.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For U+20AC the three bytes are E2 82 AC: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::vector<jchar> utf16FromUtf8(std::string_view text) {
  std::vector<jchar> out;
  // Enough room for every input: no sequence gives more UTF-16 units than it has bytes.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // These defaults are the answer for a byte that cannot start a sequence: U+FFFD, one byte
    // consumed.
    std::uint32_t cp = 0xFFFD;
    std::size_t length = 1;
    std::size_t need = 0;
    // The smallest code point that really needs this many bytes. It exposes overlong forms: E0 80
    // 80 decodes to 0, below 0x800, and is refused.
    std::uint32_t min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      // C0 and C1 are left out of the range because they could only start overlong forms.
      need = 1, cp = b0 & 0x1Fu, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2, cp = b0 & 0x0Fu, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      // Lead bytes from F5 up would lie beyond 0x10FFFF, so they count as malformed.
      need = 3, cp = b0 & 0x07u, min = 0x10000;
    }
    if (need > 0) {
      // The sequence takes need + 1 bytes, so strictly more than need must remain. This keeps
      // text[i + k] inside the text.
      bool ok = text.size() - i > need;
      for (std::size_t k = 1; ok && k <= need; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
          ok = false;
        } else {
          cp = (cp << 6) | (b & 0x3Fu);
        }
      }
      // Besides overlong forms this refuses values past 0x10FFFF and encoded surrogates, such as
      // ED A0 80 for D800.
      if (ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        length = need + 1;
      } else {
        // The length stays 1, so decoding resumes at the very next byte and a good character after
        // a broken start is kept: E2 82 41 gives U+FFFD, U+FFFD, "A".
        cp = 0xFFFD;
      }
    }
    i += length;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600; its upper 10 bits are 0x3D and its lower 10 bits 0x200, giving the
      // pair D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<jchar>(cp));
    }
  }
  return out;
}

std::string utf8FromUtf16(const std::vector<jchar>& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The reverse of the split above: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra step of i skips the second half of the pair.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // Half a pair on its own has no valid UTF-8 form.
      cp = 0xFFFD;
    }
    appendUtf8(out, cp);
  }
  return out;
}

// Names and signatures cross as modified UTF-8; ours are plain ASCII.
bool isPlainName(std::string_view text) {
  // Callers rely on this to read the first character without a size check of their own.
  if (text.empty()) return false;
  for (char c : text) {
    // Leaves out blanks, control characters and NUL, which would cut the text short once it is
    // passed as a C string. Bytes from 0x80 up fail too, whether char is signed or not.
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Method signatures.

struct Param {
  std::string descriptor;  // "J", "[I", "Ljava/lang/String;", ...
  jclass cls = nullptr;    // global; resolved when an object argument first needs it
};

// Arrays are objects in Java, so "[I" is a reference type although "I" is not.
bool isReference(std::string_view descriptor) {
  return !descriptor.empty() && (descriptor[0] == 'L' || descriptor[0] == '[');
}

// Reads one field descriptor at `pos`; false when there is none.
bool readType(std::string_view sig, std::size_t& pos, std::string& out) {
  const std::size_t start = pos;
  while (pos < sig.size() && sig[pos] == '[') ++pos;
  // A Java array type has at most 255 dimensions. Brackets with no element type after them are
  // refused as well.
  if (pos - start > 255 || pos >= sig.size()) return false;
  const char c = sig[pos];
  if (c == 'L') {
    const std::size_t end = sig.find(';', pos);
    if (end == std::string_view::npos || end == pos + 1) return false;
    pos = end + 1;
  } else if (c == 'Z' || c == 'B' || c == 'C' || c == 'S' || c == 'I' || c == 'J' || c == 'F' || c == 'D') {
    ++pos;
  } else {
    return false;
  }
  // Written only on success. pos then stands just past the descriptor, so the next call reads the
  // following one; after a failure pos may have moved.
  out.assign(sig.substr(start, pos - start));
  return true;
}

struct Signature {
  std::vector<std::string> params;
  std::string result;  // "V" or a field descriptor
};

// "(J[I)V" gives the parameters "J" and "[I" and the result "V". On failure out may hold some of
// the parameters, so callers must not use it.
bool parseSignature(std::string_view sig, Signature& out) {
  if (!isPlainName(sig) || sig[0] != '(') return false;
  std::size_t pos = 1;
  while (pos < sig.size() && sig[pos] != ')') {
    std::string type;
    if (!readType(sig, pos, type)) return false;
    out.params.push_back(std::move(type));
  }
  if (pos >= sig.size() || out.params.size() > 255) return false;
  ++pos;  // ')'
  // V is accepted only here: readType() does not know it, so a void parameter is malformed.
  if (pos + 1 == sig.size() && sig[pos] == 'V') {
    out.result = "V";
    return true;
  }
  // Comparing pos with the end refuses anything that follows the result type.
  return readType(sig, pos, out.result) && pos == sig.size();
}

// ---------------------------------------------------------------------------
// A handle: one global reference plus the methods looked up on it.

struct Method {
  std::string name;
  std::string signature;
  bool isStatic = false;
  // Not a reference, so it needs no release. It stays valid while its class is loaded, which the
  // owning handle's global reference ensures.
  jmethodID id = nullptr;
  std::vector<Param> params;
  std::string result;
};

// A JNIEnv belongs to one thread, so it is asked for each time and not stored. This does not
// attach the thread; a thread unknown to the JVM gets nullptr.
JNIEnv* currentEnv(JavaVM* vm) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return nullptr;
  return env;
}

class JniObject final : public JavaObject {
 public:
  // Takes over the global reference and releases it in the destructor. Only the JavaVM is kept,
  // not the bridge, so a handle can still release its references after the bridge is gone.
  JniObject(JavaVM* vm, jobject global, bool isClass) : vm_(vm), ref_(global), isClass_(isClass) {}
  ~JniObject() override {
    // On a thread the JVM does not know the references cannot be released;
    // handles belong to the main thread, so that does not happen in the game.
    if (JNIEnv* env = currentEnv(vm_)) {
      for (const auto& m : methods_) {
        for (const Param& p : m->params) {
          if (p.cls) env->DeleteGlobalRef(p.cls);
        }
      }
      env->DeleteGlobalRef(ref_);
    }
  }
  // A copy would delete the same global references a second time.
  JniObject(const JniObject&) = delete;
  JniObject& operator=(const JniObject&) = delete;

  JavaVM* vm() const { return vm_; }
  jobject ref() const { return ref_; }
  bool isClass() const { return isClass_; }
  // The static flag is part of the key: on a class handle, an instance call means a method of the
  // java.lang.Class object, not of the class it stands for.
  Method* find(std::string_view name, std::string_view signature, bool isStatic) {
    for (const auto& m : methods_) {
      if (m->isStatic == isStatic && m->name == name && m->signature == signature) return m.get();
    }
    return nullptr;
  }
  // The returned pointer stays good when the vector grows, because each Method is allocated on its
  // own.
  Method* add(std::unique_ptr<Method> method) {
    methods_.push_back(std::move(method));
    return methods_.back().get();
  }

 private:
  JavaVM* vm_;
  jobject ref_;
  bool isClass_;
  std::vector<std::unique_ptr<Method>> methods_;
};

// ---------------------------------------------------------------------------

// Pushes a local frame for one bridge call and pops it on every way out.
class LocalFrame {
 public:
  // When the push fails, a Java exception is pending and no frame exists. Callers must test
  // pushed() before any other JNI work.
  LocalFrame(JNIEnv* env, jint capacity) : env_(env) { pushed_ = env_->PushLocalFrame(capacity) == 0; }
  ~LocalFrame() {
    // Popping without a successful push would free the caller's frame instead.
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;
  bool pushed() const { return pushed_; }

 private:
  JNIEnv* env_;
  bool pushed_ = false;
};

std::string javaText(JNIEnv* env, jstring text) {
  if (!text) return "null";
  const jsize length = env->GetStringLength(text);
  std::vector<jchar> chars(static_cast<std::size_t>(length));
  if (length > 0) {
    env->GetStringRegion(text, 0, length, chars.data());
  }
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return "(unreadable text)";
  }
  return utf8FromUtf16(chars);
}

}  // namespace

// ---------------------------------------------------------------------------

namespace {

// "<class>: <message>" of a thrown Java exception.
std::string describe(JNIEnv* env, jthrowable thrown, jmethodID toString) {
  // toString is null while the constructor is still setting up, so failures there get this fixed
  // text.
  if (!thrown || !toString) return "unknown Java exception";
  // This runs Java code of the exception's own class, which may throw in turn; that second
  // exception is cleared and not described.
  auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return "Java exception (its description failed)";
  }
  return javaText(env, text);
}

// The pending exception, cleared and described. Local references it makes are
// the caller's frame's.
std::string takeException(JNIEnv* env, jmethodID toString) {
  // Also reached when a JNI function returned null without throwing.
  if (!env->ExceptionCheck()) return "failed without a Java exception";
  jthrowable thrown = env->ExceptionOccurred();
  // Must come before describe(): calling a Java method while an exception is pending is not
  // allowed in JNI.
  env->ExceptionClear();
  return describe(env, thrown, toString);
}

[[noreturn]] void fail(std::string_view call, std::string_view why) {
  throw JavaCallFailed(std::string(call) + ": " + std::string(why));
}

}  // namespace

// The constructing thread becomes the only one env() accepts. A null or unattached JVM is refused
// before any member reference is made.
JniJavaBridge::JniJavaBridge(JavaVM* vm) : vm_(vm), thread_(std::this_thread::get_id()) {
  JNIEnv* e = vm_ ? currentEnv(vm_) : nullptr;
  if (!e) fail("JniJavaBridge", "the thread is not attached to a JVM");
  LocalFrame frame(e, 8);
  if (!frame.pushed()) fail("JniJavaBridge", takeException(e, nullptr));
  jclass object = e->FindClass("java/lang/Object");
  // Each lookup runs only if the one before it succeeded, so FindClass is not called with an
  // exception pending. A null noClass therefore stands for a failure of any of the three.
  jclass cls = object ? e->FindClass("java/lang/Class") : nullptr;
  jclass noClass = cls ? e->FindClass("java/lang/NoClassDefFoundError") : nullptr;
  if (e->ExceptionCheck() || !noClass) fail("JniJavaBridge", takeException(e, nullptr));
  toString_ = e->GetMethodID(object, "toString", "()Ljava/lang/String;");
  if (e->ExceptionCheck() || !toString_) fail("JniJavaBridge", takeException(e, nullptr));
  // The local references end with the frame, but these two classes are needed for as long as the
  // bridge lives.
  classClass_ = static_cast<jclass>(e->NewGlobalRef(cls));
  noClassDefFoundError_ = static_cast<jclass>(e->NewGlobalRef(noClass));
  if (!classClass_ || !noClassDefFoundError_) {
    // The destructor does not run when a constructor throws, so whichever reference was made is
    // released here.
    if (classClass_) e->DeleteGlobalRef(classClass_);
    if (noClassDefFoundError_) e->DeleteGlobalRef(noClassDefFoundError_);
    fail("JniJavaBridge", "out of global references");
  }
}

JniJavaBridge::~JniJavaBridge() {
  if (JNIEnv* e = currentEnv(vm_)) {
    e->DeleteGlobalRef(classClass_);
    e->DeleteGlobalRef(noClassDefFoundError_);
  }
}

JNIEnv* JniJavaBridge::env(std::string_view call) const {
  // The method lists in the handles are read and extended without a lock, which holds only while
  // one thread makes the calls.
  if (std::this_thread::get_id() != thread_) fail(call, "called off the main thread");
  JNIEnv* e = currentEnv(vm_);
  if (!e) fail(call, "the main thread is not attached to the JVM");
  return e;
}

namespace {

// A new handle for a local reference (nullptr gives the empty handle).
JavaHandle makeHandle(JNIEnv* env, JavaVM* vm, jobject local, jclass classClass, std::string_view call) {
  if (!local) return {};
  // Remembered in the handle so that static access can refuse ordinary objects without asking Java
  // again.
  const bool isClass = env->IsInstanceOf(local, classClass) == JNI_TRUE;
  jobject global = env->NewGlobalRef(local);
  // A failed NewGlobalRef may leave an exception behind; it is cleared so that it cannot upset the
  // next JNI call.
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (!global) fail(call, "out of global references");
  return std::make_shared<JniObject>(vm, global, isClass);
}

}  // namespace

// Makes a global reference of its own, so the caller's reference stays the caller's to release.
JavaHandle JniJavaBridge::wrap(jobject ref) {
  JNIEnv* e = env("wrap");
  return makeHandle(e, vm_, ref, classClass_, "wrap");
}

// The result is borrowed: it is valid only while the handle lives and must not be deleted. An
// empty handle, or one of another bridge type, gives nullptr.
jobject JniJavaBridge::reference(const JavaHandle& handle) {
  const auto* object = dynamic_cast<const JniObject*>(handle.get());
  return object ? object->ref() : nullptr;
}

JavaHandle JniJavaBridge::findClass(std::string_view dottedName) {
  const std::string call = "findClass(" + std::string(dottedName) + ")";
  JNIEnv* e = env(call);
  if (!isPlainName(dottedName)) fail(call, "not a class name");
  std::string slashed(dottedName);
  for (char& c : slashed) {
    // FindClass wants slashes: "android.os.VibrationEffect" becomes "android/os/VibrationEffect".
    if (c == '.') c = '/';
  }
  LocalFrame frame(e, 8);
  if (!frame.pushed()) fail(call, takeException(e, toString_));
  jclass cls = e->FindClass(slashed.c_str());
  if (e->ExceptionCheck()) {
    jthrowable thrown = e->ExceptionOccurred();
    // Cleared before IsInstanceOf, which may not be called while an exception is pending. The
    // local reference in thrown stays usable.
    e->ExceptionClear();
    if (e->IsInstanceOf(thrown, noClassDefFoundError_) == JNI_TRUE) return {};  // no such class
    fail(call, describe(e, thrown, toString_));
  }
  if (!cls) fail(call, "failed without a Java exception");
  return makeHandle(e, vm_, cls, classClass_, call);
}

namespace {

// Tells the two kinds of failure apart: an empty handle throws JavaNullReference, a foreign one
// JavaCallFailed. The JVMs are compared because a reference means nothing in another one.
JniObject& target(const JavaHandle& handle, JavaVM* vm, std::string_view call) {
  if (!handle) throw JavaNullReference(std::string(call) + ": the target handle is empty");
  auto* object = dynamic_cast<JniObject*>(handle.get());
  if (!object || object->vm() != vm) fail(call, "the handle does not belong to this bridge");
  return *object;
}

}  // namespace

JavaHandle JniJavaBridge::getStaticObjectField(const JavaHandle& cls, std::string_view name,
                                               std::string_view signature) {
  const std::string call = std::string(name) + " " + std::string(signature);
  JNIEnv* e = env(call);
  JniObject& owner = target(cls, vm_, call);
  if (!owner.isClass()) fail(call, "the handle is not a class");
  std::string type;
  std::size_t pos = 0;
  // The signature must be exactly one reference type. A primitive such as "I" is refused because
  // GetStaticObjectField may read only object fields.
  if (!isPlainName(name) || !isPlainName(signature) || !readType(signature, pos, type) || pos != signature.size() ||
      !isReference(type)) {
    fail(call, "not an object field");
  }
  LocalFrame frame(e, 8);
  if (!frame.pushed()) fail(call, takeException(e, toString_));
  const std::string nameText(name);
  auto* clsRef = static_cast<jclass>(owner.ref());
  // The lookup can run the class's static initialiser, so an exception thrown there also surfaces
  // here.
  jfieldID field = e->GetStaticFieldID(clsRef, nameText.c_str(), type.c_str());
  if (e->ExceptionCheck() || !field) fail(call, takeException(e, toString_));
  jobject value = e->GetStaticObjectField(clsRef, field);
  if (e->ExceptionCheck()) fail(call, takeException(e, toString_));
  // A field that holds null gives an empty handle, not an error.
  return makeHandle(e, vm_, value, classClass_, call);
}

JavaHandle JniJavaBridge::callObjectMethod(const JavaHandle& object, std::string_view name, std::string_view signature,
                                           const std::vector<JavaArg>& args) {
  return call(object, false, name, signature, args, Return::Object);
}

void JniJavaBridge::callVoidMethod(const JavaHandle& object, std::string_view name, std::string_view signature,
                                   const std::vector<JavaArg>& args) {
  // The shared call() returns an empty handle for a void method, which is dropped here.
  call(object, false, name, signature, args, Return::Void);
}

JavaHandle JniJavaBridge::callStaticObjectMethod(const JavaHandle& cls, std::string_view name,
                                                 std::string_view signature, const std::vector<JavaArg>& args) {
  return call(cls, true, name, signature, args, Return::Object);
}

namespace {

// Whether `arg` may stand for a parameter of type `descriptor` (handles are
// checked against the class later).
bool fits(const JavaArg& arg, const std::string& descriptor) {
  // Types must match exactly, with no widening: a 32-bit value for "J" would fill only jvalue's
  // int member while Java reads the long one.
  if (std::holds_alternative<std::int64_t>(arg)) return descriptor == "J";
  if (std::holds_alternative<std::int32_t>(arg)) return descriptor == "I";
  if (std::holds_alternative<std::vector<std::int64_t>>(arg)) return descriptor == "[J";
  if (std::holds_alternative<std::vector<std::int32_t>>(arg)) return descriptor == "[I";
  if (std::holds_alternative<std::string>(arg)) {
    return descriptor == "Ljava/lang/String;" || descriptor == "Ljava/lang/Object;" ||
           descriptor == "Ljava/lang/CharSequence;";
  }
  // An empty handle passes for any reference type and later becomes Java's null.
  return isReference(descriptor);
}

// The class FindClass takes for a parameter descriptor.
std::string classNameOf(const std::string& descriptor) {
  // "Ljava/lang/String;" becomes "java/lang/String", while an array such as "[I" is passed to
  // FindClass unchanged.
  if (descriptor[0] == 'L') return descriptor.substr(1, descriptor.size() - 2);
  return descriptor;
}

}  // namespace

JavaHandle JniJavaBridge::call(const JavaHandle& targetHandle, bool isStatic, std::string_view name,
                               std::string_view signature, const std::vector<JavaArg>& args, Return kind) {
  const std::string call = std::string(name) + std::string(signature);
  JNIEnv* e = env(call);
  JniObject& owner = target(targetHandle, vm_, call);
  if (isStatic && !owner.isClass()) fail(call, "the handle is not a class");
  // Constructors and class initialisers are not methods to call on a handle.
  if (!isPlainName(name) || name.front() == '<') fail(call, "not a method name");

  // Room for the class, one array or text and one parameter class per
  // argument, the result, and an exception with its description.
  if (args.size() > 255) fail(call, "too many arguments");
  // Two arguments ask for 2 * 2 + 8 = 12 references.
  LocalFrame frame(e, static_cast<jint>(2 * args.size() + 8));
  if (!frame.pushed()) fail(call, takeException(e, toString_));

  // The first call with a given name and signature looks the method up; later calls on the same
  // handle reuse the entry.
  Method* method = owner.find(name, signature, isStatic);
  if (!method) {
    Signature parsed;
    if (!parseSignature(signature, parsed)) fail(call, "malformed signature");
    const std::string nameText(name);
    const std::string signatureText(signature);
    jmethodID id = nullptr;
    if (isStatic) {
      id = e->GetStaticMethodID(static_cast<jclass>(owner.ref()), nameText.c_str(), signatureText.c_str());
    } else {
      // For a handle to a class this is java.lang.Class itself, so an instance call reaches
      // methods such as getName.
      jclass cls = e->GetObjectClass(owner.ref());
      id = e->GetMethodID(cls, nameText.c_str(), signatureText.c_str());
    }
    if (e->ExceptionCheck() || !id) fail(call, takeException(e, toString_));
    auto entry = std::make_unique<Method>();
    entry->name = nameText;
    entry->signature = signatureText;
    entry->isStatic = isStatic;
    entry->id = id;
    // The parameter classes stay unresolved until an object argument needs them.
    for (std::string& p : parsed.params) entry->params.push_back(Param{std::move(p), nullptr});
    entry->result = std::move(parsed.result);
    // Stored only once the id is found, so a failed lookup leaves nothing behind and is tried
    // afresh next time.
    method = owner.add(std::move(entry));
  }

  // Checked for remembered methods too, since the same entry can be reached through either the
  // void or the object call. The Call...Method function must agree with the real return type.
  if (kind == Return::Void ? method->result != "V" : !isReference(method->result)) {
    fail(call, kind == Return::Void ? "the method returns a value" : "the method returns no object");
  }
  // Java reads as many values as the signature names, so a shorter list would be read past its
  // end.
  if (args.size() != method->params.size()) fail(call, "wrong number of arguments");

  std::vector<jvalue> values(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    Param& param = method->params[i];
    const JavaArg& arg = args[i];
    if (!fits(arg, param.descriptor)) {
      fail(call, "argument " + std::to_string(i + 1) + " does not fit " + param.descriptor);
    }
    jvalue& v = values[i];
    if (const auto* l = std::get_if<std::int64_t>(&arg)) {
      v.j = static_cast<jlong>(*l);
    } else if (const auto* n = std::get_if<std::int32_t>(&arg)) {
      v.i = static_cast<jint>(*n);
    } else if (const auto* ls = std::get_if<std::vector<std::int64_t>>(&arg)) {
      if (ls->size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) {
        fail(call, "array too long");
      }
      const auto length = static_cast<jsize>(ls->size());
      jlongArray array = e->NewLongArray(length);
      if (e->ExceptionCheck() || !array) fail(call, takeException(e, toString_));
      // jlong and std::int64_t can be different types of the same size, so the values are copied
      // and the pointer is not cast.
      std::vector<jlong> copy(ls->begin(), ls->end());
      e->SetLongArrayRegion(array, 0, length, copy.data());
      if (e->ExceptionCheck()) fail(call, takeException(e, toString_));
      v.l = array;
    } else if (const auto* ns = std::get_if<std::vector<std::int32_t>>(&arg)) {
      if (ns->size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) {
        fail(call, "array too long");
      }
      const auto length = static_cast<jsize>(ns->size());
      jintArray array = e->NewIntArray(length);
      if (e->ExceptionCheck() || !array) fail(call, takeException(e, toString_));
      std::vector<jint> copy(ns->begin(), ns->end());
      e->SetIntArrayRegion(array, 0, length, copy.data());
      if (e->ExceptionCheck()) fail(call, takeException(e, toString_));
      v.l = array;
    } else if (const auto* s = std::get_if<std::string>(&arg)) {
      // NewString takes UTF-16 with a length, so characters beyond the BMP and embedded zeros
      // arrive intact.
      const std::vector<jchar> chars = utf16FromUtf8(*s);
      if (chars.size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) {
        fail(call, "text too long");
      }
      jstring text = e->NewString(chars.data(), static_cast<jsize>(chars.size()));
      if (e->ExceptionCheck() || !text) fail(call, takeException(e, toString_));
      v.l = text;
    } else {
      const JavaHandle& handle = std::get<JavaHandle>(arg);
      if (!handle) {
        v.l = nullptr;  // Java's null
      } else {
        auto* object = dynamic_cast<JniObject*>(handle.get());
        if (!object || object->vm() != vm_) {
          fail(call, "argument " + std::to_string(i + 1) + " does not belong to this bridge");
        }
        if (!param.cls) {
          const std::string className = classNameOf(param.descriptor);
          jclass cls = e->FindClass(className.c_str());
          if (e->ExceptionCheck() || !cls) fail(call, takeException(e, toString_));
          // Global because the entry outlives this call's frame; the handle's destructor releases
          // it.
          param.cls = static_cast<jclass>(e->NewGlobalRef(cls));
          if (!param.cls) fail(call, "out of global references");
        }
        // JNI would accept an object of the wrong class unnoticed, so the class is tested before
        // the reference goes into the argument list.
        if (e->IsInstanceOf(object->ref(), param.cls) != JNI_TRUE) {
          fail(call, "argument " + std::to_string(i + 1) + " is not a " + param.descriptor);
        }
        // Borrowed from the handle, which args keeps alive until the call returns.
        v.l = object->ref();
      }
    }
  }

  const jvalue* argv = values.empty() ? nullptr : values.data();
  jobject result = nullptr;
  if (kind == Return::Void) {
    e->CallVoidMethodA(owner.ref(), method->id, argv);
  } else if (isStatic) {
    result = e->CallStaticObjectMethodA(static_cast<jclass>(owner.ref()), method->id, argv);
  } else {
    result = e->CallObjectMethodA(owner.ref(), method->id, argv);
  }
  // Comes before any use of result, which has no meaning when the method threw.
  if (e->ExceptionCheck()) fail(call, takeException(e, toString_));
  // Still inside the frame, so the local result is valid while its global reference is made. A
  // void call or a returned null gives an empty handle.
  return makeHandle(e, vm_, result, classClass_, call);
}

}  // namespace sf
