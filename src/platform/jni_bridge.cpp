#include "platform/jni_bridge.h"

namespace {

JavaVM* gJavaVM = nullptr;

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

bool JniBridge::callStaticVoidMethod(const std::string& className, const std::string& method,
                                     const std::string& signature) {
    JNIEnv* env = getEnv();
    if (!env) {
        return false;
    }
    jclass hostClass = env->FindClass(className.c_str());
    if (clearedException(env) || !hostClass) {
        return false;
    }
    jmethodID methodId = env->GetStaticMethodID(hostClass, method.c_str(), signature.c_str());
    bool found = !clearedException(env) && methodId;
    if (found) {
        env->CallStaticVoidMethod(hostClass, methodId);
        // What the host throws stays on the Java side.
        clearedException(env);
    }
    env->DeleteLocalRef(hostClass);
    return found;
}
