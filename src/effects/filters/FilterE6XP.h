#pragma once

#include "effects/filters/FilterImage.h"

namespace qel {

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
