/*
 * Converts JSON scene values to component references and event bindings, and turns the live values
 * back into JSON. Loading an event runs in two stages: LoadEvent checks each binding's shape and
 * picks its method at once, then defers the object lookups to a callback that the context runs
 * later. Bad input is reported through ctx.Problem and skipped, so one broken binding does not
 * stop the rest. DumpEvent writes the same four keys that LoadEvent reads, and RemapEvent passes
 * the handles inside bindings through a RemapTable.
 */
#include "platform/core/FieldKinds.h"

namespace sh {

// Scalars are quoted with their value, so 3 gives "integer 3" and 3.0 gives "number 3.0". Null,
// arrays and objects give only their type name, which keeps a large container out of the report.
std::string JsonKind(const Json& v) {
    if (v.is_number_integer()) return "integer " + v.dump();
    if (v.is_number_float()) return "number " + v.dump();
    if (v.is_string()) return "text " + v.dump();
    if (v.is_boolean()) return std::string("bool ") + v.dump();
    return v.type_name();
}

namespace {
// The limit is tested before text is appended, so the result can run past 160 characters by the
// last piece and the closing brackets.
void ExcerptInto(const Json& v, int depth, std::string& out) {
    constexpr size_t kMaxChars = 160;
    if (out.size() > kMaxChars) return;
    if (!v.is_structured()) {
        // A scalar of 61 or more characters keeps 57 and gains "...", which makes 60. The quotes
        // count too: a plain 59-character string dumps as 61 and loses its closing quote.
        const std::string s = v.dump();
        out += s.size() > 60 ? s.substr(0, 57) + "..." : s;
        return;
    }
    const bool array = v.is_array();
    // Excerpt starts at depth 0, so three levels are opened and a non-empty fourth is collapsed:
    // [[[[1]]]] becomes [[[[...]]]]. An empty container is short enough to print as it is.
    if (depth >= 3 && !v.empty()) {
        out += array ? "[...]" : "{...}";
        return;
    }
    out += array ? '[' : '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        // Leaving the loop rather than the function lets the closing bracket below still be
        // written, so brackets stay balanced.
        if (out.size() > kMaxChars) {
            out += "...";
            break;
        }
        if (!array) out += Json(it.key()).dump() + ':';
        ExcerptInto(it.value(), depth + 1, out);
    }
    out += array ? ']' : '}';
}
}  // namespace

std::string Excerpt(const Json& v) {
    std::string out;
    ExcerptInto(v, 0, out);
    return out;
}

Json DumpRef(const GameObject* o) {
    return o ? Json(o->Path()) : Json(nullptr);
}
Json DumpRef(const Component* c) {
    if (!c) return nullptr;
    return c->gameObject()->Path() + ":" + c->Type().name;
}

// The split is at the last colon, so "A:B/C:Light" means type Light on the object at "A:B/C". With
// no colon, the wanted type itself is looked up. A null result has been reported by the time it is
// returned.
Component* ResolveComponentRef(LoadContext& ctx, const std::string& refText, const TypeInfo& want) {
    const size_t colon = refText.rfind(':');
    const std::string path = colon == std::string::npos ? refText : refText.substr(0, colon);
    GameObject* o = ctx.Resolve(path);
    if (!o) {
        ctx.Problem("dangling reference: no object at '" + path + "'");
        return nullptr;
    }
    const TypeInfo* type = &want;
    if (colon != std::string::npos) {
        const std::string typeName = refText.substr(colon + 1);
        type = TypeRegistry::Find(typeName);
        if (!type) {
            ctx.Problem("unknown component type '" + typeName + "' in reference '" + refText + "'");
            return nullptr;
        }
        // Callers cast the result to the wanted type without a further check, so an unrelated type
        // has to be refused here.
        if (!type->IsA(want)) {
            ctx.Problem("'" + typeName + "' is not a " + want.name);
            return nullptr;
        }
    }
    Component* c = o->GetComponent(*type);
    if (!c) ctx.Problem("dangling reference: '" + path + "' has no " + type->name);
    return c;
}

namespace {
// Which overload a bound argument picks, from the JSON value and the methods that exist.
const MethodInfo* PickMethod(const TypeInfo& type, const std::string& name, const Json& arg,
                             ArgKind& kind) {
    // The kind is written even when the lookup fails, so after a miss it holds the last kind
    // tried, and LoadEvent prints that in its message.
    auto tryKind = [&](ArgKind k) -> const MethodInfo* {
        kind = k;
        return type.FindMethod(name, k);
    };
    if (arg.is_null()) return tryKind(ArgKind::None);
    if (arg.is_boolean()) return tryKind(ArgKind::Bool);
    // An integer prefers an Int method and falls back to Float: with only a Float overload, 3 is
    // bound as 3.0f.
    if (arg.is_number_integer()) {
        if (auto* m = tryKind(ArgKind::Int)) return m;
        return tryKind(ArgKind::Float);
    }
    if (arg.is_number()) return tryKind(ArgKind::Float);
    // A string is plain text if a String method exists. Only without one is it taken as an object
    // path.
    if (arg.is_string()) {
        if (auto* m = tryKind(ArgKind::String)) return m;
        return tryKind(ArgKind::Object);
    }
    // Arrays and objects match no method. The kind is still set because the caller declares it
    // uninitialised and prints it.
    kind = ArgKind::None;
    return nullptr;
}
}  // namespace

void LoadEvent(Event& e, const Json& v, LoadContext& ctx) {
    if (!Expect(v.is_array(), "array of bindings", v, ctx)) return;
    const std::string fieldName = ctx.field;
    e.bindings.clear();
    e.bindings.reserve(v.size());  // deferred fix-ups below keep element addresses
    for (size_t i = 0; i < v.size(); ++i) {
        // The label names the JSON element, for example "onClick[2]", and is put back after the
        // loop.
        ctx.field = fieldName + "[" + std::to_string(i) + "]";
        const Json& b = v[i];
        if (!b.is_object() || !b.contains("target") || !b.contains("component") ||
            !b.contains("method") || !b["target"].is_string() || !b["component"].is_string() ||
            !b["method"].is_string()) {
            ctx.Problem("expected a binding {target, component, method, arg}, got " + Excerpt(b));
            continue;
        }
        const std::string component = b["component"].get<std::string>();
        const std::string method = b["method"].get<std::string>();
        // A missing "arg" is treated like an explicit null and selects the method without an
        // argument.
        const Json arg = b.contains("arg") ? b["arg"] : Json(nullptr);
        const TypeInfo* type = TypeRegistry::Find(component);
        if (!type) {
            ctx.Problem("binding names unknown component type '" + component + "'");
            continue;
        }
        ArgKind kind;
        const MethodInfo* m = PickMethod(*type, method, arg, kind);
        if (!m) {
            ctx.Problem("binding names unknown method " + component + "." + method + "(" +
                        ToString(kind) + ")");
            continue;
        }
        EventBinding binding;
        binding.component = component;
        binding.method = method;
        switch (kind) {
            case ArgKind::Int:
                binding.arg = arg.get<int32_t>();
                break;
            case ArgKind::Float:
                binding.arg = arg.get<float>();
                break;
            case ArgKind::String:
                binding.arg = arg.get<std::string>();
                break;
            case ArgKind::Bool:
                binding.arg = arg.get<bool>();
                break;
            case ArgKind::Object:
                // An empty reference marks the argument as an object; the deferred callback below
                // fills it in.
                binding.arg = Ref<GameObject>();
                break;
            case ArgKind::None:
                break;
        }
        e.bindings.push_back(std::move(binding));
        // This can differ from i, because rejected elements are not stored: if element 0 is bad,
        // element 1 lands at index 0.
        const size_t index = e.bindings.size() - 1;
        const std::string target = b["target"].get<std::string>();
        const std::string argPath =
            kind == ArgKind::Object ? arg.get<std::string>() : std::string();
        // The strings are captured by value because the callback outlives this loop pass. The
        // event is captured by reference and the binding is found again by index.
        ctx.Defer([&e, index, target, type, argPath](LoadContext& c) {
            GameObject* o = c.Resolve(target);
            if (!o) {
                c.Problem("binding target: no object at '" + target + "'");
                return;
            }
            if (!o->GetComponent(*type))
                c.Problem("binding target '" + target + "' has no " + type->name);
            e.bindings[index].target = o;
            // The path is empty for the other argument kinds, so their stored value is left alone.
            if (!argPath.empty()) {
                GameObject* a = c.Resolve(argPath);
                if (!a)
                    c.Problem("binding argument: no object at '" + argPath + "'");
                else
                    e.bindings[index].arg = Ref<GameObject>(a);
            }
        });
    }
    ctx.field = fieldName;
}

Json DumpArg(const MethodArg& a) {
    switch (KindOf(a)) {
        case ArgKind::Int:
            return std::get<int32_t>(a);
        case ArgKind::Float:
            return std::get<float>(a);
        case ArgKind::String:
            return std::get<std::string>(a);
        case ArgKind::Bool:
            return std::get<bool>(a);
        case ArgKind::Object:
            return DumpRef(std::get<Ref<GameObject>>(a).Get());
        case ArgKind::None:
            return nullptr;
    }
    return nullptr;
}

Json DumpEvent(const Event& e) {
    Json a = Json::array();
    for (const auto& b : e.bindings)
        a.push_back(Json{{"target", DumpRef(b.target.Get())},
                         {"component", b.component},
                         {"method", b.method},
                         {"arg", DumpArg(b.arg)}});
    return a;
}

void RemapEvent(Event& e, const RemapTable& t) {
    for (auto& b : e.bindings) {
        b.target = Ref<GameObject>::FromHandle(t.Map(b.target.GetHandle()));
        // get_if returns null unless the argument holds an object reference, so numbers, text and
        // flags pass through unchanged.
        if (auto* r = std::get_if<Ref<GameObject>>(&b.arg))
            *r = Ref<GameObject>::FromHandle(t.Map(r->GetHandle()));
    }
}

}  // namespace sh
