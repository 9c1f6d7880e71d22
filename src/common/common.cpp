#include "common/common.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "engine/audio.h"
#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "store/setting_keys.h"

Common* Common::getInstance() {
    static Common* instance = new Common();
    return instance;
}

Common::Common() = default;

int Common::getLevelCount(int entry) const {
    return entry >= 0 && entry < kCountEntries ? counts_[entry] : 0;
}

void Common::setLevelCount(int entry, int count) {
    if (entry >= 0 && entry < kCountEntries) {
        counts_[entry] = count;
    }
}

// --- text and level packs -------------------------------------------------------------------

void Common::split(const std::string& text, const std::string& separator,
                   std::vector<std::string>& pieces) {
    if (separator.empty()) {
        pieces.push_back(text);
        return;
    }
    size_t position = 0;
    for (;;) {
        size_t found = text.find(separator, position);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(position));
            return;
        }
        pieces.push_back(text.substr(position, found - position));
        position = found + separator.size();
    }
}

std::vector<std::string> Common::split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    split(text, separator, pieces);
    return pieces;
}

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string& Common::ltrim(std::string& text) {
    size_t start = 0;
    while (start < text.size() && isSpace(text[start])) {
        ++start;
    }
    text.erase(0, start);
    return text;
}

std::string& Common::rtrim(std::string& text) {
    size_t end = text.size();
    while (end > 0 && isSpace(text[end - 1])) {
        --end;
    }
    text.erase(end);
    return text;
}

std::string& Common::trim(std::string& text) {
    return ltrim(rtrim(text));
}

std::string Common::textFromFile(const std::string& path) {
    if (path.empty()) {
        return "";
    }
    return engine::Files::instance().getStringFromFile(path);
}

std::string Common::levelPack(int pack) {
    int mode = engine::Settings::instance().getInt(setting::kModeSelect, setting::kSelectDefault);
    return std::to_string(mode + 1) + "/levelpack_" + std::to_string(pack) + ".txt";
}

std::string Common::currentLevelPath() {
    return levelPack(
        engine::Settings::instance().getInt(setting::kGridSelect, setting::kSelectDefault));
}

// --- colours ----------------------------------------------------------------------------------

engine::Rgb Common::Color(int rgb) {
    return {static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
            static_cast<uint8_t>(rgb & 0xFF)};
}

// --- hints ------------------------------------------------------------------------------------

namespace {

constexpr int kDailyHints = 3;

Common::TimeSource hintClock = nullptr;

std::tm localNow() {
    std::time_t now = hintClock ? hintClock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// "2016:3:5" gives 2016, 3, 5; anything but three decimal numbers is no date.
bool parseHintDate(const std::string& text, int (&date)[3]) {
    std::vector<std::string> pieces = Common::split(text, ":");
    if (pieces.size() != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const std::string& piece = pieces[i];
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), date[i]);
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) {
            return false;
        }
    }
    return true;
}

// A stock the game could not have written (an edited or damaged store) is brought back
// into 0..3 rather than shown.
void keepStockInRange() {
    engine::Settings& settings = engine::Settings::instance();
    int stock = settings.getInt(setting::kHintCount, setting::kHintCountDefault);
    int kept = std::clamp(stock, 0, kDailyHints);
    if (kept != stock) {
        engine::log("hint stock %d out of range, %d kept", stock, kept);
        settings.setInt(setting::kHintCount, kept);
    }
}

}  // namespace

void Common::setTimeSource(TimeSource source) {
    hintClock = source;
}

void Common::incHint() {
    std::string stored =
        engine::Settings::instance().getString(setting::kHintDate, setting::kHintDateDefault);
    int date[3] = {};
    if (!stored.empty() && parseHintDate(stored, date)) {
        std::tm today = localNow();
        if (date[0] == today.tm_year + 1900 && date[1] == today.tm_mon + 1 &&
            date[2] == today.tm_mday) {
            keepStockInRange();
            return;
        }
    } else if (!stored.empty()) {
        engine::log("hint date \"%s\" unreadable, refilling", stored.c_str());
    }
    engine::Settings::instance().setInt(setting::kHintCount, kDailyHints);
    saveTime();
}

void Common::saveTime() {
    std::tm today = localNow();
    engine::Settings::instance().setString(setting::kHintDate,
                                           std::to_string(today.tm_year + 1900) + ":" +
                                               std::to_string(today.tm_mon + 1) + ":" +
                                               std::to_string(today.tm_mday));
}

// --- overlays and time ----------------------------------------------------------------------

void Common::addOverlayMenu(engine::Node* node) {
    addOverlayMenu(node, -10);
}

void Common::addOverlayMenu(engine::Node* node, int zOrder) {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    // Two empty layers: a window-sized button that draws nothing and swallows every touch.
    auto* catcher = engine::NodeButton::create(engine::Layer::create(), engine::Layer::create());
    catcher->setPosition(0.5f * window.width, 0.5f * window.height);
    auto* menu = engine::Menu::create({catcher});
    menu->setPosition(0, 0);
    // Whatever a finger held down under the overlay when it opened lets go, unfired.
    menu->setModal(true);
    node->addChild(menu, zOrder);
}

std::string Common::timeToString(float seconds) {
    // Whole seconds; a value that cannot be a play time shows as 0.
    long whole = 0;
    if (seconds > 0 && seconds < 2e9f) {
        whole = static_cast<long>(seconds);
    }
    std::string text = std::to_string(whole);
    if (text.size() < 3) {
        text.insert(0, 3 - text.size(), '0');
    }
    return text;
}

// --- sound ------------------------------------------------------------------------------------

void Common::updateSound() {
    bool soundOn =
        engine::Settings::instance().getBool(setting::kSoundOn, setting::kSoundOnDefault);
    float volume = soundOn ? 1.0f : 0.0f;
    // Both keep playing at volume 0 so that switching back on resumes them where they are.
    engine::Audio::instance().setEffectsVolume(volume);
    engine::Audio::instance().setMusicVolume(volume);
}

// --- database ---------------------------------------------------------------------------------

std::string Common::dbFilePath() {
    return engine::Files::instance().getWritablePath() + "stage";
}

namespace {

// Keeps the file about to be replaced as path.bak: a second name for the same bytes where the
// file system allows one, else a copy. False (logged) when it cannot be kept.
bool keepBackup(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(path, error)) {
        return true;
    }
    std::string backup = path + ".bak";
    std::string pending = backup + ".tmp";
    fs::remove(pending, error);
    fs::create_hard_link(path, pending, error);
    if (error) {
        fs::copy_file(path, pending, error);
    }
    if (!error) {
        fs::rename(pending, backup, error);
    }
    if (error) {
        engine::log("cannot keep %s: %s", backup.c_str(), error.message().c_str());
        fs::remove(pending, error);
        return false;
    }
    return true;
}

// A rename is only safe from a power cut once its folder is on the disk too.
void syncFolder(const std::string& folder) {
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

}  // namespace

void Common::copyFileToDoc(std::string source, std::string destination) {
    engine::Files& files = engine::Files::instance();
    std::string sourcePath = files.fullPathForName(source);
    engine::logInfo("source example path %s", sourcePath.c_str());
    std::vector<unsigned char> bytes = files.getBytesFromFile(source);
    std::string destinationPath = files.getWritablePath() + destination;
    if (bytes.empty()) {
        // An unreadable source must not wipe what the player already has.
        engine::log("source %s is empty or unreadable, %s kept", source.c_str(),
                    destinationPath.c_str());
        return;
    }
    // Written beside the destination and renamed over it, so no crash leaves a torn file.
    std::string temporaryPath = destinationPath + ".tmp";
    int descriptor = engine::DataFile::open(temporaryPath, O_WRONLY | O_CREAT | O_TRUNC);
    std::FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (!file) {
        if (descriptor >= 0) {
            close(descriptor);
        }
        engine::log("dest example not open");
        return;
    }
    engine::logInfo("dest example open");
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // The file being replaced stays one step back.
    written = written && keepBackup(destinationPath);
    std::error_code error;
    if (written) {
        std::filesystem::rename(temporaryPath, destinationPath, error);
        written = !error;
    }
    if (written) {
        syncFolder(files.getWritablePath());
    } else {
        engine::log("copy to %s failed, old file kept", destinationPath.c_str());
        std::filesystem::remove(temporaryPath, error);
    }
}

// --- screen helpers ---------------------------------------------------------------------------

engine::Sprite* Common::addBackground(engine::Node* node, std::string file) {
    engine::Size size = node->getContentSize();
    return addSprite(node, std::move(file), engine::Vec2(0.5f * size.width, 0.5f * size.height));
}

engine::Sprite* Common::addSprite(engine::Node* node, std::string file, engine::Vec2 position) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (sprite) {
        sprite->setPosition(position);
        node->addChild(sprite);
    }
    return sprite;
}

void Common::fillWindow(engine::Sprite* background) {
    const engine::Size picture =
        background != nullptr ? background->getContentSize() : engine::Size();
    if (picture.width <= 0 || picture.height <= 0) {
        return;
    }
    // The window's frame, not the screen's: a letterboxed screen's background still covers a
    // taller window. On the design frame this is 1: the picture is the frame's size.
    const engine::Size window = engine::SceneRunner::instance().frameForWindow();
    background->setScale(std::max(window.width / picture.width, window.height / picture.height));
    background->setFillsWindow(true);
}

engine::Sprite* Common::addScreenBackground(engine::Node* node, std::string file) {
    node->addChild(engine::ColorLayer::create(engine::Rgba(255, 255, 255, 255)));
    engine::Sprite* background = addBackground(node, std::move(file));
    fillWindow(background);
    return background;
}

engine::Label* Common::addLabel(engine::Node* node, const std::string& text, float fontSize,
                                engine::Rgba color, engine::Vec2 anchor, engine::Vec2 position) {
    auto* label = engine::Label::create(text, "Roboto-Regular.ttf", fontSize);
    label->setTextColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    node->addChild(label);
    return label;
}
