#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qel {

/// The text "key=value,key=value" in which an effect is stored. Nothing is escaped or trimmed, keys are
/// written in byte order, and numbers look the same in every locale.
class CQelEffectParameters
{
public:
    /// Takes any text. The last of several equal keys wins.
    static CQelEffectParameters Parse(std::string_view text);
    std::string Format() const;

    void Set(const std::string& key, long value) { m_values[key] = std::to_string(value); }
    void Set(const std::string& key, unsigned long value) { m_values[key] = std::to_string(value); }
    void Set(const std::string& key, bool value) { Set(key, long{value}); }
    void Set(const std::string& key, float value);

    /// The number with which the key's text begins; `otherwise` when there is none that fits the type.
    long Get(const std::string& key, long otherwise) const;
    unsigned long Get(const std::string& key, unsigned long otherwise) const;
    bool Get(const std::string& key, bool otherwise) const { return Get(key, long{otherwise}) == 1; }
    float Get(const std::string& key, float otherwise) const;

private:
    /// The key's text without the white space and the plus sign before a number.
    std::string_view NumberText(const std::string& key) const;

    std::map<std::string, std::string> m_values;
};

} // namespace qel
