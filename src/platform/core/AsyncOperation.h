// An operation that completes later (a scene load, a web request); progress only rises.
#pragma once

#include <algorithm>
#include <functional>

namespace sh {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    float progress() const { return progress_; }
    bool isDone() const { return done_; }

    // Main thread only; workers hand results over through Engine::Post.
    void ReportProgress(float p) { progress_ = std::max(progress_, std::clamp(p, 0.f, 1.f)); }
    void Complete() {
        progress_ = 1.f;
        done_ = true;
    }

private:
    float progress_ = 0;
    bool done_ = false;
};

}  // namespace sh
