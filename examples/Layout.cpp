/*
 * Builds the tree of images that a page consists of. Composite and Container make the parents, and
 * Place and PlaceClipped both go through AddItem, differing only in the clip that they pass.
 */
#include "Layout.h"

namespace {

void AddItem(const Image& composite, const Image& image, const CQelFrame& frame, const CQelClip& clip)
{
    // An editor would give each item a key and a name, to find it again.
    Check(As<IQelCompositeImage>(composite)->AddItem(VARIANT{}, nullptr, &frame, &clip, image.Get()));
}

} // namespace

Image Composite(double width, double height)
{
    const Image composite = Create<IQelImage>(CLSID_QelCompositeImage);
    const CQelSize size = {QelUnit::Inches, width, height};
    Check(composite->PutSize(&size));
    return composite;
}

Image Container(const Image& child)
{
    const Image container = Create<IQelImage>(CLSID_QelImageContainer);
    Check(As<IQelImageContainer>(container)->PutChild(child.Get()));
    return container;
}

void Place(const Image& composite, const Image& image, const CQelFrame& frame)
{
    AddItem(composite, image, frame, {QelClipKind::WholeParent});
}

void PlaceClipped(const Image& composite, const Image& image, const CQelFrame& frame)
{
    // One frame serves as place and as clip, so a turned image is cut along its turned edges.
    AddItem(composite, image, frame, {QelClipKind::OneFrame, frame});
}
