#pragma once
// The effect player: one-shot clips by index.

#include <cstdint>
#include <string>
#include <vector>

#include "game/feedback/sound_manager_base.h"

namespace sf::game {

class SFXManager final : public SoundManagerBase<SFXManager> {
 public:
  std::vector<std::string> clip_list;

  void fields(FieldVisitor& v) override;
  void onCreate() override;

  void PlayClip(std::int32_t index);
  static void Play(std::int32_t index);
};

}  // namespace sf::game
