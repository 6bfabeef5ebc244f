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
}
