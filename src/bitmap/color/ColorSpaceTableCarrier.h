#pragma once

#include "framework/SimpleObject.h"

#include <qel/ColorSpace.h>

#include <memory>

namespace qel {

/// Stands in for a stream or a storage and answers IQelColorSpaceTable as well, so that an object that is
/// saved or loaded can reach the table through what it is given. What is opened or cloned through a carrier
/// is not wrapped in turn.
class CQelColorSpaceTableCarrier final : public SimpleObject<IUnknown>
{
public:
    /// Without a table the carrier does not answer the table's interface.
    CQelColorSpaceTableCarrier(IQelColorSpaceTable* table, IStream* stream);
    CQelColorSpaceTableCarrier(IQelColorSpaceTable* table, IStorage* storage);

private:
    class TablePart;
    class StreamPart;
    class StoragePart;

    ~CQelColorSpaceTableCarrier() override;
    IUnknown* FindInterface(REFIID iid) override;

    std::unique_ptr<TablePart> m_table;
    std::unique_ptr<StreamPart> m_stream;
    std::unique_ptr<StoragePart> m_storage;
};

/// A new carrier, as the stream or the storage that it stands in for.
template <class Element>
ComPtr<Element> WithColorSpaceTable(IQelColorSpaceTable* table, Element* element)
{
    return Query<Element>(MakeObject<CQelColorSpaceTableCarrier>(table, element).Get());
}

} // namespace qel
