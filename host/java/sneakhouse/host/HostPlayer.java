package sneakhouse.host;

/**
 * The host side's entry point: it knows the activity in front and carries the game's messages
 * back. The bridge reads {@link #currentActivity} anew on every call, so swapping it is enough
 * to change activity.
 */
public final class HostPlayer {
    public static Activity currentActivity = new DesktopActivity();

    private HostPlayer() {}

    public static void setActivity(Activity activity) {
        currentActivity = activity;
    }

    /**
     * Asks the game to call {@code method} with {@code text} on the object named
     * {@code objectName}. Bound by the game when its bridge starts; safe from any thread.
     */
    public static native void sendMessage(String objectName, String method, String text);

    /**
     * {@link #sendMessage} after {@code delayMillis}, from a thread of its own named {@code
     * threadName}. The thread is a daemon: the game may quit before the message goes, and a
     * message still waiting must not keep the process alive.
     */
    public static void sendMessageLater(
            long delayMillis, String threadName, String objectName, String method, String text) {
        final long delay = Math.max(0, delayMillis);
        Thread thread =
                new Thread(
                        () -> {
                            try {
                                Thread.sleep(delay);
                            } catch (InterruptedException e) {
                                return;
                            }
                            sendMessage(objectName, method, text);
                        },
                        threadName);
        thread.setDaemon(true);
        thread.start();
    }
}
