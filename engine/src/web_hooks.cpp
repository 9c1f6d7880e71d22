// What the web page (and its browser test) reads from the running game: frames run so far, the
// game's work per frame, pictures still awaited and the state dump; and what the page tells the
// game: which files are still on their way, and when some arrived. Only the web build has them.
#ifdef __EMSCRIPTEN__
#include "web_hooks.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/automation.h"
#include "engine/files.h"
#include "engine/scene_runner.h"
#include "texture_cache.h"

namespace engine {

namespace {

// The last frames' work, oldest overwritten first.
constexpr size_t kKeptFrames = 4096;
std::vector<float> workTimes(kKeptFrames, 0.0f);
unsigned long recordedFrames = 0;

// The page's answer for a file it has not delivered: -1 when it is not coming, else its size
// as width << 16 | height (0 for a file that is no picture). The page fetches it first then.
EM_JS(int, pageExpectedFile, (const char* path), {
    return Module.dotweaveExpectedFile ? Module.dotweaveExpectedFile(UTF8ToString(path)) : -1;
});

}  // namespace

void installWebFileSource() {
    Files::instance().setExpectedFileSource(
        [](const std::string& path) -> std::optional<Files::ExpectedFile> {
            int answer = pageExpectedFile(path.c_str());
            if (answer < 0) {
                return std::nullopt;
            }
            return Files::ExpectedFile{path, answer >> 16, answer & 0xffff};
        });
}

void recordWebFrameWork(double milliseconds) {
    workTimes[recordedFrames % kKeptFrames] = static_cast<float>(milliseconds);
    ++recordedFrames;
}

}  // namespace engine

extern "C" {

EMSCRIPTEN_KEEPALIVE unsigned long dotweave_frame_count() {
    return engine::SceneRunner::instance().getFrameCount();
}

EMSCRIPTEN_KEEPALIVE unsigned long dotweave_work_count() {
    return engine::recordedFrames;
}

// Work of frame `index` counted from the first one recorded (0 when no longer kept).
EMSCRIPTEN_KEEPALIVE float dotweave_work_ms(unsigned long index) {
    if (index >= engine::recordedFrames || engine::recordedFrames - index > engine::kKeptFrames) {
        return 0.0f;
    }
    return engine::workTimes[index % engine::kKeptFrames];
}

EMSCRIPTEN_KEEPALIVE void dotweave_files_arrived() {
    engine::Files::instance().filesArrived();
}

EMSCRIPTEN_KEEPALIVE unsigned long dotweave_pictures_waiting() {
    return engine::TextureCache::instance().waitingCount();
}

// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* dotweave_state_json() {
    static std::string json;
    json = engine::Automation::instance().stateDumpJson();
    return json.c_str();
}
}
#endif
