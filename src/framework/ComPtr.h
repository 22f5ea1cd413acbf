#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

namespace qel {

/// Holds one reference to a COM object.
///
/// It is our own because MinGW's WRL pointer adds a reference in Attach, copies when it is moved from, and
/// lets go of the old object before it holds the new one.
template <class Interface>
class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(Interface* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_object) {}
    ComPtr(ComPtr&& other) noexcept : m_object(other.Detach()) {}

    template <class Derived>
    requires std::convertible_to<Derived*, Interface*> ComPtr(ComPtr<Derived> other)
        : m_object(other.Detach())
    {
    }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ComPtr() { Reset(); }

    /// Takes over a reference that the caller holds.
    static ComPtr Adopt(Interface* object)
    {
        ComPtr owner;
        owner.m_object = object;
        return owner;
    }

    Interface* Get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    Interface& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const ComPtr&) const = default;

    /// The place for a function that answers an object through an out-argument.
    Interface** Put()
    {
        Reset();
        return &m_object;
    }

    [[nodiscard]] Interface* Detach() { return std::exchange(m_object, nullptr); }

    void Reset()
    {
        if (m_object)
            Detach()->Release();
    }

private:
    Interface* m_object = nullptr;
};

} // namespace qel
