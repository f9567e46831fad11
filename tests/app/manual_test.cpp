// The manual page (cmake/packaging/springfling.6, installed as
// share/man/man6/springfling.6.gz) describes every option the program's own
// help lists, and every command of the store tool.

#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "run_exe.h"

namespace sf::cli {
namespace {

// The page's text with roff's escaped hyphens ("\-") made plain.
std::string manualText() {
  std::string page = test::readFile(std::string(SF_SOURCE_DIR) + "/cmake/packaging/springfling.6");
  std::string plain;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') continue;
    plain += page[i];
  }
  return plain;
}

std::string helpText() {
  const char* argv[] = {"springfling", "--help"};
  return parseCommandLine(2, argv).text;
}

TEST(Manual, DescribesEveryOptionOfTheHelpAndEveryStoreCommand) {
  const std::string manual = manualText();
  ASSERT_FALSE(manual.empty());
  const std::string help = helpText();
  const std::regex option("(^|[ ,])(--?[a-z][a-z0-9-]*)");
  std::set<std::string> options;
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) options.insert((*it)[2]);
  EXPECT_GE(options.size(), 15u) << help;
  for (const std::string& o : options) {
    // An option the page describes starts a tagged paragraph: ".B --x" or ".BI --x ..." or ".BR -h ", " --help".
    const std::regex described("\n\\.(B|BI|BR) [^\n]*" + o + "([ \n\"])");
    EXPECT_TRUE(std::regex_search(manual, described)) << o << " is not described in the manual page";
  }
  for (const char* command : {"list", "get", "set", "set-text", "delete", "clear"})
    EXPECT_TRUE(std::regex_search(manual, std::regex(std::string("\n\\.(B|BI) ") + command + "[ \n]")))
        << "store " << command;
  for (const char* section : {"OPTIONS", "KEYS", "ENVIRONMENT", "FILES", "EXIT STATUS"})
    EXPECT_NE(manual.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
}

}  // namespace
}  // namespace sf::cli
