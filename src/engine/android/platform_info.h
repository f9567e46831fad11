#pragma once
// Facts about the device the game runs on. On Android they come from the
// system's build properties; on the desktop from the machine (uname). Tests
// and the platform layer can override them; an override wins until cleared.

#include <string>

namespace sf {

// The device model text (on a phone, for example "Google Pixel 7"; on the
// desktop "Desktop x86_64").
std::string deviceModel();
// The operating-system description. On Android it has the form
// "Android OS 13 / API-33 (TQ3A.230901.001/10750268)"; on the desktop it is
// the kernel's name and release, for example "Linux 6.1.0-18-amd64".
std::string operatingSystemDescription();

void setDeviceModel(std::string model);
void setOperatingSystemDescription(std::string description);
void clearPlatformInfoOverrides();

// The Android build properties the texts are made from (ro.product.manufacturer,
// ro.product.model, ro.build.version.release, ro.build.version.sdk, ro.build.id,
// ro.build.version.incremental).
struct AndroidBuildProperties {
  std::string manufacturer;
  std::string model;
  std::string release;
  std::string sdk;
  std::string buildId;
  std::string incremental;
};
// "<manufacturer> <model>", or whichever of the two is not empty.
std::string androidDeviceModel(const AndroidBuildProperties& properties);
// "Android OS <release> / API-<sdk> (<buildId>/<incremental>)".
std::string androidOperatingSystemDescription(const AndroidBuildProperties& properties);

}  // namespace sf
