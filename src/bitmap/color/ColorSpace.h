#pragma once

#include "framework/CommandTarget.h"

#include <qel/Classes.h>
#include <qel/ColorSpace.h>

#include <span>
#include <variant>
#include <vector>

namespace qel {

/// Nothing, a calibration or the bytes of a profile. Alone among the classes it has no error information.
class CQelColorSpace final : public CommandTarget
{
public:
    static constexpr CLSID kClassID = CLSID_QelColorSpace;
    static constexpr const char* kProgID = "Larkspire.ColorSpace";

    using Profile = std::vector<std::uint8_t>;

    CQelColorSpace();

    QelColorSpaceKind GetKind() const { return static_cast<QelColorSpaceKind>(m_content.index()); }
    /// Null when the object is of another kind.
    const CQelCalibration* GetCalibration() const { return std::get_if<CQelCalibration>(&m_content); }
    const Profile* GetProfile() const { return std::get_if<Profile>(&m_content); }

    /// These answer whether anything changed.
    bool Clear();
    bool SetCalibration(const CQelCalibration& calibration);
    bool SetProfile(std::span<const std::uint8_t> bytes);

private:
    /// The alternatives stand in the order of QelColorSpaceKind.
    std::variant<std::monostate, CQelCalibration, Profile> m_content;
};

} // namespace qel
