#pragma once

// The tasks that can be stored. Their names and parameter layouts are part of the stored forms.

#include "bitmap/handle/Adjustments.h"
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/tasks/BitmapTask.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace qel {

/// Lets a string literal be a template argument.
template <std::size_t kSize>
struct TaskName
{
    constexpr TaskName(const char (&literal)[kSize]) { std::ranges::copy(literal, text); }
    char text[kSize];
};

template <TaskName kStoredName>
class NamedTask : public CQelBitmapTask
{
public:
    static constexpr std::string_view kName = kStoredName.text;
    std::string_view GetName() const final { return kName; }
};

/// A task whose parameters are stored as they lie in memory.
template <TaskName kStoredName, class Parameters>
class TaskWith : public NamedTask<kStoredName>
{
public:
    explicit TaskWith(const Parameters& parameters = {}) : m_parameters(parameters) {}

    void SaveParameters(CQelArchive& archive) const final
    {
        archive.Write(&m_parameters, sizeof(Parameters));
    }
    void LoadParameters(CQelArchive& archive) final { m_parameters = archive.ReadValue<Parameters>(); }

protected:
    Parameters m_parameters;
};

/// The flags are not stored, so a loaded task marks at the fixed positions.
class CQelBitmapMarkTask final : public NamedTask<"!">
{
public:
    explicit CQelBitmapMarkTask(std::uint32_t flags = 0) : m_flags(flags) {}
    void Apply(MaskedImage& target, CQelBitmapData&) const override;

private:
    std::uint32_t m_flags;
};

// The tasks that move pixels move the mask with them and, when they are executed, the mask source.

struct CQelBitmapRotateTask final : TaskWith<"Rotate", float>
{
    using TaskWith::TaskWith;
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
    void Execute(CQelBitmapData& data) const override;
};

template <TaskName kStoredName, void (CQelBitmapHandle::*kFlip)()>
struct FlipTask final : NamedTask<kStoredName>
{
    static constexpr auto kMember = kFlip;
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
    void Execute(CQelBitmapData& data) const override;
};

/// A change of the image alone by one member of the handle. The task keeps the member's parameters and
/// stores them one after another as they lie in memory, so each must be a plain value.
template <TaskName kStoredName, auto kEdit, class = decltype(kEdit)>
class EditTask;

template <TaskName kStoredName, auto kEdit, class... Parameters>
class EditTask<kStoredName, kEdit, void (CQelBitmapHandle::*)(Parameters...)> final
    : public NamedTask<kStoredName>
{
    static_assert((std::is_trivially_copyable_v<std::remove_cvref_t<Parameters>> && ...));
    static_assert((!std::is_pointer_v<std::remove_cvref_t<Parameters>> && ...));

public:
    static constexpr auto kMember = kEdit;

    using Values = std::tuple<std::remove_cvref_t<Parameters>...>;

    explicit EditTask(const Values& parameters = {}) : m_parameters(parameters) {}

    void Apply(MaskedImage& target, CQelBitmapData&) const override
    {
        std::apply([&](const auto&... parameters) { (target.image.*kEdit)(parameters...); }, m_parameters);
    }

    void SaveParameters(CQelArchive& archive) const override
    {
        std::apply([&](const auto&... parameters) { (archive.Write(&parameters, sizeof(parameters)), ...); },
                   m_parameters);
    }

    void LoadParameters(CQelArchive& archive) override
    {
        std::apply(
            [&](auto&... parameters) {
                ((parameters = archive.ReadValue<std::remove_cvref_t<decltype(parameters)>>()), ...);
            },
            m_parameters);
    }

private:
    Values m_parameters;
};

/// Every edit that takes simple parameters, each by its stored name and the member that makes it. A bitmap
/// records one through `CQelBitmap::Record`, and a stored list reads it back by its name.
using HandleEdits = std::tuple<                                            //
    FlipTask<"FlipV", &CQelBitmapHandle::FlipVertical>,                    //
    FlipTask<"FlipH", &CQelBitmapHandle::FlipHorizontal>,                  //
    EditTask<"Invert", &CQelBitmapHandle::Invert>,                         //
    EditTask<"GreyScale", &CQelBitmapHandle::GreyScale>,                   //
    EditTask<"MonoTone", &CQelBitmapHandle::MonoTone>,                     //
    EditTask<"BrightnessContrast", &CQelBitmapHandle::BrightnessContrast>, //
    EditTask<"Saturation", &CQelBitmapHandle::Saturation>,                 //
    EditTask<"Balance", &CQelBitmapHandle::Balance>,                       //
    // Stored records spell the name so.
    EditTask<"UnsharpMark", &CQelBitmapHandle::UnsharpMask>>;

namespace detail {

template <auto>
struct MemberTag
{
};

/// By the identity of template arguments, since comparing pointers to members is not always a constant
/// expression.
template <class Edit, auto kMember>
constexpr bool kMakes = std::is_same_v<MemberTag<Edit::kMember>, MemberTag<kMember>>;

template <auto kMember, class... Edits>
consteval std::size_t IndexOfEdit(std::tuple<Edits...>*)
{
    constexpr bool kMatches[] = {kMakes<Edits, kMember>...};
    static_assert(std::ranges::count(kMatches, true) == 1, "each edit is declared once in HandleEdits");
    return static_cast<std::size_t>(std::ranges::find(kMatches, true) - std::begin(kMatches));
}

} // namespace detail

/// The task of the handle's member `kMember`.
template <auto kMember>
using EditOf =
    std::tuple_element_t<detail::IndexOfEdit<kMember>(static_cast<HandleEdits*>(nullptr)), HandleEdits>;

// The look-up, whose tables are not stored as they lie in memory.

struct LookupTables
{
    CQelToneTable red;
    CQelToneTable green;
    CQelToneTable blue;
    std::optional<CQelToneTable> all; ///< follows the other three
};

class CQelBitmapApplyLUTTask final : public NamedTask<"ApplyLUT">
{
public:
    explicit CQelBitmapApplyLUTTask(const LookupTables& tables = {}) : m_tables(tables) {}
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
    void SaveParameters(CQelArchive& archive) const override;
    void LoadParameters(CQelArchive& archive) override;

private:
    LookupTables m_tables;
};

// The tasks that build a mask.

struct CQelBitmapSetChromaKeyMaskTask final : TaskWith<"ChromaKeyMask", CQelChromaKeyParameters>
{
    using TaskWith::TaskWith;
    void Apply(MaskedImage& target, CQelBitmapData& data) const override;
};

struct CQelBitmapSetColorMaskTask final : TaskWith<"ColorMask", COLORREF>
{
    using TaskWith::TaskWith;
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
};

class CQelBitmapSetBitmapMaskTask final : public NamedTask<"BitmapMask">
{
public:
    explicit CQelBitmapSetBitmapMaskTask(CQelBitmapHandle source = {}) : m_source(std::move(source)) {}
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
    void SaveParameters(CQelArchive& archive) const override { m_source.Write(nullptr, archive, false, 0); }
    void LoadParameters(CQelArchive& archive) override { m_source.Read(nullptr, archive); }

private:
    /// Reading it decodes it, if it is pending.
    mutable CQelBitmapHandle m_source;
};

class CQelBitmapSetPrimatteMaskTask final : public NamedTask<"PrimatteMask">
{
public:
    explicit CQelBitmapSetPrimatteMaskTask(std::string settings = {}) : m_adjustments{std::move(settings)} {}
    void Apply(MaskedImage& target, CQelBitmapData& data) const override;
    void SaveParameters(CQelArchive& archive) const override;
    void LoadParameters(CQelArchive& archive) override;

private:
    CQelBitmapAdjustments m_adjustments;
};

/// What a rotation leaves uncovered in a mask, and a recorded rotation in the image.
inline constexpr COLORREF kRotationFill = RGB(255, 255, 255);

} // namespace qel
