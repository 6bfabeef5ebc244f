package sneakhouse.host.test;

/**
 * A player laid out differently from the desktop one, as a phone's is: its own field name, a
 * plain Object type, and no sendMessage for the game to bind.
 */
public final class OtherPlayer {
    public static Object frontActivity = new RecordingActivity();

    private OtherPlayer() {}
}
