// Jvm.h in a build without a JVM (the web's): the adverts' host is the page there, and each of
// these says so instead of reaching for Java.
#include "platform/host/Jvm.h"

namespace sh::jvm {

namespace {

constexpr const char* kNoJvm = "no JVM in this build (the web build's host is the page)";

class NoJvmHost final : public HostBridge {
public:
    HostResult<bool> CallVoid(std::string_view) override { return Fail(); }
    HostResult<bool> CallVoid(std::string_view, std::string_view) override { return Fail(); }
    HostResult<std::string> GetStaticString(std::string_view) override { return Fail(); }
    HostResult<bool> GetBool(std::string_view) override { return Fail(); }

private:
    static HostError Fail() { return HostError{kNoJvm}; }
};

}  // namespace

std::unique_ptr<HostBridge> MakeHost(const JvmHostSettings&) {
    return std::make_unique<NoJvmHost>();
}

bool SetActivityString(const JvmHostSettings&, const char*, const std::string&,
                       std::string& error) {
    error = kNoJvm;
    return false;
}

bool SetActivityLong(const JvmHostSettings&, const char*, int64_t, std::string& error) {
    error = kNoJvm;
    return false;
}

}  // namespace sh::jvm
