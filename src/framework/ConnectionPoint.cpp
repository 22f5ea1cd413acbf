#include "framework/ConnectionPoint.h"

#include "framework/Enumerator.h"

#include <olectl.h>

namespace qel {

namespace {

struct CopyConnection
{
    using Stored = std::pair<DWORD, ComPtr<IUnknown>>;
    using Item = CONNECTDATA;

    static Item Copy(const Stored& stored)
    {
        return {ComPtr<IUnknown>(stored.second).Detach(), stored.first};
    }
    static void Free(Item& item) { item.pUnk->Release(); }
};

struct CopyPoint
{
    using Stored = ComPtr<IConnectionPoint>;
    using Item = IConnectionPoint*;

    static Item Copy(const Stored& stored) { return Stored(stored).Detach(); }
    static void Free(Item& item) { item->Release(); }
};

/// Answers an out-argument with what `make` returns.
template <class Value, class Make>
HRESULT Answer(Value* out, Make make)
{
    if (!out)
        return E_POINTER;
    *out = {};
    try {
        *out = make();
        return S_OK;
    } catch (...) {
        return StandardResultOfCurrentException();
    }
}

} // namespace

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** out)
{
    return AnswerQuery(iid == IID_IUnknown || iid == IID_IConnectionPoint ? this : nullptr, out);
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid)
{
    return Answer(iid, [&] { return m_iid; });
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    return Answer(container, [&] { return ComPtr<IConnectionPointContainer>(&m_container).Detach(); });
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    return Answer(cookie, [&] {
        ComPtr<IUnknown> outgoing = Query<IUnknown>(sink, m_iid);
        if (!outgoing)
            throw FrameworkOleException(sink ? CONNECT_E_CANNOTCONNECT : E_POINTER);
        m_sinks.emplace(++m_lastCookie, std::move(outgoing));
        return m_lastCookie;
    });
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    // Taken out before it is released, since a dying sink may call back.
    return m_sinks.extract(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    return Answer(connections, [&] {
        std::vector<CopyConnection::Stored> items(m_sinks.begin(), m_sinks.end());
        return MakeObject<Enumerator<IEnumConnections, CopyConnection>>(std::move(items)).Detach();
    });
}

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return Answer(points, [&] {
        std::vector<CopyPoint::Stored> items;
        for (IConnectionPoint& point : m_points)
            items.emplace_back(&point);
        return MakeObject<Enumerator<IEnumConnectionPoints, CopyPoint>>(std::move(items)).Detach();
    });
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    return Answer(point, [&] {
        const auto found = std::ranges::find(m_points, iid, &ConnectionPoint::Identifier);
        if (found == m_points.end())
            throw FrameworkOleException(CONNECT_E_NOCONNECTION);
        return ComPtr<IConnectionPoint>(&*found).Detach();
    });
}

} // namespace qel
