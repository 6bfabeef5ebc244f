package sneakhouse.host.test;

import sneakhouse.host.Activity;

/** Remembers the last advert call, so a test can see exactly what reached Java. */
public class RecordingActivity extends Activity {
    public boolean EnableAD = true;
    public String lastCall = "";
    public int callCount = 0;

    private void record(String call) {
        lastCall = call;
        ++callCount;
    }

    public void ADShowChaPing() {
        record("ADShowChaPing");
    }

    public void ADShowBanner() {
        record("ADShowBanner");
    }

    public void ADShowReward(String placement) {
        record("ADShowReward:" + placement);
    }
}
