// Carries the host bridge into the frame: ticks it with real time at the input phase and hands
// each message the host sent back to the scene object it is addressed to.
#pragma once

#include "platform/core/Engine.h"
#include "platform/host/HostBridge.h"

#include <memory>

namespace sh {

class HostPump final : public EngineSystem {
public:
    explicit HostPump(Engine& engine);
    ~HostPump() override;
    HostPump(const HostPump&) = delete;
    HostPump& operator=(const HostPump&) = delete;

    void OnInput(Engine& engine) override;

    // Messages handed on so far, delivered or not (no such object, no such method).
    size_t messagesPumped() const { return pumped_; }

private:
    Engine* engine_;
    size_t pumped_ = 0;
};

// Installs `bridge` as the engine's HostBridge service (replacing any earlier one) and, once per
// engine, the pump that drives it. A null bridge installs the none backend.
HostBridge* InstallHost(Engine& engine, std::unique_ptr<HostBridge> bridge);

// Whether a host that can answer is installed on the engine: a bridge exists and it is not the
// none backend.
bool HasLiveHost(Engine& engine);

}  // namespace sh
