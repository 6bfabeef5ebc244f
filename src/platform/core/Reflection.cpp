/*
 * Holds the process-wide tables of types and enum names, and the searches over them. Registrars
 * fill the tables during static initialisation; afterwards the scene loader looks a component type
 * up by name and its fields through TypeInfo, whose searches climb the chain of base types. The
 * registry owns each TypeInfo it is given and hands out plain pointers.
 */
#include "platform/core/Reflection.h"

#include <cstdio>
#include <map>

namespace sh {

void ReportReservedField(const std::string& type, const std::string& field) {
    // Runs during static initialisation, before any logger exists.
    std::fprintf(stderr, "reflection: %s registers a field named '%s', which scene files reserve\n",
                 type.c_str(), field.c_str());
}

const char* ToString(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "none";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "text";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

// The numbers follow the order of the alternatives in MethodArg, so reordering that variant means
// changing them too. Index 0, no argument, falls to the default.
ArgKind KindOf(const MethodArg& a) {
    switch (a.index()) {
        case 1:
            return ArgKind::Int;
        case 2:
            return ArgKind::Float;
        case 3:
            return ArgKind::String;
        case 4:
            return ArgKind::Bool;
        case 5:
            return ArgKind::Object;
        default:
            return ArgKind::None;
    }
}

// The search stops at the first match, so a derived type's field hides a base field of the same
// name.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n, ArgKind arg) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == n && m.arg == arg) return &m;
    return nullptr;
}

// Among overloads in one type, the one registered first is returned.
const MethodInfo* TypeInfo::FindMethodAnyArg(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

// Compares addresses, not names, so it relies on each type having a single TypeInfo.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (base) base->ForEachField(fn);
    for (const auto& f : fields) fn(f);
}

namespace {
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::map<std::type_index, TypeInfo*> byType;
};
// Built on first use, so a registrar in any source file finds the table ready whatever order
// static initialisation takes.
Registry& Types() {
    static Registry r;
    return r;
}
struct Enums {
    std::map<std::type_index, EnumRegistry::Names> names;
};
Enums& EnumTable() {
    static Enums e;
    return e;
}
}  // namespace

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = Types();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& t : Types().types) out.push_back(t.get());
    return out;
}

// The TypeInfo lives on the heap, so the returned reference holds while the vector grows. A
// repeated name points byName at the newer type; the older one stays in `types`.
TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> t) {
    auto& r = Types();
    TypeInfo* raw = t.get();
    r.byName[raw->name] = raw;
    r.types.push_back(std::move(t));
    return *raw;
}

TypeInfo* TypeRegistry::FindMutable(std::type_index id) {
    auto& r = Types();
    auto it = r.byType.find(id);
    return it == r.byType.end() ? nullptr : it->second;
}

void TypeRegistry::Alias(std::type_index id, TypeInfo* t) {
    Types().byType[id] = t;
}

void EnumRegistry::Add(std::type_index id, Names names) {
    EnumTable().names[id] = std::move(names);
}

const EnumRegistry::Names* EnumRegistry::Find(std::type_index id) {
    auto& e = EnumTable();
    auto it = e.names.find(id);
    return it == e.names.end() ? nullptr : &it->second;
}

}  // namespace sh
