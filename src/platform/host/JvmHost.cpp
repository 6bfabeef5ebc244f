/*
 * Runs the process's one JVM and carries calls between the game and a Java activity. Env starts or
 * joins the JVM and attaches the calling thread; Begin builds on it and looks up the player class,
 * the current activity and its class for each call, and method calls and field reads go on from
 * there. A Java exception raised by a call comes back as error text. In the other direction,
 * Java's sendMessage lands in the inbox of the newest living bridge. What the JVM prints is cut
 * into lines and kept until TakeOutput collects it.
 */
#include "platform/host/JvmHost.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <utility>

#ifndef SH_HOST_JAR
#error "SH_HOST_JAR must name the host jar built with the game"
#endif

namespace sh {

namespace {

// Process-wide state is allocated once and never freed: the JVM outlives static destruction,
// and its threads may still print or answer while the process exits.
struct ProcessJvm {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    // Set before the first attempt. With vm still null afterwards it means the start failed, and
    // later callers get the stored failure instead of another try.
    bool tried = false;
    std::string failure;
    std::string classPath;
    bool checkJni = false;
    bool mismatchReported = false;
};

ProcessJvm& Process() {
    static ProcessJvm* process = new ProcessJvm;
    return *process;
}

struct JvmOutput {
    // Atomic because JvmPrint reads it without taking the mutex.
    std::atomic<bool> echo{true};
    std::mutex mutex;
    // Text since the last newline. The JVM may print one line in several pieces, so it waits here
    // for the rest.
    std::string partial;
    std::deque<std::string> lines;
};

JvmOutput& Output() {
    static JvmOutput* output = new JvmOutput;
    return *output;
}

constexpr size_t kMaxOutputLines = 4000;

void RecordOutput(std::string_view text) {
    JvmOutput& out = Output();
    std::lock_guard lock(out.mutex);
    for (char c : text) {
        if (c != '\n') {
            out.partial += c;
            continue;
        }
        out.lines.push_back(std::move(out.partial));
        // A moved-from string has no promised content, so it is cleared before the next line grows
        // in it.
        out.partial.clear();
        // Drops the oldest line: the 4001st pushes out the first, which bounds the finished lines
        // when nobody collects them.
        if (out.lines.size() > kMaxOutputLines) out.lines.pop_front();
    }
}

// Everything the JVM prints itself passes through here, so tests can read -Xcheck:jni warnings.
jint JNICALL JvmPrint(FILE* stream, const char* format, va_list args) {
    char small[1024];
    va_list copy;
    // Formatting uses up a va_list, and a long text is formatted twice, so each pass works on its
    // own copy.
    va_copy(copy, args);
    const int size = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (size < 0) return size;
    std::string text;
    // The returned size leaves out the closing NUL. A text of 1023 characters fits the buffer; one
    // of 1024 takes the second pass with 1025 bytes and is then trimmed back to 1024.
    if (size_t(size) < sizeof small) {
        text.assign(small, size_t(size));
    } else {
        text.resize(size_t(size) + 1);
        va_copy(copy, args);
        std::vsnprintf(text.data(), text.size(), format, copy);
        va_end(copy);
        text.resize(size_t(size));
    }
    if (Output().echo) std::fwrite(text.data(), 1, text.size(), stream ? stream : stderr);
    RecordOutput(text);
    return size;
}

const char* DescribeJniCode(jint code) {
    switch (code) {
        case JNI_ERR:
            return "unknown error";
        case JNI_EDETACHED:
            return "thread detached";
        case JNI_EVERSION:
            return "JNI version not supported";
        case JNI_ENOMEM:
            return "out of memory";
        case JNI_EEXIST:
            return "a JVM already exists";
        case JNI_EINVAL:
            return "invalid arguments (a bad JVM option?)";
    }
    return "unexpected code";
}

// Class names are given with slashes, as JNI wants; dotted names are accepted as well.
std::string JniClassName(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '.', '/');
    return out;
}

// Warns about missing entries and changes nothing, since a JVM passes over them silently and the
// trouble would show later as a class not found. Empty entries are skipped: a.jar::b.jar checks
// two files. After the last entry, start is one past the size, which ends the loop.
void ReportMissingClassPath(const std::string& classPath) {
    size_t start = 0;
    while (start <= classPath.size()) {
        size_t end = classPath.find(':', start);
        if (end == std::string::npos) end = classPath.size();
        const std::string entry = classPath.substr(start, end - start);
        std::error_code ec;
        if (!entry.empty() && !std::filesystem::exists(entry, ec)) {
            log::EngineWarning("host: class path entry " + entry + " does not exist");
        }
        start = end + 1;
    }
}

#ifndef SH_JVM_LIBRARY
#define SH_JVM_LIBRARY "libjvm.so"
#endif

// The two entry points of libjvm the game calls; every other JNI call goes through the tables
// they hand back.
struct JvmLibrary {
    decltype(&JNI_CreateJavaVM) createVm = nullptr;
    decltype(&JNI_GetCreatedJavaVMs) createdVms = nullptr;
    std::string failure;  // empty when both were found
};

// Loaded on the first start of a JVM and kept for the life of the process (a JVM cannot be
// unloaded). The JDK's own path first, then wherever the loader finds one.
const JvmLibrary& LoadJvmLibrary() {
    // The initialiser of a local static runs once even when threads race for it. A failed load is
    // kept as well, so it is not tried again.
    static const JvmLibrary library = [] {
        JvmLibrary l;
        void* handle = nullptr;
        std::string tried;
        for (const char* name : {SH_JVM_LIBRARY, "libjvm.so"}) {
            handle = ::dlopen(name, RTLD_NOW | RTLD_GLOBAL);
            if (handle) break;
            // Reading dlerror also resets it, so it is read once per attempt; the library's name
            // stands in when it gives no text.
            const char* why = ::dlerror();
            tried += std::string(tried.empty() ? "" : "; ") + (why ? why : name);
        }
        if (!handle) {
            l.failure = "cannot load the JVM library (" + tried + ")";
            return l;
        }
        l.createVm =
            reinterpret_cast<decltype(&JNI_CreateJavaVM)>(::dlsym(handle, "JNI_CreateJavaVM"));
        l.createdVms = reinterpret_cast<decltype(&JNI_GetCreatedJavaVMs)>(
            ::dlsym(handle, "JNI_GetCreatedJavaVMs"));
        if (!l.createVm || !l.createdVms)
            l.failure = std::string("the JVM library ") + SH_JVM_LIBRARY +
                        " lacks JNI_CreateJavaVM or JNI_GetCreatedJavaVMs";
        return l;
    }();
    return library;
}

// Returns the running JVM, or null with error set. The lock is held for the whole start, so two
// threads cannot both try to create one. The order of the checks matters: a running JVM first,
// then a remembered failure, then the one real attempt.
JavaVM* StartJvm(const JvmHostSettings& settings, std::string& error) {
    ProcessJvm& process = Process();
    std::lock_guard lock(process.mutex);
    const std::string classPath =
        settings.classPath.empty() ? DefaultHostClassPath() : settings.classPath;
    if (process.vm) {
        // Options cannot change once a JVM runs, so a difference is reported once and the running
        // JVM is used anyway. Extra options are not compared.
        if ((classPath != process.classPath || settings.checkJni != process.checkJni) &&
            !process.mismatchReported) {
            process.mismatchReported = true;
            log::EngineWarning("host: the JVM already runs with class path " + process.classPath +
                               "; class path " + classPath +
                               " and JVM options of a later bridge are not used");
        }
        return process.vm;
    }
    if (process.tried) {
        error = process.failure;
        return nullptr;
    }
    process.tried = true;

    const JvmLibrary& library = LoadJvmLibrary();
    if (!library.failure.empty()) {
        process.failure = library.failure;
        log::EngineError("host: " + process.failure);
        error = process.failure;
        return nullptr;
    }
    JavaVM* existing = nullptr;
    jsize count = 0;
    // Something else in the process may have started a JVM already, and a second one cannot be
    // created beside it. One slot is enough to receive it.
    if (library.createdVms(&existing, 1, &count) == JNI_OK && count > 0) {
        process.vm = existing;
        process.classPath = "(that of the JVM already in the process)";
        log::EngineInfo("host: using the JVM already running in this process");
        return process.vm;
    }

    ReportMissingClassPath(classPath);
    // -Xrs keeps the terminal signals (Ctrl-C, SIGTERM) with the game rather than the JVM.
    std::vector<std::string> texts = {"-Djava.class.path=" + classPath, "-Xrs"};
    if (settings.checkJni) texts.push_back("-Xcheck:jni");
    texts.insert(texts.end(), settings.extraOptions.begin(), settings.extraOptions.end());
    std::vector<JavaVMOption> options;
    // Each option points into a string of texts, so that list must be complete before this loop:
    // adding to it later could move the strings and leave the pointers dangling. It must also
    // outlive the call that creates the JVM.
    for (std::string& text : texts) options.push_back(JavaVMOption{text.data(), nullptr});
    // A special option name defined by JNI: the JVM sends its own messages to the function given
    // beside it.
    options.push_back(
        JavaVMOption{const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&JvmPrint)});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = jint(options.size());
    args.options = options.data();
    // An option the JVM does not know makes the start fail instead of being passed over.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // Also attaches the calling thread. The env it returns belongs to that thread alone, so it is
    // not stored; Env asks for the right one each time.
    const jint rc = library.createVm(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        process.failure = "the JVM could not start: " + std::string(DescribeJniCode(rc)) +
                          " (code " + std::to_string(rc) + ")";
        log::EngineError("host: " + process.failure);
        error = process.failure;
        return nullptr;
    }
    process.vm = vm;
    process.classPath = classPath;
    process.checkJni = settings.checkJni;
    log::EngineInfo("host: JVM started with class path " + classPath +
                    (settings.checkJni ? " and -Xcheck:jni" : ""));
    return vm;
}

// Decodes strictly, because JNI's own UTF-8 functions use a modified form that writes characters
// above U+FFFF differently. A bad sequence gives one U+FFFD and the scan moves on by a single
// byte, so the cut-off pair E5 AE gives two marks, and a good character right after a bad byte is
// kept.
std::u16string Utf16FromUtf8(std::string_view text) {
    // The smallest code that needs each length, indexed by length. It refuses overlong forms: C0
    // 80 decodes to 0, below the 0x80 a two-byte form must reach.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t code = 0;
        size_t length = 0;
        if (lead < 0x80) {
            code = lead, length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F, length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F, length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07, length = 4;
        }
        // The length is checked before any following byte is read, so a sequence cut off by the
        // end of the text does not read past it.
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each following byte adds six bits: E5 AE 9D gives 5, then 0x16E, then 0x5B9D.
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += length;
        if (code >= 0x10000) {
            // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and lower ten bits 0x200 give DE00.
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
    }
    return out;
}

// The reverse of Utf16FromUtf8. Java strings may hold half a surrogate pair, which UTF-8 cannot
// express, so a lone half becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins the pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200, which is U+1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Takes the pending Java exception, if any, as its toString() ("java.lang.NoSuchMethodError:
// ADShowFoo"), and leaves none pending. Every local reference it makes is released.
std::string TakeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return "no Java exception";
    // Cleared before the object is questioned, as method lookups and calls are not allowed while
    // an exception is pending.
    env->ExceptionClear();
    std::string text = "a Java exception that cannot describe itself";
    jclass type = env->GetObjectClass(thrown);
    jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
    if (env->ExceptionCheck() || !toString) {
        env->ExceptionClear();
    } else {
        auto description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        // toString is Java code and may throw in its turn. That second exception is dropped and
        // the general text stands.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (description) {
            text = jvm::FromJava(env, description);
            if (env->ExceptionCheck()) env->ExceptionClear();
        }
        if (description) env->DeleteLocalRef(description);
    }
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(thrown);
    return text;
}

// JNI names cannot hold NUL; an empty name can only be a caller's mistake.
bool ValidName(std::string_view name) {
    return !name.empty() && name.find('\0') == std::string_view::npos;
}

// The bridges that receive messages from Java; the newest one gets them.
struct Receivers {
    std::mutex mutex;
    std::vector<HostBridge*> bridges;
};

Receivers& MessageReceivers() {
    static Receivers* receivers = new Receivers;
    return *receivers;
}

// HostPlayer.sendMessage(objectName, method, text), on whichever Java thread answers.
void JNICALL SendMessageFromJava(JNIEnv* env, jclass, jstring objectName, jstring method,
                                 jstring text) {
    HostMessage message{jvm::FromJava(env, objectName), jvm::FromJava(env, method),
                        jvm::FromJava(env, text)};
    // The exception stays pending on purpose: returning from a native method with one pending
    // throws it in the Java code that called.
    if (env->ExceptionCheck()) return;  // let the Java caller see it
    Receivers& receivers = MessageReceivers();
    std::lock_guard lock(receivers.mutex);
    if (receivers.bridges.empty()) {
        log::EngineWarning("host: message " + message.objectName + "." + message.method + "(" +
                           message.argument + ") arrived with no bridge to take it; dropped");
        return;
    }
    // Posted with the receivers' lock still held. The bridge's destructor needs the same lock to
    // take itself off the list, so the bridge cannot go away in the middle of the Post.
    receivers.bridges.back()->Post(std::move(message));
}

}  // namespace

// An installed game carries its jar beside its assets; a game run from the build tree uses the
// jar built with it.
std::string DefaultHostClassPath() {
    const std::string installed = InstalledPath("java/sneakhouse-host.jar");
    return installed.empty() ? SH_HOST_JAR : installed;
}

namespace jvm {

// Gives the JNI environment of the calling thread, starting the JVM if need be; null comes with
// error set. An environment is valid on its own thread alone, so it must not be kept for another.
// A thread attached here is not detached after the call, so local references made through it pile
// up unless the caller deletes them.
JNIEnv* Env(const JvmHostSettings& settings, std::string& error) {
    JavaVM* vm = StartJvm(settings, error);
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
        // A daemon thread: the game's own threads must never hold the JVM open at exit.
        rc = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr);
    }
    if (rc != JNI_OK || !env) {
        error = "no JNI environment for this thread: " + std::string(DescribeJniCode(rc));
        return nullptr;
    }
    return env;
}

// Hands over the finished lines and then any unfinished one as a line of its own. If ab is taken
// before its newline and cd follows with one, the reader gets ab now and cd next time.
std::vector<std::string> TakeOutput() {
    JvmOutput& out = Output();
    std::lock_guard lock(out.mutex);
    std::vector<std::string> lines(std::make_move_iterator(out.lines.begin()),
                                   std::make_move_iterator(out.lines.end()));
    out.lines.clear();
    if (!out.partial.empty()) lines.push_back(std::exchange(out.partial, {}));
    return lines;
}

void EchoOutput(bool on) {
    Output().echo = on;
}

// Copies the UTF-16 units into its own buffer, so there is nothing to hand back to the JVM. A null
// string gives empty text, and so does a failed copy, which leaves its exception pending for the
// caller to check.
std::string FromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    std::u16string units(size_t(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) return {};
    return Utf8FromUtf16(units);
}

// The caller owns the local reference it gets. Null means that the text has more units than a Java
// length can count, or that the JVM could not make the string, in which case an exception is
// pending.
jstring ToJava(JNIEnv* env, std::string_view text) {
    const std::u16string units = Utf16FromUtf8(text);
    if (units.size() > size_t(INT_MAX)) return nullptr;
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), jsize(units.size()));
}

}  // namespace jvm

// The local references of one call, released in the order the protocol asks for: the
// activity, then the classes, then the strings.
struct JvmHost::Refs {
    JNIEnv* env = nullptr;
    jclass player = nullptr;
    jobject activity = nullptr;
    jclass activityClass = nullptr;
    jstring text = nullptr;
    jstring value = nullptr;

    Refs() = default;
    Refs(const Refs&) = delete;
    Refs& operator=(const Refs&) = delete;
    // Deleting local references is allowed even while an exception is pending, so this works on
    // every way out of a call. A null env means Begin stopped before it made any reference.
    ~Refs() {
        if (!env) return;
        if (activity) env->DeleteLocalRef(activity);
        if (activityClass) env->DeleteLocalRef(activityClass);
        if (player) env->DeleteLocalRef(player);
        if (text) env->DeleteLocalRef(text);
        if (value) env->DeleteLocalRef(value);
    }
};

// A JVM that will not start does not stop the construction: StartJvm has logged the reason, and
// later calls return it as their error.
JvmHost::JvmHost(JvmHostSettings settings) : settings_(std::move(settings)) {
    // Dots become slashes once here, because both the class lookups and the field type built from
    // these names need slashes.
    settings_.playerClass = JniClassName(settings_.playerClass);
    settings_.activityClass = JniClassName(settings_.activityClass);
    {
        Receivers& receivers = MessageReceivers();
        std::lock_guard lock(receivers.mutex);
        // Joins the list before sendMessage is bound, so a message that arrives at once finds this
        // bridge.
        receivers.bridges.push_back(this);
    }
    std::string error;
    if (JNIEnv* env = jvm::Env(settings_, error)) {
        nativesBound_ = BindNatives(env, error);
        if (!nativesBound_) log::EngineError("host: " + error);
    }
}

JvmHost::~JvmHost() {
    Receivers& receivers = MessageReceivers();
    std::lock_guard lock(receivers.mutex);
    // Bridges may go in any order. If the newest goes, the one before it receives again.
    std::erase(receivers.bridges, static_cast<HostBridge*>(this));
}

// Ties Java's sendMessage to SendMessageFromJava. The signature of three strings and no result
// must match the Java declaration, which must be static, as the function takes a class and not an
// object. A second bridge with the same player class binds the same function again, which does no
// harm.
bool JvmHost::BindNatives(JNIEnv* env, std::string& error) {
    jclass player = env->FindClass(settings_.playerClass.c_str());
    if (env->ExceptionCheck() || !player) {
        error = "cannot bind sendMessage: no class " + settings_.playerClass + " (" +
                TakeException(env) + ")";
        return false;
    }
    JNINativeMethod method{
        const_cast<char*>("sendMessage"),
        const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
        reinterpret_cast<void*>(&SendMessageFromJava)};
    const jint rc = env->RegisterNatives(player, &method, 1);
    bool bound = true;
    if (env->ExceptionCheck() || rc != JNI_OK) {
        error =
            "cannot bind " + settings_.playerClass + ".sendMessage (" + TakeException(env) + ")";
        bound = false;
    }
    env->DeleteLocalRef(player);
    return bound;
}

// Prepares one call: environment, bound natives, player class, activity and the activity's class,
// each step needing the one before. On failure it returns null with error set, and refs still
// releases whatever was reached.
JNIEnv* JvmHost::Begin(Refs& refs, std::string& error) {
    JNIEnv* env = jvm::Env(settings_, error);
    if (!env) return nullptr;
    refs.env = env;
    // An exception left by earlier code would make the next lookups invalid and would be blamed on
    // this call.
    if (env->ExceptionCheck()) {
        log::EngineWarning("host: dropping a Java exception left pending before this call: " +
                           TakeException(env));
    }
    // Tries again on each call until the binding succeeds. Without it the game can call Java, but
    // Java's answers cannot come back.
    if (!nativesBound_) {
        std::string ignored;  // reported once when the bridge started
        nativesBound_ = BindNatives(env, ignored);
    }

    refs.player = env->FindClass(settings_.playerClass.c_str());
    if (env->ExceptionCheck() || !refs.player) {
        error = "no class " + settings_.playerClass + " (" + TakeException(env) + ")";
        return nullptr;
    }
    const std::string fieldType = "L" + settings_.activityClass + ";";
    jfieldID field =
        env->GetStaticFieldID(refs.player, settings_.activityField.c_str(), fieldType.c_str());
    if (env->ExceptionCheck() || !field) {
        error = "no static field " + settings_.activityField + " of type " + fieldType + " on " +
                settings_.playerClass + " (" + TakeException(env) + ")";
        return nullptr;
    }
    // Read afresh each time, so when Java puts another activity in front, the next call goes to
    // that one.
    refs.activity = env->GetStaticObjectField(refs.player, field);
    if (!refs.activity) {
        error = settings_.playerClass + "." + settings_.activityField + " is null (no activity)";
        return nullptr;
    }
    refs.activityClass = env->GetObjectClass(refs.activity);
    return env;
}

HostResult<bool> JvmHost::CallVoid(std::string_view method) {
    return Call(method, nullptr);
}

HostResult<bool> JvmHost::CallVoid(std::string_view method, std::string_view text) {
    return Call(method, &text);
}

// A null text and an empty one differ: null looks for a method without parameters, while an empty
// string is passed to the one that takes a String. Each failing branch fills error, so an empty
// error at the end means success. Both outcomes are logged, a text call as name(text).
HostResult<bool> JvmHost::Call(std::string_view method, const std::string_view* text) {
    const std::string name(method);
    const char* signature = text ? "(Ljava/lang/String;)V" : "()V";
    const std::string label = text ? name + "(" + std::string(*text) + ")" : name;
    std::string error;
    if (!ValidName(name)) {
        error = "bad method name \"" + name + "\"";
    } else {
        // Scoped to this branch, so the references are released before the result is logged and
        // returned.
        Refs refs;
        if (JNIEnv* env = Begin(refs, error)) {
            jmethodID id = env->GetMethodID(refs.activityClass, name.c_str(), signature);
            if (env->ExceptionCheck() || !id) {
                error = "no method " + name + signature + " on the current activity (" +
                        TakeException(env) + ")";
            } else if (text && !(refs.text = jvm::ToJava(env, *text))) {
                error = "cannot pass the text to Java (" + TakeException(env) + ")";
            } else {
                if (text) {
                    env->CallVoidMethod(refs.activity, id, refs.text);
                } else {
                    env->CallVoidMethod(refs.activity, id);
                }
                // An exception thrown by the activity is taken here and turned into a failed
                // result, so the JNI calls that follow start without it.
                if (env->ExceptionCheck()) {
                    error = name + signature + " threw " + TakeException(env);
                }
            }
        }
    }
    if (!error.empty()) {
        log::EngineWarning("host: " + label + " failed: " + error);
        return HostError{std::move(error)};
    }
    log::EngineInfo("host: " + label);
    return true;
}

// The shared first half of both field reads. The name is checked before the JVM is touched, and id
// may be used when the returned env is not null. The signature is part of the lookup: a field of
// the right name but another type counts as missing.
JNIEnv* JvmHost::BeginField(Refs& refs, const std::string& name, bool isStatic,
                            const char* signature, const char* kind, jfieldID& id,
                            std::string& error) {
    if (!ValidName(name)) {
        error = "bad field name \"" + name + "\"";
        return nullptr;
    }
    JNIEnv* env = Begin(refs, error);
    if (!env) return nullptr;
    id = isStatic ? env->GetStaticFieldID(refs.activityClass, name.c_str(), signature)
                  : env->GetFieldID(refs.activityClass, name.c_str(), signature);
    if (env->ExceptionCheck() || !id) {
        error = std::string("no ") + kind + " field " + name + " on the current activity (" +
                TakeException(env) + ")";
        return nullptr;
    }
    return env;
}

HostResult<std::string> JvmHost::GetStaticString(std::string_view field) {
    const std::string name(field);
    Refs refs;
    std::string error;
    jfieldID id = nullptr;
    JNIEnv* env = BeginField(refs, name, true, "Ljava/lang/String;", "static String", id, error);
    if (!env) return HostError{std::move(error)};
    refs.value = static_cast<jstring>(env->GetStaticObjectField(refs.activityClass, id));
    // A null field is an error, which keeps it apart from a field that holds an empty string.
    if (!refs.value) return HostError{"static field " + name + " of the current activity is null"};
    std::string value = jvm::FromJava(env, refs.value);
    // A failed copy gives empty text as well, so the pending exception is what tells the two
    // apart.
    if (env->ExceptionCheck()) {
        return HostError{"cannot read " + name + " (" + TakeException(env) + ")"};
    }
    return value;
}

// A result holding false is a successful read of a false field, so callers must test ok() before
// the value. Z is JNI's code for boolean.
HostResult<bool> JvmHost::GetBool(std::string_view field) {
    const std::string name(field);
    Refs refs;
    std::string error;
    jfieldID id = nullptr;
    JNIEnv* env = BeginField(refs, name, false, "Z", "boolean", id, error);
    if (!env) return HostError{std::move(error)};
    return env->GetBooleanField(refs.activity, id) == JNI_TRUE;
}

}  // namespace sh
