// Files the game is given to read at start (the scene, the script, the models
// the scene names) that are not regular files of a sensible size: each is
// refused at once, before a byte is read, with one line and exit code 2. A
// pipe with no writer must not block the game, /dev/zero must not fill the
// memory.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/input_file.h"
#include "run_exe.h"

#if defined(__SANITIZE_ADDRESS__)
#define SF_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SF_SANITIZED 1
#endif
#endif
#ifndef SF_SANITIZED
#define SF_SANITIZED 0
#endif

namespace {

using namespace sf::test;

struct RefusedFile {
  const char* name;
  const char* args;     // @DATA the scratch folder, @SCENE a good scene
  const char* message;  // what the error line must say
};

void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.name; }

class InputFiles : public ::testing::TestWithParam<RefusedFile> {};

// A scene whose one object's mesh is the model file `file` in models/.
void writeModelScene(const std::string& path, const std::string& file) {
  std::ofstream(path)
      << R"({"objects": [{"name": "Giant", "components": [{"type": "MeshRenderer", "fields": {"mesh": ")" << file
      << R"("}}]}]})";
}

TEST_P(InputFiles, AreRefusedAtOnceWithOneLineAndExitCodeTwo) {
  TempDir data;
  const std::string d = data.str();
  std::filesystem::create_directories(d + "/folder");
  ASSERT_EQ(::mkfifo((d + "/pipe").c_str(), 0600), 0);
  // One byte over the cap, without the disk: a file with a hole.
  {
    std::ofstream big(d + "/big");
    big.seekp(static_cast<std::streamoff>(sf::kMaxInputFileBytes));
    big.put('\n');
  }
  std::filesystem::create_directories(d + "/scenes");
  std::filesystem::create_directories(d + "/models/folder.glb");
  ASSERT_EQ(::mkfifo((d + "/models/pipe.glb").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((d + "/models/pipe.bin").c_str(), 0600), 0);
  std::ofstream(d + "/models/buffer.gltf")
      << R"({"asset": {"version": "2.0"}, "buffers": [{"uri": "pipe.bin", "byteLength": 12}]})";
  writeModelScene(d + "/scenes/folder_model.json", "folder.glb");
  writeModelScene(d + "/scenes/pipe_model.json", "pipe.glb");
  writeModelScene(d + "/scenes/pipe_buffer.json", "buffer.gltf");

  auto filled = [&](std::string text) {
    for (std::string key : {"@DATA", "@SCENE"})
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
        text.replace(at, key.size(), key == "@DATA" ? d : kData + "/driver_scene.json");
    return text;
  };
  // A game that blocks or reads without end is stopped, and the case fails
  // on its exit code. A plain build also gets an address-space limit so that
  // reading /dev/zero cannot take the machine's memory (the sanitizers'
  // shadow memory needs more address space than any limit allows).
  std::string guard = "timeout -s KILL 30 ";
#if !SF_SANITIZED
  if (std::string(SF_EMULATOR).empty()) guard = "ulimit -v 4000000; " + guard;
#endif
  const Result r = run(filled(GetParam().args) + " --data-dir " + d + "/save", guard);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_THAT(r.err, ::testing::HasSubstr(filled(GetParam().message)));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFiles,
    ::testing::Values(
        RefusedFile{"SceneFolder", "--headless --scene @DATA/folder", "scene file @DATA/folder is a folder"},
        RefusedFile{"ScenePipe", "--headless --scene @DATA/pipe", "scene file @DATA/pipe is a pipe"},
        RefusedFile{"SceneDevice", "--headless --scene /dev/zero", "scene file /dev/zero is a device"},
        RefusedFile{"SceneTooLarge", "--headless --scene @DATA/big", "scene file @DATA/big is 67108865 bytes"},
        RefusedFile{"SceneMissing", "--headless --scene @DATA/none.json", "scene file @DATA/none.json: no such file"},
        RefusedFile{"ScriptFolder", "--headless --scene @SCENE --script @DATA/folder",
                    "--script: @DATA/folder is a folder"},
        RefusedFile{"ScriptPipe", "--headless --scene @SCENE --script @DATA/pipe", "--script: @DATA/pipe is a pipe"},
        RefusedFile{"ScriptDevice", "--headless --scene @SCENE --script /dev/zero", "--script: /dev/zero is a device"},
        RefusedFile{"ScriptTooLarge", "--headless --scene @SCENE --script @DATA/big",
                    "--script: @DATA/big is 67108865 bytes"},
        RefusedFile{"ModelFolder", "--headless --scene @DATA/scenes/folder_model.json", "folder.glb is a folder"},
        RefusedFile{"ModelPipe", "--headless --scene @DATA/scenes/pipe_model.json", "pipe.glb is a pipe"},
        RefusedFile{"ModelBufferPipe", "--headless --scene @DATA/scenes/pipe_buffer.json", "pipe.bin is a pipe"}),
    [](const ::testing::TestParamInfo<RefusedFile>& c) { return std::string(c.param.name); });

}  // namespace
