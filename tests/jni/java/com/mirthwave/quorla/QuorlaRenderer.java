package com.mirthwave.quorla;

/**
 * The native side of the game's GL renderer. On Android a GLSurfaceView.Renderer forwards its
 * callbacks here (onSurfaceCreated, onSurfaceChanged, onDrawFrame) on the renderer thread, which is
 * the game's frame-loop thread; the view posts touches, the back key, pause and resume to the same
 * thread with queueEvent. An entry made on another thread is not lost: the library queues it for the
 * next frame. Sizes and positions are in surface pixels, origin at the top-left.
 */
public final class QuorlaRenderer {
    private QuorlaRenderer() {}

    /** Before the first surface: the assets folder, the writable data folder and the locale ("zh_CN"). */
    public static native void nativeConfigure(String assetsDir, String dataDir, String locale);

    /** The surface (GL context) was created; the first time this starts the game. */
    public static native void nativeSurfaceCreated(int widthPx, int heightPx);

    /** The surface changed size. */
    public static native void nativeSurfaceChanged(int widthPx, int heightPx);

    /**
     * One frame at a monotonic time in nanoseconds (System.nanoTime(), or the Choreographer's frame
     * time): runs the whole 1/60 s ticks owed since the previous frame. Returns how many ran, or -1
     * once the game has ended (the player quit): the activity should then finish.
     */
    public static native int nativeDrawFrame(long frameTimeNanos);

    public static native void nativeTouchDown(int id, float xPx, float yPx);

    public static native void nativeTouchMove(int id, float xPx, float yPx);

    public static native void nativeTouchUp(int id, float xPx, float yPx);

    public static native void nativeTouchCancel(int id, float xPx, float yPx);

    /** The device back key. */
    public static native void nativeBackKey();

    /** The app goes to the background (GLSurfaceView.onPause): ticks stop, music pauses. */
    public static native void nativePause();

    /** The app is back (GLSurfaceView.onResume): ticks start again from now. */
    public static native void nativeResume();
}
