#pragma once

#include "framework/SimpleObject.h"

namespace qel {

/// The factory of one class. Like any other object it keeps the module loaded while a host holds it.
class ClassFactory final : public SimpleObject<IClassFactory>
{
public:
    using Creator = ComPtr<IUnknown> (*)();

    explicit ClassFactory(Creator create) : m_create(create) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    Creator m_create;
};

} // namespace qel
