// Text made to break readers, shared by the tests that feed it to the settings and scene loaders.
#pragma once

#include <string>

namespace sh::test {

// `inner` wrapped in `depth` JSON arrays: deep enough to overflow a reader that recurses freely.
inline std::string NestedArrays(int depth, const std::string& inner = "1") {
    return std::string(size_t(depth), '[') + inner + std::string(size_t(depth), ']');
}

}  // namespace sh::test
