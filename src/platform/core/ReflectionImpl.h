// Template parts of the reflection registry; included from Reflection.h only.
#pragma once

namespace sh {

// Turns a class's Reflect function into type information. DefineComponent fills a TypeInfo, runs
// Reflect on it through a TypeBuilder and hands it to TypeRegistry under both its name and its C++
// type; RecordType does the same for plain structs but keeps the result to itself.
// TypeBuilder::Add wraps member functions in one uniform call.
void ReportReservedField(const std::string& type, const std::string& field);

struct Overrides {
    bool update = false, lateUpdate = false, fixedUpdate = false;
};

template <class T>
const TypeInfo& DefineComponent(std::string name, Overrides o) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->isComponent = true;
    info->isAbstract = std::is_abstract_v<T>;
    // Asking the base for its StaticType defines it on the spot if its own registrar has not run
    // yet.
    info->base = &T::ShBase::StaticType();
    info->hasUpdate = o.update;
    info->hasLateUpdate = o.lateUpdate;
    info->hasFixedUpdate = o.fixedUpdate;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>) {
        info->clone = [](const Component& c) {
            return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
        };
    }
    TypeBuilder<T> builder(*info);
    T::Reflect(builder);
    // Scene files use these keys for the component itself; a field by that name could never be set.
    for (const auto& f : info->fields)
        if (f.name == "type" || f.name == "enabled") ReportReservedField(info->name, f.name);
    TypeInfo& added = TypeRegistry::Add(std::move(info));
    TypeRegistry::Alias(std::type_index(typeid(T)), &added);
    return added;
}

template <class T>
const TypeInfo& RecordType() {
    static const TypeInfo& info = []() -> const TypeInfo& {
        static TypeInfo t;
        // The implementation's own name for the type; records are not entered in the registry, so
        // nothing finds them by it.
        t.name = typeid(T).name();
        TypeBuilder<T> builder(t);
        T::Reflect(builder);
        return t;
    }();
    return info;
}

template <class T>
template <class R, class Call>
TypeBuilder<T>& TypeBuilder<T>::Add(std::string name, ArgKind kind, Call call) {
    MethodInfo m;
    m.name = std::move(name);
    m.arg = kind;
    m.returnsRoutine = std::is_same_v<R, Routine>;
    // The cast is unchecked, so `c` must really be a T. An argument of another kind than `arg`
    // makes std::get throw.
    m.call = [call](Component& c, const MethodArg& a) {
        T& t = static_cast<T&>(c);
        if constexpr (std::is_same_v<R, Routine>) {
            t.StartCoroutine(call(t, a));
        } else {
            call(t, a);
        }
    };
    info_.methods.push_back(std::move(m));
    return *this;
}

}  // namespace sh
