#pragma once

#include "image/base/ImageBase.h"

namespace qel {

/// An interface part of an image.
template <class Owner, class Interface, ErrorForm kForm = ErrorForm::Full>
class ImagePart : public Part<Owner, Interface, kForm>
{
protected:
    /// `Guard` for a change, which the sinks then hear of.
    HRESULT GuardChange(Work change) const noexcept
    {
        return this->Guard([&] {
            change();
            this->Object().FireChanged();
        });
    }

    /// `Guard` for work that may reach other images, be it through the cache.
    HRESULT GuardDescent(Work work) const noexcept
    {
        return this->Guard([&] { this->Object().Descend(work); });
    }
};

} // namespace qel
