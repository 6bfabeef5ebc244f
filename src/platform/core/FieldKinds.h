// The field kinds a scene file can set: bool, int32, float, text, vectors, colours, rotations,
// enums by name, arrays, records, references to objects / transforms / components by path,
// assets by path, and UI event bindings. Include this (or Core.h) where SH_REFLECT is used.
#pragma once

#include "platform/core/Assets.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Reflection.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sh {

std::string JsonKind(const Json& v);
// A short quote of a value for a report: shallow and bounded however big or deep the value is.
std::string Excerpt(const Json& v);
// "A/B" for an object, "A/B:Type" for a component; null for none.
Json DumpRef(const GameObject* o);
// The component must already belong to an object, since its path is read without a null check.
Json DumpRef(const Component* c);
// Resolves "path" or "path:Type" for a component reference of type `want`.
Component* ResolveComponentRef(LoadContext& ctx, const std::string& refText, const TypeInfo& want);
// Targets and object arguments are filled in only when the context runs its deferred callbacks.
// Until then the event must stay at the same address and keep its bindings in place.
void LoadEvent(Event& e, const Json& v, LoadContext& ctx);
Json DumpEvent(const Event& e);
void RemapEvent(Event& e, const RemapTable& t);
Json DumpArg(const MethodArg& a);

// Bridges the untyped FieldOps interface to the typed traits. The void pointer must point to a T:
// the cast is not checked at run time, so a field's ops and its accessor have to agree on the
// type.
template <class T>
struct FieldKindAdapter final : FieldOps {
    std::string KindName() const override { return FieldTraits<T>::Name(); }
    void Load(void* f, const Json& v, LoadContext& c) const override {
        FieldTraits<T>::Load(*static_cast<T*>(f), v, c);
    }
    Json Dump(const void* f) const override {
        return FieldTraits<T>::Dump(*static_cast<const T*>(f));
    }
    void Remap(void* f, const RemapTable& t) const override {
        FieldTraits<T>::Remap(*static_cast<T*>(f), t);
    }
};

// One adapter exists per T and the adapter adds no data of its own, so fields of the same type
// share it and the pointer can be kept without owning it.
template <class T>
const FieldOps* OpsFor() {
    static const FieldKindAdapter<T> ops;
    return &ops;
}

// Base for kinds that hold no object handles. It supplies the Remap that FieldKindAdapter calls,
// so such a kind needs no code for it. Kinds that can contain references define their own Remap
// instead.
struct NoRemap {
    template <class T>
    static void Remap(T&, const RemapTable&) {}
};

// Reports a mismatch and hands the result back, so a loader can test and bail out in one line. A
// failed check on the value 3 reads "expected bool, got integer 3". The loaders here leave the
// field as it was when this returns false.
inline bool Expect(bool ok, const char* what, const Json& v, LoadContext& c) {
    if (!ok) c.Problem(std::string("expected ") + what + ", got " + JsonKind(v));
    return ok;
}

template <>
struct FieldTraits<bool> : NoRemap {
    static std::string Name() { return "bool"; }
    // There is no conversion: 1 and "true" are both rejected.
    static void Load(bool& f, const Json& v, LoadContext& c) {
        if (Expect(v.is_boolean(), "bool", v, c)) f = v.get<bool>();
    }
    static Json Dump(const bool& f) { return f; }
};

template <>
struct FieldTraits<int32_t> : NoRemap {
    static std::string Name() { return "int32"; }
    static void Load(int32_t& f, const Json& v, LoadContext& c) {
        // A number written as 3.0 is a float in JSON terms and is refused, even though its value
        // is whole.
        if (!Expect(v.is_number_integer(), "int32", v, c)) return;
        const int64_t x = v.get<int64_t>();
        // Unsigned values are tested in their own type first. 18446744073709551615 read as int64
        // would be -1, which the signed check below would accept.
        if (v.is_number_unsigned() &&
            v.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())) {
            c.Problem("int32 out of range: " + v.dump());
        } else if (x < std::numeric_limits<int32_t>::min() ||
                   x > std::numeric_limits<int32_t>::max()) {
            c.Problem("int32 out of range: " + v.dump());
        } else {
            // The cast loses nothing, since both limits have been checked. An out-of-range value
            // leaves the field unchanged.
            f = int32_t(x);
        }
    }
    static Json Dump(const int32_t& f) { return f; }
};

template <>
struct FieldTraits<float> : NoRemap {
    static std::string Name() { return "float"; }
    static void Load(float& f, const Json& v, LoadContext& c) {
        // Integers are accepted as well, so 2 loads as 2.0f.
        if (Expect(v.is_number(), "float", v, c)) f = v.get<float>();
    }
    static Json Dump(const float& f) {
        // JSON has no infinity or NaN and would print them as null, so they are written as text
        // such as "inf" to stay visible in a dump.
        return std::isfinite(f) ? Json(f) : Json(std::to_string(f));
    }
};

template <>
struct FieldTraits<std::string> : NoRemap {
    static std::string Name() { return "text"; }
    static void Load(std::string& f, const Json& v, LoadContext& c) {
        if (Expect(v.is_string(), "text", v, c)) f = v.get<std::string>();
    }
    static Json Dump(const std::string& f) { return f; }
};

// Accepts from minCount to N numbers, and out must have room for N. Every element is checked
// before the first write, so a failure leaves out untouched. Only v.size() entries are written, so
// a caller that allows fewer than N must preset the rest.
template <int N>
inline bool LoadFloats(float* out, const Json& v, LoadContext& c, int minCount, const char* what) {
    if (!v.is_array() || int(v.size()) < minCount || int(v.size()) > N) {
        c.Problem(std::string("expected ") + what + ", got " +
                  (v.is_array() ? "array of " + std::to_string(v.size()) : JsonKind(v)));
        return false;
    }
    for (const auto& e : v) {
        if (!e.is_number()) {
            c.Problem(std::string("expected ") + what + ", got an element of kind " + JsonKind(e));
            return false;
        }
    }
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i].get<float>();
    return true;
}

template <glm::length_t N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> : NoRemap {
    using V = glm::vec<N, float, glm::defaultp>;
    static std::string Name() { return "vector" + std::to_string(N); }
    static void Load(V& f, const Json& v, LoadContext& c) {
        float tmp[N];
        // The minimum equals N, so success fills the whole buffer and it needs no starting values.
        if (LoadFloats<N>(tmp, v, c, N, ("array of " + std::to_string(N) + " numbers").c_str()))
            for (int i = 0; i < N; ++i) f[i] = tmp[i];
    }
    static Json Dump(const V& f) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(f[i]);
        return a;
    }
};

template <>
struct FieldTraits<Color> : NoRemap {
    static std::string Name() { return "colour"; }
    static void Load(Color& f, const Json& v, LoadContext& c) {
        // The preset supplies the alpha that a three-number colour leaves out: [0.2, 0.4, 0.6]
        // loads with alpha 1.
        float tmp[4] = {1, 1, 1, 1};
        if (LoadFloats<4>(tmp, v, c, 3, "colour [r, g, b] or [r, g, b, a]"))
            f = Color{tmp[0], tmp[1], tmp[2], tmp[3]};
    }
    static Json Dump(const Color& f) { return Json::array({f.r, f.g, f.b, f.a}); }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> : NoRemap {
    static std::string Name() { return "rotation"; }
    static void Load(Quat& f, const Json& v, LoadContext& c) {
        float tmp[3];
        if (LoadFloats<3>(tmp, v, c, 3, "rotation [x, y, z] in degrees"))
            f = FromEuler(Vec3(tmp[0], tmp[1], tmp[2]));
    }
    // Different Euler angles can describe the same rotation, so the numbers written may differ
    // from the ones that were loaded.
    static Json Dump(const Quat& f) {
        const Vec3 e = ToEuler(f);
        return Json::array({e.x, e.y, e.z});
    }
};

// Serves enum types through the names registered for them, found by type. Names must match
// exactly, including case.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : NoRemap {
    static std::string Name() { return "enum"; }
    static void Load(E& f, const Json& v, LoadContext& c) {
        const auto* names = EnumRegistry::Find(std::type_index(typeid(E)));
        // Without registered names no value can be matched, so the field is left alone.
        if (!names) {
            c.Problem("enum type has no registered names");
            return;
        }
        if (v.is_string()) {
            for (auto& [n, value] : *names) {
                if (n == v.get<std::string>()) {
                    f = static_cast<E>(value);
                    return;
                }
            }
        }
        // Reached by text that matched no name and by values that are not text. The separator is
        // added only once the list has content, giving "Red, Green" for two names.
        std::string all;
        for (auto& [n, value] : *names) all += (all.empty() ? "" : ", ") + n;
        c.Problem("expected one of " + all + ", got " + Excerpt(v));
    }
    static Json Dump(const E& f) {
        // If two names share a value, the first one met in the registry is written. A value with
        // no name falls through to its number.
        if (const auto* names = EnumRegistry::Find(std::type_index(typeid(E))))
            for (auto& [n, value] : *names)
                if (value == static_cast<int>(f)) return n;
        return static_cast<int>(f);
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string Name() { return "array of " + FieldTraits<T>::Name(); }
    // The old content is replaced only once the value is known to be an array. An element that
    // fails to load keeps its default T{}, so positions still match the JSON.
    static void Load(std::vector<T>& f, const Json& v, LoadContext& c) {
        if (!Expect(v.is_array(), "array", v, c)) return;
        f.assign(v.size(), T{});  // in place, so deferred references keep their addresses
        const std::string fieldName = c.field;
        for (size_t i = 0; i < v.size(); ++i) {
            c.field = fieldName + "[" + std::to_string(i) + "]";
            FieldTraits<T>::Load(f[i], v[i], c);
        }
        // Nested loaders extend this label, so it must be restored before the next field is read.
        c.field = fieldName;
    }
    static Json Dump(const std::vector<T>& f) {
        Json a = Json::array();
        for (const auto& e : f) a.push_back(FieldTraits<T>::Dump(e));
        return a;
    }
    static void Remap(std::vector<T>& f, const RemapTable& t) {
        for (auto& e : f) FieldTraits<T>::Remap(e, t);
    }
};

template <class R>
struct FieldTraits<R, std::enable_if_t<IsRecord<R>::value>> {
    static std::string Name() { return "record"; }
    // Only the keys present in the JSON are touched; other members keep their current values. An
    // unknown key is reported and the remaining keys still load.
    static void Load(R& f, const Json& v, LoadContext& c) {
        if (!Expect(v.is_object(), "record (object)", v, c)) return;
        const TypeInfo& t = RecordType<R>();
        const std::string fieldName = c.field;
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Labels build up through nesting: field x of the second record in an array "points"
            // is reported as "points[1].x".
            c.field = fieldName + "." + it.key();
            const FieldInfo* fi = t.FindField(it.key());
            if (!fi) {
                c.Problem("unknown field");
                continue;
            }
            // The accessor gives the address of the member inside this record, and the matching
            // ops interpret it as the member's type.
            fi->ops->Load(fi->access(&f), it.value(), c);
        }
        c.field = fieldName;
    }
    static Json Dump(const R& f) {
        Json o = Json::object();
        // The accessor wants a non-const pointer, but the address goes straight to Dump, which
        // takes it as const.
        for (const auto& fi : RecordType<R>().fields)
            o[fi.name] = fi.ops->Dump(fi.access(const_cast<R*>(&f)));
        return o;
    }
    // Going field by field is what reaches references nested inside records and arrays.
    static void Remap(R& f, const RemapTable& t) {
        for (const auto& fi : RecordType<R>().fields) fi.ops->Remap(fi.access(&f), t);
    }
};

template <>
struct FieldTraits<Ref<GameObject>> {
    static std::string Name() { return "object reference"; }
    // Null clears the reference at once, while a path waits for the deferred pass, so it may name
    // an object that is created later in the load. The callback keeps the address of the field,
    // which must not move before it runs. If the lookup fails, the reference keeps its earlier
    // value.
    static void Load(Ref<GameObject>& f, const Json& v, LoadContext& c) {
        if (v.is_null()) {
            f.Reset();
            return;
        }
        if (!Expect(v.is_string(), "object path or null", v, c)) return;
        const std::string path = v.get<std::string>();
        c.Defer([&f, path](LoadContext& c) {
            if (GameObject* o = c.Resolve(path))
                f = o;
            else
                c.Problem("dangling reference: no object at '" + path + "'");
        });
    }
    static Json Dump(const Ref<GameObject>& f) { return DumpRef(f.Get()); }
    static void Remap(Ref<GameObject>& f, const RemapTable& t) {
        f = Ref<GameObject>::FromHandle(t.Map(f.GetHandle()));
    }
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string Name() { return "reference to " + T::StaticType().name; }
    static void Load(Ref<T>& f, const Json& v, LoadContext& c) {
        if (v.is_null()) {
            f.Reset();
            return;
        }
        if (!Expect(v.is_string(), "path or path:Type or null", v, c)) return;
        const std::string refText = v.get<std::string>();
        c.Defer([&f, refText](LoadContext& c) {
            // The cast holds because ResolveComponentRef returns only components whose type is T
            // or derives from it. It also reports its own failures, so there is no else branch.
            if (Component* comp = ResolveComponentRef(c, refText, T::StaticType()))
                f = static_cast<T*>(comp);
        });
    }
    static Json Dump(const Ref<T>& f) { return DumpRef(static_cast<const Component*>(f.Get())); }
    static void Remap(Ref<T>& f, const RemapTable& t) {
        f = Ref<T>::FromHandle(t.Map(f.GetHandle()));
    }
};

template <class A>
struct FieldTraits<AssetRef<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> : NoRemap {
    static std::string Name() { return "asset path"; }
    // The asset is loaded immediately, since it does not depend on scene objects. On failure the
    // field keeps the asset it had.
    static void Load(AssetRef<A>& f, const Json& v, LoadContext& c) {
        if (v.is_null()) {
            f.reset();
            return;
        }
        if (!Expect(v.is_string(), "asset path or null", v, c)) return;
        // Tested after the null case, so clearing a reference works even in a context without
        // assets.
        if (!c.assets) {
            c.Problem("no assets to load from");
            return;
        }
        std::string error;
        auto a = c.assets->Load<A>(v.get<std::string>(), error);
        if (a)
            f = a;
        else
            c.Problem("asset '" + v.get<std::string>() + "': " + error);
    }
    static Json Dump(const AssetRef<A>& f) { return f ? Json(f->path) : Json(nullptr); }
};

template <>
struct FieldTraits<Event> {
    static std::string Name() { return "event bindings"; }
    static void Load(Event& f, const Json& v, LoadContext& c) { LoadEvent(f, v, c); }
    static Json Dump(const Event& f) { return DumpEvent(f); }
    static void Remap(Event& f, const RemapTable& t) { RemapEvent(f, t); }
};

}  // namespace sh
