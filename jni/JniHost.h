#pragma once
// The host on Android: each call is a static method of the Java activity, looked up by name and
// signature when it is made. A method the activity lacks, or an activity class that was never found,
// makes the call do nothing (one log line); an exception the method throws is logged and cleared.
// Calls work from any thread: the class reference is global and threads are attached as needed.
#include <jni.h>

#include <atomic>
#include <string>

#include "shell/Host.h"

class JniHost : public Host {
  public:
    /// The activity whose static methods are called.
    static constexpr const char* kActivityClass = "com/mirthwave/quorla/AppActivity";

    JniHost() = default;
    /// Drops the class reference (when there still is a VM).
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    /// Finds the class by name with the class loader of the calling context and keeps a global
    /// reference to it. Must run on a thread whose loader sees the class: in JNI_OnLoad, or in a native
    /// method of a class from the same loader (a thread the native side attached itself only sees the
    /// system classes). True when the class is bound now or was already; false, with no pending
    /// exception left behind, when it was not found.
    bool bindClass(JNIEnv* env, const char* className = kActivityClass);
    /// Binds a class the caller already holds (any reference kind; a global reference is taken).
    bool bindClass(JNIEnv* env, jclass cls);
    /// True once a class is bound.
    [[nodiscard]] bool isBound() const { return class_.load() != nullptr; }
    /// Drops the class reference; calls do nothing until the next bind. Not while a call runs.
    void unbind(JNIEnv* env);

    void showRewardedVideoAd() override;
    void showBannerAd(bool show) override;
    void showRectAd(bool show) override;
    void showInterstitialAd() override;
    void rateApp() override;
    void submitScore(int mode, int score) override;
    void showLeaderboard(int mode) override;
    void postMessage(const std::string& channel, const std::string& data) override;

  private:
    // The env and class for a call of `name`, or null (with the reason logged) when it cannot be made.
    JNIEnv* prepare(const char* name, jclass& cls) const;
    // Looks the method up and calls it; a missing method does nothing, a thrown exception is cleared.
    template <class... Args>
    static void invoke(JNIEnv* env, jclass cls, const char* name, const char* signature, Args... args);
    template <class... Args>
    void callStatic(const char* name, const char* signature, Args... args);

    std::atomic<jclass> class_{nullptr};
};
