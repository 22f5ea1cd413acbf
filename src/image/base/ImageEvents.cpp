/*
 * Sends an image's notices to the sinks connected to it, and passes on the changes of other images
 * that it listens to. ExposeEvents creates both connection points that the firing methods
 * dereference, so it has to run before any notice. Loaded and changed events go out through one
 * point; the begin and end pairs around rendering, loading and saving go through the other, where
 * the answer to the begin notice can stop the work.
 */
#include "framework/ComError.h"
#include "framework/ConnectionPoint.h"
#include "image/base/ImagePart.h"

namespace qel {

namespace {

/// The image as a sink of another.
class SinkPart final : public ImagePart<CQelImageBase, IQelImageEvents>
{
    STDMETHODIMP OnChanged(IQelImage*) override
    {
        return GuardDescent([&] { Object().NotifyChanged(); });
    }

    STDMETHODIMP OnReserved(IQelImage*) override { return S_OK; }
    STDMETHODIMP OnLoaded(IQelImage*) override { return S_OK; }
};

template <class Sink, class Answer>
using Notice = Answer (STDMETHODCALLTYPE Sink::*)(IQelImage*);

/// Answers false when a sink cancels, which only the notices that answer a boolean allow.
template <class Sink, class Answer>
bool Fire(const ConnectionPoint& point, Notice<Sink, Answer> notice, IQelImage* image)
{
    return point.ForEachSink([&](IUnknown* connected) {
        const ComPtr<Sink> sink = Narrow<Sink>(connected);
        if (!sink)
            ThrowComError(E_POINTER);
        const Answer answer = (sink.Get()->*notice)(image);
        // A failed HRESULT does not count as a cancel: OnChanged may answer E_FAIL and the lambda
        // still yields true. Only a zero VARIANT_BOOL yields false.
        return !std::is_same_v<Answer, VARIANT_BOOL> || answer != 0;
    });
}

bool BetweenNotices(const ConnectionPoint& point, IQelImage* image,
                    Notice<IQelImageNotify, VARIANT_BOOL> begin, Notice<IQelImageNotify, HRESULT> end,
                    Work work)
{
    // After a cancel neither the work nor the end notice runs.
    if (!Fire(point, begin, image))
        return false;
    try {
        work();
    } catch (...) {
        // Sinks that heard the begin also hear the end when the work throws, before the exception
        // goes on to the caller.
        Fire(point, end, image);
        throw;
    }
    Fire(point, end, image);
    return true;
}

} // namespace

void CQelImageBase::ExposeEvents()
{
    Expose<SinkPart>();
    ConnectionPointContainer& container = Expose<ConnectionPointContainer>();
    m_eventSinks = &container.AddPoint(IID_IQelImageEvents);
    m_notifySinks = &container.AddPoint(IID_IQelImageNotify);
}

void CQelImageBase::FireChanged()
{
    Fire(*m_eventSinks, &IQelImageEvents::OnChanged, m_interface);
}

void CQelImageBase::FireLoaded()
{
    Fire(*m_eventSinks, &IQelImageEvents::OnLoaded, m_interface);
}

void CQelImageBase::AnnounceEdit()
{
    // Comes before the notice, so that a sink asking whether the image is dirty already gets yes.
    SetModified(true);
    FireChanged();
}

void CQelImageBase::NotifyChanged()
{
    // Ends the round between images that listen to each other: A notifies B, B notifies A, and A
    // finds the flag set and returns. The reset below is set up after this test, so the inner call
    // leaves the flag to the outer one.
    if (std::exchange(m_passingNoticeOn, true))
        return;
    const ScopeExit done([&] { m_passingNoticeOn = false; });
    FireChanged();
}

bool CQelImageBase::WhileRendering(Work work)
{
    return BetweenNotices(*m_notifySinks, m_interface, &IQelImageNotify::BeginRender,
                          &IQelImageNotify::EndRender, work);
}

bool CQelImageBase::WhileLoading(Work work)
{
    return BetweenNotices(*m_notifySinks, m_interface, &IQelImageNotify::BeginLoad, &IQelImageNotify::EndLoad,
                          work);
}

bool CQelImageBase::WhileSaving(Work work)
{
    return BetweenNotices(*m_notifySinks, m_interface, &IQelImageNotify::BeginSave, &IQelImageNotify::EndSave,
                          work);
}

} // namespace qel
