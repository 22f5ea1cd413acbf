#pragma once

// The tasks that can be stored. Their names and parameter layouts are part of the stored forms.

#include "bitmap/handle/Adjustments.h"
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/tasks/BitmapTask.h"

#include <algorithm>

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
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
    void Execute(CQelBitmapData& data) const override;
};

using CQelBitmapFlipVerticalTask = FlipTask<"FlipV", &CQelBitmapHandle::FlipVertical>;
using CQelBitmapFlipHorizontalTask = FlipTask<"FlipH", &CQelBitmapHandle::FlipHorizontal>;

// The tasks that change colours.

struct CQelBitmapInvertTask final : NamedTask<"Invert">
{
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
};

struct CQelBitmapToGreyScaleTask final : NamedTask<"GreyScale">
{
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
};

struct CQelBitmapToMonoToneTask final : TaskWith<"MonoTone", CQelMonoToneParameters>
{
    using TaskWith::TaskWith;
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
};

struct BrightnessAndContrast
{
    float brightness;
    float contrast;
};

struct CQelBitmapBrightnessContrastTask final : TaskWith<"BrightnessContrast", BrightnessAndContrast>
{
    using TaskWith::TaskWith;
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
};

struct CQelBitmapSaturationTask final : TaskWith<"Saturation", float>
{
    using TaskWith::TaskWith;
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
};

struct CQelBitmapBalanceTask final : TaskWith<"Balance", CQelBalanceParameters>
{
    using TaskWith::TaskWith;
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
};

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

struct UnsharpParameters
{
    std::int32_t kernelSize;
    std::int32_t amount;
};

/// Stored records spell the name so.
struct CQelBitmapUnsharpMaskTask final : TaskWith<"UnsharpMark", UnsharpParameters>
{
    using TaskWith::TaskWith;
    void Apply(MaskedImage& target, CQelBitmapData&) const override;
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
