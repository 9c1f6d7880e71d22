// JniBridge: static void calls from native code into Java classes of the host.
#pragma once

#include <jni.h>

#include <string>

class JniBridge {
public:
    // The Java VM the library runs in (null on a desktop without a host).
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The environment of the calling thread, attaching it when needed; null without a VM.
    static JNIEnv* getEnv();

    // Looks the class up now and keeps it. On Android a thread the VM did not start finds only
    // system classes, so the host class is looked up from JNI_OnLoad, where the app's class
    // loader is in effect. False when there is no such class.
    [[nodiscard]] static bool preloadClass(const std::string& className);

    // Calls className.method(signature) as a static void method without arguments.
    // False (and no pending Java exception) when the class or the method is missing.
    [[nodiscard]] static bool callStaticVoidMethod(const std::string& className,
                                                   const std::string& method,
                                                   const std::string& signature);
};
