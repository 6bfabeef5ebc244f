package sneakhouse.host;

/**
 * The desktop activity behind the real Java bridge: it takes every advert call of the contract,
 * paces interstitials as an advert SDK does, and answers a reward advert from its own thread
 * after a delay, as a phone's advert does.
 */
public class DesktopActivity extends Activity {
    /** The phone maker's name; a desktop has none. */
    public static String platformName = null;

    public boolean EnableAD = true;

    /** What a reward advert answers, after how long, and to which object of the game. */
    public volatile String rewardAnswer = "Reward";
    public volatile long rewardDelayMillis = 1000;
    public volatile String replyObject = "AdEmpty";

    /**
     * An interstitial loads this long before it shows, and requests meanwhile join it (a capture
     * asks at every blow and again with its popup); none shows within the gap after the last.
     */
    public volatile long interstitialLoadMillis = 2500;
    public volatile long interstitialGapMillis = 30000;
    /** How many interstitials went on screen. */
    public volatile int interstitialsShown = 0;

    /** The player declined the privacy consent: adverts are chosen without a profile. */
    public volatile boolean nonPersonalizedAds = false;

    private final Object pacing = new Object();
    private boolean interstitialLoading = false;
    private long lastInterstitialNanos = 0;
    private boolean anyInterstitialShown = false;

    public void ADShowKaiPing() {}

    public void ADShowBanner() {}

    public void ADShowReward(String placement) {
        HostPlayer.sendMessageLater(
                rewardDelayMillis,
                "advert-reply",
                replyObject,
                "ReceiveRewardFromAndroid",
                rewardAnswer);
    }

    public void ADShowNative() {}

    public void ADShowNative_IntervalTime() {}

    public void ADShowNative_IntervalNumber() {}

    public void ADShowChaPing() {
        synchronized (pacing) {
            if (interstitialLoading) return;
            final long now = System.nanoTime();
            if (anyInterstitialShown
                    && now - lastInterstitialNanos < interstitialGapMillis * 1_000_000L) return;
            interstitialLoading = true;
        }
        final long load = Math.max(0, interstitialLoadMillis);
        Thread thread =
                new Thread(
                        () -> {
                            try {
                                Thread.sleep(load);
                            } catch (InterruptedException e) {
                                return;
                            }
                            synchronized (pacing) {
                                interstitialLoading = false;
                                anyInterstitialShown = true;
                                lastInterstitialNanos = System.nanoTime();
                                interstitialsShown++;
                            }
                        },
                        "interstitial");
        thread.setDaemon(true);
        thread.start();
    }

    /** Ours, not the advert SDKs': "true" when the player declined the privacy consent. */
    public void SetNonPersonalizedAds(String flag) {
        nonPersonalizedAds = "true".equals(flag);
    }

    public void ADShowQuit() {}

    public void MoreExciting() {}

    public void ADShowMobileType() {}

    public void YinSiZhengCe() {}

    public void DisableShowBanner() {}

    public void EnableShowBanner() {}

    public void DestroyNativeAd() {}
}
