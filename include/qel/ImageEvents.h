#pragma once

// The two outgoing interfaces of every image, found through IConnectionPointContainer. Sinks are called in
// the order of their connection, inside the call that caused the notice, and may call back. A parent does not
// hear its children.

#include "Image.h"

/// Every image also implements this: connected as a sink, it passes OnChanged on as a notice of its own.
QEL_INTERFACE(IQelImageEvents, "4379B0B5-B98E-4591-9F66-F9F2B770A146")
struct IQelImageEvents : IUnknown
{
    /// After a change. The results of all three methods are ignored.
    STDMETHOD(OnChanged)(IQelImage* image) = 0;
    /// Never called.
    STDMETHOD(OnReserved)(IQelImage* image) = 0;
    /// At the end of a load.
    STDMETHOD(OnLoaded)(IQelImage* image) = 0;
};

/// A begin notice that answers 0 cancels the work: later sinks are not asked, and no end notice follows.
/// Otherwise the end notice comes even when the work fails.
QEL_INTERFACE(IQelImageNotify, "3B04316A-B908-4C36-8356-10C30FA36559")
struct IQelImageNotify : IUnknown
{
    /// Around each band that a bitmap image, a container or a filter draws.
    STDMETHOD_(VARIANT_BOOL, BeginRender)(IQelImage* image) = 0;
    STDMETHOD(EndRender)(IQelImage* image) = 0;
    /// Around the load of a bitmap image or a container.
    STDMETHOD_(VARIANT_BOOL, BeginLoad)(IQelImage* image) = 0;
    STDMETHOD(EndLoad)(IQelImage* image) = 0;
    /// Around their save.
    STDMETHOD_(VARIANT_BOOL, BeginSave)(IQelImage* image) = 0;
    STDMETHOD(EndSave)(IQelImage* image) = 0;
};
