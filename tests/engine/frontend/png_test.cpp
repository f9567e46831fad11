#include "engine/frontend/png.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sf::frontend {
namespace {

// A 1 x 1 RGBA picture: signature, IHDR, one IDAT, IEND (CRCs are not checked).
const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
const std::string kHeader("\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 25);
const std::string kData("\0\0\0\x0dIDATx\x9c\x63\xe0\x12\x91\xd3\0\0\0\xcd\0\x65\x6a\x99\x84\x42", 25);
const std::string kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
const std::string kEmptyData("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);

TEST(Png, AnEmptyDataChunkIsPassedOver) {
  for (const std::string& file : {kSignature + kHeader + kData + kEnd, kSignature + kHeader + kEmptyData + kData + kEnd,
                                  kSignature + kHeader + kData + kEmptyData + kEnd}) {
    Picture p;
    std::string error;
    ASSERT_TRUE(decodePng(file, "a.png", p, &error)) << error;
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.height, 1);
    EXPECT_EQ(p.rgba, (std::vector<std::uint8_t>{10, 20, 30, 40}));
  }
}

struct Refused {
  const char* name;
  std::string file;
  const char* message;
};

// Each found by fuzzing: a chunk longer than the file made the decoder ask
// for gigabytes, a file cut inside a chunk's frame gave memcpy a null
// pointer, an unknown chunk's name (with a line break) broke the error line.
TEST(Png, DamagedFilesAreRefusedInOneLine) {
  const Refused cases[] = {
      {"chunk longer than the file", kSignature + kHeader + std::string("\x7f\0\0\0IDATx", 9),
       "picture a.png: a chunk runs past the end of the file"},
      {"cut inside a chunk's frame", kSignature + kHeader + std::string("\0\0\0\0IDAT\x35", 9),
       "picture a.png: a chunk runs past the end of the file"},
      {"unknown chunk named with a line break",
       kSignature + kHeader + std::string("\0\0\0\x01IDA\n\0\0\0\0\0", 13) + kData + kEnd,
       "picture a.png: IDA\\x0a PNG chunk not known"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p;
    std::string error;
    EXPECT_FALSE(decodePng(c.file, "a.png", p, &error));
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace sf::frontend
