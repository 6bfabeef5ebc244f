/*
 * Builds the bridge for the kind of host the settings name, and holds the inbox that bridges
 * share. Post appends a message from whichever thread answers, and TakeMessages hands the whole
 * batch to the frame, both under one mutex. The none kind gets a bridge that fails each call, so
 * callers hold an object to call in that case too.
 */
#include "platform/host/HostBridge.h"

#include "platform/core/Log.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/Jvm.h"

namespace sh {

namespace {

// Inside a scene editor there is no activity at all; the game carries on without adverts.
class NoHost final : public HostBridge {
public:
    HostResult<bool> CallVoid(std::string_view) override { return Fail(); }
    HostResult<bool> CallVoid(std::string_view, std::string_view) override { return Fail(); }
    HostResult<std::string> GetStaticString(std::string_view) override { return Fail(); }
    HostResult<bool> GetBool(std::string_view) override { return Fail(); }

private:
    // One HostError converts to a HostResult of whichever type the caller returns, so bool and
    // text calls share this.
    static HostError Fail() { return HostError{"no host bridge"}; }
};

}  // namespace

HostBridge::~HostBridge() = default;

void HostBridge::Post(HostMessage message) {
    std::lock_guard lock(messagesMutex_);
    messages_.push_back(std::move(message));
}

std::vector<HostMessage> HostBridge::TakeMessages() {
    std::lock_guard lock(messagesMutex_);
    std::vector<HostMessage> out;
    // The swap leaves the inbox empty and ends the locked part before anyone handles a message. A
    // Post made while the batch is being handled goes into the next batch and does not wait on the
    // handler.
    out.swap(messages_);
    return out;
}

std::optional<HostKind> ParseHostKind(std::string_view text) {
    if (text == "none") return HostKind::None;
    if (text == "desktop") return HostKind::Desktop;
    if (text == "jvm") return HostKind::Jvm;
    log::EngineError("host: unknown host kind \"" + std::string(text) +
                     "\" (expected none, desktop or jvm)");
    return std::nullopt;
}

const char* ToString(HostKind kind) {
    switch (kind) {
        case HostKind::None:
            return "none";
        case HostKind::Desktop:
            return "desktop";
        case HostKind::Jvm:
            return "jvm";
    }
    return "?";
}

std::unique_ptr<HostBridge> MakeHostBridge(const HostSettings& settings) {
    switch (settings.kind) {
        case HostKind::None:
            return std::make_unique<NoHost>();
        case HostKind::Desktop:
            return std::make_unique<DesktopHost>(settings.desktop);
        case HostKind::Jvm:
            return jvm::MakeHost(settings.jvm);
    }
    // Reached by a kind outside the enum, and keeps the result non-null.
    return std::make_unique<NoHost>();
}

}  // namespace sh
