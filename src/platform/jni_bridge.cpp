#include "platform/jni_bridge.h"

#include <map>

namespace {

JavaVM* gJavaVM = nullptr;
// Global references, kept for the life of the VM they belong to.
JavaVM* gClassesVM = nullptr;
std::map<std::string, jclass> gClasses;

// A Java exception left pending would abort the next JNI call; the game never wants it.
bool clearedException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return true;
    }
    return false;
}

}  // namespace

void JniBridge::setJavaVM(JavaVM* vm) {
    if (vm && vm != gClassesVM) {
        gClasses.clear();  // references of another VM mean nothing here
        gClassesVM = vm;
    }
    gJavaVM = vm;
}

JavaVM* JniBridge::getJavaVM() {
    return gJavaVM;
}

JNIEnv* JniBridge::getEnv() {
    if (!gJavaVM) {
        return nullptr;
    }
    void* env = nullptr;
    jint status = gJavaVM->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_EDETACHED) {
        status = gJavaVM->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    }
    return status == JNI_OK ? static_cast<JNIEnv*>(env) : nullptr;
}

bool JniBridge::preloadClass(const std::string& className) {
    JNIEnv* env = getEnv();
    if (!env) {
        return false;
    }
    if (gClasses.count(className)) {
        return true;
    }
    jclass local = env->FindClass(className.c_str());
    if (clearedException(env) || !local) {
        return false;
    }
    gClasses[className] = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return true;
}

bool JniBridge::callStaticVoidMethod(const std::string& className, const std::string& method,
                                     const std::string& signature) {
    if (!preloadClass(className)) {
        return false;
    }
    JNIEnv* env = getEnv();
    jclass hostClass = gClasses[className];
    jmethodID methodId = env->GetStaticMethodID(hostClass, method.c_str(), signature.c_str());
    if (clearedException(env) || !methodId) {
        return false;
    }
    env->CallStaticVoidMethod(hostClass, methodId);
    // What the host throws stays on the Java side.
    clearedException(env);
    return true;
}
