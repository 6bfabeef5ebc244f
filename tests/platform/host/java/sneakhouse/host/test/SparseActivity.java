package sneakhouse.host.test;

import sneakhouse.host.Activity;

/** An old activity that lacks most of the contract: only the banner, no fields. */
public class SparseActivity extends Activity {
    public void ADShowBanner() {}
}
