// The JVM's side of Jvm.h on the desktop and the phone: the host bridge, and the fields of the
// activity in front, looked up afresh on every call.
#include "platform/host/Jvm.h"
#include "platform/host/JvmHost.h"

#include <jni.h>

namespace sh::jvm {

namespace {

// The Java activity in front, for setting the fields its reward advert reads.
class JavaActivity {
public:
    // Goes from the player class to its static field and on to the activity object. A failure
    // leaves class_ null and the reason in error_, and the setters test class_ before anything
    // else.
    explicit JavaActivity(const JvmHostSettings& s) {
        env_ = Env(s, error_);
        if (!env_) return;
        jclass player = env_->FindClass(s.playerClass.c_str());
        if (!player) {
            Fail("no class " + s.playerClass);
            return;
        }
        // JNI writes an object type as L, the slashed name and a semicolon: a/B becomes La/B;.
        const std::string type = "L" + s.activityClass + ";";
        jfieldID field = env_->GetStaticFieldID(player, s.activityField.c_str(), type.c_str());
        if (field) activity_ = env_->GetStaticObjectField(player, field);
        env_->DeleteLocalRef(player);
        // Covers both a field that was not found, where an exception is pending, and a field that
        // holds null, where none is.
        if (!activity_) {
            Fail(s.playerClass + "." + s.activityField + " holds no activity");
            return;
        }
        // The object's own class, not the declared one, so fields added by a subclass are found
        // too.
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
        jstring text = ToJava(env_, value);
        env_->SetObjectField(activity_, id, text);
        if (text) env_->DeleteLocalRef(text);
        return true;
    }
    bool SetLong(const char* name, jlong value, std::string& error) {
        if (!class_) return (error = error_, false);
        // J is JNI's code for a Java long.
        jfieldID id = env_->GetFieldID(class_, name, "J");
        if (!id) return Missing(name, error);
        env_->SetLongField(activity_, id, value);
        return true;
    }

private:
    void Fail(std::string why) {
        // A failed lookup leaves an exception pending, and most JNI functions must not be called
        // until it is cleared.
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

std::unique_ptr<HostBridge> MakeHost(const JvmHostSettings& settings) {
    return std::make_unique<JvmHost>(settings);
}

bool SetActivityString(const JvmHostSettings& settings, const char* field, const std::string& value,
                       std::string& error) {
    // The temporary lives to the end of this statement, so its references are released after the
    // field is set.
    return JavaActivity(settings).SetString(field, value, error);
}

bool SetActivityLong(const JvmHostSettings& settings, const char* field, int64_t value,
                     std::string& error) {
    return JavaActivity(settings).SetLong(field, jlong(value), error);
}

}  // namespace sh::jvm
