package sneakhouse.host.test;

/** An activity without a platformName field at all. */
public class UnnamedPlatformActivity extends RecordingActivity {}
