package com.mirthwave.quorla;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * Drives libquorla.so the way the Android app does, with no GL: two renderer threads create the
 * first surface at once (the game starts once), one of them runs frames, the main thread plays the
 * activity's UI thread (ad callbacks, touches, pause and resume), eight threads flood it with touches,
 * and after a context loss another renderer thread takes over and its frame clock jumps and wraps.
 * Checks what the stand-in host was asked, on which thread, and that the game kept ticking
 * throughout. Any failed check throws, which ends the JVM with a non-zero status.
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

        // Start-up: two renderer threads create the first surface at the same moment. The game starts
        // once (the runner checks that the launch and the loading screen were logged once); the
        // loading screen hides the banner as it enters. Then the first renderer's context is rebuilt
        // on its own thread, which makes it the one that draws. The first frame only starts the clock.
        ExecutorService gl0 = rendererThread("GLThread-0");
        ExecutorService gl1 = rendererThread("GLThread-1");
        CyclicBarrier together = new CyclicBarrier(2);
        Runnable create = () -> {
            try {
                together.await(60, TimeUnit.SECONDS);
            } catch (Exception e) {
                throw new IllegalStateException(e);
            }
            QuorlaRenderer.nativeSurfaceCreated(WIDTH_PX, HEIGHT_PX);
        };
        var created0 = gl0.submit(create);
        var created1 = gl1.submit(create);
        created0.get(60, TimeUnit.SECONDS);
        created1.get(60, TimeUnit.SECONDS);
        gl0.shutdown();
        onThread(gl1, () -> {
            QuorlaRenderer.nativeSurfaceCreated(WIDTH_PX, HEIGHT_PX);
            QuorlaRenderer.nativeSurfaceChanged(WIDTH_PX, HEIGHT_PX);
            frameTime += FRAME_NANOS;
            check(QuorlaRenderer.nativeDrawFrame(frameTime) == 0, "the first frame ran ticks");
            frames(299, 1);  // 5 s: loading (0.5 s) and its minimum of 2.5 s are over
        });
        List<AppActivity.Call> startCalls = AppActivity.calls();
        check(!startCalls.isEmpty() && startCalls.get(0).text.equals("showBannerAd(false)"),
              "the first thing the game asked was to hide the banner (the loading screen entering)");
        for (AppActivity.Call c : startCalls) {
            check(c.thread.startsWith("GLThread-"), "host call " + c + " came on a renderer thread");
        }

        // The activity's callbacks come on its UI thread while the renderer runs frames: a finished
        // video (0) and a cancelled one (-1). They are queued for the frame loop; outside the revive
        // dialog and the skin screen a reward is paid silently (the runner checks the game's log for
        // the 50 coins, once), so the host is asked nothing more.
        List<AppActivity.Call> beforeCallbacks = AppActivity.calls();
        var running = gl1.submit(() -> frames(120, 1));
        activity.nativeOnAdRewardDismissed(0);
        activity.nativeOnAdRewardDismissed(-1);
        running.get(60, TimeUnit.SECONDS);
        onThread(gl1, () -> frames(2, 1));
        check(AppActivity.calls().size() == beforeCallbacks.size(), "the reward callbacks asked the host for something");

        // Touches and the back key, from the UI thread (queued) and from the renderer thread. The
        // touches are cancelled, so they press nothing; the back key may open the quit screen.
        running = gl1.submit(() -> frames(60, 1));
        QuorlaRenderer.nativeTouchDown(0, WIDTH_PX * 0.7f, HEIGHT_PX * 0.4f);
        QuorlaRenderer.nativeTouchMove(0, WIDTH_PX * 0.75f, HEIGHT_PX * 0.3f);
        QuorlaRenderer.nativeTouchCancel(0, WIDTH_PX * 0.75f, HEIGHT_PX * 0.3f);
        running.get(60, TimeUnit.SECONDS);
        onThread(gl1, () -> {
            QuorlaRenderer.nativeTouchDown(1, 10f, 10f);
            QuorlaRenderer.nativeTouchMove(1, 20f, 10f);
            QuorlaRenderer.nativeTouchCancel(1, 20f, 10f);
            QuorlaRenderer.nativeBackKey();
            frames(60, 1);
        });
        for (AppActivity.Call c : AppActivity.calls().subList(startCalls.size(), AppActivity.calls().size())) {
            check(c.thread.equals("GLThread-1"), "host call " + c + " came on the renderer thread");
        }

        // Eight threads flood the library with presses while no frame runs. What waits for the
        // renderer is bounded (the library logs one line for the burst, which the runner counts);
        // the next frame runs what was kept and the game goes on ticking.
        List<Thread> flooders = new ArrayList<>();
        CyclicBarrier floodStart = new CyclicBarrier(8);
        for (int t = 0; t < 8; ++t) {
            final int first = 100 + t * 10_000;
            Thread flooder = new Thread(() -> {
                try {
                    floodStart.await(60, TimeUnit.SECONDS);
                } catch (Exception e) {
                    throw new IllegalStateException(e);
                }
                for (int i = 0; i < 5_000; ++i) {
                    QuorlaRenderer.nativeTouchDown(first + i, 1f, 1f);
                    QuorlaRenderer.nativeTouchMove(first + i, 2f, 1f);
                    QuorlaRenderer.nativeTouchCancel(first + i, 2f, 1f);
                }
            }, "Flood-" + t);
            flooders.add(flooder);
            flooder.start();
        }
        for (Thread flooder : flooders) flooder.join(60_000);
        onThread(gl1, () -> frames(60, 1));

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
        // does not start again (the runner checks that the launch and the loading screen were logged
        // once), and the frames keep counting.
        ExecutorService gl2 = rendererThread("GLThread-2");
        onThread(gl2, () -> {
            QuorlaRenderer.nativeSurfaceCreated(1920, 1080);
            QuorlaRenderer.nativeSurfaceChanged(1920, 1080);
            frames(1, 0);
            frames(120, 1);

            // The frame clock jumps and wraps around as System.nanoTime() may: a jump forward is a
            // stall (the catch-up cap of 4 ticks), a jump back owes nothing, and after each the
            // frames tick as before, across the wrap too.
            frameTime = Long.MAX_VALUE - 30 * FRAME_NANOS;
            check(QuorlaRenderer.nativeDrawFrame(frameTime) == 4, "a jump forward to near Long.MAX_VALUE");
            frames(60, 1);
            frameTime += Long.MAX_VALUE;
            check(QuorlaRenderer.nativeDrawFrame(frameTime) == 4, "a jump of +Long.MAX_VALUE");
            frames(60, 1);
            frameTime -= Long.MAX_VALUE;
            check(QuorlaRenderer.nativeDrawFrame(frameTime) == 0, "a jump of -Long.MAX_VALUE");
            frames(60, 1);
            ticks += 8;
        });
        gl2.shutdown();

        long expected = 299 + 120 + 2 + 60 + 60 + 60 + 60 + 120 + 8 + 180;
        check(ticks == expected, "ticks run " + ticks + ", expected " + expected);
        System.out.println("contract: " + ticks + " ticks, host calls " + AppActivity.calls());
        System.out.println("contract: passed");
    }
}
