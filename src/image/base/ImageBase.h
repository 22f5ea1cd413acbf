#pragma once

// What all images share. A concrete class derives through `ImageClass` (or `CQelLeafImage`), supplies
// `CalcFrame` and `Draw`, and exposes in every constructor the capabilities that it has.

#include "foundation/ComClass.h"
#include "foundation/LoadListener.h"
#include "foundation/Tag.h"
#include "image/base/BitmapSlot.h"
#include "image/base/Nesting.h"
#include "image/layout/Layout.h"
#include "image/render/OffscreenDC.h"

#include <qel/ImageEffects.h>
#include <qel/ImageEvents.h>

namespace qel {

class ConnectionPoint;

/// Which part of a bitmap image's bitmap shows.
struct DisplayBlock
{
    double panX = 0;
    double panY = 0;
    double zoom = 1;
    bool aspectLock = false;
    std::int32_t aspectWidth = -1;
    std::int32_t aspectHeight = -1;

    bool operator==(const DisplayBlock&) const = default;
};

/// An entry may be null.
using EffectList = std::vector<ComPtr<IQelEffect>>;

/// Whether the effects travel in the tags of a record.
enum class TagForm
{
    Plain,
    WithEffects,
};

class CQelImageBase : public CQelComClass, public LoadListener, public TagOwner
{
public:
    virtual const CLSID& GetClassID() const = 0;
    virtual ComPtr<IQelImage> Clone() = 0;
    ComPtr<IQelImage> GetImageInterface() const { return m_interface; }

    // Properties (ImageBase.cpp). A setter marks the image modified and announces nothing.

    const GUID& GetObjectID() const { return m_identity; }
    /// Does not mark the image modified, so that a load can use it.
    void SetObjectID(const GUID& identity) { m_identity = identity; }
    virtual CQelSize GetSize() { return m_size; }
    void SetSize(const CQelSize& size);
    const CQelPosition& GetPosition() const { return m_position; }
    void SetPosition(const CQelPosition& position);
    virtual long GetLayoutMode() { return m_layoutMode; }
    void SetLayoutMode(long mode);

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    /// Empty when there is no such tag.
    Variant GetTag(const std::string& name) const { return m_tags.ValueOf(name); }
    /// These three mark the image modified whether or not anything changes.
    void SetTag(const std::string& name, const VARIANT& value);
    void RemoveTag(const std::string& name);
    void RemoveAllTags();
    ComPtr<IEnumString> EnumTags() const;

    /// The bitmap itself for a rotation of 0, else a turned copy; null when there is none.
    ComPtr<IQelBitmap> GetMaskBitmap(float rotation = 0) const { return m_mask.GetRotatedBitmap(rotation); }
    ComPtr<IQelBitmap> GetAuxBitmap() const { return m_aux.GetRotatedBitmap(0); }
    ComPtr<IQelImage> GetPlaceholderImage() const { return m_placeholder; }
    const DisplayBlock& GetDisplayBlock() const { return m_display; }
    EffectList GetEffects() const { return m_effects; }

    /// These five mark the image modified only when the value is another.
    void SetMaskBitmap(IQelBitmap* bitmap) { ReplaceBitmapSlot(m_mask, bitmap); }
    void SetAuxBitmap(IQelBitmap* bitmap) { ReplaceBitmapSlot(m_aux, bitmap); }
    void SetPlaceholderImage(IQelImage* image);
    void SetDisplayBlock(const DisplayBlock& block);
    void SetEffects(EffectList effects);

    // What only some classes have.

    virtual ComPtr<IUnknown> GetColorSpace() { return nullptr; }
    virtual void SetColorSpace(IUnknown*) {}
    virtual bool GetBlitRects(const RECT& /*frame*/, long& /*width*/, long& /*height*/, RECT& /*image*/,
                              RECT& /*visible*/, RECT& /*window*/)
    {
        return false;
    }
    virtual std::string GetPdfPath(const RECT& /*box*/, short /*pixelsPerInch*/) { return {}; }

    // Events (ImageEvents.cpp).

    void FireChanged();
    void FireLoaded() final;
    /// Marks the image modified and then announces it, so that a sink which saves finds it dirty.
    void AnnounceEdit();
    /// Passes another image's changed notice on, unless it has come round in a circle.
    void NotifyChanged();

    /// Run `work` between the begin and the end notice; the end notice comes even when it fails. They answer
    /// false, having done nothing, when a sink cancels.
    bool WhileRendering(Work work);
    bool WhileLoading(Work work);
    bool WhileSaving(Work work);

    /// Runs work that may descend into other images. Every COM method that does so goes through here, so that
    /// a tree which contains itself or is nested too deeply fails before the stack runs out.
    void Descend(Work work) { m_nesting.Descend(work); }

    // Layout (layout/ImageLayout.cpp) and drawing (render/).

    virtual void CalcFrame(const LayoutRequest& request) = 0;

    /// QelRenderFlags.
    virtual DWORD GetRenderCaps() { return QelRenderQuarterTurns; }
    /// The same, counting effects as reading what lies beneath.
    DWORD GetRenderFlags();
    /// Whether drawing reads what lies beneath, which decides whether a printer gets the image through a band
    /// of its own. Beyond the render flags, a mask bitmap, which those leave out, counts.
    virtual bool ReadsBackground();
    /// The image of the module's own behind an interface, or null for one of a host's.
    static CQelImageBase* ImplementationOf(IUnknown* image);

    /// The whole pipeline: effects behind, the bands, effects in front. The callback may be null.
    void DrawImage(HDC target, const CQelDeviceMapping& mapping, const CQelFrame& frame, const CQelClip& clip,
                   DWORD flags, CQelDrawCallback* callback);

    /// The class's own drawing of one band, which is the mapping's target rectangle. The frame maps to finite
    /// numbers, and the pipeline puts the device context back afterwards, whatever is left selected or set.
    virtual void Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                      const CQelClip& clip, DWORD flags) = 0;
    /// Tells the callback of this image and draws it.
    virtual void DrawWithCallback(CQelOffscreenDC& band, const CQelDeviceMapping& mapping,
                                  const CQelFrame& frame, const CQelClip& clip, DWORD flags,
                                  CQelDrawCallback& callback);
    /// The frame within which the effects look for the image's pixels.
    virtual CQelFrame AdjustFrame(const CQelFrame& frame) { return frame; }

    // The pieces of records (ImageRecord.cpp). Loading them leaves the modified flag alone.

    /// The tags, with the effects as text under a reserved name.
    CQelTagMap SaveTags() const;
    /// Replaces the tags and the effects.
    void LoadTags(CQelTagMap tags) final;

protected:
    CQelImageBase();
    IUnknown* FindInterface(REFIID iid) override;
    /// A new identity, no sinks and the default display block; the rest is copied or shared.
    CQelImageBase(const CQelImageBase& other);
    ~CQelImageBase() override;

    /// The capability interfaces (ImageCapabilities.cpp, EffectList.cpp).
    void ExposeMask();
    void ExposeAuxBitmap();
    void ExposePlaceholder();
    void ExposeBitmapDisplay();
    void ExposeColorSpaceHolder();
    void ExposeBlitRects();
    void ExposePdfPath();
    void ExposeEffectList();

    /// Whether the request asks to skip images that its collection holds, and this is one.
    bool IsAlreadyLaidOut(const LayoutRequest& request) const;
    /// The whole pass of an image without children. Its item records the request's frame and `clip`.
    void LayOutLeaf(const LayoutRequest& request, const CQelClip& clip) const;
    /// Appends the item of an image with children, which records `ownFrame` and the request's clip.
    LayoutBranch AppendBranch(const LayoutRequest& request, const CQelFrame& ownFrame) const;
    /// `GetSize` fitted into or covering `parent` as `GetLayoutMode` says; in any other mode, `parent`.
    CQelFrame FrameByLayoutMode(const CQelFrame& parent);

    /// The tag block, the size block and the position block, which follow each other in every record.
    void WriteTagsAndPlacement(CQelArchive& archive, TagForm form) const;
    void ReadTagsAndPlacement(CQelArchive& archive, TagForm form);
    /// A stored position in pixels gives way to the centre of the parent frame.
    void CentrePixelPosition();

    /// The key of the bitmap in an object cache, which gets it unless it has it; zero for no bitmap.
    GUID SaveMaskSlot(IUnknown* cache) const;
    GUID SaveAuxSlot(IUnknown* cache) const;
    void LoadMaskSlot(const GUID& key, IUnknown* cache);
    void LoadAuxSlot(const GUID& key, IUnknown* cache);

    // What a class stores in its record, and what its load replaces without marking the image modified.
    CQelSize m_size;
    CQelPosition m_position = kParentCentre;
    long m_layoutMode = QelModeCover;
    CQelBitmapSlot m_mask;
    CQelBitmapSlot m_aux;

private:
    static constexpr CQelPosition kParentCentre = {QelUnit::Fraction, 0.5, 0.5};

    void OnFinalRelease() noexcept final;
    void ExposeImage();
    void ExposeEvents();
    void ReplaceBitmapSlot(CQelBitmapSlot& slot, IQelBitmap* bitmap);

    GUID m_identity = {};
    CQelTagMap m_tags;
    ComPtr<IQelImage> m_placeholder;
    DisplayBlock m_display;
    EffectList m_effects;
    bool m_modified = false;
    bool m_passingNoticeOn = false;
    NestingGuard m_nesting;
    CQelImageBase* m_nextToDelete = nullptr;

    // Owned by the object's parts.
    IQelImage* m_interface = nullptr;
    ConnectionPoint* m_eventSinks = nullptr;
    ConnectionPoint* m_notifySinks = nullptr;
};

/// Gives a class that declares `kClassID`, `kProgID` and a public copy constructor its names and its clone:
///
///     class CQelVectorImage final : public ImageClass<CQelVectorImage, CQelLeafImage>
template <class Class, class Base = CQelImageBase>
class ImageClass : public Base
{
public:
    using Base::Base;

    const char* GetProgID() const override { return Class::kProgID; }
    const CLSID& GetClassID() const override { return Class::kClassID; }
    ComPtr<IQelImage> Clone() override
    {
        return MakeObject<Class>(static_cast<Class&>(*this))->GetImageInterface();
    }
};

} // namespace qel
