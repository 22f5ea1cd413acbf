/*
 * Connects the container's COM interfaces to its C++ methods. ContainerPart serves the properties
 * and RecordPart the loading and saving, and both run the work inside a guard, so that exceptions
 * do not cross the COM boundary. ExposeInterfaces registers the two beside the mask, placeholder
 * and effect list interfaces.
 */
#include "image/base/ContextPersistence.h"
#include "image/container/ImageContainer.h"

namespace qel {

namespace {

class ContainerPart final : public Part<CQelImageContainer, IQelImageContainer>
{
    STDMETHODIMP GetChild(IQelImage** child) override
    {
        return Guard([&] { HandOut(child, [&] { return Object().GetChild(); }); });
    }

    STDMETHODIMP PutChild(IQelImage* child) override
    {
        // The pointer is passed on unchecked because null is a valid value: it empties the
        // container.
        return Guard([&] { Object().SetChild(child); });
    }

    STDMETHODIMP GetLayout(CQelContainerLayout* layout) override
    {
        return Guard([&] { Out(layout) = Object().GetLayout(); });
    }

    STDMETHODIMP PutLayout(const CQelContainerLayout* layout) override
    {
        return Guard([&] { Object().SetLayout(In(layout)); });
    }

    STDMETHODIMP GetUserValue(long* value) override
    {
        return Guard([&] { Out(value) = Object().GetUserValue(); });
    }

    STDMETHODIMP PutUserValue(long value) override
    {
        return Guard([&] { Object().SetUserValue(value); });
    }
};

class RecordPart final : public PersistArchivePart<CQelImageContainer>
{
    STDMETHODIMP Load(IStream* stream, IUnknown* context, BOOL loadNow) override
    {
        // The method behind takes references, so the stream and the context are turned into them
        // first.
        return GuardDescent([&] { Object().Load(Out(stream), Out(context), loadNow); });
    }

    STDMETHODIMP Save(IStream* stream, BOOL clearDirty, IUnknown* context) override
    {
        return GuardDescent([&] { Object().Save(Out(stream), clearDirty, Out(context)); });
    }
};

} // namespace

// Both constructors call this, so a derived class has these interfaces before it adds its own.
void CQelImageContainer::ExposeInterfaces()
{
    Expose<ContainerPart>();
    Expose<RecordPart>();
    ExposeMask();
    ExposePlaceholder();
    ExposeEffectList();
}

} // namespace qel
