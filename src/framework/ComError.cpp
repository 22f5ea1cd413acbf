#include "framework/ComError.h"

#include <comdef.h>

namespace qel {

void ThrowComError(HRESULT result)
{
    throw _com_error(result);
}

void PassOnFailure(HRESULT result, IUnknown* callee, REFIID iid)
{
    if (SUCCEEDED(result))
        return;
    ComPtr<IErrorInfo> information;
    const auto support = Query<ISupportErrorInfo>(callee);
    if (support && support->InterfaceSupportsErrorInfo(iid) == S_OK)
        GetErrorInfo(0, information.Put());
    throw _com_error(result, information.Detach());
}

ComPtr<IUnknown> CreateRegisteredObject(REFCLSID classId)
{
    constexpr DWORD kContexts = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
    ComPtr<IUnknown> object;
    CheckCom(CoCreateInstance(classId, nullptr, kContexts, IID_PPV_ARGS(object.Put())));
    CheckCom(OleRun(object.Get()));
    return object;
}

} // namespace qel
