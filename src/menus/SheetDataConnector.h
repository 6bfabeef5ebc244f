// Reads this app's row of the remote sheet (the newest published version and the more-games
// lists) once per start and stores its texts for the update prompt and the more-games loader.
// The address, sheet and password come from the scene or, where it leaves them empty, from the
// settings file; with no address the connector stays offline.
#pragma once

#include "platform/core/Core.h"

#include <functional>
#include <string>
#include <vector>

class SheetDataConnector : public sh::Component {
    SH_COMPONENT(SheetDataConnector, sh::Component)

    std::string webServiceUrl;
    std::string spreadsheetId;
    std::string worksheetName;
    std::string password;
    float maxWaitTime = 10.0f;  // seconds of scaled time
    bool debugMode = false;
    std::string currentStatus = "Offline";
    std::vector<sh::Json> ssObjects;
    // Told of every status as it is set; a fetch passes through some of them within one frame,
    // so this is the only way to see them (a status line on screen, a test).
    std::function<void(const std::string&)> statusChanged;

    void Awake() override;
    void Connect();
    sh::Routine GetData();
    void LoadDataContainer(std::vector<sh::Json> rows);
    // A reply that arrived without a transport error: the refusal, the rows or a parse error.
    void ReadReply(const std::string& body, float elapsed);

    // The request address; with `forLog` the password value is masked.
    std::string RequestAddress(bool forLog) const;

private:
    // Takes every trace of the password out of a text that is about to be logged.
    std::string Scrub(std::string text) const;
    void SetStatus(std::string status);
};
