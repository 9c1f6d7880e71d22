// Native entry: the host (or the desktop shell) starts the game here.
#include "engine/log.h"
#include "screens/app_delegate.h"

#ifdef __ANDROID__
#include "platform/jni_bridge.h"
#include "platform/platform_helper.h"

// The host activity's VM and class, kept for the calls of PlatformHelper.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JniBridge::setJavaVM(vm);
    JniBridge::preloadClass(PlatformHelper::hostClass());
    return JNI_VERSION_1_6;
}
#endif

int main(int argc, char** argv) {
    engine::logInfo("native entry: creating the application object");
    AppDelegate app;
    return app.run(argc, argv);
}
