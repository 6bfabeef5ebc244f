package sneakhouse.host;

/**
 * What the player's current-activity field holds on the desktop; on a phone that field has the
 * platform's own activity type instead, and the bridge is told its name.
 */
public class Activity {}
