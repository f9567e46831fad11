#pragma once
// The game's sounds, synthesised at start-up (there are no sound files):
//   "music"  a short looping tune (about 9.6 s; "bgm" is the same clip)
//   "click"  a button tick
//   "impact" a soft thump for landings and hits
//   "coin"   a two-note chime
//   "whoosh" a rising rush of air for the launch
// Each is a mono 16-bit WAV file in memory, so the mixer loads it like any
// other clip. The same name always gives the same bytes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace sf::frontend {

constexpr int kClipSampleRate = 22050;

// The canonical name of a clip ("bgm" -> "music"), or "" when unknown.
std::string_view canonicalClipName(std::string_view name);
// The WAV bytes of a known clip; empty for an unknown name.
std::vector<std::uint8_t> synthesizeClip(std::string_view name);

}  // namespace sf::frontend
