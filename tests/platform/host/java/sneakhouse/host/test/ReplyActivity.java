package sneakhouse.host.test;

import sneakhouse.host.Activity;
import sneakhouse.host.HostPlayer;

/**
 * Answers a reward advert with {@link #reply}, either at once on the calling thread or from a
 * thread of its own after {@link #delayMillis}.
 */
public class ReplyActivity extends Activity {
    public volatile String reply = "Reward";
    public volatile String replyObject = "AdEmpty";
    public volatile boolean fromOwnThread = false;
    public volatile long delayMillis = 0;

    public void ADShowReward(String placement) {
        if (fromOwnThread) {
            HostPlayer.sendMessageLater(
                    delayMillis, "test-reply", replyObject, "ReceiveRewardFromAndroid", reply);
        } else {
            HostPlayer.sendMessage(replyObject, "ReceiveRewardFromAndroid", reply);
        }
    }
}
