/*
 * Checks the device model and system description texts from three sources: uname on a desktop,
 * explicit overrides, and Android build properties. Overrides are process-wide, so the fixture
 * clears them after each test to keep them from leaking into the next.
 */
#include "engine/android/platform_info.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

namespace sf {
namespace {

class PlatformInfo : public ::testing::Test {
 protected:
  void TearDown() override { clearPlatformInfoOverrides(); }
};

TEST_F(PlatformInfo, DesktopTextsComeFromTheMachine) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(deviceModel(), std::string("Desktop ") + names.machine);
  EXPECT_EQ(operatingSystemDescription(), std::string(names.sysname) + " " + names.release);
}

TEST_F(PlatformInfo, OverridesWinUntilCleared) {
  // The machine's own texts are read before any override is set, to compare with what returns
  // after clearing.
  const std::string machineModel = deviceModel();
  const std::string machineDescription = operatingSystemDescription();
  setDeviceModel("iPad7,5");
  setOperatingSystemDescription("Android OS 8.0.0 / API-26 (OPR6/4631114)");
  EXPECT_EQ(deviceModel(), "iPad7,5");
  EXPECT_EQ(operatingSystemDescription(), "Android OS 8.0.0 / API-26 (OPR6/4631114)");
  // An empty override is an override too.
  setDeviceModel("");
  EXPECT_EQ(deviceModel(), "");
  clearPlatformInfoOverrides();
  EXPECT_EQ(deviceModel(), machineModel);
  EXPECT_EQ(operatingSystemDescription(), machineDescription);
}

TEST_F(PlatformInfo, AndroidTextsAreBuiltFromBuildProperties) {
  AndroidBuildProperties p{"Google", "Pixel 7", "13", "33", "TQ3A.230901.001", "10750268"};
  EXPECT_EQ(androidDeviceModel(p), "Google Pixel 7");
  EXPECT_EQ(androidOperatingSystemDescription(p), "Android OS 13 / API-33 (TQ3A.230901.001/10750268)");
  // An empty part takes its separating space with it, giving "Pixel 7" and not " Pixel 7"; the
  // same holds below for an empty model.
  p.manufacturer.clear();
  EXPECT_EQ(androidDeviceModel(p), "Pixel 7");
  p.manufacturer = "Lenovo";
  p.model.clear();
  EXPECT_EQ(androidDeviceModel(p), "Lenovo");
}

}  // namespace
}  // namespace sf
