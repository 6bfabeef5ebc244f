// The shared fixtures' check on engine error lines: only declared ones pass.
#include "support/EngineErrors.h"

#include "platform/core/Core.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace sh::test {
namespace {

// Logs a warning, a game error and two engine errors, then checks them twice: with one engine
// error left undeclared the check must fail and name it, with both declared it must pass.
TEST(EngineErrorCheck, FailsOnEveryUndeclaredEngineErrorOnly) {
    Engine engine;
    engine.logger().SetEcho(false);
    engine.logger().StartCapture();
    log::EngineWarning("a warning is no fault");
    log::Error("nor is a game error line");
    log::EngineError("the door piece is missing");
    log::EngineError("the lamp piece is missing");

    EngineErrorCheck partly;
    partly.ExpectEngineError("door piece");
    EXPECT_NONFATAL_FAILURE(partly.CheckEngineErrors(engine.logger()),
                            "unexpected engine error: the lamp piece is missing");

    EngineErrorCheck both;
    both.ExpectEngineError("door piece");
    // This fragment fits both lines, so the door line matches two declarations, which is allowed.
    both.ExpectEngineError("piece is missing");
    both.CheckEngineErrors(engine.logger());
}

}  // namespace
}  // namespace sh::test
