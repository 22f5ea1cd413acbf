/*
 * Holds a container's child and layout settings and works out where the child goes. The setters
 * store a value and announce the edit. For layout, FrameByLayoutMode gives the container's own
 * frame from GetLayoutMode and GetSize, which may defer to the child, and CalcChildFrame then fits
 * the child into that frame. Drawing uses the same two steps, so a parse item and the drawn
 * picture agree on the frame.
 */
#include "image/container/ImageContainer.h"

#include "framework/ComError.h"

namespace qel {

CQelImageContainer::CQelImageContainer(const CQelImageContainer& other)
    : ImageClass(other), m_layout(other.m_layout), m_userValue(other.m_userValue)
{
    ExposeInterfaces();
    SetChild(other.m_child.Get());
}

void CQelImageContainer::SetChild(IQelImage* child)
{
    // Setting the same object again is no edit and announces nothing.
    if (SameObject(m_child.Get(), child))
        return;
    m_child = child;
    AnnounceEdit();
}

void CQelImageContainer::SetLayout(const CQelContainerLayout& layout)
{
    m_layout = layout;
    AnnounceEdit();
}

void CQelImageContainer::SetUserValue(long value)
{
    m_userValue = value;
    AnnounceEdit();
}

template <class Value>
std::optional<Value> CQelImageContainer::AskChild(HRESULT (STDMETHODCALLTYPE IQelImage::*get)(Value*))
{
    // The local reference keeps the child alive through the call, even if the container lets go of
    // it meanwhile.
    const ComPtr<IQelImage> child = m_child;
    Value value = {};
    return child && SUCCEEDED((*child.*get)(&value)) ? std::optional(value) : std::nullopt;
}

CQelSize CQelImageContainer::GetSize()
{
    return m_layoutMode == QelModeFill ? AskChild(&IQelImage::GetSize).value_or(CQelSize{}) : m_size;
}

long CQelImageContainer::GetLayoutMode()
{
    // Without an answer from the child the mode is Cover, so an empty container does not report
    // Fill.
    return m_layoutMode == QelModeFill ? AskChild(&IQelImage::GetLayoutMode).value_or(QelModeCover)
                                       : m_layoutMode;
}

// A child with a layout mode of its own places itself in the whole frame.
CQelFrame CQelImageContainer::CalcChildFrame(const CQelFrame& ownFrame)
{
    // An empty result also differs from Fill, so a container without a child takes this exit.
    if (AskChild(&IQelImage::GetLayoutMode) != QelModeFill)
        return ownFrame;
    const std::optional<CQelSize> size = AskChild(&IQelImage::GetSize);
    if (!size || m_layout.FitMode == QelFitMode::Fill || m_layout.FitMode == QelFitMode::Stretch)
        return ownFrame;
    return m_layout.FitMode == QelFitMode::Contain ? ownFrame.FitSize(*size) : ownFrame.CoverSize(*size);
}

void CQelImageContainer::CalcFrame(const LayoutRequest& request)
{
    // The flag adds the rendering notifications around the pass; the layout itself is the same
    // either way.
    if (request.flags & QelLayoutAnnounce)
        WhileRendering([&] { LayOutContents(request); });
    else
        LayOutContents(request);
}

void CQelImageContainer::LayOutContents(const LayoutRequest& request)
{
    RequireAbsoluteUnits(request.frame);
    if (IsAlreadyLaidOut(request))
        return;

    const CQelFrame ownFrame = FrameByLayoutMode(request.frame);
    // The container's own entry goes in before its contents, since the branch is what they are
    // added to.
    const LayoutBranch branch = AppendBranch(request, ownFrame);
    const auto layOut = [&](const ComPtr<IQelImage>& image) {
        if (image)
            branch.LayOutChild(*image, request.mapping, CalcChildFrame(ownFrame), request.clip,
                               request.flags);
    };
    // The child comes before the placeholder, which is also the order of drawing.
    layOut(GetChild());
    if (request.flags & QelLayoutPlaceholders)
        layOut(GetPlaceholderImage());
}

} // namespace qel
