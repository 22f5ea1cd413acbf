#pragma once

#include "foundation/ErrorBoundary.h"
#include "support/Host.h"

#include <ostream>

namespace test {

/// A failure as a host would see it.
struct Failure
{
    HRESULT result = S_OK;
    /// What the error description starts with; not compared when empty.
    std::wstring description = {};

    friend bool operator==(const Failure& actual, const Failure& expected)
    {
        return actual.result == expected.result && actual.description.starts_with(expected.description);
    }

    friend void PrintTo(const Failure& failure, std::ostream* out)
    {
        *out << std::hex << failure.result << ' ' << testing::PrintToString(failure.description);
    }
};

template <class Work>
Failure FailureOf(Work&& work)
try {
    work();
    return {};
} catch (...) {
    const HRESULT result = qel::ConvertCurrentException(qel::ErrorForm::Full, "Test", GUID_NULL);
    return {result, TakeErrorInfo().description};
}

inline const Failure kEndOfFile{E_FAIL, L"EndOfFile"};
inline const Failure kBadSchema{E_FAIL, L"BadSchema"};

} // namespace test
