/*
 * Wraps the bridge between game and host and keeps a text record of the traffic for a scenario to
 * search. Install builds the real bridge and puts the wrapper in the engine in its place. Calls
 * from the game pass to the inner bridge and are recorded once accepted; on each tick the host's
 * messages are taken from it, recorded and posted again. Field reads pass through unrecorded.
 */
#include "main/scenario/ScenarioHost.h"

#include "platform/core/Engine.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostPump.h"
#include "platform/host/Jvm.h"

#include <cmath>

namespace sh {

namespace {

// The text comes as a pointer so that an empty text ("name:") stays distinct from no text
// ("name").
std::string CallName(std::string_view method, const std::string_view* text) {
    std::string name(method);
    if (text) name += ":" + std::string(*text);
    return name;
}

}  // namespace

ScenarioHost::ScenarioHost(std::unique_ptr<HostBridge> inner, HostSettings settings)
    : inner_(std::move(inner)), settings_(std::move(settings)) {}

ScenarioHost* ScenarioHost::Install(Engine& engine, const HostSettings& settings) {
    // The game tells a missing host from a live one by its type; a run without one stays so.
    if (settings.kind == HostKind::None) return nullptr;
    auto host = std::make_unique<ScenarioHost>(MakeHostBridge(settings), settings);
    // The bridge is handed over to InstallHost, so the returned pointer owns nothing. The downcast
    // holds because the object was made as a ScenarioHost just above.
    return static_cast<ScenarioHost*>(InstallHost(engine, std::move(host)));
}

HostResult<bool> ScenarioHost::CallVoid(std::string_view method) {
    HostResult<bool> r = inner_->CallVoid(method);
    if (r.ok()) calls_.push_back(CallName(method, nullptr));
    return r;
}

HostResult<bool> ScenarioHost::CallVoid(std::string_view method, std::string_view text) {
    HostResult<bool> r = inner_->CallVoid(method, text);
    if (r.ok()) calls_.push_back(CallName(method, &text));
    return r;
}

HostResult<std::string> ScenarioHost::GetStaticString(std::string_view field) {
    return inner_->GetStaticString(field);
}

HostResult<bool> ScenarioHost::GetBool(std::string_view field) {
    return inner_->GetBool(field);
}

void ScenarioHost::Tick(double realDeltaSeconds) {
    inner_->Tick(realDeltaSeconds);
    // The pump takes this bridge's messages right after the tick.
    for (HostMessage& m : inner_->TakeMessages()) {
        // The record must be built before Post, which is given the message by move and may leave
        // its strings empty.
        messages_.push_back(m.objectName + "." + m.method + "(" + m.argument + ")");
        Post(std::move(m));
    }
}

bool ScenarioHost::SetRewardAnswer(const std::string& answer, std::string& error) {
    // A desktop host lives in this process, so its settings are changed directly.
    if (auto* desktop = inner_->FindDesktop()) {
        desktop->settings().rewardAnswer = answer;
        return true;
    }
    if (settings_.kind == HostKind::Jvm)
        return jvm::SetActivityString(settings_.jvm, "rewardAnswer", answer, error);
    error = std::string("the ") + ToString(settings_.kind) + " host plays no adverts";
    return false;
}

bool ScenarioHost::SetRewardDelay(double seconds, std::string& error) {
    if (auto* desktop = inner_->FindDesktop()) {
        desktop->settings().rewardDelaySeconds = seconds;
        return true;
    }
    // The activity takes whole milliseconds, so the delay is rounded to the nearest: 2.0006
    // seconds becomes 2001.
    if (settings_.kind == HostKind::Jvm)
        return jvm::SetActivityLong(settings_.jvm, "rewardDelayMillis",
                                    int64_t(std::llround(seconds * 1000)), error);
    error = std::string("the ") + ToString(settings_.kind) + " host plays no adverts";
    return false;
}

}  // namespace sh
