#pragma once

// What the module's COM classes and their interface parts stand on. A method checks, forwards, and nothing
// else:
//
//     STDMETHODIMP GetCount(long* count) override
//     {
//         return Guard([&] { Out(count) = Object().GetCount(); });
//     }

#include "foundation/ErrorBoundary.h"
#include "foundation/Exception.h"
#include "foundation/Reentry.h"
#include "framework/Automation.h"
#include "framework/CommandTarget.h"

#include <qel/Classes.h>

#include <type_traits>

namespace qel {

/// A command target that reports its failures through error information.
class CQelComClass : public CommandTarget
{
public:
    /// The class's ProgID, which is also the source of its error information.
    virtual const char* GetProgID() const = 0;
    virtual const GUID& GetErrorGuid() const { return IID_IQelImageOlder; }

protected:
    CQelComClass();
    CQelComClass(const CQelComClass&) : CQelComClass() {}
};

/// What an out-argument points to; null raises E_POINTER. In `Out(p) = f()` the call of f comes first, so
/// bind the reference beforehand where f changes something, and use `HandOut` for what has an owner.
template <class Value>
Value& Out(Value* argument, Where where = Where::current())
{
    if (!argument)
        throw CQelOleException(E_POINTER, where);
    return *argument;
}

/// The same for an argument that is only read.
template <class Value>
const Value& In(const Value* argument, Where where = Where::current())
{
    return Out(argument, where);
}

/// Gives the caller the interface pointer, BSTR or VARIANT whose owner `make` returns. The out-argument is
/// checked and emptied first, so it holds nothing after a failure.
template <class Value, class Make>
void HandOut(Value* argument, Make&& make, Where where = Where::current())
{
    Out(argument, where) = {};
    auto owner = make();
    if constexpr (requires { owner.Detach(); })
        *argument = owner.Detach();
    else
        *argument = owner.Release();
}

/// An interface part whose methods convert their failures in the form `kForm`.
template <class Owner, class Interface, ErrorForm kForm = ErrorForm::Full>
class Part : public InterfacePart<Owner, Interface>
{
protected:
    /// Runs a method's work and answers the HRESULT that it returns, or S_OK when it returns nothing.
    template <class Work>
    HRESULT Guard(Work&& work, ErrorForm form = kForm) const noexcept
    {
        // A sink or a callback may give up the host's last reference in the middle of the work.
        const ComPtr<CQelComClass> object(&this->Object());
        const CallIn callIn;
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                return S_OK;
            } else {
                static_assert(std::is_same_v<decltype(work()), HRESULT>);
                return work();
            }
        } catch (...) {
            return ConvertCurrentException(form, object->GetProgID(), object->GetErrorGuid());
        }
    }

    /// The whole of a method that answers a plain value.
    template <class Value, class Answer>
    HRESULT GuardAnswer(Value* argument, Answer answer, Where where = Where::current()) const noexcept
    {
        return Guard([&] { Out(argument, where) = static_cast<Value>(answer); });
    }
};

} // namespace qel
