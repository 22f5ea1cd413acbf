#pragma once

// No exception leaves the module: every COM method turns it into an HRESULT, in one of three forms.

#include <windows.h>

namespace qel {

enum class ErrorForm
{
    /// The module's own exceptions leave error information; what has no HRESULT is E_UNEXPECTED.
    Full,
    /// They leave none; what has no HRESULT is E_FAIL.
    WithoutInformation,
    /// The framework's standard conversion alone. The thread's error information is not touched.
    FrameworkOnly,
};

/// Converts the exception being handled. `source` and `guid` go into the error information.
HRESULT ConvertCurrentException(ErrorForm form, const char* source, REFGUID guid) noexcept;

} // namespace qel
