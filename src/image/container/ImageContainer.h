#pragma once

#include "image/base/ImageBase.h"

#include <qel/Composition.h>

#include <optional>

namespace qel {

/// An image that fits one child into its frame, under a placeholder and through a mask if it has them.
class CQelImageContainer : public ImageClass<CQelImageContainer>
{
public:
    static constexpr CLSID kClassID = CLSID_QelImageContainer;
    static constexpr const char* kProgID = "Larkspire.ImageContainer";

    CQelImageContainer() { ExposeInterfaces(); }
    /// Shares the child.
    CQelImageContainer(const CQelImageContainer& other);

    // Properties and layout (ImageContainer.cpp). These setters announce the change.

    /// Null when the container is empty.
    ComPtr<IQelImage> GetChild() const { return m_child; }
    void SetChild(IQelImage* child);
    const CQelContainerLayout& GetLayout() const { return m_layout; }
    void SetLayout(const CQelContainerLayout& layout);
    long GetUserValue() const { return m_userValue; }
    void SetUserValue(long value);

    /// In layout mode 0 both are the child's.
    CQelSize GetSize() override;
    long GetLayoutMode() override;

    void CalcFrame(const LayoutRequest& request) override;

    // Drawing (ContainerDraw.cpp).

    DWORD GetRenderCaps() override;
    void Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
              const CQelClip& clip, DWORD flags) final;
    void DrawWithCallback(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                          const CQelClip& clip, DWORD flags, CQelDrawCallback& callback) final;

    // The record (ContainerRecord.cpp). When a sink cancels, neither the stream nor the image is touched.

    void Save(IStream& stream, bool clearDirty, IUnknown& cache);
    void Load(IStream& stream, IUnknown& cache, BOOL loadNow);

protected:
    /// One band's drawing, once the container has found its own frame.
    struct Drawing
    {
        const CQelDeviceMapping& mapping;
        CQelFrame ownFrame;
        const CQelClip& clip;
        DWORD flags;
        CQelDrawCallback* callback;

        bool ShowsLabels() const { return flags & QelDrawMarks && !(flags & QelDrawMarksWithoutLabel); }
    };

    /// Called only when the container's frame meets the band.
    virtual void DrawContents(HDC dc, const Drawing& drawing);

    virtual void WriteRecord(CQelArchive& archive, IUnknown& cache);
    virtual void ReadRecord(IStream& stream, IUnknown& cache, BOOL loadNow);

private:
    void ExposeInterfaces();

    /// Asks the child for one of its properties; nothing when there is no child or it does not tell.
    template <class Value>
    std::optional<Value> AskChild(HRESULT (STDMETHODCALLTYPE IQelImage::*get)(Value*));
    CQelFrame CalcChildFrame(const CQelFrame& ownFrame);
    void LayOutContents(const LayoutRequest& request);

    void DrawBand(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame, const CQelClip& clip,
                  DWORD flags, CQelDrawCallback* callback);
    void DrawLayers(HDC dc, const Drawing& drawing);
    void DrawMarks(HDC dc, const Drawing& drawing) const;

    CQelContainerLayout m_layout;
    long m_userValue = 0;
    ComPtr<IQelImage> m_child;
};

} // namespace qel
