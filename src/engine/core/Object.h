#pragma once

#include <memory>

namespace engine {

// Base of everything that others may hold weakly (elements and components). The life token is
// released the moment the object is destroyed, before its memory goes, so a WeakRef answers
// null from then on even while the engine still finishes the current frame.
class Object {
public:
    Object() : _life(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::weak_ptr<void> LifeToken() const { return _life; }
    bool IsAlive() const { return static_cast<bool>(_life); }

protected:
    void ReleaseLife() { _life.reset(); }

private:
    std::shared_ptr<void> _life;
};

// A non-owning pointer that turns null when its object is destroyed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) : _ptr(object) {
        if (object) _life = object->LifeToken();
    }

    T* Get() const { return (_ptr && !_life.expired()) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Identity, even after the object died: tweens are keyed by the target's address.
    const void* Key() const { return _ptr; }
    void Reset() { _ptr = nullptr; _life.reset(); }

private:
    T* _ptr = nullptr;
    std::weak_ptr<void> _life;
};

} // namespace engine
