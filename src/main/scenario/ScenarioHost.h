// The host bridge a scenario run plays against: the bridge the game was started with (desktop
// or JVM), wrapped so that the run sees every call the game made and every message the host
// sent back, whichever host answers.
#pragma once

#include "platform/host/HostBridge.h"

#include <memory>
#include <string>
#include <vector>

namespace sh {

class Engine;

class ScenarioHost final : public HostBridge {
public:
    ScenarioHost(std::unique_ptr<HostBridge> inner, HostSettings settings);

    // Replaces the engine's bridge with a recording one of the same kind; null, leaving the
    // bridge as it is, when the game runs without a host.
    static ScenarioHost* Install(Engine& engine, const HostSettings& settings);

    HostResult<bool> CallVoid(std::string_view method) override;
    HostResult<bool> CallVoid(std::string_view method, std::string_view text) override;
    HostResult<std::string> GetStaticString(std::string_view field) override;
    HostResult<bool> GetBool(std::string_view field) override;
    void Tick(double realDeltaSeconds) override;
    DesktopHost* FindDesktop() override { return inner_->FindDesktop(); }

    // "ADShowChaPing" for a call without text, "ADShowReward:宝箱激励" with one; only the
    // calls the host accepted.
    const std::vector<std::string>& calls() const { return calls_; }
    // "AdEmpty.ReceiveRewardFromAndroid(Reward)".
    const std::vector<std::string>& messages() const { return messages_; }

    // What the next reward advert answers, and after how many seconds; false with the reason
    // when the host cannot be told.
    bool SetRewardAnswer(const std::string& answer, std::string& error);
    bool SetRewardDelay(double seconds, std::string& error);

    HostKind kind() const { return settings_.kind; }

private:
    std::unique_ptr<HostBridge> inner_;
    HostSettings settings_;
    std::vector<std::string> calls_;
    std::vector<std::string> messages_;
};

}  // namespace sh
