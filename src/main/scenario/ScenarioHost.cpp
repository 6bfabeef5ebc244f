#include "main/scenario/ScenarioHost.h"

#include "platform/core/Engine.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostPump.h"
#include "platform/host/JvmHost.h"

#include <jni.h>

#include <cmath>

namespace sh {

namespace {

std::string CallName(std::string_view method, const std::string_view* text) {
    std::string name(method);
    if (text) name += ":" + std::string(*text);
    return name;
}

// The Java activity in front, for setting the fields its reward advert reads.
class JavaActivity {
public:
    explicit JavaActivity(const JvmHostSettings& s) {
        env_ = jvm::Env(s, error_);
        if (!env_) return;
        jclass player = env_->FindClass(s.playerClass.c_str());
        if (!player) {
            Fail("no class " + s.playerClass);
            return;
        }
        const std::string type = "L" + s.activityClass + ";";
        jfieldID field = env_->GetStaticFieldID(player, s.activityField.c_str(), type.c_str());
        if (field) activity_ = env_->GetStaticObjectField(player, field);
        env_->DeleteLocalRef(player);
        if (!activity_) {
            Fail(s.playerClass + "." + s.activityField + " holds no activity");
            return;
        }
        class_ = env_->GetObjectClass(activity_);
    }
    ~JavaActivity() {
        if (class_) env_->DeleteLocalRef(class_);
        if (activity_) env_->DeleteLocalRef(activity_);
    }
    JavaActivity(const JavaActivity&) = delete;
    JavaActivity& operator=(const JavaActivity&) = delete;

    bool SetString(const char* name, const std::string& value, std::string& error) {
        if (!class_) return (error = error_, false);
        jfieldID id = env_->GetFieldID(class_, name, "Ljava/lang/String;");
        if (!id) return Missing(name, error);
        jstring text = jvm::ToJava(env_, value);
        env_->SetObjectField(activity_, id, text);
        if (text) env_->DeleteLocalRef(text);
        return true;
    }
    bool SetLong(const char* name, jlong value, std::string& error) {
        if (!class_) return (error = error_, false);
        jfieldID id = env_->GetFieldID(class_, name, "J");
        if (!id) return Missing(name, error);
        env_->SetLongField(activity_, id, value);
        return true;
    }

private:
    void Fail(std::string why) {
        if (env_->ExceptionCheck()) env_->ExceptionClear();
        error_ = "the Java host: " + why;
    }
    bool Missing(const char* name, std::string& error) {
        if (env_->ExceptionCheck()) env_->ExceptionClear();
        error = std::string("the Java activity has no field ") + name;
        return false;
    }

    JNIEnv* env_ = nullptr;
    jobject activity_ = nullptr;
    jclass class_ = nullptr;
    std::string error_;
};

}  // namespace

ScenarioHost::ScenarioHost(std::unique_ptr<HostBridge> inner, HostSettings settings)
    : inner_(std::move(inner)), settings_(std::move(settings)) {}

ScenarioHost* ScenarioHost::Install(Engine& engine, const HostSettings& settings) {
    // The game tells a missing host from a live one by its type; a run without one stays so.
    if (settings.kind == HostKind::None) return nullptr;
    auto host = std::make_unique<ScenarioHost>(MakeHostBridge(settings), settings);
    return static_cast<ScenarioHost*>(InstallHost(engine, std::move(host)));
}

HostResult<bool> ScenarioHost::CallVoid(std::string_view method) {
    HostResult<bool> r = inner_->CallVoid(method);
    if (r.ok()) calls_.push_back(CallName(method, nullptr));
    return r;
}

HostResult<bool> ScenarioHost::CallVoid(std::string_view method, std::string_view text) {
    HostResult<bool> r = inner_->CallVoid(method, text);
    if (r.ok()) calls_.push_back(CallName(method, &text));
    return r;
}

HostResult<std::string> ScenarioHost::GetStaticString(std::string_view field) {
    return inner_->GetStaticString(field);
}

HostResult<bool> ScenarioHost::GetBool(std::string_view field) {
    return inner_->GetBool(field);
}

void ScenarioHost::Tick(double realDeltaSeconds) {
    inner_->Tick(realDeltaSeconds);
    // The pump takes this bridge's messages right after the tick.
    for (HostMessage& m : inner_->TakeMessages()) {
        messages_.push_back(m.objectName + "." + m.method + "(" + m.argument + ")");
        Post(std::move(m));
    }
}

bool ScenarioHost::SetRewardAnswer(const std::string& answer, std::string& error) {
    if (auto* desktop = inner_->FindDesktop()) {
        desktop->settings().rewardAnswer = answer;
        return true;
    }
    if (settings_.kind == HostKind::Jvm)
        return JavaActivity(settings_.jvm).SetString("rewardAnswer", answer, error);
    error = std::string("the ") + ToString(settings_.kind) + " host plays no adverts";
    return false;
}

bool ScenarioHost::SetRewardDelay(double seconds, std::string& error) {
    if (auto* desktop = inner_->FindDesktop()) {
        desktop->settings().rewardDelaySeconds = seconds;
        return true;
    }
    if (settings_.kind == HostKind::Jvm)
        return JavaActivity(settings_.jvm)
            .SetLong("rewardDelayMillis", jlong(std::llround(seconds * 1000)), error);
    error = std::string("the ") + ToString(settings_.kind) + " host plays no adverts";
    return false;
}

}  // namespace sh
