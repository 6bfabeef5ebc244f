/*
 * Fetches the rows of a sheet as JSON from a web service and stores three texts from one of them.
 * Connect starts GetData, a routine that waits frame by frame for the reply or the time limit;
 * ReadReply checks and parses the body; LoadDataContainer picks the row for this app and writes to
 * the store. Awake has to run before Connect, since it fills the fields that were left empty.
 * SetStatus reports progress up to the end of parsing.
 */
#include "menus/SheetDataConnector.h"

#include "platform/app/App.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Numbers.h"
#include "platform/net/WebRequest.h"
#include "platform/store/PrefsStore.h"

SH_REFLECT(SheetDataConnector, "SheetDataConnector") {
    r.Field("webServiceUrl", &SheetDataConnector::webServiceUrl);
    r.Field("spreadsheetId", &SheetDataConnector::spreadsheetId);
    r.Field("worksheetName", &SheetDataConnector::worksheetName);
    r.Field("password", &SheetDataConnector::password);
    r.Field("maxWaitTime", &SheetDataConnector::maxWaitTime);
    r.Field("debugMode", &SheetDataConnector::debugMode);
    r.Field("currentStatus", &SheetDataConnector::currentStatus);
    r.Method("Connect", &SheetDataConnector::Connect);
}

namespace {

// The quotes belong to the text: the body is compared as raw JSON, before parsing.
constexpr const char* kRefused = "\"Incorrect Password.\"";
constexpr const char* kMask = "*****";
// A sheet of app rows is a few kilobytes; anything near this is not the sheet.
constexpr size_t kMaxReplyBytes = size_t(1) << 20;

std::string FloatText(float v) {
    return sh::ShortestText(v);
}

// A member's text: strings as they are, numbers (and anything else) in their JSON text form.
std::string MemberText(const sh::Json& row, const char* name, bool& present) {
    // Tells a missing member from one that holds an empty string, as both return empty text. The
    // number 7 comes back as "7".
    present = false;
    if (!row.is_object()) return {};
    auto it = row.find(name);
    if (it == row.end()) return {};
    present = true;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text matches at every position, so the loop would never end.
    if (what.empty()) return;
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

void SheetDataConnector::Awake() {
    const sh::BuildSettings& s = sh::App::Of(engine()).settings();
    // Only empty fields are filled, so a value set on the component wins over the build settings.
    if (webServiceUrl.empty()) webServiceUrl = s.sheetWebServiceUrl;
    if (spreadsheetId.empty()) spreadsheetId = s.sheetSpreadsheetId;
    if (worksheetName.empty()) worksheetName = s.sheetWorksheetName;
    if (password.empty()) password = s.sheetPassword;
}

void SheetDataConnector::Connect() {
    engine().StartRoutine(*this, GetData());
}

std::string SheetDataConnector::RequestAddress(bool forLog) const {
    using sh::Net;
    // Escaping keeps a character such as & inside a value from splitting the query. webServiceUrl
    // goes in as it stands, so it must not carry a query of its own.
    return webServiceUrl + "?ssid=" + Net::Escape(spreadsheetId) +
           "&sheet=" + Net::Escape(worksheetName) +
           "&pass=" + (forLog ? std::string(kMask) : Net::Escape(password)) + "&action=GetData";
}

std::string SheetDataConnector::Scrub(std::string text) const {
    if (password.empty()) return text;
    // The escaped form goes first. If the password ended in %, its escaped form would end in %25,
    // and replacing the plain form first would leave the 25 behind in the log.
    ReplaceAll(text, sh::Net::Escape(password), kMask);
    ReplaceAll(text, password, kMask);
    return text;
}

void SheetDataConnector::SetStatus(std::string status) {
    // Stored before the call, so a listener that reads currentStatus sees the new text.
    currentStatus = std::move(status);
    if (statusChanged) statusChanged(currentStatus);
}

sh::Routine SheetDataConnector::GetData() {
    // An empty address means offline: no request is made and the status stays as it was.
    if (webServiceUrl.empty()) {
        sh::log::Info("SheetDataConnector: no web service address is set; staying offline");
        co_return;
    }
    if (debugMode) sh::log::Info("Connecting to webservice on " + RequestAddress(true));

    sh::WebRequestOptions options;
    options.maxBodyBytes = kMaxReplyBytes;
    std::shared_ptr<sh::WebRequest> request =
        sh::Net::Of(engine()).Get(RequestAddress(false), options);
    float elapsed = 0;
    SetStatus("Stablishing Connection... ");

    bool timedOut = false;
    while (!request->isDone()) {
        // Time is summed from frame deltas, so the limit is met only at a frame boundary: with
        // frames of 0.4 and a maxWaitTime of 1, the wait ends at 1.2.
        elapsed += sh::Time::deltaTime(engine());
        if (elapsed < maxWaitTime) {
            co_await sh::NextFrame();
            continue;
        }
        SetStatus("Max wait time reached, connection aborted.");
        sh::log::Info(currentStatus);
        timedOut = true;
        break;
    }

    if (!timedOut && request->error().empty()) {
        ReadReply(request->text(), elapsed);
        co_return;
    }

    // After a timeout the request has not finished, so its error is not read and the status ends
    // after the colon. Otherwise the error is scrubbed, as it may quote the address.
    const std::string error = timedOut ? std::string() : Scrub(request->error());
    SetStatus("Connection error after" + FloatText(elapsed) + "seconds: " + error);
    sh::log::Error(currentStatus);
}

void SheetDataConnector::ReadReply(const std::string& body, float elapsed) {
    sh::log::Info(FloatText(elapsed) + " : " + Scrub(body));
    SetStatus("Connection stablished, parsing data...");
    // Has to come before the parsing: a quoted string is valid JSON and would be reported as a
    // reply that is not an array.
    if (body == kRefused) {
        SetStatus("Connection error: Incorrect Password.");
        sh::log::Error(currentStatus);
        return;
    }
    // The project's one reader of outside JSON: a reply nested deeper than any sheet is refused
    // before it is parsed, and invalid UTF-8 is refused by the parser, so nothing half-decoded
    // (or too deep to copy) is kept.
    sh::Json parsed;
    std::string why;
    const bool readable = sh::ParseJson(body, parsed, why);
    if (!readable || !parsed.is_array()) {
        sh::log::EngineWarning(
            "SheetDataConnector: the sheet reply (" + std::to_string(body.size()) + " bytes) is " +
            (readable ? std::string("not an array") : "unreadable: " + why) + "; nothing stored");
        SetStatus("Data error: could not parse retrieved data as json.");
        sh::log::Error(currentStatus);
        return;
    }
    // Reached only with a parsed array, so a failed reply leaves the rows of the last good one in
    // place.
    ssObjects.assign(parsed.begin(), parsed.end());
    SetStatus("Data Successfully Retrieved!");
    LoadDataContainer(ssObjects);
}

void SheetDataConnector::LoadDataContainer(std::vector<sh::Json> rows) {
    sh::log::Info("Lenght count " + std::to_string(rows.size()));
    if (rows.empty()) return;
    const std::string identifier = sh::App::Of(engine()).identifier();
    // The first row serves when none names this app. The pointer stays valid to the end because
    // rows is this call's own copy and is not changed.
    const sh::Json* chosen = &rows.front();
    for (const sh::Json& row : rows) {
        bool present = false;
        const std::string id = MemberText(row, "bundleIdentifier", present);
        // The match is exact, and the first one wins if an identifier appears twice.
        if (present && id == identifier) {
            sh::log::Info("cubdle identifier " + id);
            chosen = &row;
            break;
        }
    }
    bool linksPresent = false, imagesPresent = false, versionPresent = false;
    const std::string links = MemberText(*chosen, "MoreGamesLink", linksPresent);
    const std::string images = MemberText(*chosen, "moreGamesImageLink", imagesPresent);
    const std::string version = MemberText(*chosen, "Version", versionPresent);

    sh::PrefsStore* store = sh::PrefsStore::Of(engine());
    if (!store) {
        sh::log::EngineError("SheetDataConnector: no progress store installed; nothing stored");
        return;
    }
    // A missing member is no text rather than empty text, so it clears the stored list.
    const bool linksEmpty = linksPresent && links.empty();
    const bool imagesEmpty = imagesPresent && images.empty();
    // Both lists are written or neither, so they stay a pair. If one is present but empty, the
    // stored two remain; if links is missing and images has text, links is stored as empty text.
    if (!linksEmpty && !imagesEmpty) {
        store->SetString("MoreGamesLinks", links);
        store->SetString("MoreGameImageLink", images);
    }
    // Written whatever happened to the lists; a row without a version stores empty text over the
    // last one.
    store->SetString("Version", version);
    sh::log::Info("version " + version);
}
