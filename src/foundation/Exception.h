#pragma once

// The module's own exceptions, which reach the host with error information, and the layout errors.

#include "framework/FrameworkException.h"

#include <source_location>
#include <string>

namespace qel {

using Where = std::source_location;

class CQelException : public FrameworkException
{
public:
    virtual HRESULT GetHResult() const { return E_FAIL; }

    /// Copies at most `maximum` - 1 characters of the message and a NUL; false when there is no message.
    bool GetErrorMessage(char* buffer, std::size_t maximum) const;

protected:
    explicit CQelException(Where where) : m_where(where) {}

    virtual std::string Message() const = 0;
    /// "file(line)"
    std::string Place() const;

private:
    Where m_where;
};

class CQelArchiveException : public CQelException
{
public:
    explicit CQelArchiveException(ArchiveCause cause, Where where = Where::current())
        : CQelException(where), m_cause(cause)
    {
    }

    ArchiveCause Cause() const { return m_cause; }

private:
    std::string Message() const override;

    ArchiveCause m_cause;
};

/// Carries a plain HRESULT; its message is the system's text for it.
class CQelOleException : public CQelException
{
public:
    explicit CQelOleException(HRESULT result, Where where = Where::current())
        : CQelException(where), m_result(result)
    {
    }

    HRESULT GetHResult() const override { return m_result; }

private:
    std::string Message() const override;

    HRESULT m_result;
};

/// A failure that the system's text for its HRESULT would not explain.
class CQelDescribedException : public CQelException
{
public:
    /// `text` is a constant.
    CQelDescribedException(HRESULT result, const char* text, Where where = Where::current())
        : CQelException(where), m_result(result), m_text(text)
    {
    }

    HRESULT GetHResult() const override { return m_result; }

private:
    std::string Message() const override { return m_text; }

    HRESULT m_result;
    const char* m_text;
};

/// For an allocation that answered null.
class CQelMemoryException : public CQelException
{
public:
    explicit CQelMemoryException(Where where = Where::current()) : CQelException(where) {}

    HRESULT GetHResult() const override { return E_OUTOFMEMORY; }

private:
    std::string Message() const override;
};

enum class ImageError
{
    Unknown,
    IdentifierNotExist,
    IdentifierDuplicate,
};

class CQelImageException : public CQelException
{
public:
    explicit CQelImageException(ImageError code, Where where = Where::current())
        : CQelException(where), m_code(code)
    {
    }

private:
    std::string Message() const override;

    ImageError m_code;
};

/// A failed Windows graphics call, with the thread's last error.
class CQelGdiException : public CQelException
{
public:
    /// `call` is a constant text, or null.
    explicit CQelGdiException(const char* call = nullptr, Where where = Where::current(),
                              DWORD error = GetLastError())
        : CQelException(where), m_call(call), m_error(error)
    {
    }

    HRESULT GetHResult() const override;

private:
    std::string Message() const override;

    const char* m_call;
    DWORD m_error;
};

/// A failed call of the imaging kit, with the kit's result code.
class CQelKitException : public CQelException
{
public:
    explicit CQelKitException(int error, Where where = Where::current())
        : CQelException(where), m_error(error)
    {
    }

    int Error() const { return m_error; }
    /// E_FAIL, except that the kit's lack of memory reaches the host as E_OUTOFMEMORY like any other.
    HRESULT GetHResult() const override;

private:
    std::string Message() const override;

    int m_error;
};

/// Raises a failed HRESULT as the module's own failure, a CQelOleException: the boundary describes it afresh,
/// under the class's name, with the system's text for the HRESULT. For the failure of a call on another
/// object, which may have described it better, see `PassOnFailure`.
inline void DescribeFailure(HRESULT result, Where where = Where::current())
{
    if (FAILED(result))
        throw CQelOleException(result, where);
}

/// Passes on the answer of a Windows graphics call, unless it is zero, null or an empty owner.
template <class Answer>
Answer CheckGdi(Answer answer, const char* call, Where where = Where::current())
{
    if (!answer)
        throw CQelGdiException(call, where);
    return answer;
}

/// Base of the layout errors, which reach the host as E_UNEXPECTED.
class qelimage_exception : public std::exception
{
public:
    const char* what() const noexcept override { return m_text; }

protected:
    explicit qelimage_exception(const char* text) : m_text(text) {}

private:
    const char* m_text;
};

struct IllegalParentFrameUnits : qelimage_exception
{
    IllegalParentFrameUnits() : qelimage_exception("Illegal parent frame units") {}
};

struct IllegalChildFrameUnits : qelimage_exception
{
    IllegalChildFrameUnits() : qelimage_exception("Illegal child frame units") {}
};

struct IllegalMappingParameter : qelimage_exception
{
    IllegalMappingParameter() : qelimage_exception("Illegal mapping parameter") {}
};

struct IllegalMappingUnits : qelimage_exception
{
    IllegalMappingUnits() : qelimage_exception("Illegal mapping units") {}
};

} // namespace qel
