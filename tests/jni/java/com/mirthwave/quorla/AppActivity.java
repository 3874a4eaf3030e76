package com.mirthwave.quorla;

import java.util.ArrayList;
import java.util.List;

/**
 * Stand-in for the Android activity: every static method the library calls, with the same names and
 * signatures, recording each call as text ("showBannerAd(false)", "postMessage(normal, {...})") with
 * the name of the thread it came on. The three native callbacks are declared as on the real activity.
 */
public class AppActivity {
    /** One recorded call. */
    public static final class Call {
        public final String text;
        public final String thread;

        Call(String text, String thread) {
            this.text = text;
            this.thread = thread;
        }

        @Override
        public String toString() {
            return text + " on " + thread;
        }
    }

    private static final List<Call> calls = new ArrayList<>();

    /** A method name whose next call throws (to test that the library survives a throwing host). */
    public static volatile String throwOn = null;

    private static void record(String text) {
        synchronized (calls) {
            calls.add(new Call(text, Thread.currentThread().getName()));
        }
        String name = text.substring(0, text.indexOf('('));
        if (name.equals(throwOn)) {
            throwOn = null;
            throw new IllegalStateException("host stand-in told to fail in " + name);
        }
    }

    /** Every call so far, in order. */
    public static List<Call> calls() {
        synchronized (calls) {
            return new ArrayList<>(calls);
        }
    }

    /** The calls as one text, a line per call (read by the native tests). */
    public static String callsText() {
        StringBuilder b = new StringBuilder();
        for (Call c : calls()) b.append(c.text).append('\n');
        return b.toString();
    }

    public static void clearCalls() {
        synchronized (calls) {
            calls.clear();
        }
    }

    // ---- the host methods the library calls ----

    public static void showRewardedVideoAd() { record("showRewardedVideoAd()"); }

    public static void showBannerAd(boolean show) { record("showBannerAd(" + show + ")"); }

    public static void showRectAd(boolean show) { record("showRectAd(" + show + ")"); }

    public static void showInterstitialAd() { record("showInterstitialAd()"); }

    public static void rateApp() { record("rateApp()"); }

    public static void submitScore(int mode, int score) { record("submitScore(" + mode + ", " + score + ")"); }

    public static void showLeaderboard(int mode) { record("showLeaderboard(" + mode + ")"); }

    public static void postMessage(String channel, String data) {
        record("postMessage(" + channel + ", " + data + ")");
    }

    // ---- the callbacks into the library ----

    /** The activity went to the background. */
    public native void nativeOnPause();

    /** The activity came back. */
    public native void nativeOnResume();

    /** A rewarded video closed: 0 or more watched to the end, negative cancelled or failed. */
    public native void nativeOnAdRewardDismissed(int code);
}
