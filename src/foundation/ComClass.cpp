#include "foundation/ComClass.h"

namespace qel {

namespace {

class SupportErrorInfoPart final : public InterfacePart<CQelComClass, ISupportErrorInfo>
{
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == IID_IUnknown ? S_FALSE : S_OK;
    }
};

} // namespace

CQelComClass::CQelComClass()
{
    Expose<SupportErrorInfoPart>();
}

} // namespace qel
