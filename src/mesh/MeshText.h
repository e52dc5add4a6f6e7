// Msh_CText: an owned text that may be absent, as the names of a mesh scene's items are (an item
// made by a bulk creation has none until its file gives one).
#pragma once

#include <cstring>
#include <string>

class Msh_CText
{
public:
    // The text, null when there is none.
    const char* m_fn_szGet() const { return m_bSet ? m_str.c_str() : nullptr; }
    bool m_fn_bIsSet() const { return m_bSet; }
    // A copy of the text; null leaves no text.
    void m_fn_vSet(const char* _szText)
    {
        m_bSet = _szText != nullptr;
        m_str = m_bSet ? _szText : "";
    }
    void m_fn_vClear() { m_fn_vSet(nullptr); }
    // True when the text is set and equals _szText byte for byte.
    bool m_fn_bEquals(const char* _szText) const
    {
        return m_bSet && _szText != nullptr && std::strcmp(m_str.c_str(), _szText) == 0;
    }
    bool operator==(const Msh_CText&) const = default;

private:
    std::string m_str;
    bool m_bSet = false;
};
