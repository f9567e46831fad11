#pragma once
// Facts about the device the game runs on. On Android they come from the Java
// side; on the desktop from the machine. Tests can override them.

#include <string>

namespace sf {

// The device model text (on a phone, for example "Pixel 7").
std::string deviceModel();
// The operating-system description. On Android it has the form
// "Android OS 13 / API-33 (...)".
std::string operatingSystemDescription();

// Overrides for tests and for the platform layer; an empty optional-like
// reset is done with clearPlatformInfoOverrides().
void setDeviceModel(std::string model);
void setOperatingSystemDescription(std::string description);
void clearPlatformInfoOverrides();

}  // namespace sf
