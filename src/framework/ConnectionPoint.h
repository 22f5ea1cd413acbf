#pragma once

#include "framework/CommandTarget.h"

#include <ocidl.h>

#include <list>
#include <map>

namespace qel {

/// The sinks of one outgoing interface. A host that holds the point keeps its container alive.
class ConnectionPoint final : public IConnectionPoint, Immovable
{
public:
    ConnectionPoint(IConnectionPointContainer& container, REFIID iid) : m_container(container), m_iid(iid) {}

    const IID& Identifier() const { return m_iid; }

    /// Calls `notify` with each sink's pointer for the point's interface, in the order of connection, until
    /// it answers false; answers whether none did. Sinks may connect, disconnect and release the source
    /// meanwhile: one that has left is not called any more, and one that has joined waits for the next
    /// notice.
    template <class Notify>
    bool ForEachSink(Notify notify) const
    {
        if (m_sinks.empty())
            return true;
        const ComPtr<IConnectionPointContainer> keepAlive(&m_container);
        for (const auto& [cookie, sink] : Sinks(m_sinks)) {
            if (m_sinks.contains(cookie) && !notify(sink.Get()))
                return false;
        }
        return true;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return m_container.AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_container.Release(); }

    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

private:
    using Sinks = std::map<DWORD, ComPtr<IUnknown>>;

    IConnectionPointContainer& m_container;
    IID m_iid;
    Sinks m_sinks;
    DWORD m_lastCookie = 0;
};

/// The part that a command target with outgoing interfaces exposes; it owns their connection points.
class ConnectionPointContainer final : public InterfacePart<CommandTarget, IConnectionPointContainer>
{
public:
    ConnectionPoint& AddPoint(REFIID iid) { return m_points.emplace_back(*this, iid); }

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

private:
    std::list<ConnectionPoint> m_points;
};

} // namespace qel
