// The offline reward claimed in the first frames of the main scene: a click
// that comes before the money and the offer are read is refused (the claim
// button is not interactable yet) and takes nothing away; from the second
// frame on the claim adds the offer to the stored money. An hour away at
// level 1 offers 876 coins.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_exe.h"

namespace {

using namespace sf::test;

struct EarlyClaim {
  const char* name;
  const char* script;
  const char* money;    // TotalMoney after the session
  const char* refusal;  // on standard error, or empty
};

void PrintTo(const EarlyClaim& c, std::ostream* os) { *os << c.name; }

class FirstFrameClaim : public ::testing::TestWithParam<EarlyClaim> {};

TEST_P(FirstFrameClaim, NeverAddsToMoneyNotYetRead) {
  TempDir data;
  const std::string store = "store --data-dir " + data.str() + "/save ";
  ASSERT_EQ(run(store + "set TotalMoney 100000").exitCode, 0);
  ASSERT_EQ(run(store + "set-text TheLastRunTime \"3/3/2024 13:5:9\"").exitCode, 0);
  ASSERT_EQ(run(store + "set IsFirstTimeRun 1").exitCode, 0);
  std::ofstream(data.str() + "/claim.txt") << GetParam().script;
  const Result r = run("--headless --log none --seconds 3 --now \"2024-03-03 14:05:09\" --data-dir " + data.str() +
                       "/save --script " + data.str() + "/claim.txt");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  if (*GetParam().refusal != '\0') EXPECT_THAT(r.err, ::testing::HasSubstr(GetParam().refusal));
  else EXPECT_EQ(r.err, "");
  EXPECT_EQ(run(store + "get TotalMoney").out, std::string(GetParam().money) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFrameClaim,
    ::testing::Values(EarlyClaim{"InTheFirstFrame", "0 click ClaimButton\n", "100000",
                                 "script line 1: click ClaimButton: the button is not interactable"},
                      EarlyClaim{"InTheSecondFrame", "0.0166667 click ClaimButton\n", "100876", ""},
                      EarlyClaim{"RefusedFirstThenClaimed", "0 click ClaimButton\n0.5 click ClaimButton\n", "100876",
                                 "script line 1: click ClaimButton: the button is not interactable"},
                      // The claim pays once: a second click finds the button used up.
                      EarlyClaim{"TwiceFromTheSecondFrame", "0.0166667 click ClaimButton\n0.5 click ClaimButton\n",
                                 "100876", "script line 2: click ClaimButton: the button is not interactable"}),
    [](const ::testing::TestParamInfo<EarlyClaim>& c) { return std::string(c.param.name); });

}  // namespace
