// Engine error lines are faults: a shared fixture fails the test that logged one it did not
// declare, so a broken scene or a swallowed exception cannot pass unseen.
#pragma once

#include <string>
#include <vector>

namespace sh {
class Logger;
}

namespace sh::test {

class EngineErrorCheck {
public:
    // An engine error line containing this text is the point of the test.
    void ExpectEngineError(std::string fragment) { expected_.push_back(std::move(fragment)); }

    // Adds a failure for every captured engine error line that no declaration covers.
    void CheckEngineErrors(const Logger& logger) const;

private:
    std::vector<std::string> expected_;
};

}  // namespace sh::test
