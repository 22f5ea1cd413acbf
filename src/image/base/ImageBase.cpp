/*
 * Implements the state that images share: construction, the setters, destruction, and the way from
 * a COM interface back to the C++ object. The setters for bitmaps, placeholder, display block and
 * effects compare first and return early when nothing changes; the others here mark the image
 * modified on every call. Parts belong to a single object, so a copy starts as a fresh image with
 * its own and then takes over the values.
 */
#include "image/base/ImageBase.h"

#include "foundation/StringEnumerator.h"
#include "framework/ComError.h"
#include "framework/Strings.h"

#include <algorithm>

namespace qel {

namespace {

// Answered with the image itself. No host knows it.
constexpr IID kImplementation = QelGuid("E2DA46BB-3BC0-4B58-8ECF-2864896CC940");

} // namespace

CQelImageBase::CQelImageBase()
{
    DescribeFailure(CoCreateGuid(&m_identity));
    ExposeImage();
    ExposeEvents();
}

CQelImageBase::CQelImageBase(const CQelImageBase& other) : CQelImageBase()
{
    m_size = other.m_size;
    m_position = other.m_position;
    m_layoutMode = other.m_layoutMode;
    m_tags = CQelTagMap(other.m_tags);
    m_mask = other.m_mask;
    m_aux = other.m_aux;
    // A fresh image has neither placeholder nor effects, so these setters mark the copy modified
    // if the original has either; the plain assignments above mark nothing.
    SetPlaceholderImage(other.m_placeholder.Get());
    SetEffects(other.m_effects);
}

CQelImageBase::~CQelImageBase() = default;

// An image releases its children as it dies. Those of a chain too long for the stack wait in a list, which
// the outermost release works off.
void CQelImageBase::OnFinalRelease() noexcept
{
    static thread_local int depth;
    static thread_local CQelImageBase* waiting;

    // At the limit nothing more is destroyed on this stack. The waiting images are linked through
    // their own member, so queuing one needs no memory.
    if (depth == QelDeepestNesting) {
        m_nextToDelete = std::exchange(waiting, this);
        return;
    }
    ++depth;
    delete this;
    // The depth stays 1 during this loop, so children released by these deletions may again nest
    // up to the limit and add to the list, which the loop then finds.
    while (depth == 1 && waiting)
        delete std::exchange(waiting, waiting->m_nextToDelete);
    --depth;
}

void CQelImageBase::SetSize(const CQelSize& size)
{
    m_size = size;
    SetModified(true);
}

void CQelImageBase::SetPosition(const CQelPosition& position)
{
    m_position = position;
    SetModified(true);
}

void CQelImageBase::SetLayoutMode(long mode)
{
    m_layoutMode = mode;
    SetModified(true);
}

void CQelImageBase::SetTag(const std::string& name, const VARIANT& value)
{
    SetModified(true);
    m_tags.SetTag(name, value);
}

void CQelImageBase::RemoveTag(const std::string& name)
{
    SetModified(true);
    m_tags.RemoveKey(name);
}

void CQelImageBase::RemoveAllTags()
{
    SetModified(true);
    m_tags.RemoveAll();
}

ComPtr<IEnumString> CQelImageBase::EnumTags() const
{
    std::vector<std::wstring> names;
    for (const auto& [name, value] : m_tags)
        names.push_back(ToWide(name));
    return MakeObject<CQelStringEnumerator>(std::move(names));
}

// What a setter replaces is released last, because a dying object may call back.

void CQelImageBase::ReplaceBitmapSlot(CQelBitmapSlot& slot, IQelBitmap* bitmap)
{
    if (SameObject(slot.GetRotatedBitmap(0).Get(), bitmap))
        return;
    const CQelBitmapSlot replaced = std::exchange(slot, CQelBitmapSlot(bitmap));
    SetModified(true);
}

void CQelImageBase::SetPlaceholderImage(IQelImage* image)
{
    if (SameObject(m_placeholder.Get(), image))
        return;
    SetModified(true);
    m_placeholder = image;
}

void CQelImageBase::SetDisplayBlock(const DisplayBlock& block)
{
    if (block == m_display)
        return;
    m_display = block;
    SetModified(true);
}

void CQelImageBase::SetEffects(EffectList effects)
{
    const auto same = [](const auto& a, const auto& b) { return SameObject(a.Get(), b.Get()); };
    if (std::ranges::equal(effects, m_effects, same))
        return;
    // The replaced effects move into the parameter and are released with it, after the list and
    // the flag are settled.
    m_effects.swap(effects);
    SetModified(true);
}

DWORD CQelImageBase::GetRenderFlags()
{
    return GetRenderCaps() | (m_effects.empty() ? 0 : DWORD{QelRenderReadsBackground});
}

bool CQelImageBase::ReadsBackground()
{
    return (GetRenderFlags() & QelRenderReadsBackground) || m_mask.HasBitmap();
}

IUnknown* CQelImageBase::FindInterface(REFIID iid)
{
    return iid == kImplementation ? static_cast<CommandTarget*>(this) : CQelComClass::FindInterface(iid);
}

CQelImageBase* CQelImageBase::ImplementationOf(IUnknown* image)
{
    // The casts retrace the path by which FindInterface gave the pointer out, since the class has
    // several bases. The reference taken here ends on return, so the caller must keep the image
    // alive.
    const ComPtr<IUnknown> found = Query<IUnknown>(image, kImplementation);
    return found ? static_cast<CQelImageBase*>(static_cast<CommandTarget*>(found.Get())) : nullptr;
}

} // namespace qel
