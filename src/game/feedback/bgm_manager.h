#pragma once
// The music player: plays clip 0 of its list on creation, looping.

#include <cstdint>
#include <string>
#include <vector>

#include "game/feedback/sound_manager_base.h"

namespace sf::game {

class BGMManager final : public SoundManagerBase<BGMManager> {
 public:
  std::vector<std::string> bgm_clip_list;

  void fields(FieldVisitor& v) override;
  void onCreate() override;

  void PlayBgm(std::int32_t index);
  static void PlayBgmClip(std::int32_t index);
};

}  // namespace sf::game
