package sneakhouse.host.test;

/** A phone maker that names itself in capitals. */
public class OppoActivity extends RecordingActivity {
    public static String platformName = "OPPO";
}
