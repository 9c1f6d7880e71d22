// Fuzzes the replay-script parser: any bytes as a script. It must never crash; a script it
// accepts must hold only commands it can run, each naming its own line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/automation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = engine::parseReplayScript(text, error);
    if (!script) {
        if (error.find("replay line ") != 0) {
            __builtin_trap();  // a refusal must name the line
        }
        return 0;
    }
    int lastLine = 0;
    for (const engine::ReplayCommand& command : *script) {
        if (command.line <= lastLine || command.number < 0 || command.id < 0 || command.id > 1000) {
            __builtin_trap();
        }
        lastLine = command.line;
    }
    return 0;
}
