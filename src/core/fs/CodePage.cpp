// Code-page conversions through the platform's Windows-1252 and UTF-8 tables.
#include "core/fs/CodePage.h"

#include "platform/CodePage.h"

#include <cstdio>
#include <string_view>

namespace {

// The system's answer to a code page it does not know, as the game prints it.
void fnReportInvalidCodePage() { std::fputs("Translation incorrect : ERROR_INVALID_PARAMETER\n", stdout); }

} // namespace

bool FS_CCodePage::m_fn_bIsKnown() const
{
    // Both Windows-1252 numbers pass here, and the conversions test only for UTF-8, so they share
    // one branch.
    return m_iCodePage == FS_CODEPAGE_ANSI || m_iCodePage == FS_CODEPAGE_1252 || m_iCodePage == FS_CODEPAGE_UTF8;
}

void FS_CCodePage::m_fn_vToWideString(const std::string& _strText, std::wstring& _rstrOut) const
{
    // Cleared before the check, so an unknown code page leaves an empty text and not the caller's
    // old one.
    _rstrOut.clear();
    if (!m_fn_bIsKnown())
        return fnReportInvalidCodePage();
    if (m_iCodePage == FS_CODEPAGE_UTF8)
    {
        const std::string_view oText(_strText);
        std::size_t uiPos = 0;
        // Plat_fnUtf8Next moves uiPos past the bytes it reads; nothing else here ends the loop.
        while (uiPos < oText.size())
            _rstrOut += static_cast<wchar_t>(Plat_fnUtf8Next(oText, uiPos));
        return;
    }
    _rstrOut.reserve(_strText.size());
    // Where char is signed, a byte such as 0xE9 would be negative without the cast to unsigned
    // char.
    for (const char c : _strText)
        _rstrOut += static_cast<wchar_t>(Plat_fnCp1252ToUnicode(static_cast<unsigned char>(c)));
}

void FS_CCodePage::m_fn_vToWide(const char* _szText, std::wstring& _rstrOut) const
{
    // A null pointer counts as the empty text, since building a std::string from null is
    // undefined.
    m_fn_vToWideString(_szText != nullptr ? _szText : "", _rstrOut);
}

void FS_CCodePage::m_fn_vToNarrowString(const std::wstring& _strText, std::string& _rstrOut) const
{
    _rstrOut.clear();
    if (!m_fn_bIsKnown())
        return fnReportInvalidCodePage();
    for (const wchar_t c : _strText)
    {
        const char32_t cCodePoint = static_cast<char32_t>(c);
        if (m_iCodePage == FS_CODEPAGE_UTF8)
            Plat_fnUtf8Append(_rstrOut, cCodePoint);
        else
        {
            // Set anew for each character, so a '?' remains when the table has no byte to write.
            char cByte = '?';
            Plat_fnUnicodeToCp1252(cCodePoint, &cByte);
            _rstrOut += cByte;
        }
    }
}

void FS_CCodePage::m_fn_vToNarrow(const wchar_t* _szText, std::string& _rstrOut) const
{
    m_fn_vToNarrowString(_szText != nullptr ? _szText : L"", _rstrOut);
}
