/*
 * Goes through a logger's captured lines and turns each engine error that matches no declared
 * fragment into a failure of the running test.
 */
#include "support/EngineErrors.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sh::test {

void EngineErrorCheck::CheckEngineErrors(const Logger& logger) const {
    for (const LogLine& line : logger.Captured()) {
        if (line.channel != LogChannel::Engine || line.level != LogLevel::Error) continue;
        // A fragment may match anywhere in the line; with none declared, any_of is false and the
        // error fails the test.
        const bool declared = std::any_of(expected_.begin(), expected_.end(), [&](auto& f) {
            return line.text.find(f) != std::string::npos;
        });
        if (!declared)
            ADD_FAILURE() << "unexpected engine error: " << line.text
                          << "\n(if it is the point of the test, declare it with "
                             "ExpectEngineError)";
    }
}

}  // namespace sh::test
