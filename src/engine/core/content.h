#pragma once
// Pictures and sound clips as content: the game says at start-up what each
// name is, and the front end makes it the first time something shows or
// plays that name. A name stands for either a function that makes it (a
// picture painted in code, a sound composed in code) or a file under the
// content folder (assets/: a PNG picture, a sound file SDL_mixer reads).
//
//   pictures().add("badge", [] { return paintPicture(64, ...); });
//   pictures().addFile("logo", "pictures/logo.png");
//   soundClips().add("beep", [] { return encodeWav(22050, samples); });
//   soundClips().alias("theme", "tune");
//
// The registries are the process's, like the component types: fill them once
// before the first frame is drawn; adding a name again replaces it.
// Everything here is plain data; decoding files is the front end's work.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

// A picture: RGBA8 rows from the top, straight alpha.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // Nine-slice border in pixels (0: stretched whole). Corners keep their
  // shape when the widget is stretched.
  int border = 0;
};

// Name -> how to make a T: a function, or a file under the content folder.
template <class T>
class ContentRegistry {
 public:
  struct Entry {
    std::string name;         // the entry's own name (aliases resolved)
    std::function<T()> make;  // set for made content
    std::string file;         // set for a file, relative to contentFolder()
  };

  void add(std::string name, std::function<T()> make) {
    aliases_.erase(name);
    entries_[name] = Entry{name, std::move(make), {}};
  }
  void addFile(std::string name, std::string file) {
    aliases_.erase(name);
    entries_[name] = Entry{name, {}, std::move(file)};
  }
  // `name` stands for the entry `target` (which may be added later).
  void alias(std::string name, std::string target) {
    entries_.erase(name);
    aliases_[std::move(name)] = std::move(target);
  }
  // The entry for `name`, through at most one alias; null when unknown.
  const Entry* find(std::string_view name) const {
    std::string key(name);
    if (auto a = aliases_.find(key); a != aliases_.end()) key = a->second;
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // Every entry's name and every alias, in name order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [n, e] : entries_) out.push_back(n);
    for (const auto& [n, t] : aliases_) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
  }
  void clear() {
    entries_.clear();
    aliases_.clear();
  }

 private:
  std::map<std::string, Entry, std::less<>> entries_;
  std::map<std::string, std::string, std::less<>> aliases_;
};

// Sound clips are the bytes of a sound file (WAV, or anything SDL_mixer reads).
using SoundBytes = std::vector<std::uint8_t>;

class SoundClipRegistry : public ContentRegistry<SoundBytes> {
 public:
  // What an unknown clip name plays: `looping` on a looping source,
  // `oneShot` otherwise; empty names play nothing.
  void setFallbacks(std::string looping, std::string oneShot) {
    loopingFallback_ = std::move(looping);
    oneShotFallback_ = std::move(oneShot);
  }
  // The entry `name` plays: its own, or the fallback's when it is unknown.
  const Entry* resolve(std::string_view name, bool looping) const {
    if (const Entry* e = find(name)) return e;
    return find(looping ? loopingFallback_ : oneShotFallback_);
  }

 private:
  std::string loopingFallback_, oneShotFallback_;
};

// The process's registries.
ContentRegistry<Picture>& pictures();
SoundClipRegistry& soundClips();

// The folders that content files are relative to, searched in order: the
// game's assets/, then what the build made from them (pictures rendered from
// drawings); set by the executable. A file path that is absolute is used as
// it is.
const std::string& contentFolder();  // the first folder ("" when none)
const std::vector<std::string>& contentFolders();
void setContentFolder(std::string folder);  // the only folder from now on
void addContentFolder(std::string folder);  // one more, searched after the others
// The file in the first folder that has it; when none has it, where it would
// be in the first folder (so that the error names a path).
std::string contentPath(const std::string& file);
// True when `file` is in one of the folders (or, absolute, exists).
bool contentExists(const std::string& file);

// --- Tools for content made in code ---

// Paints a size x size picture from a function of the pixel centre in
// [-1, 1]^2 (y up) returning a colour and a coverage; the coverage is
// supersampled 4x4, so edges come out smooth.
struct PaintColor {
  float r, g, b, a;
};
Picture paintPicture(int size, const std::function<PaintColor(float, float)>& fn, int border = 0);
// Signed distance from (u, v) to a box of half-width `half` with corners
// rounded by `radius` (negative inside).
float roundedBoxDistance(float u, float v, float half, float radius);
// White where `inside`, clear elsewhere.
inline PaintColor whiteWhere(bool inside) { return {1, 1, 1, inside ? 1.0f : 0.0f}; }

// A mono 16-bit PCM WAV file of `samples` at `sampleRate` samples a second.
SoundBytes encodeWav(int sampleRate, const std::vector<std::int16_t>& samples);

}  // namespace sf
