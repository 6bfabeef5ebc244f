/*
 * Turns JSON into text for people, escapes raw text, and compares values with slack for rounding.
 * PrintJson walks the value with a Printer that appends to one string and stops descending once
 * that string passes the length limit; keys and strings go through EscapeText on the way. The
 * comparison shares nothing with the printing.
 */
#include "main/scenario/ScenarioJson.h"

#include "platform/text/Utf8.h"

#include <cmath>
#include <cstdio>

namespace sh {

namespace {

class Printer {
public:
    explicit Printer(const JsonPrintOptions& o) : o_(o) {}

    // The depth limit applies to containers that hold something: with `maxDepth` 1, [[1]] prints
    // as [[...]] while [[]] stays as it is.
    void Value(const Json& v, size_t depth) {
        if (Full()) return;
        if (v.is_object() || v.is_array()) {
            const bool object = v.is_object();
            if (v.empty()) return Put(object ? "{}" : "[]");
            if (depth >= o_.maxDepth) return Put(object ? "{...}" : "[...]");
            Put(object ? "{" : "[");
            bool first = true;
            for (auto it = v.begin(); it != v.end() && !Full(); ++it) {
                if (!first) Put(",");
                first = false;
                NewLine(depth + 1);
                if (object) {
                    String(it.key());
                    Put(o_.indent >= 0 ? ": " : ":");
                }
                Value(*it, depth + 1);
            }
            NewLine(depth);
            return Put(object ? "}" : "]");
        }
        if (v.is_string()) return String(v.get_ref<const std::string&>());
        Put(v.dump());  // a scalar cannot nest or hold text
    }

    std::string Take() {
        // Full() turns true only past the limit, so text of exactly `maxLength` bytes stays whole.
        // The dots come on top of the limit.
        if (Full()) {
            out_.resize(o_.maxLength);
            out_ += "...";
        }
        return std::move(out_);
    }

private:
    bool Full() const { return o_.maxLength && out_.size() > o_.maxLength; }
    void Put(std::string_view s) { out_ += s; }
    void NewLine(size_t depth) {
        if (o_.indent < 0) return;
        out_ += '\n';
        out_.append(depth * size_t(o_.indent), ' ');
    }
    void String(std::string_view s) {
        out_ += '"';
        out_ += EscapeText(s);
        out_ += '"';
    }

    // Held by reference, so the options must outlive the printer.
    const JsonPrintOptions& o_;
    std::string out_;
};

void Byte(std::string& out, const char* format, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

}  // namespace

std::string EscapeText(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        // Each round copies the text before the first invalid byte, writes that byte as \xNN and
        // checks again from the next one.
        size_t bad = text.size();
        if (IsValidUtf8(text, &bad)) bad = text.size();
        for (const char c : text.substr(0, bad)) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (u < 0x20) {
                Byte(out, "\\u%04x", u);
            } else {
                out += c;
            }
        }
        if (bad < text.size()) {
            Byte(out, "\\x%02X", static_cast<unsigned char>(text[bad]));
            ++bad;
        }
        text.remove_prefix(bad);
    }
    return out;
}

std::string PrintJson(const Json& value, const JsonPrintOptions& options) {
    Printer p(options);
    p.Value(value, 0);
    return p.Take();
}

bool JsonNearlyEqual(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        // The allowed gap grows with the numbers: around 1000 it is about 0.00101, so 1000 and
        // 1000.001 match. An integer 1 also matches 1.0.
        return std::fabs(x - y) <= 1e-5 + 1e-6 * std::max(std::fabs(x), std::fabs(y));
    }
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!JsonNearlyEqual(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        // The sizes are equal and keys are unique, so finding each key of `a` in `b` rules out
        // extra keys in `b`.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !JsonNearlyEqual(*it, *other)) return false;
        }
        return true;
    }
    return a == b;
}

}  // namespace sh
