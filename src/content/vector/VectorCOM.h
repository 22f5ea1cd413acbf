/*
 * Wraps a CQelVector in a COM object that owns it by value.
 */
#pragma once

#include "content/vector/Vector.h"
#include "foundation/ComClass.h"

namespace qel {

/// Carries one drawing across COM.
class CQelVectorCOM final : public CQelComClass
{
public:
    static constexpr CLSID kClassID = CLSID_QelVector;
    static constexpr const char* kProgID = "Larkspire.Vector";

    CQelVectorCOM();

    const char* GetProgID() const override { return kProgID; }
    const GUID& GetErrorGuid() const override { return IID_IQelVector; }

    // The reference stays valid for the life of the object, since CopyFrom assigns into the member
    // and does not replace it.
    CQelVector& Vector() { return m_vector; }
    void CopyFrom(IQelVector& source);

private:
    CQelVector m_vector;
};

} // namespace qel
