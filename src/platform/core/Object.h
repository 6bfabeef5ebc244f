// Every scene object and component is an Object with a generation-checked handle; everything
// that refers to one holds a Ref, which tests as none once the target is destroyed.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace sh {

struct Handle {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object();
    Object(const Object&);  // a copy is a new object with its own handle
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    Handle GetHandle() const { return handle_; }

    // Resolves a handle; null when the object is gone.
    static Object* Resolve(Handle h);

private:
    Handle handle_;
};

// The object a handle names, as the type its holder knows it to have; null once it is gone.
template <class T>
T* ResolveAs(Handle h) {
    return static_cast<T*>(Object::Resolve(h));
}

// A weak, generation-checked reference. Copyable, comparable, resolved at every use.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->GetHandle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : handle_(other.GetHandle()) {}

    T* Get() const {
        Object* o = Object::Resolve(handle_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    bool operator==(const T* p) const { return Get() == p; }

    Handle GetHandle() const { return handle_; }
    void Reset() { handle_ = {}; }
    // Used by copies and scene loading, which know the target's type already.
    static Ref FromHandle(Handle h) {
        Ref r;
        r.handle_ = h;
        return r;
    }

private:
    Handle handle_;
};

}  // namespace sh
