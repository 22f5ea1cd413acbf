#pragma once

#include "framework/Com.h"
#include "framework/ModuleLock.h"

#include <atomic>

namespace qel {

/// The factory of one class. There is one for each class, made with the module, so that a host that asks for
/// a factory needs no memory: the system turns a failure of `DllGetClassObject` into one of its own, which
/// would hide a lack of memory. Like any other object it keeps the module loaded while a host holds it.
class ClassFactory final : public IClassFactory
{
public:
    using Creator = ComPtr<IUnknown> (*)();

    explicit constexpr ClassFactory(Creator create) : m_create(create) {}
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    Creator m_create;
    std::atomic<ULONG> m_references = 0;
};

} // namespace qel
