#include "common/common.h"

#include "engine/audio.h"
#include "engine/settings.h"
#include "store/setting_keys.h"

void Common::updateSound() {
    bool soundOn =
        engine::Settings::instance().getBool(setting::kSoundOn, setting::kSoundOnDefault);
    float volume = soundOn ? 1.0f : 0.0f;
    // Both keep playing at volume 0 so that switching back on resumes them where they are.
    engine::Audio::instance().setEffectsVolume(volume);
    engine::Audio::instance().setMusicVolume(volume);
}
