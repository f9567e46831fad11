/*
 * Builds the device model and operating-system texts. Each getter looks first at its override,
 * then asks the platform half chosen at compile time: Android system properties or uname. Nothing
 * is cached, so the texts are made anew on each call. The two formatters take the properties as an
 * argument and compile on either platform.
 */
#include "engine/android/platform_info.h"

#include <optional>
#include <utility>

#if defined(__ANDROID__)
#include <sys/system_properties.h>
#else
#include <sys/utsname.h>
#endif

namespace sf {

namespace {

// An optional, not a plain string, so that an override set to empty text still counts as set. The
// function-local static is built on first use, whatever the order of static initialisation.
std::optional<std::string>& modelOverride() {
  static std::optional<std::string> value;
  return value;
}
std::optional<std::string>& descriptionOverride() {
  static std::optional<std::string> value;
  return value;
}

#if defined(__ANDROID__)
std::string systemProperty(const char* name) {
  char value[PROP_VALUE_MAX] = {};
  const int length = __system_property_get(name, value);
  // A missing property has length 0 and becomes an empty string, which the formatters accept.
  return length > 0 ? std::string(value, static_cast<std::size_t>(length)) : std::string();
}

AndroidBuildProperties readBuildProperties() {
  AndroidBuildProperties p;
  p.manufacturer = systemProperty("ro.product.manufacturer");
  p.model = systemProperty("ro.product.model");
  p.release = systemProperty("ro.build.version.release");
  p.sdk = systemProperty("ro.build.version.sdk");
  p.buildId = systemProperty("ro.build.id");
  p.incremental = systemProperty("ro.build.version.incremental");
  return p;
}

std::string platformDeviceModel() { return androidDeviceModel(readBuildProperties()); }
std::string platformDescription() { return androidOperatingSystemDescription(readBuildProperties()); }
#else
std::string platformDeviceModel() {
  utsname names{};
  if (uname(&names) != 0) {
    return "Desktop";
  }
  return std::string("Desktop ") + names.machine;
}
std::string platformDescription() {
  utsname names{};
  if (uname(&names) != 0) {
    return "Unknown OS";
  }
  return std::string(names.sysname) + " " + names.release;
}
#endif

}  // namespace

// Joins with a space only when both parts exist, so "Google" with an empty model gives "Google",
// with no trailing space.
std::string androidDeviceModel(const AndroidBuildProperties& properties) {
  if (properties.manufacturer.empty()) {
    return properties.model;
  }
  if (properties.model.empty()) {
    return properties.manufacturer;
  }
  return properties.manufacturer + " " + properties.model;
}

// Empty properties leave the punctuation standing: with none set the text is "Android OS  / API-
// (/)".
std::string androidOperatingSystemDescription(const AndroidBuildProperties& properties) {
  return "Android OS " + properties.release + " / API-" + properties.sdk + " (" + properties.buildId + "/" +
         properties.incremental + ")";
}

std::string deviceModel() {
  if (modelOverride()) {
    return *modelOverride();
  }
  return platformDeviceModel();
}

std::string operatingSystemDescription() {
  if (descriptionOverride()) {
    return *descriptionOverride();
  }
  return platformDescription();
}

void setDeviceModel(std::string model) { modelOverride() = std::move(model); }
void setOperatingSystemDescription(std::string description) { descriptionOverride() = std::move(description); }
void clearPlatformInfoOverrides() {
  modelOverride().reset();
  descriptionOverride().reset();
}

}  // namespace sf
