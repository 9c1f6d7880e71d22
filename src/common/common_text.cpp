/*
 * Forwards splitting and trimming to the text functions, reads text files and builds level pack
 * paths from the stored selection. currentLevelPath feeds the selected grid to levelPack, which
 * puts the selected mode's folder in front.
 */
#include "common/common.h"

#include "common/text.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "store/setting_keys.h"

void Common::split(const std::string& text, const std::string& separator,
                   std::vector<std::string>& pieces) {
    text::split(text, separator, pieces);
}

std::vector<std::string> Common::split(const std::string& text, const std::string& separator) {
    return text::split(text, separator);
}

std::string& Common::ltrim(std::string& text) {
    return text::ltrim(text);
}

std::string& Common::rtrim(std::string& text) {
    return text::rtrim(text);
}

std::string& Common::trim(std::string& text) {
    return text::trim(text);
}

std::string Common::textFromFile(const std::string& path) {
    // An empty path reads as empty text and never reaches the file layer.
    if (path.empty()) {
        return "";
    }
    return engine::Files::instance().getStringFromFile(path);
}

std::string Common::levelPack(int pack) {
    int mode = engine::Settings::instance().getInt(setting::kModeSelect, setting::kSelectDefault);
    // Folders count from 1, stored modes from 0: mode 0 with pack 3 gives "1/levelpack_3.txt".
    return std::to_string(mode + 1) + "/levelpack_" + std::to_string(pack) + ".txt";
}

std::string Common::currentLevelPath() {
    return levelPack(
        engine::Settings::instance().getInt(setting::kGridSelect, setting::kSelectDefault));
}
