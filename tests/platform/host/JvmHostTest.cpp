// Runs the JNI bridge against a real JVM started with -Xcheck:jni, over the test activities of
// tests/platform/host/java. Every case ends by checking the JVM printed no JNI warning.
#include "platform/host/JvmHost.h"

#include "HostContract.h"
#include "platform/core/Log.h"
#include "platform/host/HostBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef SH_HOST_TEST_JAR
#error "SH_HOST_TEST_JAR must name the jar of the test activities"
#endif

namespace sh {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Class names use JNI's slash form, as FindClass expects. kActivityType is a field descriptor
// instead, which is why it has the leading L and the closing semicolon.
constexpr const char* kPlayer = "sneakhouse/host/HostPlayer";
constexpr const char* kActivityType = "Lsneakhouse/host/Activity;";
constexpr const char* kDesktop = "sneakhouse/host/DesktopActivity";
constexpr const char* kRecording = "sneakhouse/host/test/RecordingActivity";
constexpr const char* kOppo = "sneakhouse/host/test/OppoActivity";
constexpr const char* kLowerOppo = "sneakhouse/host/test/LowerCaseOppoActivity";
constexpr const char* kUnnamed = "sneakhouse/host/test/UnnamedPlatformActivity";
constexpr const char* kSparse = "sneakhouse/host/test/SparseActivity";
constexpr const char* kThrowing = "sneakhouse/host/test/ThrowingActivity";
constexpr const char* kReply = "sneakhouse/host/test/ReplyActivity";

// Settings shared by the cases here. The test jar has to be on the class path from the first use,
// since the process has one JVM and it is started once. The colon is the class path separator on
// Unix-like systems. checkJni turns on the warnings that TearDown looks for.
JvmHostSettings TestSettings() {
    JvmHostSettings settings;
    settings.classPath = DefaultHostClassPath() + ":" + SH_HOST_TEST_JAR;
    settings.checkJni = true;
    return settings;
}

HostMessage RewardAnswer(std::string object, std::string answer) {
    return HostMessage{std::move(object), "ReceiveRewardFromAndroid", std::move(answer)};
}

// Gives each case a bridge and a JNI environment of its own to arrange the Java side. Show creates
// an activity and puts it in front, the setters prepare its fields, the bridge under test makes
// the calls, and the getters read back what Java saw.
class JvmHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::Current().SetEcho(false);
        Logger::Current().StartCapture();
        Logger::Current().ClearCapture();
        host_ = std::make_unique<JvmHost>(TestSettings());
        std::string error;
        // If this fails, the assertion ends SetUp and the test body is skipped, but TearDown still
        // runs with env_ null.
        env_ = jvm::Env(TestSettings(), error);
        ASSERT_NE(env_, nullptr) << error;
        jvm::TakeOutput();  // the JVM's start-up is not this case's business
    }

    // The order matters. A pending exception is looked for first, as most JNI calls are not
    // allowed while one is waiting. The front activity is cleared so that the next case starts
    // without one. The bridge goes before the warnings are read, so that its own clean-up is
    // checked too.
    void TearDown() override {
        if (env_) {
            EXPECT_FALSE(env_->ExceptionCheck());
            SetFront(nullptr);
            // The JVM keeps an object alive for as long as a global reference to it exists, so
            // each one made by Show has to be deleted by hand.
            for (jobject ref : globals_) env_->DeleteGlobalRef(ref);
        }
        host_.reset();
        EXPECT_THAT(JvmWarnings(), IsEmpty());
        Logger::Current().ClearCapture();
    }

    // The test's own JNI use must be as clean as the bridge's, or -Xcheck:jni blames the test.
    bool Threw(const std::string& what) {
        // Returns true if an exception was waiting, after printing and clearing it and recording a
        // test failure. Callers use the result to skip steps that depend on the call that failed.
        if (!env_->ExceptionCheck()) return false;
        env_->ExceptionDescribe();
        env_->ExceptionClear();
        ADD_FAILURE() << "Java exception in the test's own " << what;
        return true;
    }

    // Makes an activity of `className` and puts it in front, as the host does when one starts.
    jobject Show(const char* className) {
        // Returns a global reference owned by globals_, or null if any step failed. The callers
        // must check for null before using the activity.
        jclass type = env_->FindClass(className);
        if (Threw(std::string("FindClass ") + className)) return nullptr;
        jmethodID init = env_->GetMethodID(type, "<init>", "()V");
        // Threw is asked first, so NewObject is not run with a constructor that was not found.
        jobject local = Threw("constructor lookup") ? nullptr : env_->NewObject(type, init);
        jobject activity = nullptr;
        if (!Threw("NewObject") && local) {
            // A local reference would count against the caller's local frame. The global one lets
            // a case hold several activities and switch between them, and the local one is
            // released at once.
            activity = env_->NewGlobalRef(local);
            globals_.push_back(activity);
            env_->DeleteLocalRef(local);
        }
        env_->DeleteLocalRef(type);
        // After a failed construction this puts null in front, so no activity of an earlier step
        // is left there by mistake.
        SetFront(activity);
        return activity;
    }

    // Writes the static field in which the bridge looks for its activity. Null is a valid value
    // and means that no activity is in front.
    void SetFront(jobject activity) {
        jclass player = env_->FindClass(kPlayer);
        if (Threw("FindClass player")) return;
        jfieldID field = env_->GetStaticFieldID(player, "currentActivity", kActivityType);
        if (!Threw("currentActivity lookup")) env_->SetStaticObjectField(player, field, activity);
        env_->DeleteLocalRef(player);
    }

    // Looks the field up in the object's actual class, which also finds inherited fields. For a
    // missing field it records a failure and returns null, with the exception already cleared, so
    // callers need only test the id.
    jfieldID Field(jobject object, const char* name, const char* type) {
        jclass objectClass = env_->GetObjectClass(object);
        jfieldID id = env_->GetFieldID(objectClass, name, type);
        Threw(std::string("field ") + name);
        env_->DeleteLocalRef(objectClass);
        return id;
    }

    void SetString(jobject object, const char* name, std::string_view value) {
        jfieldID id = Field(object, name, "Ljava/lang/String;");
        // Goes through the bridge's own conversion because JNI's NewStringUTF expects modified
        // UTF-8, which differs from plain UTF-8 for NUL and for characters beyond the BMP.
        jstring text = jvm::ToJava(env_, value);
        if (!Threw("ToJava") && id) env_->SetObjectField(object, id, text);
        if (text) env_->DeleteLocalRef(text);
    }

    void SetBool(jobject object, const char* name, bool value) {
        // Z is JNI's code for boolean, since B stands for byte.
        if (jfieldID id = Field(object, name, "Z")) env_->SetBooleanField(object, id, value);
    }

    void SetLong(jobject object, const char* name, jlong value) {
        // J is JNI's code for long, since L begins a class name.
        if (jfieldID id = Field(object, name, "J")) env_->SetLongField(object, id, value);
    }

    // A missing field gives an empty string, but Field has recorded a failure by then, so the case
    // cannot pass on it.
    std::string GetString(jobject object, const char* name) {
        jfieldID id = Field(object, name, "Ljava/lang/String;");
        if (!id) return {};
        auto text = static_cast<jstring>(env_->GetObjectField(object, id));
        std::string value = jvm::FromJava(env_, text);
        Threw("FromJava");
        if (text) env_->DeleteLocalRef(text);
        return value;
    }

    int GetInt(jobject object, const char* name) {
        jfieldID id = Field(object, name, "I");
        // -1 marks a missing field; the counters read this way start from zero.
        return id ? env_->GetIntField(object, id) : -1;
    }

    // Answers may come from a Java thread of their own: wait for them, but not forever.
    static std::vector<HostMessage> WaitForMessages(HostBridge& host, size_t count) {
        std::vector<HostMessage> all;
        // The steady clock is not moved by changes to the system time, so the limit stays ten
        // seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
            // One take may bring several messages, so the result can hold more than count. At the
            // deadline it returns what has come so far, and the caller's matcher then shows what
            // is missing.
            for (auto& m : host.TakeMessages()) all.push_back(std::move(m));
            if (all.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return all;
    }

    // Taking the output empties it, so a warning is reported once. A case that expects warnings
    // can call this to use them up before TearDown asks for a clean result.
    static std::vector<std::string> JvmWarnings() {
        std::vector<std::string> warnings;
        for (auto& line : jvm::TakeOutput()) {
            if (line.find("WARNING") != std::string::npos) warnings.push_back(std::move(line));
        }
        return warnings;
    }

    std::unique_ptr<JvmHost> host_;
    // Owned by the JVM and valid only on the thread that asked for it, here the one that runs the
    // tests.
    JNIEnv* env_ = nullptr;
    // The references made by Show, kept for TearDown to delete.
    std::vector<jobject> globals_;
};

// The order of the rows is part of the test: kOppo and kLowerOppo each come back after other
// activities, so a field id or value kept from an earlier class would show up as a wrong answer.
TEST_F(JvmHostTest, ReadsTheFieldsOfWhicheverActivityIsInFront) {
    struct Case {
        const char* activity;
        std::optional<std::string> platform;  // nullopt: the read fails, naming the field
        std::optional<bool> enableAd;         // nullopt: the read fails
    };
    // Back and forth on one bridge: nothing learnt from one activity may stick to the next.
    const Case cases[] = {
        {kOppo, "OPPO", true},
        {kLowerOppo, "oppo", false},
        {kUnnamed, std::nullopt, true},
        {kOppo, "OPPO", true},
        {kSparse, std::nullopt, std::nullopt},
        {kLowerOppo, "oppo", false},
        {kDesktop, std::nullopt, true},  // the desktop's platformName is null
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activity);
        ASSERT_NE(Show(c.activity), nullptr);
        const auto platform = host_->GetStaticString("platformName");
        if (c.platform) {
            // Both sides are optionals, so an empty value fails the comparison and the error text
            // is printed.
            EXPECT_EQ(platform.value, c.platform) << platform.error;
        } else {
            EXPECT_FALSE(platform.ok());
            EXPECT_THAT(platform.error, HasSubstr("platformName"));
        }
        // A failed field lookup raises a Java exception. The bridge has to clear it before
        // returning, or the next read would run with it pending.
        EXPECT_FALSE(env_->ExceptionCheck());
        const auto enableAd = host_->GetBool("EnableAD");
        if (c.enableAd) {
            EXPECT_EQ(enableAd.value, c.enableAd) << enableAd.error;
        } else {
            EXPECT_THAT(enableAd.error, HasSubstr("no boolean field EnableAD"));
        }
        EXPECT_FALSE(env_->ExceptionCheck());
    }
}

TEST_F(JvmHostTest, CallsReachTheActivityWithTheirTextIntact) {
    jobject activity = Show(kRecording);
    ASSERT_NE(activity, nullptr);
    ASSERT_TRUE(host_->CallVoid("ADShowChaPing").ok());
    EXPECT_EQ(GetString(activity, "lastCall"), "ADShowChaPing");
    EXPECT_THAT(Logger::Current().CapturedTexts(), Contains("host: ADShowChaPing"));

    struct Case {
        std::string sent;
        std::string seen;  // what Java received, read back
    };
    // The strings with a NUL are built with an explicit length, as a plain literal would end at
    // the NUL. The escaped bytes are UTF-8: F0 9F 8E 81 is one character that Java holds as two
    // chars, and FF cannot occur in valid UTF-8.
    const Case cases[] = {
        {"宝箱激励", "宝箱激励"},
        {"gift \xF0\x9F\x8E\x81", "gift \xF0\x9F\x8E\x81"},  // beyond the BMP: a surrogate pair
        {"", ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},  // invalid UTF-8 arrives as U+FFFD
    };
    for (const Case& c : cases) {
        const auto result = host_->CallVoid("ADShowReward", c.sent);
        EXPECT_TRUE(result.ok()) << result.error;
        // The activity joins name and text with a colon, so even the empty text gives
        // "ADShowReward:".
        EXPECT_EQ(GetString(activity, "lastCall"), "ADShowReward:" + c.seen);
    }
    // One call without text plus one for each of the five rows makes 6. A call delivered twice or
    // lost changes the count even if the last text is right.
    EXPECT_EQ(GetInt(activity, "callCount"), 1 + int(std::size(cases)));
}

TEST_F(JvmHostTest, FailuresComeBackDescribedWithNoExceptionLeftPending) {
    struct Case {
        const char* activity;  // nullptr: no activity in front
        // Returns only the error text, so that void calls, string reads and boolean reads fit in
        // one table.
        std::function<std::string(HostBridge&)> call;
        std::vector<std::string> errorParts;
    };
    using H = HostBridge;
    // Covers the ways a call can fail: no such method, the right name with the wrong signature, an
    // exception thrown by the Java code, no activity in front, and a field that is missing or of
    // another type. The name with a NUL has an explicit length of 4; JNI takes names as C strings,
    // so it would be cut to "AD" if it were not refused.
    const Case cases[] = {
        {kSparse,
         [](H& h) { return h.CallVoid("ADShowChaPing").error; },
         {"no method ADShowChaPing()V", "java.lang.NoSuchMethodError"}},
        {kRecording,
         [](H& h) { return h.CallVoid("ADShowChaPing", "x").error; },
         {"no method ADShowChaPing(Ljava/lang/String;)V"}},
        {kRecording,
         [](H& h) { return h.CallVoid("ADShowReward").error; },
         {"no method ADShowReward()V"}},
        {kThrowing,
         [](H& h) { return h.CallVoid("ADShowChaPing").error; },
         {"ADShowChaPing()V threw java.lang.IllegalStateException: no advert loaded"}},
        {kThrowing,
         [](H& h) { return h.CallVoid("ADShowReward", "宝箱").error; },
         {"threw java.lang.UnsupportedOperationException: no reward for 宝箱"}},
        {nullptr,
         [](H& h) { return h.CallVoid("ADShowBanner").error; },
         {"sneakhouse/host/HostPlayer.currentActivity is null"}},
        {nullptr, [](H& h) { return h.GetBool("EnableAD").error; }, {"is null"}},
        {kRecording,
         [](H& h) { return h.CallVoid(std::string_view("AD\0x", 4)).error; },
         {"bad method name"}},
        {kRecording,
         [](H& h) { return h.GetStaticString("EnableAD").error; },
         {"no static String field EnableAD", "NoSuchFieldError"}},
        {kRecording,
         [](H& h) { return h.GetBool("lastCall").error; },
         {"no boolean field lastCall"}},
    };
    for (const Case& c : cases) {
        if (c.activity) {
            ASSERT_NE(Show(c.activity), nullptr);
        } else {
            // Needed because the end of the previous row has put a recording activity in front.
            SetFront(nullptr);
        }
        const std::string error = c.call(*host_);
        for (const auto& part : c.errorParts) EXPECT_THAT(error, HasSubstr(part));
        EXPECT_FALSE(env_->ExceptionCheck()) << error;
        // The JVM is fit for the next call, which a pending exception would spoil.
        ASSERT_NE(Show(kRecording), nullptr);
        EXPECT_TRUE(host_->CallVoid("ADShowBanner").ok()) << "after: " << error;
    }
    // The log was not cleared between rows, so this looks for the thrown case among the lines of
    // all of them.
    EXPECT_THAT(Logger::Current().CapturedTexts(),
                Contains(AllOf(HasSubstr("host: ADShowChaPing failed"), HasSubstr("threw"))));
}

// Follows an answer the whole way round: the call goes into Java, the activity answers, and the
// message lands in the bridge's queue for TakeMessages. The rows cover both routes, a reply made
// during the call and one from a Java thread that the bridge did not start.
TEST_F(JvmHostTest, RewardRepliesArriveThroughTheNativeMethod) {
    struct Case {
        std::string reply;
        bool fromOwnThread;
        jlong delayMillis;
    };
    const Case cases[] = {
        {"Reward", false, 0},     {"fail", false, 0},   {"Reward_fail", false, 0},
        {"reward", false, 0},     {"Reward", true, 20}, {"fail", true, 0},
        {"Reward_fail", true, 5}, {"reward", true, 0},  {"\xF0\x9F\x8E\x81 Reward", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + (c.fromOwnThread ? " from its own thread" : " at once"));
        // A new activity for each row, so no reply text or delay is carried over from the row
        // before.
        jobject activity = Show(kReply);
        ASSERT_NE(activity, nullptr);
        // The fields must be set before the call, because the activity may answer while the call
        // is still running.
        SetString(activity, "reply", c.reply);
        SetBool(activity, "fromOwnThread", c.fromOwnThread);
        SetLong(activity, "delayMillis", c.delayMillis);
        ASSERT_TRUE(host_->CallVoid("ADShowReward", "宝箱激励").ok());
        if (!c.fromOwnThread) {
            // Answered inside the call, on the main thread: already queued when it returns.
            EXPECT_THAT(host_->TakeMessages(), ElementsAre(RewardAnswer("AdEmpty", c.reply)));
        } else {
            EXPECT_THAT(WaitForMessages(*host_, 1), ElementsAre(RewardAnswer("AdEmpty", c.reply)));
        }
    }
}

TEST_F(JvmHostTest, DesktopActivityTakesTheWholeContractAndAnswersLater) {
    jobject activity = Show(kDesktop);
    ASSERT_NE(activity, nullptr);
    for (std::string_view method : test::kPlainHostMethods) {
        const auto result = host_->CallVoid(method);
        EXPECT_TRUE(result.ok()) << method << ": " << result.error;
    }
    EXPECT_EQ(host_->GetBool("EnableAD").value, true);

    // Written straight into the Java object, so the answer seen below can only be the one chosen
    // here.
    SetString(activity, "rewardAnswer", "fail");
    ASSERT_TRUE(host_->CallVoid("ADShowReward", "宝箱激励").ok());
    // It answers from its own thread a second later, never inside the call.
    EXPECT_THAT(host_->TakeMessages(), IsEmpty());
    EXPECT_THAT(WaitForMessages(*host_, 1), ElementsAre(RewardAnswer("AdEmpty", "fail")));
}

TEST_F(JvmHostTest, DesktopActivityPacesInterstitialsAndTakesTheConsentAnswer) {
    jobject activity = Show(kDesktop);
    ASSERT_NE(activity, nullptr);
    // Shortens the load to 200 milliseconds, so the case runs quickly while the four requests
    // still fall well inside it.
    SetLong(activity, "interstitialLoadMillis", 200);
    // A capture's four requests come within the load: one advert for them.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(host_->CallVoid("ADShowChaPing").ok());
    EXPECT_EQ(GetInt(activity, "interstitialsShown"), 0) << "shown before it loaded";
    // The advert goes up in the activity's own time, so the counter is polled. If the deadline
    // passes, the check after the loop reports a count of 0 instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetInt(activity, "interstitialsShown") == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(GetInt(activity, "interstitialsShown"), 1);
    // Within the gap after it, a new request shows nothing.
    ASSERT_TRUE(host_->CallVoid("ADShowChaPing").ok());
    // Twice the load time: an advert that ignored the gap would have been loaded and counted by
    // now.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(GetInt(activity, "interstitialsShown"), 1);

    ASSERT_TRUE(host_->CallVoid("SetNonPersonalizedAds", "true").ok());
    // Reads the consent back through the bridge, which also shows that GetBool works for a field
    // other than EnableAD.
    EXPECT_EQ(host_->GetBool("nonPersonalizedAds").value, true);
    EXPECT_THAT(JvmWarnings(), IsEmpty());
}

TEST_F(JvmHostTest, RepeatedCallsReleaseEveryLocalReference) {
    // -Xcheck:jni warns when a frame holds more local references than it asked room for (plus
    // a margin of its own). First make sure it does see a leak here, or the check below proves
    // nothing: 100 references kept in a frame of 16.
    constexpr jint kFrame = 16;
    jvm::EchoOutput(false);  // expected warnings, kept out of the test log
    // Asks for room for 16 local references, and 0 means that the JVM granted it. Without a frame
    // of known size there would be no limit for the leak to exceed.
    ASSERT_EQ(env_->PushLocalFrame(kFrame), 0);
    for (int i = 0; i < 100; ++i) {
        // The reference is dropped on purpose: 100 of them in a frame of 16 must draw the warning.
        env_->NewStringUTF("kept");
        ASSERT_FALSE(env_->ExceptionCheck());
    }
    // Frees the whole frame at once, so the deliberate leak ends here. The null argument means
    // that no reference is carried out of the frame.
    env_->PopLocalFrame(nullptr);
    jvm::EchoOutput(true);
    // Also uses up the expected warnings, so the check at the end of the case sees only what the
    // bridge caused.
    EXPECT_THAT(JvmWarnings(), Contains(HasSubstr("JNI local refs")));

    // Each round makes every kind of call, good and failing, on three activities. A single
    // reference left behind per round would exceed the frame within a few dozen rounds.
    jobject oppo = Show(kOppo);
    jobject throwing = Show(kThrowing);
    ASSERT_TRUE(oppo && throwing);
    ASSERT_EQ(env_->PushLocalFrame(kFrame), 0);
    int failures = 0;
    // 5000 rounds against a frame of 16 make even one lost reference per round far too many to
    // miss.
    for (int round = 0; round < 5000; ++round) {
        SetFront(oppo);
        // The calls are joined with &&, so the first failure skips the rest and the round counts
        // as failed. In a good round all four run.
        const bool good = host_->CallVoid("ADShowChaPing").ok() &&
                          host_->CallVoid("ADShowReward", "宝箱激励").ok() &&
                          host_->GetStaticString("platformName").ok() &&
                          host_->GetBool("EnableAD").ok();
        // These must fail: a method that this activity lacks and two misspelt field names. Joined
        // with ||, all three run as long as each one fails, which exercises the clean-up on the
        // error paths.
        const bool bad = host_->CallVoid("ADShowQuit").ok() ||
                         host_->GetStaticString("platformNom").ok() ||
                         host_->GetBool("EnableAd").ok();
        SetFront(throwing);
        const bool threw = !host_->CallVoid("ADShowChaPing").ok();
        // With no activity in front the bridge gives up early, a path that has to release its
        // references as well.
        SetFront(nullptr);
        const bool none = !host_->CallVoid("ADShowBanner").ok();
        if (!good || bad || !threw || !none) ++failures;
        if (env_->ExceptionCheck()) {
            ADD_FAILURE() << "exception pending after round " << round;
            // Cleared so that the JNI calls after the loop can run. One report is enough, as later
            // rounds would only repeat it.
            env_->ExceptionClear();
            break;
        }
        // The calls log lines in every round, and the capture would grow through thousands of
        // rounds if it were kept.
        Logger::Current().ClearCapture();
    }
    env_->PopLocalFrame(nullptr);
    EXPECT_EQ(failures, 0);
    EXPECT_THAT(JvmWarnings(), IsEmpty());
}

TEST_F(JvmHostTest, PlayerLayoutComesFromTheSettings) {
    // A phone-like player: its own field name and type, and no sendMessage to bind (reported).
    JvmHostSettings other = TestSettings();
    other.playerClass = "sneakhouse.host.test.OtherPlayer";  // dotted names are accepted
    other.activityField = "frontActivity";
    // The field's type is given as a plain class name; the bridge adds the L and the semicolon, as
    // the errors below show.
    other.activityClass = "java/lang/Object";
    Logger::Current().ClearCapture();
    // Failing to bind sendMessage is logged but does not stop the bridge: calls and field reads
    // still work.
    JvmHost phone(other);
    EXPECT_THAT(Logger::Current().CapturedTexts(),
                Contains(AllOf(HasSubstr("cannot bind"), HasSubstr("sendMessage"))));
    EXPECT_TRUE(phone.CallVoid("ADShowBanner").ok());
    EXPECT_EQ(phone.GetBool("EnableAD").value, true);
    EXPECT_FALSE(env_->ExceptionCheck());

    struct Case {
        // Changes one setting in a fresh copy of the working ones, so each error has a single
        // cause. JNI matches a field by its exact declared type, which is why naming
        // DesktopActivity as the type fails.
        std::function<void(JvmHostSettings&)> change;
        std::vector<std::string> errorParts;
    };
    const Case cases[] = {
        {[](JvmHostSettings& s) { s.playerClass = "sneakhouse/host/Nope"; },
         {"no class sneakhouse/host/Nope", "NoClassDefFoundError"}},
        {[](JvmHostSettings& s) { s.activityField = "activity"; },
         {"no static field activity of type Lsneakhouse/host/Activity;", "NoSuchFieldError"}},
        {[](JvmHostSettings& s) { s.activityClass = kDesktop; },
         {"no static field currentActivity of type Lsneakhouse/host/DesktopActivity;"}},
    };
    // A valid activity stays in front, so the failures can come only from the changed settings.
    ASSERT_NE(Show(kRecording), nullptr);
    for (const Case& c : cases) {
        JvmHostSettings settings = TestSettings();
        c.change(settings);
        // Construction succeeds even with a wrong layout; the error is returned by the calls, and
        // by each of them.
        JvmHost wrong(settings);
        const auto result = wrong.CallVoid("ADShowBanner");
        for (const auto& part : c.errorParts) EXPECT_THAT(result.error, HasSubstr(part));
        EXPECT_FALSE(wrong.GetBool("EnableAD").ok());
        EXPECT_FALSE(env_->ExceptionCheck()) << result.error;
    }

    HostSettings chosen;
    chosen.kind = HostKind::Jvm;
    chosen.jvm = TestSettings();
    // The bridge lives only until the end of this statement, which is enough to check its type.
    EXPECT_NE(dynamic_cast<JvmHost*>(MakeHostBridge(chosen).get()), nullptr);
}

// The Java side has one static sendMessage and does not say which bridge it means, so the newest
// one receives the message. When that one is destroyed, the older bridge takes over again.
TEST_F(JvmHostTest, MessagesGoToTheNewestLiveBridgeOrAreDroppedWithANote) {
    ASSERT_NE(Show(kReply), nullptr);
    auto newer = std::make_unique<JvmHost>(TestSettings());
    ASSERT_TRUE(newer->CallVoid("ADShowReward", "x").ok());
    EXPECT_THAT(newer->TakeMessages(), ElementsAre(RewardAnswer("AdEmpty", "Reward")));
    // The older bridge must not get a copy, or the game could grant a reward twice.
    EXPECT_THAT(host_->TakeMessages(), IsEmpty());
    newer.reset();
    ASSERT_TRUE(host_->CallVoid("ADShowReward", "x").ok());
    EXPECT_THAT(host_->TakeMessages(), ElementsAre(RewardAnswer("AdEmpty", "Reward")));

    // With no bridge left, a late answer is noted and dropped rather than sent nowhere.
    host_.reset();
    // Leaves the capture empty, so ElementsAre below proves that exactly one note is written.
    Logger::Current().ClearCapture();
    jclass player = env_->FindClass(kPlayer);
    ASSERT_FALSE(Threw("FindClass player"));
    jmethodID send = env_->GetStaticMethodID(
        player, "sendMessage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!Threw("sendMessage lookup")) {
        jstring object = jvm::ToJava(env_, "AdEmpty");
        jstring method = jvm::ToJava(env_, "ReceiveRewardFromAndroid");
        // The null argument stands for a message without text, and the note shows it as empty
        // parentheses.
        env_->CallStaticVoidMethod(player, send, object, method, nullptr);
        Threw("sendMessage");
        env_->DeleteLocalRef(object);
        env_->DeleteLocalRef(method);
    }
    env_->DeleteLocalRef(player);
    EXPECT_THAT(
        Logger::Current().CapturedTexts(),
        ElementsAre(AllOf(HasSubstr("AdEmpty.ReceiveRewardFromAndroid()"), HasSubstr("dropped"))));
}

// In a child process of its own, since a process gets a single attempt at starting its JVM.
TEST(JvmHostStartTest, AJvmThatCannotStartFailsEveryCallWithTheReason) {
    // This style runs the test binary afresh for the child instead of continuing from a fork, so
    // the child does not inherit a JVM already started by the cases above.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if both calls fail with the same reason, so a second call must
    // not hide the first error behind a vaguer one. The pattern is matched against the child's
    // stderr, where the two errors are printed with a bar between them.
    EXPECT_EXIT(
        {
            Logger::Current().SetEcho(false);
            JvmHostSettings settings = TestSettings();
            settings.extraOptions = {"-Xno-such-option"};
            JvmHost host(settings);
            const auto first = host.CallVoid("ADShowBanner");
            const auto again = host.GetBool("EnableAD");
            std::fprintf(stderr, "%s | %s\n", first.error.c_str(), again.error.c_str());
            std::exit(!first.ok() && !again.ok() && first.error == again.error ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "the JVM could not start.*\\| the JVM could not start");
}

}  // namespace
}  // namespace sh
