package sneakhouse.host;

/**
 * The desktop activity behind the real Java bridge: it takes every advert call of the contract
 * and answers a reward advert from its own thread after a delay, as a phone's advert does.
 */
public class DesktopActivity extends Activity {
    /** The phone maker's name; a desktop has none. */
    public static String platformName = null;

    public boolean EnableAD = true;

    /** What a reward advert answers, after how long, and to which object of the game. */
    public volatile String rewardAnswer = "Reward";
    public volatile long rewardDelayMillis = 1000;
    public volatile String replyObject = "AdEmpty";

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

    public void ADShowChaPing() {}

    public void ADShowQuit() {}

    public void MoreExciting() {}

    public void ADShowMobileType() {}

    public void YinSiZhengCe() {}

    public void DisableShowBanner() {}

    public void EnableShowBanner() {}

    public void DestroyNativeAd() {}
}
