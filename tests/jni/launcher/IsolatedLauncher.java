import java.io.File;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.Arrays;

/**
 * Runs a main class inside a class loader of its own whose parent is the bootstrap loader, the way
 * Android loads an app's classes: nothing of the app is visible to the system class loader, so native
 * code that looks a class up by name from a thread it attached itself would not find it.
 *
 * Usage: IsolatedLauncher CLASSES_DIR MAIN_CLASS ARGS...
 */
public final class IsolatedLauncher {
    private IsolatedLauncher() {}

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: IsolatedLauncher CLASSES_DIR MAIN_CLASS ARGS...");
            System.exit(2);
        }
        URL classes = new File(args[0]).toURI().toURL();
        try (URLClassLoader loader = new URLClassLoader(new URL[] {classes}, null)) {
            Class<?> main = Class.forName(args[1], true, loader);
            if (main.getClassLoader() != loader) throw new IllegalStateException(args[1] + " did not come from the isolated loader");
            try {
                Class.forName(args[1], false, ClassLoader.getSystemClassLoader());
                throw new IllegalStateException(args[1] + " is visible to the system class loader: the run would prove nothing");
            } catch (ClassNotFoundException expected) {
                // as on Android
            }
            Thread.currentThread().setContextClassLoader(loader);
            Method entry = main.getMethod("main", String[].class);
            entry.invoke(null, (Object) Arrays.copyOfRange(args, 2, args.length));
        }
    }
}
