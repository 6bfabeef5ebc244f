#include "platform/host/HostPump.h"

#include "platform/core/Log.h"

#include <typeinfo>

namespace sh {

namespace {

// The none backend's type, taken from a bridge of that kind: it is private to the bridge's room.
const std::type_info& NoneBackendType() {
    static const std::type_info& type = []() -> const std::type_info& {
        HostSettings settings;
        settings.kind = HostKind::None;
        const std::unique_ptr<HostBridge> none = MakeHostBridge(settings);
        const HostBridge& bridge = *none;  // typeid of a plain reference: nothing evaluated twice
        return typeid(bridge);
    }();
    return type;
}

}  // namespace

HostPump::HostPump(Engine& engine) : engine_(&engine) {
    engine.AddSystem(this);
}

HostPump::~HostPump() {
    engine_->RemoveSystem(this);
}

void HostPump::OnInput(Engine& engine) {
    HostBridge* bridge = HostBridge::Of(engine);
    if (!bridge) return;
    bridge->Tick(engine.clock().unscaledDeltaTime);
    for (HostMessage& message : bridge->TakeMessages()) {
        ++pumped_;
        // The engine reports a message nobody takes; the host cannot be told anyway.
        engine.SendMessage(message.objectName, message.method, message.argument);
    }
}

HostBridge* InstallHost(Engine& engine, std::unique_ptr<HostBridge> bridge) {
    if (!bridge) {
        log::EngineWarning("host: InstallHost was given no bridge; installing the none backend");
        HostSettings settings;
        settings.kind = HostKind::None;
        bridge = MakeHostBridge(settings);
    }
    HostBridge* raw = engine.Install(std::shared_ptr<HostBridge>(std::move(bridge)));
    if (!engine.Get<HostPump>()) engine.Install(std::make_shared<HostPump>(engine));
    return raw;
}

HostBridge* HostBridge::Of(Engine& engine) {
    return engine.Get<HostBridge>();
}

bool HasLiveHost(Engine& engine) {
    const HostBridge* bridge = HostBridge::Of(engine);
    return bridge && typeid(*bridge) != NoneBackendType();
}

}  // namespace sh
