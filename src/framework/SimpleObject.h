#pragma once

#include "framework/Com.h"
#include "framework/ModuleLock.h"

#include <atomic>

namespace qel {

/// Base of the small objects that implement one interface themselves. Make them with `MakeObject`.
template <class Interface>
class SimpleObject : public Interface
{
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) final { return AnswerQuery(FindInterface(iid), out); }
    STDMETHODIMP_(ULONG) AddRef() final { return ++m_references; }

    STDMETHODIMP_(ULONG) Release() final
    {
        const ULONG left = --m_references;
        if (left == 0) {
            // A dying object may still lend itself out; its count must not reach zero a second time.
            m_references = 1;
            OnFinalRelease();
        }
        return left;
    }

protected:
    virtual ~SimpleObject() = default;

    /// The interface that answers an identifier, without a reference; null when there is none.
    virtual IUnknown* FindInterface(REFIID iid)
    {
        return iid == IID_IUnknown || iid == __uuidof(Interface) ? this : nullptr;
    }

    /// Deletes the object. An override, which must not throw, does its last work and ends here.
    virtual void OnFinalRelease() noexcept { delete this; }

private:
    std::atomic<ULONG> m_references = 1;
    ModuleLock m_moduleLock;
};

} // namespace qel
