// The library's JNI entries: the load hooks, the renderer entries and the activity's three callbacks.
// They only convert arguments; the work is in RendererGlue (frames, touches, lifecycle), JniHost (the
// calls into Java) and NativeBridge (the game's side of the host).
//
// Renderer entries, static native methods of "com/mirthwave/quorla/QuorlaRenderer", made on the GL
// renderer thread (GLSurfaceView.Renderer callbacks, and queueEvent for the rest):
//   nativeConfigure(String assetsDir, String dataDir, String locale)  before the first surface
//   nativeSurfaceCreated(int widthPx, int heightPx)   first time: starts the game
//   nativeSurfaceChanged(int widthPx, int heightPx)
//   int nativeDrawFrame(long frameTimeNanos)          ticks run, -1 once the game has ended
//   nativeTouchDown / nativeTouchMove / nativeTouchUp / nativeTouchCancel(int id, float xPx, float yPx)
//   nativeBackKey()
//   nativePause(), nativeResume()                      the app leaves and comes back
// Activity callbacks, native methods of "com/mirthwave/quorla/AppActivity" (static or not), from any
// thread: nativeOnPause(), nativeOnResume(), nativeOnAdRewardDismissed(int code).
#include <jni.h>

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "JavaVm.h"
#include "JniHost.h"
#include "RendererGlue.h"
#include "Utf16.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "shell/AppShell.h"
#include "shell/NativeBridge.h"

namespace {

// The game's application object behind the glue.
class AppShellApp : public GlueApp {
  public:
    void launch() override { shell_.applicationDidFinishLaunching(); }
    void background() override { shell_.applicationDidEnterBackground(); }
    void foreground() override { shell_.applicationWillEnterForeground(); }

  private:
    AppShell shell_;
};

// Both live until the process ends, never destroyed: a static destructor could run while a Java
// thread is still inside an entry, or after the VM is gone.
JniHost* g_host = nullptr;

RendererGlue& glue() {
    static RendererGlue* const glue = new RendererGlue([] { return std::make_unique<AppShellApp>(); });
    return *glue;
}

// A native method of a class from the app's loader can find the activity class by name: bind it here
// if the load hook could not (the library was loaded by a class of another loader).
void bindHostIfNeeded(JNIEnv* env) {
    if (g_host && !g_host->isBound()) g_host->bindClass(env);
}

std::string utf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize length = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars) {
        env->ExceptionClear();
        eng::log("jni: could not read a Java string");
        return {};
    }
    size_t bad = 0;
    std::string text = qjni::utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length)), &bad);
    env->ReleaseStringChars(s, chars);
    if (bad > 0) eng::log("jni: a Java string held %zu unpaired surrogate(s), read as U+FFFD", bad);
    return text;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::Services::setProgramName("quorla");
#ifdef __ANDROID__
    // An app's stderr goes nowhere: the log goes to logcat, each line at its own priority.
    eng::setLogSink([](eng::LogLevel level, const std::string& line) {
        const int priority = level == eng::LogLevel::Debug     ? ANDROID_LOG_DEBUG
                             : level == eng::LogLevel::Info    ? ANDROID_LOG_INFO
                             : level == eng::LogLevel::Warning ? ANDROID_LOG_WARN
                                                               : ANDROID_LOG_ERROR;
        __android_log_write(priority, "quorla", line.c_str());
    });
#endif
    // Warnings and errors, unless QUORLA_LOG names another level (as for the desktop program).
    if (const char* level = std::getenv("QUORLA_LOG"); level && *level) {
        if (const std::optional<eng::LogLevel> shown = eng::parseLogLevel(level)) {
            eng::setLogLevel(*shown);
        } else {
            eng::logWarning("jni: QUORLA_LOG=%s names no log level (debug, info, warning or error)", level);
        }
    }
    qjni::setVm(vm);
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    if (!g_host) g_host = new JniHost();
    // Here FindClass uses the loader of the class that loaded the library: the app's own. A thread
    // the game attaches later would only see the system classes, hence the global reference.
    g_host->bindClass(static_cast<JNIEnv*>(env));
    NativeBridge::setHost(g_host);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
    NativeBridge::setHost(nullptr);
    void* env = nullptr;
    if (g_host && vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) g_host->unbind(static_cast<JNIEnv*>(env));
    qjni::setVm(nullptr);
}

// ---- renderer ----

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeConfigure(JNIEnv* env, jclass,
                                                                                jstring assetsDir,
                                                                                jstring dataDir,
                                                                                jstring locale) {
    bindHostIfNeeded(env);
    glue().configure(utf8(env, assetsDir), utf8(env, dataDir), utf8(env, locale));
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeSurfaceCreated(JNIEnv* env, jclass,
                                                                                     jint widthPx,
                                                                                     jint heightPx) {
    bindHostIfNeeded(env);
    glue().surfaceCreated(widthPx, heightPx);
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeSurfaceChanged(JNIEnv*, jclass,
                                                                                     jint widthPx,
                                                                                     jint heightPx) {
    glue().surfaceChanged(widthPx, heightPx);
}

JNIEXPORT jint JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeDrawFrame(JNIEnv*, jclass,
                                                                                jlong frameTimeNanos) {
    return glue().drawFrame(frameTimeNanos);
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeTouchDown(JNIEnv*, jclass, jint id,
                                                                                jfloat x, jfloat y) {
    glue().touch(eng::TouchPhase::Began, id, x, y);
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeTouchMove(JNIEnv*, jclass, jint id,
                                                                                jfloat x, jfloat y) {
    glue().touch(eng::TouchPhase::Moved, id, x, y);
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeTouchUp(JNIEnv*, jclass, jint id,
                                                                              jfloat x, jfloat y) {
    glue().touch(eng::TouchPhase::Ended, id, x, y);
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeTouchCancel(JNIEnv*, jclass, jint id,
                                                                                  jfloat x, jfloat y) {
    glue().touch(eng::TouchPhase::Cancelled, id, x, y);
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeBackKey(JNIEnv*, jclass) {
    glue().backKey();
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativePause(JNIEnv*, jclass) {
    glue().pause();
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_QuorlaRenderer_nativeResume(JNIEnv*, jclass) {
    glue().resume();
}

// ---- activity callbacks ----

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_AppActivity_nativeOnPause(JNIEnv*, jobject) {
    NativeBridge::onPause();
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_AppActivity_nativeOnResume(JNIEnv*, jobject) {
    NativeBridge::onResume();
}

JNIEXPORT void JNICALL Java_com_mirthwave_quorla_AppActivity_nativeOnAdRewardDismissed(JNIEnv*, jobject,
                                                                                       jint code) {
    NativeBridge::onAdRewardDismissed(code);
}

}  // extern "C"
