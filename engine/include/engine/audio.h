// Audio: background music and sound effects with separate volumes.
#pragma once

#include <memory>
#include <string>

namespace engine {

class Audio {
public:
    static Audio& instance();
    ~Audio();

    // Opens the device; when it fails (or nullDevice is set) the null device is used.
    void open(bool nullDevice);
    bool usesNullDevice() const;

    void playMusic(const std::string& file, bool loop);
    void stopMusic();
    bool isMusicPlaying() const;
    void setMusicVolume(float volume);  // 0..1
    float getMusicVolume() const;

    // Returns an id for the playing effect (0 when nothing plays).
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    void setEffectsVolume(float volume);  // 0..1
    float getEffectsVolume() const;

    // What the game asked for last; the null device keeps these too, for tests.
    const std::string& lastMusic() const;
    const std::string& lastEffect() const;
    int effectsPlayed() const;

    void close();

private:
    Audio();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
