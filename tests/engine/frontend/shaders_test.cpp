// Every shader, with the header each context gets, checked by the reference
// compiler (glslangValidator, Debian's glslang-tools): as GLSL ES 3.00, as the
// phones compile it, and as GLSL 3.30 core, as the desktop does. A driver is
// lenient where the language is not; this is the strict reading.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/frontend/programs.h"
#include "engine/frontend/shaders.h"

namespace sf::frontend {
namespace {

// Runs a shell command; its exit status and what it printed.
int runCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  return ::pclose(p);
}

TEST(Shaders, EveryShaderIsValidGlslEs300AndGlsl330Core) {
  std::string out;
  if (runCommand("command -v glslangValidator", out) != 0)
    GTEST_SKIP() << "glslangValidator is not installed (scripts/install-deps.sh installs glslang-tools)";
  const std::filesystem::path dir = std::filesystem::path(SF_BINARY_DIR) / "shaders";
  std::filesystem::create_directories(dir);
  int checked = 0;
  for (const shaders::ProgramBodies& program : shaders::kPrograms) {
    for (bool fragment : {false, true}) {
      for (bool gles : {true, false}) {
        // The stage comes from the file's ending.
        const std::string file =
            (dir / (std::string(program.name) + (gles ? "_es" : "_core") + (fragment ? ".frag" : ".vert"))).string();
        std::ofstream(file) << shaderSource(fragment ? program.fragment : program.vertex, gles, program.defines);
        EXPECT_EQ(runCommand("glslangValidator '" + file + "'", out), 0) << file << ":\n" << out;
        ++checked;
      }
    }
  }
  // Nine programs: lit five ways, sky, smoothing, flat, outline.
  EXPECT_EQ(checked, 36);
}

// The check can fail: a body that is fine on a lenient desktop driver but not
// in GLSL ES (an implicit int-to-float conversion) is refused.
TEST(Shaders, TheValidatorRefusesWhatGlslEsForbids) {
  std::string out;
  if (runCommand("command -v glslangValidator", out) != 0) GTEST_SKIP() << "glslangValidator is not installed";
  const std::filesystem::path file = std::filesystem::path(SF_BINARY_DIR) / "shaders" / "implicit_es.frag";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << shaderSource("out vec4 c;\nvoid main() { float x = 1; c = vec4(x); }\n", true);
  EXPECT_NE(runCommand("glslangValidator '" + file.string() + "'", out), 0) << out;
}

}  // namespace
}  // namespace sf::frontend
