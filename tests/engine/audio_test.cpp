// Audio: the null-device fallback, volumes, and sounds that cannot be played.
#include "engine/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A short mono 16-bit tone.
void writeWav(const std::string& path) {
    // A tenth of a second of sound.
    const uint32_t rate = 22050, samples = 2205;
    std::vector<int16_t> data(samples);
    for (uint32_t i = 0; i < samples; ++i) {
        // The sign flips every 25 samples, so one period is 50 samples and the tone is a 441 Hz
        // square wave.
        data[i] = static_cast<int16_t>((i % 50 < 25) ? 8000 : -8000);
    }
    // Both helpers write the bytes in the machine's own order. WAV numbers are little-endian, so
    // the file is right on little-endian machines.
    auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<char*>(&v), 4); };
    auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 4410 of
    // samples make 4446.
    u32(out, 36 + samples * 2);
    out << "WAVEfmt ";
    u32(out, 16);
    u16(out, 1);
    u16(out, 1);
    u32(out, rate);
    // Bytes per second: 22050 samples of 2 bytes are 44100. It has to agree with the block size
    // and bit depth written next.
    u32(out, rate * 2);
    u16(out, 2);
    u16(out, 16);
    out << "data";
    u32(out, samples * 2);
    out.write(reinterpret_cast<const char*>(data.data()), samples * 2);
}

}  // namespace

// Gives each test a directory with a playable tone and collects the engine's log lines. `Audio` is
// a single instance shared by the tests, so what a test changes in it, in the environment or in
// the log sink is put back in `TearDown`.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("dotweave-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        tone = (dir / "tone.wav").string();
        writeWav(tone);
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // An unset variable and an empty one are both saved as "", and `TearDown` unsets the
        // variable for either.
        savedDriver = driver ? driver : "";
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        audio().close();
        audio().setMusicVolume(1);
        audio().setEffectsVolume(1);
        // The sink holds `this`, so it must go before the fixture is destroyed.
        setLogSink(nullptr);
        if (savedDriver.empty()) {
            ::unsetenv("SDL_AUDIODRIVER");
        } else {
            ::setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        }
        fs::remove_all(dir);
    }
    static Audio& audio() { return Audio::instance(); }
    size_t linesMentioning(const std::string& text) const {
        size_t n = 0;
        for (const std::string& line : logLines) {
            // The comparison adds 1 or 0, so a line counts once however often it contains the
            // text.
            n += line.find(text) != std::string::npos;
        }
        return n;
    }

    fs::path dir;
    std::string tone;
    std::string savedDriver;
    std::vector<std::string> logLines;
};

TEST_F(AudioTest, DeviceThatFailsToOpenFallsBackToTheNullDevice) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // `false` asks for a real device; the unknown driver name makes opening it fail.
    audio().open(false);
    EXPECT_TRUE(audio().usesNullDevice());
    EXPECT_GE(linesMentioning("null device"), 1u);

    // The game goes on, and what it asked for is kept.
    const int before = audio().effectsPlayed();
    // Above the range on purpose: it must read back as 1 below.
    audio().setEffectsVolume(1.5f);
    audio().setMusicVolume(0);
    audio().playMusic(tone, false);
    // No effect really sounds on the null device, so the id is 0, yet the request is still
    // recorded and counted.
    EXPECT_EQ(audio().playEffect(tone), 0);
    EXPECT_EQ(audio().lastMusic(), tone);
    EXPECT_EQ(audio().lastEffect(), tone);
    EXPECT_EQ(audio().effectsPlayed(), before + 1);
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 1);
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0);
    audio().stopMusic();
    EXPECT_FALSE(audio().isMusicPlaying());
}

TEST_F(AudioTest, SoundThatCannotBeLoadedIsLoggedOnceAndSkipped) {
    const std::string broken = (dir / "broken.mp3").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything tries to load it.
    std::ofstream(broken) << "not a sound";
    for (bool nullDevice : {true, false}) {
        SCOPED_TRACE(nullDevice ? "null device" : "dummy device");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio().open(nullDevice);
        // Drops what opening the device logged. The second pass must again log each missing sound
        // once, so the memory of failed sounds may not outlast closing and reopening.
        logLines.clear();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(audio().playEffect("no/such/Button.mp3"), 0);
            audio().playMusic("no/such/background.mp3", false);
        }
        EXPECT_EQ(linesMentioning("no/such/Button.mp3"), 1u);
        EXPECT_EQ(linesMentioning("no/such/background.mp3"), 1u);
        // This file exists but holds no audio, so finding it is not enough to play it. That is
        // checked with the dummy device only.
        if (!nullDevice) {
            EXPECT_EQ(audio().playEffect(broken), 0);
            EXPECT_EQ(audio().playEffect(broken), 0);
            EXPECT_EQ(linesMentioning("broken.mp3"), 1u);
        }
        EXPECT_FALSE(audio().isMusicPlaying());
        audio().close();
    }
}

TEST_F(AudioTest, RealDevicePlaysEffectsWithPanAndGain) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio().open(false);
    // SDL's dummy driver accepts sound and discards it, so the real playing path runs without
    // hardware. A fallback here would make the positive ids below impossible.
    ASSERT_FALSE(audio().usesNullDevice());
    audio().setEffectsVolume(0.5f);
    // A positive return is the id of a sound that started; the null device gives 0.
    EXPECT_GT(audio().playEffect(tone, false, 1.0f, -1.0f, 0.5f), 0);
    EXPECT_GT(audio().playEffect(tone, false, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(audio().lastEffect(), tone);
    audio().playMusic(tone, true);
    EXPECT_TRUE(audio().isMusicPlaying());
    audio().setMusicVolume(0);
    EXPECT_TRUE(audio().isMusicPlaying());  // muted, not stopped
    EXPECT_TRUE(logLines.empty());
}

TEST_F(AudioTest, SoundsOnTheirWayWaitQuietlyAndMusicStartsWhenItArrives) {
    const std::string late = (dir / "late.wav").string();
    // Reports only `late` as a file still to come. The lambda refers to a local string, so the
    // source is cleared before the test ends.
    Files::instance().setExpectedFileSource([&late](const std::string& path) {
        return path == late ? std::optional<Files::ExpectedFile>({path, 0, 0}) : std::nullopt;
    });
    for (bool nullDevice : {true, false}) {
        SCOPED_TRACE(nullDevice ? "null device" : "dummy device");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio().open(nullDevice);
        // The first pass leaves a copy behind, and the second must start without the file too.
        // Removing a file that is not there is no error.
        fs::remove(late);
        audio().playMusic(late, true);
        EXPECT_EQ(audio().playEffect(late), 0);
        EXPECT_FALSE(audio().isMusicPlaying());
        fs::copy_file(tone, late);
        // Has to follow the copy, because the waiting music is started from this call and needs
        // the file in place.
        Files::instance().filesArrived();
        EXPECT_TRUE(audio().isMusicPlaying());
        if (!nullDevice) {
            EXPECT_GT(audio().playEffect(late), 0);  // not remembered as unplayable
        }
        // Music stopped or replaced before its file came stays as the game left it.
        fs::remove(late);
        audio().playMusic(late, false);
        // Stopping must also drop the waiting request, or the arrival below would start music the
        // game no longer wants.
        audio().stopMusic();
        fs::copy_file(tone, late);
        Files::instance().filesArrived();
        EXPECT_FALSE(audio().isMusicPlaying());
        audio().close();
    }
    Files::instance().setExpectedFileSource(nullptr);
    // Each pass asks for the file three times while it is absent, and none of the six requests may
    // be logged as a failure.
    EXPECT_EQ(linesMentioning("late.wav"), 0u);
}
