#include "foundation/ErrorBoundary.h"

#include "foundation/Exception.h"
#include "framework/Com.h"
#include "framework/Strings.h"

#include <comdef.h>

namespace qel {

namespace {

constexpr std::size_t kLongestText = 1023;

HRESULT WithoutInformation(HRESULT result)
{
    SetErrorInfo(0, nullptr);
    return result;
}

HRESULT WithInformation(const CQelException& exception, std::string_view source, REFGUID guid)
try {
    char description[kLongestText + 1] = {};
    exception.GetErrorMessage(description, sizeof(description));

    ComPtr<ICreateErrorInfo> builder;
    ComPtr<IErrorInfo> information;
    CheckFramework(CreateErrorInfo(builder.Put()));
    CheckFramework(builder->SetDescription(ToWide(description).data()));
    CheckFramework(builder->SetGUID(guid));
    CheckFramework(builder->SetSource(ToWide(source.substr(0, kLongestText)).data()));
    CheckFramework(builder->QueryInterface(IID_PPV_ARGS(information.Put())));
    CheckFramework(SetErrorInfo(0, information.Get()));
    return exception.GetHResult();
} catch (...) {
    return WithoutInformation(StandardResultOfCurrentException());
}

HRESULT PassOn(const _com_error& error)
{
    SetErrorInfo(0, ComPtr<IErrorInfo>::Adopt(error.ErrorInfo()).Get());
    return error.Error();
}

} // namespace

HRESULT ConvertCurrentException(ErrorForm form, const char* source, REFGUID guid) noexcept
{
    if (form == ErrorForm::FrameworkOnly)
        return StandardResultOfCurrentException();

    const bool full = form == ErrorForm::Full;
    try {
        throw;
    } catch (const CQelException& exception) {
        return full ? WithInformation(exception, source, guid) : WithoutInformation(exception.GetHResult());
    } catch (const FrameworkException& exception) {
        return WithoutInformation(exception.StandardResult());
    } catch (const _com_error& error) {
        return PassOn(error);
    } catch (const std::bad_alloc&) {
        return WithoutInformation(E_OUTOFMEMORY);
    } catch (HRESULT result) {
        return WithoutInformation(result);
    } catch (...) {
        return WithoutInformation(full ? E_UNEXPECTED : E_FAIL);
    }
}

} // namespace qel
