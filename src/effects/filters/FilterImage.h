#pragma once

// The frame of the filter images, which have no content but recolour what lies beneath them.

#include "effects/filters/FilterColors.h"
#include "image/leaf/LeafImage.h"

#include <qel/Filters.h>

#include <functional>

namespace qel {

class FilterImage : public CQelLeafImage
{
public:
    /// Changes a row of 24-bit pixels in place.
    using Recoloring = std::function<void(std::span<BYTE> pixels)>;

    explicit FilterImage(Schema newest);

    /// Passes over a value that is not a number.
    template <class Value>
    void SetProperty(Value& property, Value value)
    {
        if (value < property || property < value) {
            property = value;
            FireChanged();
            SetModified(true);
        }
    }

    DWORD GetRenderCaps() final
    {
        return QelRenderReadsBackground | QelRenderQuarterTurns | QelRenderAnyRotation;
    }
    void Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
              const CQelClip& clip, DWORD flags) final;

    /// Each filter gives these two its own meaning.
    ToneSettings tone;

private:
    /// Builds the tables for one drawing.
    virtual Recoloring MakeRecoloring() const = 0;
};

/// A filter that shows each grey value in one colour.
class MonochromeFilter : public FilterImage
{
public:
    MonochromeFilter();

protected:
    /// The tone settings, which a record of the first version lacks.
    void SaveFields(CQelArchive& archive, int version) override;
    void LoadFields(CQelArchive& archive, int version) override;

private:
    virtual GreyPalette MakePalette() const = 0;

    Recoloring MakeRecoloring() const final;
    Schema SchemaToWrite() const final;
};

/// The start of every filter's property interface.
template <class Owner, class Interface>
class FilterPart : public Part<Owner, Interface>
{
    STDMETHODIMP PutGamma(float gamma) final { return Put(this->Object().tone.gamma, gamma); }
    STDMETHODIMP GetGamma(float* gamma) final { return this->GuardAnswer(gamma, this->Object().tone.gamma); }
    STDMETHODIMP PutContrast(float contrast) final { return Put(this->Object().tone.contrast, contrast); }
    STDMETHODIMP GetContrast(float* contrast) final
    {
        return this->GuardAnswer(contrast, this->Object().tone.contrast);
    }

protected:
    template <class Value>
    HRESULT Put(Value& property, Value value) const
    {
        return this->Guard([&] { this->Object().SetProperty(property, value); });
    }
};

} // namespace qel
