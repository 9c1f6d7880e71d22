// What the web page (and its browser test) reads from the running game: frames run so far, the
// game's work per frame and the state dump. Only the web build has them.
#ifdef __EMSCRIPTEN__
#include "web_hooks.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "engine/automation.h"
#include "engine/scene_runner.h"

namespace engine {

namespace {

// The last frames' work, oldest overwritten first.
constexpr size_t kKeptFrames = 4096;
std::vector<float> workTimes(kKeptFrames, 0.0f);
unsigned long recordedFrames = 0;

}  // namespace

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

// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* dotweave_state_json() {
    static std::string json;
    json = engine::Automation::instance().stateDumpJson();
    return json.c_str();
}
}
#endif
