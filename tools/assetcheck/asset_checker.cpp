/*
 * Tries one manifest entry at a time through the engine and collects what goes wrong as lines of
 * text. check first makes sure the file is found and has bytes, then picks a test by the kind of
 * entry, and last looks at the name without its folder. Meanwhile the engine's log lines gather in
 * logged_, through a sink that the constructor installs and the destructor removes. They are added
 * to the result only if a problem was found.
 */
#include "asset_checker.h"

#include <sqlite3.h>

#include <algorithm>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace {

bool endsWith(const std::string& text, const std::string& ending) {
    // The size is compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending. Case matters: ".TTF" does not match ".ttf".
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool endsWithAny(const std::string& text, std::initializer_list<const char*> endings) {
    return std::any_of(endings.begin(), endings.end(),
                       [&](const char* ending) { return endsWith(text, ending); });
}

}  // namespace

AssetChecker::AssetChecker() {
    // The sink holds this, so it must not stay installed after the checker is gone; this is also
    // why the class can't be copied.
    engine::setLogSink([this](const std::string& line) { logged_.push_back(line); });
}

AssetChecker::~AssetChecker() {
    engine::setLogSink(nullptr);
}

std::vector<std::string> AssetChecker::check(const ManifestEntry& entry) {
    // Drops the lines of the previous entry, which would otherwise be blamed on this one.
    logged_.clear();
    std::vector<std::string> problems;
    const std::string path = engine::Files::instance().fullPathForName(entry.name);
    if (path.empty()) {
        problems.push_back("missing");
        return problems;
    }
    // Nothing further can be learnt from a file without bytes, so the decoding tests are skipped.
    if (engine::Files::instance().getBytesFromFile(entry.name).empty()) {
        problems.push_back("empty or unreadable: " + path);
        return problems;
    }
    // A picture is known by its size in the manifest, not by its ending. An entry that fits none
    // of these branches is only read and checked for its bare name.
    if (entry.isPicture()) {
        problems = checkPicture(entry);
    } else if (endsWith(entry.name, ".ttf")) {
        problems = checkFont(entry);
    } else if (endsWithAny(entry.name, {".mp3", ".ogg", ".wav"})) {
        problems = checkSound(entry);
    } else if (endsWith(entry.name, ".db")) {
        problems = checkDatabase(entry, path);
    }
    for (const std::string& problem : checkBareName(entry, path)) {
        problems.push_back(problem);
    }
    if (!problems.empty()) {
        // An entry that passes keeps quiet even if the engine logged something while opening it.
        for (const std::string& line : logged_) {
            problems.push_back("engine: " + line);
        }
    }
    return problems;
}

// Compares the sprite's size with the design size of the entry, not with pixelWidth and
// pixelHeight. Fractions are cut off before comparing, so 64.5 passes for 64.
std::vector<std::string> AssetChecker::checkPicture(const ManifestEntry& entry) {
    engine::Sprite* sprite = engine::Sprite::create(entry.name);
    // A null sprite gets a zero size, so failing to create one and decoding to nothing are
    // reported alike.
    const engine::Size size = sprite != nullptr ? sprite->getContentSize() : engine::Size{};
    if (size.width == 0 || size.height == 0) {
        return {"does not decode as a picture"};
    }
    if (static_cast<int>(size.width) != entry.width ||
        static_cast<int>(size.height) != entry.height) {
        return {"is " + std::to_string(static_cast<int>(size.width)) + "x" +
                std::to_string(static_cast<int>(size.height)) + ", the manifest says " +
                std::to_string(entry.width) + "x" + std::to_string(entry.height)};
    }
    return {};
}

std::vector<std::string> AssetChecker::checkFont(const ManifestEntry& entry) {
    // Laying out real text shows that the font has usable glyphs; a size of 0 in either direction
    // counts as failure.
    engine::Label* label = engine::Label::create("DotWeave 0123", entry.name, 30);
    const engine::Size size = label != nullptr ? label->getContentSize() : engine::Size{};
    if (size.width == 0 || size.height == 0) {
        return {"does not render text"};
    }
    return {};
}

std::vector<std::string> AssetChecker::checkSound(const ManifestEntry& entry) {
    engine::Audio& audio = engine::Audio::instance();
    if (audio.usesNullDevice()) {
        // Without a device nothing is decoded; the bytes were read, which is all we can say.
        return {};
    }
    // Playing is the way to have the sound decoded, so it is muted first. A return of 0 from
    // playEffect is taken as failure.
    audio.setEffectsVolume(0);
    if (audio.playEffect(entry.name) == 0) {
        return {"does not decode as a sound"};
    }
    return {};
}

std::vector<std::string> AssetChecker::checkDatabase(const ManifestEntry&,
                                                     const std::string& path) {
    sqlite3* db = nullptr;
    std::vector<std::string> problems;
    // Opened read-only, so the check can neither create nor change a database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite reads the file lazily, so opening succeeds even for a file of another format. The
        // query on sqlite_master forces it to read the header.
        problems.push_back("does not open as a database");
    } else if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
               SQLITE_OK) {
        problems.push_back(std::string("is not a database: ") + sqlite3_errmsg(db));
    }
    // Needed after a failed open too, as SQLite usually hands out a handle even then; closing null
    // does nothing.
    sqlite3_close(db);
    return problems;
}

std::vector<std::string> AssetChecker::checkBareName(const ManifestEntry& entry,
                                                     const std::string& path) {
    // The game names fonts and sounds without their folder; the search paths must find them.
    const size_t slash = entry.name.find('/');
    if (slash == std::string::npos) {
        return {};
    }
    const std::vector<std::string>& searchPaths = engine::Files::instance().getSearchPaths();
    // Only the first slash splits the name: "sound/dot.mp3" gives the folder "sound" and the bare
    // name "dot.mp3".
    const std::string folder = entry.name.substr(0, slash);
    // A folder that is not a search path is always named in full, so there is no bare name to
    // test.
    if (std::find(searchPaths.begin(), searchPaths.end(), folder) == searchPaths.end()) {
        return {};
    }
    const std::string bare = entry.name.substr(slash + 1);
    const std::string found = engine::Files::instance().fullPathForName(bare);
    // Fails when nothing is found, but also when a file of the same name in another search path is
    // found instead.
    if (found != path) {
        return {"the bare name " + bare + " finds " + (found.empty() ? "nothing" : found)};
    }
    return {};
}
