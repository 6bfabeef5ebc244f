// What the rest of the game asks of the JVM, in a header free of JNI: a build without a JVM (the
// web's) links these from its own backend, where each fails and says why.
#pragma once

#include "platform/host/HostBridge.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sh::jvm {

// The bridge to the Java activity (JvmHost.h).
std::unique_ptr<HostBridge> MakeHost(const JvmHostSettings& settings);

// Set a field of the Java activity in front (its reward advert reads them); false with `error`
// set when there is no activity or no such field.
bool SetActivityString(const JvmHostSettings& settings, const char* field, const std::string& value,
                       std::string& error);
bool SetActivityLong(const JvmHostSettings& settings, const char* field, int64_t value,
                     std::string& error);

}  // namespace sh::jvm
