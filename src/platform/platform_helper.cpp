#include "platform/platform_helper.h"

#include "engine/log.h"
#include "engine/scene_runner.h"
#include "engine/url_opener.h"
#ifndef __EMSCRIPTEN__
#include "platform/jni_bridge.h"
#endif

namespace {

// A name set after JNI_OnLoad is not preloaded; its first lookup then happens inside openRate's
// call.
std::string gHostClass = "org/dotweave/app/AppActivity";

}  // namespace

const char* const PlatformHelper::kStoreUrl =
    "https://play.google.com/store/apps/details?id=org.dotweave.app";

void PlatformHelper::setHostClass(const std::string& className) {
    gHostClass = className;
}

const std::string& PlatformHelper::hostClass() {
    return gHostClass;
}

bool PlatformHelper::hasExit() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}

void PlatformHelper::openRate() {
#ifndef __EMSCRIPTEN__
    // Inside the app (or wherever a Java VM hosts the library) the host activity decides.
    if (JniBridge::getJavaVM()) {
        if (!JniBridge::callStaticVoidMethod(gHostClass, "openRate", "()V")) {
            engine::log("Khong tim thay ham rate");
        }
        return;
    }
#endif
    if (engine::SceneRunner::instance().isHeadless()) {
        engine::logInfo("rate page %s (headless, not opened)", kStoreUrl);
        return;
    }
    engine::logInfo("opening rate page %s", kStoreUrl);
    // A page that cannot be opened is logged there; the game carries on as it is.
    (void)engine::openUrl(kStoreUrl);
}
