/*
 * Backs Java calls when no real bridge is installed: the member calls here throw JavaNullReference
 * with the member's name, whatever handle they get. javaBridge() picks the target on each call, so
 * a bridge set later takes effect at once.
 */
#include "engine/android/java_bridge.h"

#include <string>

namespace sf {

namespace {
// The noreturn mark lets the handle-returning callers end without a return statement.
[[noreturn]] void nullTarget(std::string_view what) {
  throw JavaNullReference("Object reference not set to an instance of an object (" + std::string(what) + ")");
}
NullJavaBridge g_null;
JavaBridge* g_bridge = nullptr;
}  // namespace

JavaHandle NullJavaBridge::getStaticObjectField(const JavaHandle&, std::string_view name, std::string_view) {
  nullTarget(name);
}
JavaHandle NullJavaBridge::callObjectMethod(const JavaHandle&, std::string_view name, std::string_view,
                                            const std::vector<JavaArg>&) {
  nullTarget(name);
}
void NullJavaBridge::callVoidMethod(const JavaHandle&, std::string_view name, std::string_view,
                                    const std::vector<JavaArg>&) {
  nullTarget(name);
}
JavaHandle NullJavaBridge::callStaticObjectMethod(const JavaHandle&, std::string_view name, std::string_view,
                                                  const std::vector<JavaArg>&) {
  nullTarget(name);
}

JavaBridge& javaBridge() { return g_bridge ? *g_bridge : g_null; }
// Stores the bare pointer without owning it; passing null brings g_null back.
void setJavaBridge(JavaBridge* bridge) { g_bridge = bridge; }

}  // namespace sf
