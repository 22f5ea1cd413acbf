#pragma once

// An owner type for every Windows handle. This header needs nothing but Win32 and never throws, so the kit
// and the companion modules use it too.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qel {

/// Base of the scope guards, and of anything else whose address matters.
class Immovable
{
public:
    Immovable() = default;
    Immovable(const Immovable&) = delete;
    Immovable& operator=(const Immovable&) = delete;
};

/// Owns a handle that `Close` gives back. Empty when the call that should have made the handle failed, which
/// answers null or, for some kinds of handle, `kInvalid`.
template <class Handle, auto Close, std::intptr_t kInvalid = 0>
class Owned
{
public:
    Owned() = default;
    explicit Owned(Handle handle)
        : m_handle(reinterpret_cast<std::intptr_t>(handle) == kInvalid ? nullptr : handle)
    {
    }
    Owned(Owned&& other) noexcept : m_handle(other.Release()) {}
    Owned& operator=(Owned other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Owned() { Reset(); }

    Handle Get() const { return m_handle; }
    operator Handle() const& { return m_handle; }

    /// The place for a function that answers its handle through an out-argument.
    Handle* Put()
    {
        Reset();
        return &m_handle;
    }

    [[nodiscard]] Handle Release() { return std::exchange(m_handle, nullptr); }

    void Reset()
    {
        if (m_handle)
            Close(Release());
    }

    /// Gives back the handle held and takes `handle`, as the constructor does.
    void Reset(Handle handle) { *this = Owned(handle); }

private:
    Handle m_handle = nullptr;
};

using Brush = Owned<HBRUSH, DeleteObject>;
using Pen = Owned<HPEN, DeleteObject>;
using Font = Owned<HFONT, DeleteObject>;
using Region = Owned<HRGN, DeleteObject>;
using Palette = Owned<HPALETTE, DeleteObject>;
using GdiBitmap = Owned<HBITMAP, DeleteObject>;
using OwnedDC = Owned<HDC, DeleteDC>;
using Metafile = Owned<HMETAFILE, DeleteMetaFile>;
using EnhancedMetafile = Owned<HENHMETAFILE, DeleteEnhMetaFile>;
/// INVALID_HANDLE_VALUE, which `CreateFile` alone answers when it fails.
constexpr std::intptr_t kInvalidFile = -1;
using FileHandle = Owned<HANDLE, CloseHandle, kInvalidFile>;
using GlobalMemory = Owned<HGLOBAL, GlobalFree>;
using Library = Owned<HMODULE, FreeLibrary>;
using RegistryKey = Owned<HKEY, RegCloseKey>;

inline Brush SolidBrush(COLORREF color)
{
    return Brush(CreateSolidBrush(color));
}

/// Selects a pen, brush, font or bitmap for a scope. Declare it after the object's owner.
class Selection : Immovable
{
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~Selection()
    {
        if (m_previous)
            SelectObject(m_dc, m_previous);
    }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

/// Puts back the whole state of a device context: clip, transform, modes, colours and selected objects.
class SavedDC : Immovable
{
public:
    explicit SavedDC(HDC dc) : m_dc(dc), m_saved(SaveDC(dc) != 0) {}
    ~SavedDC()
    {
        // A relative level is the only kind that a metafile can record.
        if (m_saved)
            RestoreDC(m_dc, -1);
    }

private:
    HDC m_dc;
    bool m_saved;
};

/// Gives a device context the attributes that a new one starts with, which is what every drawing of ours and
/// every recorded drawing expects: a host's raster operation, text alignment, character spacing or background
/// mode would otherwise reach lines, hatches and glyphs. Its mapping, clip and objects stay; save it first.
inline void UseDefaultAttributes(HDC dc)
{
    SetROP2(dc, R2_COPYPEN);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    SetTextCharacterExtra(dc, 0);
    SetTextJustification(dc, 0, 0);
    SetMapperFlags(dc, 0);
    SetPolyFillMode(dc, ALTERNATE);
    SetArcDirection(dc, AD_COUNTERCLOCKWISE);
    SetStretchBltMode(dc, BLACKONWHITE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
}

/// The screen's device context, borrowed for a scope.
class ScreenDC : Immovable
{
public:
    ~ScreenDC() { ReleaseDC(nullptr, m_dc); }
    operator HDC() const { return m_dc; }

private:
    HDC m_dc = GetDC(nullptr);
};

/// Keeps a block of global memory locked for a scope, without owning it. `Data` is null when the lock failed.
class GlobalView : Immovable
{
public:
    explicit GlobalView(HGLOBAL memory) : m_memory(memory), m_data(static_cast<BYTE*>(GlobalLock(memory))) {}
    ~GlobalView()
    {
        if (m_data)
            GlobalUnlock(m_memory);
    }

    BYTE* Data() const { return m_data; }
    std::size_t Size() const { return m_data ? GlobalSize(m_memory) : 0; }

private:
    HGLOBAL m_memory;
    BYTE* m_data;
};

/// Runs a clean-up step, which must not throw, on every way out of a scope.
template <class Step>
class ScopeExit : Immovable
{
public:
    explicit ScopeExit(Step step) : m_step(std::move(step)) {}
    ~ScopeExit() { m_step(); }

private:
    Step m_step;
};

/// A library's export as a pointer of the given type; null when there is none of that name.
template <class Function>
Function FindExport(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

} // namespace qel
