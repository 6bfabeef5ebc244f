package sneakhouse.host.test;

import sneakhouse.host.Activity;

/** An activity whose advert calls throw, as an advert library does when nothing is loaded. */
public class ThrowingActivity extends Activity {
    public static String platformName = "VIVO";
    public boolean EnableAD = true;

    public void ADShowChaPing() {
        throw new IllegalStateException("no advert loaded");
    }

    public void ADShowReward(String placement) {
        throw new UnsupportedOperationException("no reward for " + placement);
    }
}
