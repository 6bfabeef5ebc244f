package sneakhouse.host.test;

/** The same maker in lower case, with adverts switched off. */
public class LowerCaseOppoActivity extends RecordingActivity {
    public static String platformName = "oppo";

    public LowerCaseOppoActivity() {
        EnableAD = false;
    }
}
