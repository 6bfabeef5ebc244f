// The bridge to a real Java activity through JNI, and the process's one JVM behind it. Each call
// looks the activity, method and field up afresh, so the host may swap activities at any time.
#pragma once

#include "platform/host/HostBridge.h"

#include <jni.h>

#include <string>
#include <string_view>
#include <vector>

namespace sh {

namespace jvm {

// The process's JVM, started by the first caller with its settings' class path and options, or
// the one something else in the process already started; never destroyed, since a process
// cannot start a second. Returns the calling thread's environment (attaching the thread if
// needed), or nullptr with the reason in `error`.
JNIEnv* Env(const JvmHostSettings& settings, std::string& error);

// Lines the JVM itself printed since the last call (-Xcheck:jni warnings and the like); at most
// the latest few thousand are kept.
std::vector<std::string> TakeOutput();
// Whether those lines also reach the JVM's output stream (on unless turned off).
void EchoOutput(bool on);

// Java text from and to UTF-8. Invalid UTF-8 or lone surrogates become U+FFFD; a null string
// reads as "". ToJava returns nullptr when the text cannot become a Java string (too long, or
// the JVM is out of memory, with an exception pending).
std::string FromJava(JNIEnv* env, jstring text);
jstring ToJava(JNIEnv* env, std::string_view text);

}  // namespace jvm

class JvmHost final : public HostBridge {
public:
    explicit JvmHost(JvmHostSettings settings);
    ~JvmHost() override;

    HostResult<bool> CallVoid(std::string_view method) override;
    HostResult<bool> CallVoid(std::string_view method, std::string_view text) override;
    HostResult<std::string> GetStaticString(std::string_view field) override;
    HostResult<bool> GetBool(std::string_view field) override;

    const JvmHostSettings& settings() const { return settings_; }

private:
    struct Refs;

    HostResult<bool> Call(std::string_view method, const std::string_view* text);
    // Steps shared by every call: environment, natives, player class, current activity.
    JNIEnv* Begin(Refs& refs, std::string& error);
    // Begin, then the current activity's field `name` (checked first, since it reaches a JNI
    // lookup) of this signature: `id` is set, or null is returned with `error` saying why.
    JNIEnv* BeginField(Refs& refs, const std::string& name, bool isStatic, const char* signature,
                       const char* kind, jfieldID& id, std::string& error);
    bool BindNatives(JNIEnv* env, std::string& error);

    JvmHostSettings settings_;
    bool nativesBound_ = false;
};

}  // namespace sh
