#pragma once

namespace qel {

/// An image, as far as the reader of its bitmap is concerned.
class LoadListener
{
public:
    /// Tells the image's sinks that it has been loaded.
    virtual void FireLoaded() = 0;

protected:
    ~LoadListener() = default;
};

} // namespace qel
