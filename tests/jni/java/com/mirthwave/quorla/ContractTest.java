package com.mirthwave.quorla;

import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * Drives libquorla.so the way the Android app does, with no GL: a renderer thread creates the
 * surface and runs frames, the main thread plays the activity's UI thread (ad callbacks, touches,
 * pause and resume), and after a context loss a second renderer thread takes over. Checks what the
 * stand-in host was asked, on which thread, and that the game kept ticking throughout. Any failed
 * check throws, which ends the JVM with a non-zero status.
 *
 * Usage: ContractTest LIBRARY ASSETS_DIR DATA_DIR
 */
public final class ContractTest {
    /** 1/60 s: a 60 Hz display. */
    private static final long FRAME_NANOS = 1_000_000_000L / 60;
    private static final int WIDTH_PX = 2160;
    private static final int HEIGHT_PX = 1080;

    private static long frameTime = 1_000_000_000L;
    private static long ticks = 0;

    private ContractTest() {}

    private static void check(boolean ok, String what) {
        if (!ok) throw new AssertionError("contract check failed: " + what + "\nhost calls: " + AppActivity.calls());
    }

    private static ExecutorService rendererThread(String name) {
        return Executors.newSingleThreadExecutor(r -> {
            Thread t = new Thread(r, name);
            t.setDaemon(true);  // a failed check must not leave the JVM waiting for it
            return t;
        });
    }

    private static void onThread(ExecutorService thread, Runnable work) throws Exception {
        thread.submit(work).get(60, TimeUnit.SECONDS);
    }

    /** Runs n frames 1/60 s apart; each must tick once (or `expected` times) and none may report an end. */
    private static void frames(int n, int expected) {
        for (int i = 0; i < n; ++i) {
            frameTime += FRAME_NANOS;
            int ran = QuorlaRenderer.nativeDrawFrame(frameTime);
            check(ran >= 0, "the game ended at frame " + i);
            check(ran == expected, "a 60 Hz frame ran " + ran + " ticks, expected " + expected);
            ticks += ran;
        }
    }

    private static long count(String call) {
        return AppActivity.calls().stream().filter(c -> c.text.equals(call)).count();
    }

    public static void main(String[] args) {
        if (args.length != 3) {
            System.err.println("usage: ContractTest LIBRARY ASSETS_DIR DATA_DIR");
            System.exit(2);
        }
        try {
            run(args[0], args[1], args[2]);
        } catch (Throwable t) {
            t.printStackTrace();
            System.out.println("contract: FAILED");
            System.exit(1);
        }
    }

    private static void run(String library, String assetsDir, String dataDir) throws Exception {
        System.load(library);
        boolean isolated = ContractTest.class.getClassLoader() != ClassLoader.getSystemClassLoader();
        System.out.println("contract: library loaded" + (isolated ? " by an isolated class loader" : ""));
        QuorlaRenderer.nativeConfigure(assetsDir, dataDir, "en_US");
        AppActivity activity = new AppActivity();

        // Start-up on the renderer thread: the first surface launches the game; its loading screen
        // hides the banner as it enters. The first frame only starts the clock.
        ExecutorService gl1 = rendererThread("GLThread-1");
        onThread(gl1, () -> {
            QuorlaRenderer.nativeSurfaceCreated(WIDTH_PX, HEIGHT_PX);
            QuorlaRenderer.nativeSurfaceChanged(WIDTH_PX, HEIGHT_PX);
            frameTime += FRAME_NANOS;
            check(QuorlaRenderer.nativeDrawFrame(frameTime) == 0, "the first frame ran ticks");
            frames(299, 1);  // 5 s: loading (0.5 s) and its minimum of 2.5 s are over
        });
        List<AppActivity.Call> startCalls = AppActivity.calls();
        check(count("showBannerAd(false)") == 1, "the loading screen hid the banner once");
        for (AppActivity.Call c : startCalls) {
            check(c.thread.equals("GLThread-1"), "host call " + c + " came on the renderer thread");
        }

        // The activity's callbacks come on its UI thread while the renderer runs frames: a finished
        // video (0) and a cancelled one (-1), touches and the back key. All of it is queued for the
        // frame loop, so nothing may reach the host from this thread.
        List<AppActivity.Call> beforeCallbacks = AppActivity.calls();
        var running = gl1.submit(() -> frames(120, 1));
        activity.nativeOnAdRewardDismissed(0);
        activity.nativeOnAdRewardDismissed(-1);
        QuorlaRenderer.nativeTouchDown(0, WIDTH_PX * 0.7f, HEIGHT_PX * 0.4f);
        QuorlaRenderer.nativeTouchMove(0, WIDTH_PX * 0.75f, HEIGHT_PX * 0.3f);
        QuorlaRenderer.nativeTouchUp(0, WIDTH_PX * 0.75f, HEIGHT_PX * 0.3f);
        QuorlaRenderer.nativeBackKey();
        running.get(60, TimeUnit.SECONDS);
        onThread(gl1, () -> {
            QuorlaRenderer.nativeTouchDown(1, 10f, 10f);
            QuorlaRenderer.nativeTouchCancel(1, 10f, 10f);
            frames(2, 1);
        });
        for (AppActivity.Call c : AppActivity.calls()) {
            check(!c.thread.equals(Thread.currentThread().getName()), "host call " + c + " came on the UI thread");
        }
        // Outside the revive dialog and the skin screen a reward is paid silently (the runner checks the
        // game's log for the 50 coins): the host is asked nothing more.
        check(AppActivity.calls().size() == beforeCallbacks.size(), "the callbacks asked the host for something");

        // Background and back: the activity's own pause and resume do nothing; the renderer's stop
        // the ticks and start them again without owing the time spent away.
        activity.nativeOnPause();
        onThread(gl1, () -> {
            QuorlaRenderer.nativePause();
            frames(30, 0);
        });
        frameTime += 20L * 1_000_000_000L;  // 20 s in the background
        activity.nativeOnResume();
        onThread(gl1, () -> {
            QuorlaRenderer.nativeResume();
            frames(1, 0);  // the first frame back restarts the clock
            frames(60, 1);
        });
        gl1.shutdown();

        // The GL context was lost: a new renderer thread creates a new surface. The game goes on; it
        // does not start again (no second loading screen, no second banner call).
        ExecutorService gl2 = rendererThread("GLThread-2");
        onThread(gl2, () -> {
            QuorlaRenderer.nativeSurfaceCreated(1920, 1080);
            QuorlaRenderer.nativeSurfaceChanged(1920, 1080);
            frames(1, 0);
            frames(120, 1);
        });
        gl2.shutdown();
        check(count("showBannerAd(false)") == 1, "a new surface did not launch the game again");

        long expected = 299 + 120 + 2 + 60 + 120;
        check(ticks == expected, "ticks run " + ticks + ", expected " + expected);
        System.out.println("contract: " + ticks + " ticks, host calls " + AppActivity.calls());
        System.out.println("contract: passed");
    }
}
