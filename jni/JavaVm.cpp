#include "JavaVm.h"

#include <atomic>

#include "engine/core/Log.h"

namespace qjni {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};

// Detaches, at the end of its thread, a thread that currentEnv() attached. C++ thread-exit
// destructors run before the VM's own per-thread cleanup, so the VM still knows the thread here.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};

thread_local ThreadAttachment t_attachment;

}  // namespace

void setVm(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* vm() {
    return g_vm.load();
}

JNIEnv* currentEnv() {
    JavaVM* v = g_vm.load();
    if (!v) {
        eng::log("jni: no Java VM (the library was not loaded by one)");
        return nullptr;
    }
    void* env = nullptr;
    const jint got = v->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(env);
    if (got != JNI_EDETACHED) {
        eng::log("jni: GetEnv failed (%d)", static_cast<int>(got));
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("quorla-native"), nullptr};
    JNIEnv* attached = nullptr;
    // The Android and desktop jni.h differ in the first parameter's type (JNIEnv** vs void**).
#ifdef __ANDROID__
    const jint rc = v->AttachCurrentThread(&attached, &args);
#else
    const jint rc = v->AttachCurrentThread(reinterpret_cast<void**>(&attached), &args);
#endif
    if (rc != JNI_OK || !attached) {
        eng::log("jni: could not attach thread to the Java VM (%d)", static_cast<int>(rc));
        return nullptr;
    }
    t_attachment.vm = v;
    return attached;
}

bool attachedHere() {
    return t_attachment.vm != nullptr;
}

}  // namespace qjni
