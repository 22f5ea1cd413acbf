#pragma once

#include "effects/filters/FilterImage.h"
#include "kit/Forms.h"

#include <array>
#include <span>

namespace qel {

/// The factor from 0 to 1 that takes the place of each saturation level.
using SaturationTable = std::array<float, CQelToneTable::kLevels>;

/// Changes the saturation of each 24-bit pixel through the table, and keeps its hue and value.
using ResaturateForm = void(std::span<BYTE> pixels, const SaturationTable& table);

extern const kit::Forms<ResaturateForm, 2> kResaturateForms;

class CQelE6XPFilter final : public ImageClass<CQelE6XPFilter, FilterImage>
{
public:
    static constexpr CLSID kClassID = CLSID_QelE6XPFilter;
    static constexpr const char* kProgID = "Larkspire.E6XPFilter";

    CQelE6XPFilter();
    CQelE6XPFilter(const CQelE6XPFilter& other);

    float saturationGamma = 0;

private:
    Recoloring MakeRecoloring() const override;
    void SaveFields(CQelArchive& archive, int version) override;
    void LoadFields(CQelArchive& archive, int version) override;
};

} // namespace qel
