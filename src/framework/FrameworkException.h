#pragma once

// The framework's exception kinds. Unlike the module's own, they reach the host as a bare HRESULT without
// error information. Running out of memory is std::bad_alloc.

#include <windows.h>

#include <exception>

namespace qel {

class FrameworkException : public std::exception
{
public:
    /// The standard conversion to an HRESULT.
    virtual HRESULT StandardResult() const { return E_UNEXPECTED; }
};

enum class ArchiveCause
{
    Unknown,
    Generic,
    ReadOnly,
    EndOfFile,
    WriteOnly,
    BadIndex,
    BadClass,
    BadSchema,
};

class FrameworkArchiveException : public FrameworkException
{
public:
    explicit FrameworkArchiveException(ArchiveCause cause) : m_cause(cause) {}
    ArchiveCause Cause() const { return m_cause; }

private:
    ArchiveCause m_cause;
};

class FrameworkOleException : public FrameworkException
{
public:
    explicit FrameworkOleException(HRESULT result) : m_result(result) {}
    HRESULT StandardResult() const override { return m_result; }

private:
    HRESULT m_result;
};

/// Ends an operation with nothing more to say.
class FrameworkUserException : public FrameworkException
{
};

/// Raises a failed HRESULT as the framework's OLE exception.
inline void CheckFramework(HRESULT result)
{
    if (FAILED(result))
        throw FrameworkOleException(result);
}

/// The standard conversion of the exception being handled.
HRESULT StandardResultOfCurrentException() noexcept;

} // namespace qel
