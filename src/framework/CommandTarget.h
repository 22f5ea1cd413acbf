#pragma once

// A command target is a COM object whose interfaces are implemented by separate parts. The class keeps the
// state and the rules; a part, private to the file that exposes it, only checks arguments and forwards:
//
//     class ClockPart final : public InterfacePart<CQelClock, IQelClock>
//     {
//         STDMETHODIMP Wind() override { ... Object().Wind() ... }
//     };
//
//     CQelClock::CQelClock() { Expose<ClockPart>(); }

#include "framework/SimpleObject.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace qel {

class CommandTarget;

/// What a command target knows of its parts.
class PartBase : Immovable
{
public:
    virtual ~PartBase() = default;

protected:
    CommandTarget& Target() const { return *m_target; }

private:
    friend class CommandTarget;
    CommandTarget* m_target = nullptr;
};

/// Answers IUnknown, an IDispatch without members, and whatever its constructors expose.
class CommandTarget : public SimpleObject<IUnknown>
{
public:
    /// One of this object's interfaces, with a reference; null when it is not exposed.
    template <class Interface>
    ComPtr<Interface> As()
    {
        return Query<Interface>(this);
    }

protected:
    CommandTarget();
    /// A copy shares no COM state with its source: its constructors expose its interfaces anew.
    CommandTarget(const CommandTarget&) : CommandTarget() {}

    /// Adds a part, which answers its interface's identifier and any older ones.
    template <class Part>
    Part& Expose(std::initializer_list<IID> olderIdentifiers = {})
    {
        using Interface = typename Part::Implements;
        auto owned = std::make_unique<Part>();
        Part& part = *owned;
        Adopt(std::move(owned), static_cast<Interface*>(&part), __uuidof(Interface), olderIdentifiers);
        return part;
    }

    IUnknown* FindInterface(REFIID iid) override;

private:
    struct Entry
    {
        IID iid;
        IUnknown* part;
    };

    void Adopt(std::unique_ptr<PartBase> part, IUnknown* face, REFIID iid, std::initializer_list<IID> older);

    std::vector<std::unique_ptr<PartBase>> m_parts;
    std::vector<Entry> m_interfaces;
};

/// Implements one interface for a command target of the class `Owner`, whose identity and count it shares.
template <class Owner, class Interface>
class InterfacePart : public Interface, public PartBase
{
public:
    using Implements = Interface;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) final { return Target().QueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() final { return Target().AddRef(); }
    STDMETHODIMP_(ULONG) Release() final { return Target().Release(); }

protected:
    Owner& Object() const { return static_cast<Owner&>(Target()); }
};

} // namespace qel
