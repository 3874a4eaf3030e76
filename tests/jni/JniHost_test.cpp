// The host calls inside a real JVM (created here), against the Java stand-in of the activity loaded
// by an isolated class loader, as Android loads an app's classes: the system class loader, which a
// thread the native side attaches itself gets, cannot see them.
#include "JniHost.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>

#include "JavaVm.h"
#include "Utf16.h"
#include "engine/core/Log.h"

namespace {

// Dotted, as ClassLoader.loadClass expects; JNI's FindClass takes names with slashes.
constexpr const char* kActivityBinaryName = "com.mirthwave.quorla.AppActivity";

// One JVM per test process (a process can create only one), with -Xcheck:jni.
JavaVM* theVm() {
    // The initializer runs once, on the first call, and its result is kept. If creation fails,
    // null is kept too, and the check in SetUp then fails in each test.
    static JavaVM* vm = [] {
        JavaVMOption options[] = {{const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("-Djava.class.path="), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes creation fail instead of being dropped silently.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

JNIEnv* envOfThisThread() {
    // GetEnv reports the state and does not attach, so null means that this thread is not attached
    // to the VM.
    void* env = nullptr;
    return theVm()->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK ? static_cast<JNIEnv*>(env) : nullptr;
}

// Text of a Java string, through UTF-16.
std::string text(JNIEnv* env, jstring s) {
    // UTF-16 is read because JNI's own UTF calls use a modified form that writes characters beyond
    // the basic plane as two surrogates. The characters need not end in a zero, hence the separate
    // length, and they are copied before the release.
    const jchar* chars = env->GetStringChars(s, nullptr);
    std::u16string u16(reinterpret_cast<const char16_t*>(chars),
                       static_cast<size_t>(env->GetStringLength(s)));
    env->ReleaseStringChars(s, chars);
    return qjni::utf16ToUtf8(u16);
}

// The stand-in activity class, loaded by a URLClassLoader whose parent is the bootstrap loader.
jclass loadActivityInIsolatedLoader(JNIEnv* env) {
    // The closing slash matters: URLClassLoader takes a URL that ends in one as a directory of
    // classes, and any other as a jar file.
    const std::string url = std::string("file:") + QUORLA_JNI_CLASSES_DIR + "/";
    jclass urlClass = env->FindClass("java/net/URL");
    if (!urlClass) return nullptr;
    jobject urlObject =
        env->NewObject(urlClass, env->GetMethodID(urlClass, "<init>", "(Ljava/lang/String;)V"),
                       env->NewStringUTF(url.c_str()));
    // With an exception pending, most JNI calls are not allowed, so this is checked before going
    // on.
    if (env->ExceptionCheck()) return nullptr;
    jobjectArray urls = env->NewObjectArray(1, urlClass, urlObject);
    jclass loaderClass = env->FindClass("java/net/URLClassLoader");
    // A null parent means the bootstrap loader, so the activity class is found through this loader
    // and not by way of the system one.
    jobject loader = env->NewObject(
        loaderClass, env->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;Ljava/lang/ClassLoader;)V"),
        urls, static_cast<jobject>(nullptr));
    if (env->ExceptionCheck()) return nullptr;
    jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    auto cls =
        static_cast<jclass>(env->CallObjectMethod(loader, loadClass, env->NewStringUTF(kActivityBinaryName)));
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        return nullptr;
    }
    // A local reference; the frame pushed in SetUp keeps it valid until TearDown.
    return cls;
}

class JniHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(theVm(), nullptr) << "could not create a Java VM";
        // Has to come before a host call that starts on a thread with no environment of its own,
        // as the worker thread below does.
        qjni::setVm(theVm());
        env_ = envOfThisThread();
        ASSERT_NE(env_, nullptr);
        // The test thread does not return into Java, which is what would normally free its local
        // references. This frame collects them, activity_ included, and TearDown drops them
        // together.
        ASSERT_EQ(env_->PushLocalFrame(64), 0);
        activity_ = loadActivityInIsolatedLoader(env_);
        ASSERT_NE(activity_, nullptr) << "stand-in classes not found in " << QUORLA_JNI_CLASSES_DIR;
        callStaticVoid("clearCalls");
    }
    void TearDown() override {
        // gtest runs TearDown even when SetUp stopped early, so the environment may still be null.
        // The host is unbound first, while the environment is at hand.
        if (env_) {
            host_.unbind(env_);
            env_->PopLocalFrame(nullptr);
        }
    }

    void callStaticVoid(const char* name) {
        env_->CallStaticVoidMethod(activity_, env_->GetStaticMethodID(activity_, name, "()V"));
        ASSERT_FALSE(env_->ExceptionCheck());
    }
    // What the stand-in recorded, a line per call.
    std::string recorded() {
        auto s = static_cast<jstring>(env_->CallStaticObjectMethod(
            activity_, env_->GetStaticMethodID(activity_, "callsText", "()Ljava/lang/String;")));
        if (env_->ExceptionCheck()) {
            env_->ExceptionDescribe();
            // A text that matches no expected record, so the comparison in the test fails and
            // shows the reason.
            return "<callsText threw>";
        }
        std::string t = text(env_, s);
        env_->DeleteLocalRef(s);
        return t;
    }
    void throwOnNextCallOf(const char* method) {
        jfieldID f = env_->GetStaticFieldID(activity_, "throwOn", "Ljava/lang/String;");
        jstring name = env_->NewStringUTF(method);
        env_->SetStaticObjectField(activity_, f, name);
        env_->DeleteLocalRef(name);
    }

    JNIEnv* env_ = nullptr;
    jclass activity_ = nullptr;
    JniHost host_;
};

TEST_F(JniHostTest, EveryMethodReachesTheActivityWithItsArguments) {
    ASSERT_TRUE(host_.bindClass(env_, activity_));
    host_.showRewardedVideoAd();
    host_.showBannerAd(true);
    host_.showBannerAd(false);
    host_.showRectAd(false);
    host_.showInterstitialAd();
    host_.rateApp();
    host_.submitScore(1, 2345);
    host_.showLeaderboard(2);
    host_.postMessage("normal", "{page:\"mainmenu\", btn:\"time_mode\"}");
    // Comparing the whole text checks the order, the number of calls and the arguments together; a
    // doubled or swapped call would fail as well.
    EXPECT_EQ(recorded(),
              "showRewardedVideoAd()\n"
              "showBannerAd(true)\n"
              "showBannerAd(false)\n"
              "showRectAd(false)\n"
              "showInterstitialAd()\n"
              "rateApp()\n"
              "submitScore(1, 2345)\n"
              "showLeaderboard(2)\n"
              "postMessage(normal, {page:\"mainmenu\", btn:\"time_mode\"})\n");
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(JniHostTest, TextBeyondTheBasicPlaneArrivesIntactAndBrokenBytesAreReplaced) {
    ASSERT_TRUE(host_.bindClass(env_, activity_));
    eng::LogCapture log;
    // The emoji is one four-byte sequence in UTF-8 and becomes the surrogate pair D83D DC0D in a
    // Java string. Coming back as the same four bytes shows that both conversions handle pairs.
    host_.postMessage("video", "\xE8\x9B\x87 \xF0\x9F\x90\x8D {score:\"7\"}");  // 蛇, a snake emoji
    EXPECT_EQ(log.count("not valid UTF-8"), 0);
    // The literal is split because a hex escape takes in as many hex digits as follow, and b is
    // one of them.
    host_.postMessage("normal",
                      "a\xFF"
                      "b");
    EXPECT_EQ(log.count("not valid UTF-8: 1 byte(s)"), 1);
    // EF BF BD is U+FFFD, the replacement character, standing in for the single byte FF; the
    // letters around it survive.
    EXPECT_EQ(recorded(),
              "postMessage(video, \xE8\x9B\x87 \xF0\x9F\x90\x8D {score:\"7\"})\n"
              "postMessage(normal, a\xEF\xBF\xBD"
              "b)\n");
}

TEST_F(JniHostTest, BindingByNameFailsCleanlyWhereTheLoaderCannotSeeTheClass) {
    // This thread's loader is the system one, with an empty class path: as on a native thread.
    eng::LogCapture log;
    EXPECT_FALSE(host_.bindClass(env_, JniHost::kActivityClass));
    // A failed FindClass leaves an exception pending in the thread. The binding has to clear it,
    // or the caller's next JNI call would run into it.
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_FALSE(host_.isBound());
    host_.showBannerAd(true);  // does nothing
    EXPECT_EQ(log.count("not found"), 1);
    EXPECT_EQ(log.count("no host class: showBannerAd skipped"), 1);
    // The recorder is still reachable, because activity_ came from the isolated loader and not
    // from the lookup that failed.
    EXPECT_EQ(recorded(), "");
}

TEST_F(JniHostTest, CallsFromANativeThreadUseTheCachedClassAndDetachAtItsEnd) {
    ASSERT_TRUE(host_.bindClass(env_, activity_));
    // Both flags start at the failing value, so a worker that returns early cannot pass the test.
    // They are read after join(), which orders them after the worker's writes.
    bool couldFindByName = true;
    bool attachedByUs = false;
    jobject javaThread = nullptr;
    std::thread worker([&] {
        host_.showLeaderboard(0);  // attaches this thread
        JNIEnv* env = envOfThisThread();
        attachedByUs = qjni::attachedHere();
        if (!env) return;
        // Proof that the cached reference is what makes the call work: by name the class is invisible here.
        jclass byName = env->FindClass(JniHost::kActivityClass);
        couldFindByName = byName != nullptr;
        // The failed lookup left an exception pending, and the host skips its call while one is
        // pending.
        env->ExceptionClear();
        host_.postMessage("normal", "{page:\"thread\", btn:\"x\"}");
        jclass threadClass = env->FindClass("java/lang/Thread");
        jobject current = env->CallStaticObjectMethod(
            threadClass, env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;"));
        if (env->ExceptionCheck()) return;
        // A local reference belongs to its thread and ends when the thread detaches; a global one
        // lets the test thread examine the Java thread afterwards.
        javaThread = env->NewGlobalRef(current);
        env->DeleteLocalRef(current);
        env->DeleteLocalRef(threadClass);
    });
    worker.join();
    EXPECT_TRUE(attachedByUs);
    EXPECT_FALSE(couldFindByName);
    EXPECT_EQ(recorded(), "showLeaderboard(0)\npostMessage(normal, {page:\"thread\", btn:\"x\"})\n");
    ASSERT_NE(javaThread, nullptr);
    jclass threadClass = env_->FindClass("java/lang/Thread");
    // A Java thread attached from native code counts as alive until it detaches, so this shows
    // whether the detach took place.
    const jboolean alive =
        env_->CallBooleanMethod(javaThread, env_->GetMethodID(threadClass, "isAlive", "()Z"));
    ASSERT_FALSE(env_->ExceptionCheck());
    EXPECT_FALSE(alive) << "the attached thread was not detached when it ended";
    env_->DeleteGlobalRef(javaThread);
}

TEST_F(JniHostTest, AMissingMethodDoesNothing) {
    // java.lang.Object has none of the activity's methods.
    jclass object = env_->FindClass("java/lang/Object");
    // Binding succeeds because the class exists; the missing methods are reported at the calls,
    // after the log capture has begun.
    ASSERT_TRUE(host_.bindClass(env_, object));
    eng::LogCapture log;
    host_.showRewardedVideoAd();
    host_.showBannerAd(true);
    host_.showRectAd(false);
    host_.showInterstitialAd();
    host_.rateApp();
    host_.submitScore(0, 1);
    host_.showLeaderboard(0);
    host_.postMessage("normal", "x");
    EXPECT_FALSE(env_->ExceptionCheck());
    // One line for each of the eight calls above. The failed method lookups raise Java exceptions,
    // which the check before this shows to be cleared.
    EXPECT_EQ(log.count("host has no static"), 8);
    EXPECT_EQ(log.count("host has no static postMessage(Ljava/lang/String;Ljava/lang/String;)V"), 1);
}

TEST_F(JniHostTest, AThrowingHostMethodIsClearedAndTheNextCallWorks) {
    ASSERT_TRUE(host_.bindClass(env_, activity_));
    throwOnNextCallOf("rateApp");
    eng::LogCapture log;
    host_.rateApp();
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(log.count("host method rateApp threw"), 1);
    host_.rateApp();
    EXPECT_EQ(recorded(), "rateApp()\nrateApp()\n");
}

TEST_F(JniHostTest, APendingExceptionOfTheCallerIsLeftAlone) {
    ASSERT_TRUE(host_.bindClass(env_, activity_));
    env_->ThrowNew(env_->FindClass("java/lang/IllegalStateException"), "the caller's own");
    eng::LogCapture log;
    host_.showInterstitialAd();
    EXPECT_TRUE(env_->ExceptionCheck()) << "the caller's exception was swallowed";
    // Cleared by the test itself, since recorded() calls into Java and would otherwise do so with
    // the exception pending.
    env_->ExceptionClear();
    EXPECT_EQ(log.count("an exception is pending: showInterstitialAd skipped"), 1);
    EXPECT_EQ(recorded(), "");
}

}  // namespace
