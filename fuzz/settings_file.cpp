// Fuzzes the settings store's reading of its file: any bytes as settings.db. Opening must never
// crash; a damaged file keeps only the keys still readable in it, and the store then takes and
// keeps new values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/headless.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {
std::string path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::startHeadless({});
    engine::setLogSink([](const std::string&) {});
    path = engine::headlessDataDir() + "fuzzed.db";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Settings& settings = engine::Settings::instance();
    settings.close();
    // A damaged store is set aside as fuzzed.db.damaged-1; start each input from nothing.
    for (const char* suffix : {"", "-journal", ".damaged-1", ".damaged-1-journal"}) {
        std::remove((path + suffix).c_str());
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    settings.open(path);
    for (const auto& entry : settings.entries()) {
        (void)settings.getString(entry.first);
        (void)settings.getInt(entry.first);
    }
    settings.setInt("lkdfjgha", 2);
    if (settings.getInt("lkdfjgha") != 2) {
        __builtin_trap();
    }
    settings.close();
    return 0;
}
