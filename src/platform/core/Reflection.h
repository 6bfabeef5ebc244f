// Reflection: each component and record type registers its fields and callable methods by exact
// name in one place (SH_REFLECT in its source file). Scene files, UI bindings, delayed calls,
// routines by name, host messages and state dumps all go through this one registry.
#pragma once

#include "platform/core/Object.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace sh {

using Json = nlohmann::json;

class Component;
class GameObject;
class Transform;
class Routine;
class LoadContext;
class RemapTable;

// The argument a reflected method takes: none, or one int, float, text, bool or object.
enum class ArgKind { None, Int, Float, String, Bool, Object };
const char* ToString(ArgKind k);
using MethodArg = std::variant<std::monostate, int32_t, float, std::string, bool, Ref<GameObject>>;
ArgKind KindOf(const MethodArg& a);

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool returnsRoutine = false;
    // Calls the method; a method returning a routine starts it on the component.
    std::function<void(Component&, const MethodArg&)> call;
};

// What a field kind can do: load from a scene value, dump, and remap references on copies.
struct FieldOps {
    virtual ~FieldOps() = default;
    virtual std::string KindName() const = 0;
    // Sets the field from `value`; reports problems through the context and leaves the field as
    // it was when the value is unusable.
    virtual void Load(void* field, const Json& value, LoadContext& ctx) const = 0;
    virtual Json Dump(const void* field) const = 0;
    virtual void Remap(void* field, const RemapTable& table) const {}
};

struct FieldInfo {
    std::string name;
    const FieldOps* ops = nullptr;
    std::function<void*(void*)> access;  // object -> field address
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    bool isAbstract = false;
    bool hasUpdate = false, hasLateUpdate = false, hasFixedUpdate = false;
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    // Own and inherited, most-derived first.
    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n, ArgKind arg) const;
    const MethodInfo* FindMethodAnyArg(std::string_view n) const;
    bool IsA(const TypeInfo& other) const;
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;  // base first
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
    static TypeInfo& Add(std::unique_ptr<TypeInfo> t);
    static TypeInfo* FindMutable(std::type_index id);
    static void Alias(std::type_index id, TypeInfo* t);
};

// ---- field kinds --------------------------------------------------------------------------

template <class T, class = void>
struct FieldTraits;  // specialised per kind in FieldKinds.h

template <class T>
const FieldOps* OpsFor();

// ---- records (plain structs edited inside a component, e.g. one task) -----------------------

template <class T>
class TypeBuilder;

// A record type declares `static void Reflect(sh::TypeBuilder<T>&)` via SH_RECORD.
template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(&T::ShRecordMarker)>> : std::true_type {};

template <class T>
const TypeInfo& RecordType();

// ---- enums by name -------------------------------------------------------------------------

class EnumRegistry {
public:
    using Names = std::vector<std::pair<std::string, int>>;
    static void Add(std::type_index id, Names names);
    static const Names* Find(std::type_index id);
};

template <class E>
struct EnumRegistrar {
    explicit EnumRegistrar(EnumRegistry::Names names) {
        EnumRegistry::Add(std::type_index(typeid(E)), std::move(names));
    }
};

// ---- the builder used inside Reflect() ----------------------------------------------------

template <class Sig>
inline constexpr bool kCallableShape = false;
template <class R>
inline constexpr bool kCallableShape<R()> = true;
template <class R>
inline constexpr bool kCallableShape<R() const> = true;
template <class R, class A>
inline constexpr bool kCallableShape<R(A)> =
    std::is_same_v<A, int> || std::is_same_v<A, float> || std::is_same_v<A, bool> ||
    std::is_same_v<A, std::string> || std::is_same_v<A, const std::string&> ||
    std::is_same_v<A, GameObject*>;

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        info_.fields.push_back(FieldInfo{std::move(name), OpsFor<F>(), [member](void* o) -> void* {
                                             return &(static_cast<T*>(o)->*member);
                                         }});
        return *this;
    }

    // Methods: no argument, or one int, float, text, bool or object; void or returning a routine.
    template <class R>
    TypeBuilder& Method(std::string name, R (T::*fn)()) {
        return Add<R>(std::move(name), ArgKind::None,
                      [fn](T& t, const MethodArg&) { return (t.*fn)(); });
    }
    template <class R>
    TypeBuilder& Method(std::string name, R (T::*fn)(int)) {
        return Add<R>(std::move(name), ArgKind::Int,
                      [fn](T& t, const MethodArg& a) { return (t.*fn)(std::get<int32_t>(a)); });
    }
    template <class R>
    TypeBuilder& Method(std::string name, R (T::*fn)(float)) {
        return Add<R>(std::move(name), ArgKind::Float,
                      [fn](T& t, const MethodArg& a) { return (t.*fn)(std::get<float>(a)); });
    }
    template <class R>
    TypeBuilder& Method(std::string name, R (T::*fn)(bool)) {
        return Add<R>(std::move(name), ArgKind::Bool,
                      [fn](T& t, const MethodArg& a) { return (t.*fn)(std::get<bool>(a)); });
    }
    template <class R>
    TypeBuilder& Method(std::string name, R (T::*fn)(std::string)) {
        return Add<R>(std::move(name), ArgKind::String,
                      [fn](T& t, const MethodArg& a) { return (t.*fn)(std::get<std::string>(a)); });
    }
    template <class R>
    TypeBuilder& Method(std::string name, R (T::*fn)(const std::string&)) {
        return Add<R>(std::move(name), ArgKind::String,
                      [fn](T& t, const MethodArg& a) { return (t.*fn)(std::get<std::string>(a)); });
    }
    template <class R>
    TypeBuilder& Method(std::string name, R (T::*fn)(GameObject*)) {
        return Add<R>(std::move(name), ArgKind::Object, [fn](T& t, const MethodArg& a) {
            return (t.*fn)(std::get<Ref<GameObject>>(a).Get());
        });
    }
    // Overloaded members need their signature spelt out: Method<void(int)>("Name", &T::Name).
    template <class R>
    TypeBuilder& Method(std::string name, R (T::*fn)() const) {
        return Add<R>(std::move(name), ArgKind::None,
                      [fn](T& t, const MethodArg&) { return (t.*fn)(); });
    }
    template <class Sig>
    requires std::is_function_v<Sig> TypeBuilder& Method(std::string name, Sig T::*fn) {
        // Only the shapes above can be called by name; anything else would select this overload
        // again and never end.
        static_assert(
            kCallableShape<Sig>,
            "a method called by name takes no argument, or one int, float, bool, text or object");
        return Method(std::move(name), static_cast<Sig T::*>(fn));
    }

private:
    template <class R, class Call>
    TypeBuilder& Add(std::string name, ArgKind kind, Call call);

    TypeInfo& info_;
};

// ---- references remapped when an object tree is copied ------------------------------------

class RemapTable {
public:
    void Add(Handle from, Handle to) { map_[Key(from)] = to; }
    // The copy's handle for a handle inside the copied tree; the same handle otherwise.
    Handle Map(Handle h) const {
        auto it = map_.find(Key(h));
        return it == map_.end() ? h : it->second;
    }

private:
    static uint64_t Key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }
    std::map<uint64_t, Handle> map_;
};

}  // namespace sh

// Inside a component class body: SH_COMPONENT(TaskManager, sh::Component)
#define SH_COMPONENT(T, Base)                     \
public:                                           \
    using ShBase = Base;                          \
    static const ::sh::TypeInfo& StaticType();    \
    const ::sh::TypeInfo& Type() const override { \
        return StaticType();                      \
    }                                             \
    static void Reflect(::sh::TypeBuilder<T>& r); \
                                                  \
public:

// Inside a record struct body: SH_RECORD(TaskInfo)
#define SH_RECORD(T)                \
public:                             \
    static void ShRecordMarker() {} \
    static void Reflect(::sh::TypeBuilder<T>& r);

#define SH_CONCAT_INNER(a, b) a##b
#define SH_CONCAT(a, b) SH_CONCAT_INNER(a, b)

// At the top of the component's source file:
//   SH_REFLECT(TaskManager, "TaskManager") { r.Field("player", &TaskManager::player); ... }
#define SH_REFLECT(T, Name)                                                                      \
    const ::sh::TypeInfo& T::StaticType() {                                                      \
        static const ::sh::TypeInfo& info = ::sh::DefineComponent<T>(                            \
            Name, ::sh::Overrides{                                                               \
                      !std::is_same_v<decltype(&T::Update), void (::sh::Component::*)()>,        \
                      !std::is_same_v<decltype(&T::LateUpdate), void (::sh::Component::*)()>,    \
                      !std::is_same_v<decltype(&T::FixedUpdate), void (::sh::Component::*)()>}); \
        return info;                                                                             \
    }                                                                                            \
    static const ::sh::TypeInfo& SH_CONCAT(shTypeRegistrar_, __COUNTER__) = T::StaticType();     \
    void T::Reflect([[maybe_unused]] ::sh::TypeBuilder<T>& r)

// At the top of a record's source file (or the owning component's).
#define SH_REFLECT_RECORD(T) void T::Reflect([[maybe_unused]] ::sh::TypeBuilder<T>& r)

// Enum names for scene files: SH_ENUM(LevelMode, {{"TimeTrial", 0}, {"FreeTime", 1}});
#define SH_ENUM(E, ...) \
    static const ::sh::EnumRegistrar<E> SH_CONCAT(shEnumRegistrar_, __COUNTER__)(__VA_ARGS__)

#include "platform/core/ReflectionImpl.h"
