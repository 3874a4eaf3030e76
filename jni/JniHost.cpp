/*
 * Turns the game's host requests into static void calls on one Java class, whose global reference
 * sits in an atomic pointer shared by binding, calls and unbinding. A call first obtains the class
 * and an env with no exception pending, then looks the method up and runs it. Requests with plain
 * values or none share one template for both steps; the message request takes them separately,
 * because its strings need the env before the call.
 */
#include "JniHost.h"

#include "JavaVm.h"
#include "Utf16.h"
#include "engine/core/Log.h"

namespace {

// A Java string from UTF-8, through UTF-16 (see Utf16.h). Null, with the exception cleared and one
// log line, when the VM cannot make it.
jstring newJavaString(JNIEnv* env, const std::string& utf8, const char* what) {
    size_t bad = 0;
    const std::u16string text = qjni::utf8ToUtf16(utf8, &bad);
    if (bad > 0) eng::log("jni: %s is not valid UTF-8: %zu byte(s) sent as U+FFFD", what, bad);
    // The length counts UTF-16 units, not characters or bytes: one emoji beyond U+FFFF counts as
    // 2.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    if (!s) {
        env->ExceptionClear();
        eng::log("jni: could not make a Java string for %s", what);
    }
    return s;
}

}  // namespace

JniHost::~JniHost() {
    // Checking the class first keeps a host that holds no reference from attaching this thread to
    // the VM.
    if (!class_.load() || !qjni::vm()) return;
    if (JNIEnv* env = qjni::currentEnv()) unbind(env);
}

bool JniHost::bindClass(JNIEnv* env, const char* className) {
    if (isBound()) return true;
    jclass local = env->FindClass(className);
    if (!local) {
        env->ExceptionClear();  // NoClassDefFoundError
        eng::log("jni: class %s not found: host calls do nothing until it is", className);
        return false;
    }
    const bool ok = bindClass(env, local);
    env->DeleteLocalRef(local);
    return ok;
}

bool JniHost::bindClass(JNIEnv* env, jclass cls) {
    if (!cls) return false;
    auto global = static_cast<jclass>(env->NewGlobalRef(cls));
    if (!global) {
        env->ExceptionClear();
        eng::log("jni: could not keep a reference to the host class");
        return false;
    }
    jclass expected = nullptr;
    // Two threads may both get past the bound check and each make a global reference. The first
    // one stored stays, and the loser deletes its own, so neither leaks.
    if (!class_.compare_exchange_strong(expected, global)) env->DeleteGlobalRef(global);  // bound meanwhile
    return true;
}

void JniHost::unbind(JNIEnv* env) {
    // Swapping in null before deleting means that two unbinds cannot delete the same reference
    // twice.
    if (jclass cls = class_.exchange(nullptr)) env->DeleteGlobalRef(cls);
}

JNIEnv* JniHost::prepare(const char* name, jclass& cls) const {
    cls = class_.load();
    if (!cls) {
        eng::log("jni: no host class: %s skipped", name);
        return nullptr;
    }
    JNIEnv* env = qjni::currentEnv();
    if (!env) return nullptr;
    // JNI allows only a few calls while an exception is pending, so this must come before any
    // string creation or method lookup.
    if (env->ExceptionCheck()) {
        // Not ours to swallow: it belongs to the Java code that called into the library.
        eng::log("jni: an exception is pending: %s skipped", name);
        return nullptr;
    }
    return env;
}

template <class... Args>
void JniHost::invoke(JNIEnv* env, jclass cls, const char* name, const char* signature, Args... args) {
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    if (!method) {
        env->ExceptionClear();  // NoSuchMethodError
        eng::log("jni: host has no static %s%s: call skipped", name, signature);
        return;
    }
    env->CallStaticVoidMethod(cls, method, args...);
    if (env->ExceptionCheck()) {
        eng::log("jni: host method %s threw:", name);
        env->ExceptionDescribe();  // prints the stack trace and clears the exception
        env->ExceptionClear();
    }
}

template <class... Args>
void JniHost::callStatic(const char* name, const char* signature, Args... args) {
    jclass cls = nullptr;
    if (JNIEnv* env = prepare(name, cls)) invoke(env, cls, name, signature, args...);
}

void JniHost::showRewardedVideoAd() {
    callStatic("showRewardedVideoAd", "()V");
}

void JniHost::showBannerAd(bool show) {
    callStatic("showBannerAd", "(Z)V", static_cast<jboolean>(show));
}

void JniHost::showRectAd(bool show) {
    callStatic("showRectAd", "(Z)V", static_cast<jboolean>(show));
}

void JniHost::showInterstitialAd() {
    callStatic("showInterstitialAd", "()V");
}

void JniHost::rateApp() {
    callStatic("rateApp", "()V");
}

void JniHost::submitScore(int mode, int score) {
    callStatic("submitScore", "(II)V", static_cast<jint>(mode), static_cast<jint>(score));
}

void JniHost::showLeaderboard(int mode) {
    callStatic("showLeaderboard", "(I)V", static_cast<jint>(mode));
}

void JniHost::postMessage(const std::string& channel, const std::string& data) {
    jclass cls = nullptr;
    JNIEnv* env = prepare("postMessage", cls);
    if (!env) return;
    jstring jchannel = newJavaString(env, channel, "the message channel");
    // The second string is attempted only if the first exists; if either is null, the call is
    // skipped but the one that was made is still released.
    jstring jdata = jchannel ? newJavaString(env, data, "the message text") : nullptr;
    if (jchannel && jdata)
        invoke(env, cls, "postMessage", "(Ljava/lang/String;Ljava/lang/String;)V", jchannel, jdata);
    // Local references live until the thread returns to Java; a thread attached here never does.
    if (jdata) env->DeleteLocalRef(jdata);
    if (jchannel) env->DeleteLocalRef(jchannel);
}
