#include "framework/CommandTarget.h"

#include <oleauto.h>

#include <algorithm>

namespace qel {

namespace {

// Scripting hosts ask every object for IDispatch before anything else, although no class has members.
class EmptyDispatchPart final : public InterfacePart<CommandTarget, IDispatch>
{
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }

    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** information) override
    {
        if (!information)
            return E_POINTER;
        *information = nullptr;
        return DISP_E_BADINDEX;
    }

    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* members) override
    {
        if (!members)
            return E_POINTER;
        std::fill_n(members, count, DISPID_UNKNOWN);
        return DISP_E_UNKNOWNNAME;
    }

    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

} // namespace

CommandTarget::CommandTarget()
{
    Expose<EmptyDispatchPart>();
}

IUnknown* CommandTarget::FindInterface(REFIID iid)
{
    // Searched from the end, so that a derived class can replace a part of its base.
    const auto entry = std::find_if(m_interfaces.rbegin(), m_interfaces.rend(),
                                    [&](const Entry& candidate) { return candidate.iid == iid; });
    return entry != m_interfaces.rend() ? entry->part : SimpleObject::FindInterface(iid);
}

void CommandTarget::Adopt(std::unique_ptr<PartBase> part, IUnknown* face, REFIID iid,
                          std::initializer_list<IID> older)
{
    part->m_target = this;
    m_parts.push_back(std::move(part));
    m_interfaces.push_back({iid, face});
    for (const IID& olderIid : older)
        m_interfaces.push_back({olderIid, face});
}

} // namespace qel
