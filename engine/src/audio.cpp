// Audio on SDL_mixer, with a null device that only records what was asked for.
#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

// Maps 0..1 to the mixer's 0..128, rounded to the nearest step: 0.7 gives 89.6 and so 90. Callers
// clamp the volume first.
int mixerVolume(float volume) {
    return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
}

float clampUnit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

// The state behind Audio. It owns the loaded music and the effect chunks, which exist only while
// the device is open; a null chunk in effects marks a file that failed to load. The volumes and
// the last-played records outlive close().
struct Audio::Impl {
    bool deviceOpen = false;  // false: the null device
    bool subsystemStarted = false;
    Mix_Music* music = nullptr;
    bool nullMusicPlaying = false;
    std::map<std::string, Mix_Chunk*> effects;
    std::set<std::string> reported;  // files already logged as unusable
    float musicVolume = 1;
    float effectsVolume = 1;
    std::string lastMusic;
    std::string lastEffect;
    int effectsPlayed = 0;
    // Music asked for while its file was still on its way: it starts when the file arrives.
    std::optional<std::pair<std::string, bool>> comingMusic;

    // The file's full path, or "" when it does not exist (logged once per name) or has not
    // arrived yet (`coming` set, nothing logged).
    std::string locate(const std::string& file, bool* coming = nullptr) {
        Files& files = Files::instance();
        std::string path = files.fullPathForName(file);
        if (path.empty()) {
            bool expected = files.expectedFileForName(file).has_value();
            if (coming != nullptr) {
                *coming = expected;
            }
            if (!expected) {
                reportOnce(file, "not found");
            }
        }
        return path;
    }

    // insert() reports whether the name is new, so a file is logged for its first problem only,
    // until open() clears the set.
    void reportOnce(const std::string& file, const char* why) {
        if (reported.insert(file).second) {
            log("Audio: cannot play %s: %s", file.c_str(), why);
        }
    }

    // Loads an effect on first use and keeps it until close(). A file still on its way is not put
    // in the map, so the next request looks for it again.
    Mix_Chunk* effect(const std::string& file) {
        auto found = effects.find(file);
        if (found != effects.end()) {
            return found->second;
        }
        bool coming = false;
        std::string path = locate(file, &coming);
        if (coming) {
            return nullptr;  // skipped this time: a late sound would be out of place
        }
        Mix_Chunk* chunk = nullptr;
        if (!path.empty()) {
            // We close the stream ourselves: the mixer leaks it when decoding fails.
            SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
            chunk = stream ? Mix_LoadWAV_RW(stream, 0) : nullptr;
            // Covers both a stream that did not open and a failed decode. The error text is read
            // before SDL_RWclose() has a chance to replace it.
            if (!chunk) {
                reportOnce(file, Mix_GetError());
            }
            if (stream) {
                SDL_RWclose(stream);
            }
        }
        effects[file] = chunk;  // a failure is remembered too: it is not retried every time
        return chunk;
    }

    void freeMusic() {
        if (music) {
            Mix_HaltMusic();
            Mix_FreeMusic(music);
            music = nullptr;
        }
    }
};

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

Audio::Audio() : impl_(std::make_unique<Impl>()) {
    Files::instance().addArrivalListener([this] {
        // Any arrival calls this, so it checks that the awaited file is the one now present. The
        // name and the flag are copied out, because playMusic() resets comingMusic and a reference
        // into it would dangle.
        if (impl_->comingMusic && Files::instance().isFileExist(impl_->comingMusic->first)) {
            auto [file, loop] = *impl_->comingMusic;
            playMusic(file, loop);
        }
    });
}

Audio::~Audio() {
    close();
}

void Audio::open(bool nullDevice) {
    // Closing first lets open() switch between the real and the null device without leaking the
    // earlier one.
    close();
    impl_->reported.clear();
    if (nullDevice) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("Audio: no audio subsystem (%s); using the null device", SDL_GetError());
        return;
    }
    impl_->subsystemStarted = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        log("Audio: cannot open the device (%s); using the null device", Mix_GetError());
        // Undoes the steps already taken, so that close() later finds nothing left to shut down.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl_->subsystemStarted = false;
        return;
    }
    impl_->deviceOpen = true;
    Mix_AllocateChannels(16);
    // Volumes may have been set while no device was open; they reach the mixer here.
    Mix_VolumeMusic(mixerVolume(impl_->musicVolume));
    Mix_Volume(-1, mixerVolume(impl_->effectsVolume));
}

bool Audio::usesNullDevice() const {
    return !impl_->deviceOpen;
}

void Audio::playMusic(const std::string& file, bool loop) {
    impl_->lastMusic = file;
    // The newest request wins: music still awaited from an earlier call must not start over this
    // one.
    impl_->comingMusic.reset();
    bool coming = false;
    std::string path = impl_->locate(file, &coming);
    if (coming) {
        impl_->comingMusic = {file, loop};
    }
    if (!impl_->deviceOpen) {
        // The null device counts music as playing when its file exists. Nothing advances it, so
        // even an unlooped track plays on until it is stopped, replaced or closed.
        impl_->nullMusicPlaying = !path.empty();
        return;
    }
    // The old track stops even when the new file is missing or still on its way.
    impl_->freeMusic();
    if (path.empty()) {
        return;
    }
    impl_->music = Mix_LoadMUS(path.c_str());
    if (!impl_->music) {
        impl_->reportOnce(file, Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixerVolume(impl_->musicVolume));
    // Mix_PlayMusic() counts plays, so 1 is once; Mix_PlayChannel() in playEffect() counts
    // repeats, so once is 0 there. For both, -1 is endless.
    if (Mix_PlayMusic(impl_->music, loop ? -1 : 1) != 0) {
        impl_->reportOnce(file, Mix_GetError());
    }
}

void Audio::stopMusic() {
    impl_->comingMusic.reset();
    impl_->nullMusicPlaying = false;
    if (impl_->deviceOpen) {
        impl_->freeMusic();
    }
}

bool Audio::isMusicPlaying() const {
    return impl_->deviceOpen ? Mix_PlayingMusic() != 0 : impl_->nullMusicPlaying;
}

void Audio::setMusicVolume(float volume) {
    impl_->musicVolume = clampUnit(volume);
    if (impl_->deviceOpen) {
        Mix_VolumeMusic(mixerVolume(impl_->musicVolume));
    }
}

float Audio::getMusicVolume() const {
    return impl_->musicVolume;
}

// Returns the mixer channel plus one, so 0 can mean that nothing was started. The request is
// counted and remembered even when no sound comes of it.
int Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch;  // the game plays every effect at its own pitch (1.0)
    impl_->lastEffect = file;
    ++impl_->effectsPlayed;
    if (!impl_->deviceOpen) {
        // Called only so that a missing file is logged on the null device too.
        impl_->locate(file);
        return 0;
    }
    Mix_Chunk* chunk = impl_->effect(file);
    if (!chunk) {
        return 0;
    }
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        return 0;  // every channel busy: this effect is skipped
    }
    // Set for every effect, since a channel keeps the volume of the sound it played before.
    Mix_Volume(channel, mixerVolume(impl_->effectsVolume * clampUnit(gain)));
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Only the side away from the pan is lowered: 0 gives 255 and 255, -1 gives 255 and 0, and 0.5
    // gives 127 on the left and 255 on the right.
    auto left = static_cast<Uint8>(255 * std::min(1.0f, 1.0f - pan));
    auto right = static_cast<Uint8>(255 * std::min(1.0f, 1.0f + pan));
    Mix_SetPanning(channel, left, right);
    return channel + 1;
}

void Audio::setEffectsVolume(float volume) {
    impl_->effectsVolume = clampUnit(volume);
    if (impl_->deviceOpen) {
        // Channel -1 stands for all channels, so effects already playing change as well.
        Mix_Volume(-1, mixerVolume(impl_->effectsVolume));
    }
}

float Audio::getEffectsVolume() const {
    return impl_->effectsVolume;
}

const std::string& Audio::lastMusic() const {
    return impl_->lastMusic;
}

const std::string& Audio::lastEffect() const {
    return impl_->lastEffect;
}

int Audio::effectsPlayed() const {
    return impl_->effectsPlayed;
}

void Audio::close() {
    if (impl_->deviceOpen) {
        // The channels are halted before their chunks are freed, and the chunks are freed before
        // the mixer closes. A second close() finds the flags down and the map empty.
        Mix_HaltChannel(-1);
        impl_->freeMusic();
        for (auto& effect : impl_->effects) {
            if (effect.second) {
                Mix_FreeChunk(effect.second);
            }
        }
        Mix_CloseAudio();
        Mix_Quit();
        impl_->deviceOpen = false;
    }
    impl_->effects.clear();
    impl_->nullMusicPlaying = false;
    impl_->comingMusic.reset();
    if (impl_->subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl_->subsystemStarted = false;
    }
}

}  // namespace engine
