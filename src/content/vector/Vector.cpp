/*
 * Implements copy on write: drawings share one data block, and a change first obtains a block of
 * its own.
 */
#include "content/vector/Vector.h"

namespace qel {

namespace {

constexpr Schema kSchema{1};

} // namespace

void CQelVector::AttachHandles(const CQelMetafileHandles& handles)
{
    m_data = std::make_shared<CQelVectorData>(handles);
}

void CQelVector::Load(CQelArchive& archive)
{
    // Emptied before reading, so other copies keep their picture and a failed load shows no old
    // one.
    CQelVectorData& data = MakeUnique(false);
    ReadFrameworkSchema(archive, kSchema);
    data.Load(archive);
}

void CQelVector::Save(CQelArchive& archive) const
{
    archive << kSchema;
    m_data->Save(archive);
}

CQelVectorData& CQelVector::MakeUnique(bool copy)
{
    if (m_data.use_count() > 1)
        m_data = copy ? std::make_shared<CQelVectorData>(*m_data) : std::make_shared<CQelVectorData>();
    else if (!copy)
        m_data->Clear();
    return *m_data;
}

} // namespace qel
