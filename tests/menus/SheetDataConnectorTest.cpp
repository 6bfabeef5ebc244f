// The remote sheet fetch and the more-games loader against a real loopback server: status
// texts, what is stored, the query on the wire, the password kept out of the log, time-outs in
// scaled time, and the images downloaded side by side.
#include "menus/SheetDataConnector.h"

#include "MenusFixture.h"
#include "menus/MoreGame.h"
#include "platform/net/WebRequest.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace menus_test {
namespace {

// Beginnings of the statuses at which a fetch is over. The last one is cut short because the
// connector appends the elapsed time to it. "Max wait time reached, connection aborted." is not
// listed: the connector passes through it and then ends in "Connection error after".
const char* const kFinals[] = {"Connection error: Incorrect Password.",
                               "Data error: could not parse retrieved data as json.",
                               "Data Successfully Retrieved!", "Connection error after"};

// rfind with start position 0 can match at the very beginning alone, so this is a prefix test:
// "Connection error after1" is final, while a status holding such text further on is not.
bool IsFinal(const std::string& status) {
    for (const char* f : kFinals)
        if (status.rfind(f, 0) == 0) return true;
    return false;
}

class SheetTest : public MenusFixture {
protected:
    // MoreGame's published lists are static and outlive a test, so they are emptied before the
    // engine starts. A failed ASSERT here returns before StartEngine, and GoogleTest then skips
    // the test body.
    void SetUp() override {
        MenusFixture::SetUp();
        MoreGame::ResetPublished();
        ASSERT_TRUE(server.running()) << "the loopback test server did not start";
        StartEngine();
    }
    void TearDown() override {
        MoreGame::ResetPublished();
        MenusFixture::TearDown();
    }
    // Builds a filled-in connector on a new object; the caller may still change its fields before
    // calling Connect. Repeated calls in one test leave the earlier connectors in the scene.
    SheetDataConnector* MakeConnector(const std::string& path) {
        sh::GameObject* o = engine->CreateObject("Sheet");
        auto* c = o->AddComponent<SheetDataConnector>();
        c->webServiceUrl = server.Url(path);
        c->spreadsheetId = "sheet-id";
        c->worksheetName = "Apps";
        c->password = "secret";
        return c;
    }
    // Frames until the connector reaches a final status; every status it passed through,
    // those replaced within the same frame included.
    std::vector<std::string> Fetch(SheetDataConnector* c, int maxFrames = 3000) {
        // Taken before the handler is set, so the first entry is the status the connector had
        // before Connect, "Offline" for a new one.
        std::vector<std::string> seen{c->currentStatus};
        c->statusChanged = [&seen](const std::string& status) { seen.push_back(status); };
        c->Connect();
        RunUntil([&] { return IsFinal(c->currentStatus); }, maxFrames);
        // The handler holds a reference to the local list, so it must be gone before this method
        // returns; a later status change would otherwise write to a dead vector.
        c->statusChanged = nullptr;
        return seen;
    }
    void StoreOld() {
        store->SetString("MoreGamesLinks", "old-links");
        store->SetString("MoreGameImageLink", "old-images");
        store->SetString("Version", "old-version");
    }
    void ExpectOldKept() {
        EXPECT_EQ(store->GetString("MoreGamesLinks"), "old-links");
        EXPECT_EQ(store->GetString("MoreGameImageLink"), "old-images");
        EXPECT_EQ(store->GetString("Version"), "old-version");
    }
    // A member, so each test gets a server of its own and Received starts empty. It is destroyed
    // after TearDown has run.
    sh::test::TestHttpServer server;
};

constexpr const char* kParsing = "Connection stablished, parsing data...";
constexpr const char* kParseError = "Data error: could not parse retrieved data as json.";

struct FailureCase {
    const char* name;
    const char* path;
    // After "Offline" and "Stablishing Connection... "; the last one is matched as a prefix.
    std::vector<const char*> statuses;
    const char* logPart;  // a line that says what was wrong
};

TEST_F(SheetTest, EachReplyPassesThroughItsStatusesAndABadOneStoresNothing) {
    // Replies that can be read in full pass through kParsing before their outcome. The huge reply
    // and the missing page fail before any parsing, so they go straight to "Connection error
    // after" and have a single entry.
    const FailureCase cases[] = {
        {"refused password",
         "/sheet/refused",
         {kParsing, "Connection error: Incorrect Password."},
         "Connection error: Incorrect Password."},
        {"refusal without its quotes",
         "/sheet/refused-bare",
         {kParsing, kParseError},
         "unreadable"},
        {"invalid JSON", "/sheet/invalid", {kParsing, kParseError}, "unreadable"},
        {"not UTF-8", "/sheet/not-utf8", {kParsing, kParseError}, "UTF-8"},
        {"an object, not rows", "/sheet/object", {kParsing, kParseError}, "not an array"},
        {"rows nested 200 000 deep", "/sheet/deep", {kParsing, kParseError}, "nested deeper than"},
        {"a huge reply", "/huge", {"Connection error after"}, "larger than"},
        {"a missing page", "/missing", {"Connection error after"}, "404"},
        {"an empty sheet",
         "/sheet/empty",
         {kParsing, "Data Successfully Retrieved!"},
         "Lenght count 0"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases look for the same text, such as "unreadable"; a line left from the case
        // before would satisfy the check.
        engine->logger().ClearCapture();
        StoreOld();
        SheetDataConnector* connector = MakeConnector(c.path);
        const auto seen = Fetch(connector);
        ASSERT_EQ(seen.size(), 2 + c.statuses.size()) << ::testing::PrintToString(seen);
        EXPECT_EQ(seen[0], "Offline");
        EXPECT_EQ(seen[1], "Stablishing Connection... ");
        // Compares all but the last status exactly. Writing i + 1 < size avoids the unsigned
        // size() - 1, and with one entry the loop does not run.
        for (size_t i = 0; i + 1 < c.statuses.size(); ++i) EXPECT_EQ(seen[2 + i], c.statuses[i]);
        EXPECT_EQ(seen.back().rfind(c.statuses.back(), 0), 0u) << seen.back();
        EXPECT_TRUE(LogMentions(c.logPart));
        ExpectOldKept();
    }
}

TEST_F(SheetTest, AGoodReplyStoresThisAppsFirstRow) {
    StoreOld();
    SheetDataConnector* connector = MakeConnector("/sheet/good");
    const auto seen = Fetch(connector);
    EXPECT_EQ(seen, (std::vector<std::string>{"Offline", "Stablishing Connection... ", kParsing,
                                              "Data Successfully Retrieved!"}));
    EXPECT_EQ(connector->ssObjects.size(), 3u);
    EXPECT_EQ(store->GetString("MoreGamesLinks"), "https://x/1,https://x/2");
    EXPECT_EQ(store->GetString("MoreGameImageLink"),
              server.Url("/image.png") + "," + server.Url("/image2.png"));
    EXPECT_EQ(store->GetString("Version"), "2.5");  // a number cell, in its usual text form
    EXPECT_TRUE(LogMentions("Lenght count 3"));
    EXPECT_TRUE(LogMentions("cubdle identifier com.sneakhouse.game"));
    EXPECT_TRUE(LogMentions("version 2.5"));
    EXPECT_TRUE(LogMentions(" : [{"));  // elapsed time, then the body
}

TEST_F(SheetTest, QueryValuesAreEscapedAndThePasswordIsInNoLogLine) {
    // Holds characters with a meaning in a query (&, =, #), a space and a two-byte UTF-8 letter,
    // so a value sent unescaped would split or cut the query.
    const std::string password = "p&ss=#1 é";
    // A success, an HTTP error and a time-out: three different ways for a fetch to end, all of
    // them searched for the password.
    for (const char* path : {"/sheet/good", "/missing", "/never-ends"}) {
        SCOPED_TRACE(path);
        engine->logger().ClearCapture();
        SheetDataConnector* c = MakeConnector(path);
        c->worksheetName = "My Apps";
        c->password = password;
        c->debugMode = true;
        c->maxWaitTime = 0.5f;
        Fetch(c);
        EXPECT_TRUE(LogMentions("Connecting to webservice on " + server.Url(path) +
                                "?ssid=sheet-id&sheet=My%20Apps&pass=*****&action=GetData"));
        // Both forms are searched for, because a logged address would carry the escaped password
        // rather than the plain one.
        for (const auto& line : engine->logger().CapturedTexts(true)) {
            EXPECT_EQ(line.find(password), std::string::npos) << line;
            EXPECT_EQ(line.find(sh::Net::Escape(password)), std::string::npos) << line;
        }
    }
    const auto received = server.Received();
    ASSERT_FALSE(received.empty());
    // The first request came from /sheet/good. On the wire & is %26, = is %3D, # is %23, the space
    // is %20 and é is its two bytes, %C3%A9.
    EXPECT_EQ(received.front(),
              "/sheet/good?ssid=sheet-id&sheet=My%20Apps&pass=p%26ss%3D%231%20%C3%A9"
              "&action=GetData");
}

TEST_F(SheetTest, TheWaitCountsScaledTimeSoAPausedGameNeverTimesOut) {
    StoreOld();
    SheetDataConnector* c = MakeConnector("/never-ends");
    c->maxWaitTime = 1.0f;
    // Filled by the handler alone, without the starting status that Fetch adds, so index 0 is the
    // status set by Connect and index 1 the time-out.
    std::vector<std::string> seen;
    c->statusChanged = [&seen](const std::string& status) { seen.push_back(status); };
    sh::Time::SetTimeScale(*engine, 0);
    c->Connect();
    // Three times maxWaitTime: a wait counted in unscaled frame time would have ended by now.
    engine->RunFrames(200);  // 3 s of frames, none of them scaled
    EXPECT_EQ(c->currentStatus, "Stablishing Connection... ");
    sh::Time::SetTimeScale(*engine, 1);
    RunUntil([&] { return IsFinal(c->currentStatus); }, 200);
    c->statusChanged = nullptr;
    ASSERT_EQ(seen.size(), 3u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[1], "Max wait time reached, connection aborted.");
    EXPECT_TRUE(LogMentions("Max wait time reached, connection aborted."));
    // Elapsed time of about one second, and no transport error after a time-out.
    EXPECT_EQ(c->currentStatus.rfind("Connection error after1", 0), 0u) << c->currentStatus;
    EXPECT_EQ(c->currentStatus.substr(c->currentStatus.size() - 9), "seconds: ");
    ExpectOldKept();
}

TEST_F(SheetTest, WithNoServiceAddressTheConnectorStaysOffline) {
    SheetDataConnector* c = MakeConnector("");
    c->webServiceUrl.clear();
    c->Connect();
    engine->RunFrames(5);
    EXPECT_EQ(c->currentStatus, "Offline");
    EXPECT_TRUE(LogMentions("no web service address is set"));
    EXPECT_TRUE(server.Received().empty());
}

struct RowCase {
    const char* name;
    std::vector<sh::Json> rows;
    const char* links;
    const char* images;
    const char* version;
};

TEST_F(SheetTest, RowSelectionAndStoringRules) {
    const sh::Json mine = {{"bundleIdentifier", "com.sneakhouse.game"},
                           {"MoreGamesLink", "L"},
                           {"moreGamesImageLink", "I"},
                           {"Version", "3"}};
    const sh::Json other = {{"bundleIdentifier", "com.other"},
                            {"MoreGamesLink", "OL"},
                            {"moreGamesImageLink", "OI"},
                            {"Version", "1"}};
    sh::Json upper = mine;
    // The comparison is case-sensitive, so this row does not count as this app's. With no match
    // the first row is used, which is why the case expects "OL", "OI" and "1".
    upper["bundleIdentifier"] = "COM.SNEAKHOUSE.GAME";
    sh::Json second = mine;
    second["Version"] = "4";
    sh::Json noVersion = mine;
    noVersion.erase("Version");
    sh::Json emptyLinks = mine;
    // An empty links cell leaves both stored lists alone, while Version is still written.
    emptyLinks["MoreGamesLink"] = "";
    sh::Json noLinks = mine;
    noLinks.erase("MoreGamesLink");
    const RowCase cases[] = {
        {"this app's row, not first", {other, mine}, "L", "I", "3"},
        {"the first of two namesakes wins", {other, mine, second}, "L", "I", "3"},
        {"letter case differs: the first row", {other, upper}, "OL", "OI", "1"},
        {"no version member stores empty", {noVersion}, "L", "I", ""},
        {"empty links keep both lists", {emptyLinks}, "old-links", "old-images", "3"},
        {"a missing links member clears both", {noLinks}, "", "I", "3"},
    };
    SheetDataConnector* c = MakeConnector("/sheet/good");
    for (const RowCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        StoreOld();
        c->LoadDataContainer(rc.rows);
        EXPECT_EQ(store->GetString("MoreGamesLinks"), rc.links);
        EXPECT_EQ(store->GetString("MoreGameImageLink"), rc.images);
        EXPECT_EQ(store->GetString("Version"), rc.version);
    }
}

// Empty pieces must survive to keep the later ones at their index: dropping the gap in "l1,,l3"
// would move "l3" to index 1. A trailing comma therefore yields a last, empty piece.
TEST(MoreGameSplit, KeepsEveryPieceAsItIs) {
    using V = std::vector<std::string>;
    EXPECT_EQ(MoreGame::Split("a,b,c"), (V{"a", "b", "c"}));
    EXPECT_EQ(MoreGame::Split("a,b,,c"), (V{"a", "b", "", "c"}));
    EXPECT_EQ(MoreGame::Split(" a ,b,"), (V{" a ", "b", ""}));
}

TEST_F(SheetTest, TheLoaderDownloadsEveryImageSideBySide) {
    store->SetString("MoreGamesLinks", "l1,,l3");
    store->SetString("MoreGameImageLink", server.Url("/image.png") + "," +
                                              server.Url("/broken.png") + "," +
                                              server.Url("/image2.png"));
    sh::GameObject* o = engine->CreateObject("MoreGames");
    o->AddComponent<SheetDataConnector>();  // no address: offline, the stored lists are used
    auto* loader = o->AddComponent<MoreGame>();
    loader->moreGameLoadingTime = 1;
    EXPECT_EQ(MoreGame::instance.Get(), loader);
    // At the 15 ms a frame these tests run at, 30 frames are 0.45 s, short of the loading time of
    // 1.
    engine->RunFrames(30);
    EXPECT_TRUE(MoreGame::moreGameImage.empty());  // not before the loading time
    // Slot 1 stays null for good, so it cannot be waited for; inFlight() == 0 tells that the
    // broken download has ended too.
    ASSERT_TRUE(RunUntil([&] {
        return MoreGame::moreGameImage.size() == 3 && MoreGame::moreGameImage[0] &&
               MoreGame::moreGameImage[2] && sh::Net::Of(*engine).inFlight() == 0;
    }));
    EXPECT_EQ(MoreGame::MoreGameLinks, (std::vector<std::string>{"l1", "", "l3"}));
    // The differing widths, 3 and 1, show that these images landed in the slots of their own
    // addresses, in whatever order the downloads ended.
    EXPECT_EQ(MoreGame::moreGameImage[0]->width, 3);
    EXPECT_EQ(MoreGame::moreGameImage[1], nullptr);
    EXPECT_EQ(MoreGame::moreGameImage[2]->width, 1);
    EXPECT_TRUE(LogMentions("ImageURL:" + server.Url("/broken.png")));
    EXPECT_TRUE(LogMentions("did not decode"));
}

TEST_F(SheetTest, AReplyWithinTheLoadingTimeIsDownloadedAtOnce) {
    sh::GameObject* o = engine->CreateObject("MoreGames");
    auto* c = o->AddComponent<SheetDataConnector>();
    c->webServiceUrl = server.Url("/sheet/good");
    o->AddComponent<MoreGame>()->moreGameLoadingTime = 1;
    ASSERT_TRUE(RunUntil([&] {
        return MoreGame::moreGameImage.size() == 2 && MoreGame::moreGameImage[0] &&
               MoreGame::moreGameImage[1];
    }));
    EXPECT_EQ(MoreGame::MoreGameLinks, (std::vector<std::string>{"https://x/1", "https://x/2"}));
}

}  // namespace
}  // namespace menus_test
