// Command-line splitting and file-name surgery.
#include "core/tools/StringTool.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <algorithm>
#include <cstring>

// Cuts a command line into fixed-size argument slots and takes file names apart. The arguments
// share one zeroed block of 255 × 255 bytes, in which argument i starts at byte i × 255. A parse
// fills the slots and sets the count that the getter checks its index against. The path and
// extension methods work only on their parameters and never touch that state.
CStringTool::CStringTool() : m_acArgs(static_cast<std::size_t>(STRING_TOOL_ARG_NUM_MAX) * STRING_TOOL_ARG_LENGTH_MAX, '\0')
{
}

void CStringTool::m_fn_vParse(const char* _szText)
{
    m_iArgc = 0;
    if (!_szText)
        return;
    // Starting as a blank makes the first character open an argument even with no space before it.
    char cPrevious = ' ';
    bool bQuoted = false;
    bool bFull = false;
    char* szArg = nullptr;
    int j = 0;

    auto fnStore = [&](char _c) {
        if (!szArg)
            return;
        // Characters go to positions 0 to 253. Byte 254 keeps the zero from the memset and ends
        // the text.
        if (j >= STRING_TOOL_ARG_LENGTH_MAX - 1)
        {
            VZ_REPORT("j<STRING_TOOL_ARG_LENGTH_MAX", Basic_fnFormat("string too long (%s)", _szText));
            return;
        }
        szArg[j++] = _c;
    };

    for (const char* p = _szText; *p; ++p)
    {
        const char c = *p;
        if (bQuoted)
        {
            if (c == '"')
                bQuoted = false;
            else
                fnStore(c);
        }
        else if (c != ' ')
        {
            if (cPrevious == ' ')
            {
                if (m_iArgc >= STRING_TOOL_ARG_NUM_MAX)
                {
                    // No buffer is left: the rest of the text is dropped.
                    if (!bFull)
                        VZ_REPORT("m_iArgc<STRING_TOOL_ARG_NUM_MAX", Basic_fnFormat("too many args (%s)", _szText));
                    bFull = true;
                    szArg = nullptr;
                }
                else
                {
                    szArg = m_fn_szArg(m_iArgc++);
                    std::memset(szArg, 0, STRING_TOOL_ARG_LENGTH_MAX);
                    j = 0;
                }
                // A quote counts only here, as an argument's first character: a"b c" gives a"b and
                // c", while "" gives one empty argument.
                if (c == '"')
                    bQuoted = true;
                else
                    fnStore(c);
            }
            else
            {
                fnStore(c);
            }
        }
        // After a closing quote this holds the quote, not a blank, so text right behind it joins
        // the same argument: "a b"c gives a bc.
        cPrevious = c;
    }
}

const char* CStringTool::m_fn_szGetArg(int _iIndex) const
{
    if (_iIndex >= m_iArgc)
        VZ_REPORT("iIndex<m_iArgc", Basic_fnFormat("no such arg %d>%d", _iIndex, m_iArgc));
    if (_iIndex < 0 || _iIndex >= STRING_TOOL_ARG_NUM_MAX)
        return "";
    return &m_acArgs[static_cast<std::size_t>(_iIndex) * STRING_TOOL_ARG_LENGTH_MAX];
}

void CStringTool::m_fn_vSplitPath(const char* _FullName, std::string* _pstrDirectory, std::string* _pstrFile)
{
    std::string strName = _FullName ? _FullName : "";
    if (strName.size() >= 2048)
        VZ_REPORT("strlen(_FullName)<2048", "Name is too long.");
    if (strName.empty())
        VZ_REPORT("strlen(_FullName)>0", "Name is null.");
    std::replace(strName.begin() + std::min<std::size_t>(1, strName.size()), strName.end(), '/', '\\');
    const std::size_t uiSplit = strName.rfind('\\');
    const bool bSplit = uiSplit != std::string::npos && uiSplit > 0;
    if (_pstrDirectory)
        *_pstrDirectory = bSplit ? strName.substr(0, uiSplit + 1) : std::string();
    if (_pstrFile)
        *_pstrFile = bSplit ? strName.substr(uiSplit + 1) : strName;
}

int CStringTool::m_fn_iChangeExtension(char* _szDest, std::size_t _uiDestSize, const char* _filename, const char* _new_ext)
{
    const char* szExtension = _new_ext ? _new_ext : "";
    const std::size_t uiExtensionLength = std::strlen(szExtension);
    if (uiExtensionLength > 3)
        VZ_REPORT("strlen(_new_ext)<=3", "An extension cannot exceed 3 letters.");
    if (!_szDest || _uiDestSize == 0)
        return 0;
    const char* szName = _filename ? _filename : "";

    // The extension dot is the last '.' that no separator follows.
    std::size_t uiEnd = 0;
    std::size_t uiDot = std::string::npos;
    for (; szName[uiEnd] && szName[uiEnd] != '\n'; ++uiEnd)
    {
        // A separator cancels earlier dots, so in dir.v2/name the dot belongs to the directory and
        // the extension is added at the end.
        if (szName[uiEnd] == '.')
            uiDot = uiEnd;
        else if (szName[uiEnd] == '/' || szName[uiEnd] == '\\')
            uiDot = std::string::npos;
    }
    const bool bFoundDot = uiDot != std::string::npos;
    if (!bFoundDot && _szDest == _filename)
        VZ_REPORT("find_point || _szDest!=_filename", "attention je vais ecraser la memoire...");

    // Built apart from the destination, which may be the same buffer as the file name.
    std::string strResult(szName, bFoundDot ? uiDot : uiEnd);
    strResult += '.';
    strResult.append(szExtension, std::min<std::size_t>(uiExtensionLength, 3));
    if (strResult.size() >= _uiDestSize)
    {
        VZ_REPORT("strlen(result)<size", "Destination too small for the new file name.");
        // Leaves room for the final zero: with 8 bytes, name.tga is cut to name.tg.
        strResult.resize(_uiDestSize - 1);
    }
    std::memcpy(_szDest, strResult.c_str(), strResult.size() + 1);
    return static_cast<int>(strResult.size());
}
