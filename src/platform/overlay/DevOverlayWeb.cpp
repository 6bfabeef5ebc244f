// The web build's overlay: Dear ImGui is a desktop developer's tool and is not built for the
// page, so the overlay there stays closed and takes no input. The field listing is shared.
#include "platform/overlay/DevOverlay.h"

namespace sh {

std::vector<std::string> DescribeFields(const Component& component) {
    std::vector<std::string> lines;
    auto* c = const_cast<Component*>(&component);
    component.Type().ForEachField([&](const FieldInfo& f) {
        std::string value = f.ops->Dump(f.access(c)).dump();
        if (value.size() > 120) value = value.substr(0, 117) + "...";
        lines.push_back(f.name + " = " + value);
    });
    return lines;
}

struct DevOverlay::Gl {};

DevOverlay::DevOverlay(Engine& engine) : engine_(engine) {}

DevOverlay::~DevOverlay() = default;

void DevOverlay::MouseButton(int, bool) {}

void DevOverlay::CollectLog() {}

void DevOverlay::DrawTree(GameObject*) {}

void DevOverlay::Build(const OverlayInput&, const OverlayStats&) {
    visible_ = false;
}

ImDrawData* DevOverlay::drawData() const {
    return nullptr;
}

bool DevOverlay::WantsMouse() const {
    return false;
}

bool DevOverlay::FrameFromSdl(int, int, const OverlayStats&) {
    visible_ = false;
    return true;
}

}  // namespace sh
