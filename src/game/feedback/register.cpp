/*
 * Enters the sound and vibration components in the engine's type table under their names.
 */
#include "engine/core/scene.h"
#include "game/feedback/register.h"
#include "game/feedback/audio_manager.h"
#include "game/feedback/sound_players.h"
#include "game/feedback/switch_button_ui.h"
#include "game/feedback/vibrator_manager.h"

namespace sf::game {

// SwitchButtonUI is absent because it is abstract; only its two concrete buttons can be created.
void registerFeedbackComponents() {
  ComponentTypes::add<AudioManager>("AudioManager");
  ComponentTypes::add<BGMManager>("BGMManager");
  ComponentTypes::add<SFXManager>("SFXManager");
  ComponentTypes::add<SoundBtnUI>("SoundBtnUI");
  ComponentTypes::add<VibratorManager>("VibratorManager");
  ComponentTypes::add<VibratorBtnUI>("VibratorBtnUI");
}

}  // namespace sf::game
