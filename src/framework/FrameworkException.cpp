#include "framework/FrameworkException.h"

#include <new>

namespace qel {

HRESULT StandardResultOfCurrentException() noexcept
{
    try {
        throw;
    } catch (const FrameworkException& exception) {
        return exception.StandardResult();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace qel
