#pragma once
// 16-bit PCM WAV files: reading a clip's samples, and writing a mix.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/content.h"

namespace sf {

// A clip's samples, mono, 16-bit: a sample's value is kFromPcm times it
// ([-1, 1)). A stereo pair is averaged, rounded down when it is odd.
struct PcmClip {
  static constexpr float kFromPcm = 1.0f / 32768.0f;
  int rate = 0;
  std::vector<std::int16_t> samples;
};

// Reads a RIFF WAV of 16-bit PCM, mono or stereo (averaged to mono). False
// with a one-line reason for anything else (another format, a cut file).
bool decodeWav(const SoundBytes& bytes, PcmClip& out, std::string* error);

// Writes a 16-bit stereo PCM WAV as it goes: the header's sizes are set when
// it is closed. Every failure (the folder missing, a full disk) is kept as
// a one-line error naming the file, and close() reports it.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool open(const std::string& path, int rate, std::string* error);
  bool isOpen() const { return file_ != nullptr; }
  // `frames` stereo frames (left, right interleaved).
  void write(const std::int16_t* interleaved, std::size_t frames);
  // Finishes the file; false with the first error met since open().
  bool close(std::string* error);
  std::uint64_t framesWritten() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  std::uint64_t frames_ = 0;
};

}  // namespace sf
