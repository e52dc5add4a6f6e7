// The path grammar, the parts of a path and the comparisons of paths.
#include "core/fs/Path.h"

#include "core/basic/Log.h"
#include "platform/StringCompare.h"

#include <algorithm>

namespace {

// Turns path texts into one generic form and answers questions about that form from its characters
// alone. Building a path and the tolerant text functions both go through fnParse; the queries then
// cut the stored text where fnRootDirectoryPosition and fnLeafPosition say. Pieces cut from a
// built path are wrapped by s_fn_oFromGeneric without a second parse, so they have to be generic
// already. Normalizing, ordering, iterating and relative paths work on the element list instead.
// The only shared state is the default name check, which building a path does not consult.
FS_NameCheck g_pfnDefaultCheck = FS_fnPortableName;

// How the grammar treats what it cannot take.
enum EGrammarMode
{
    EGrammarMode_Strict,   // a refused name or a syntax error refuses the whole text
    EGrammarMode_Tolerant, // a refused name ends the text, a syntax error skips its element
};

// Builds the generic form of _strSource into _rstrOut. False (with a description in
// _rstrError) when strict and a name is refused or the syntax is wrong.
bool fnParse(const std::string& _strSource, FS_NameCheck _pfnCheck, EGrammarMode _eMode, std::string& _rstrOut,
             std::string& _rstrError)
{
    _rstrOut.clear();
    const bool bNative = _pfnCheck == FS_fnNative;
    // A root name is looked for only with these two checks; with FS_fnPortableName, "c:" is an
    // ordinary name and is refused for its ':'.
    const bool bRootName = bNative || _pfnCheck == FS_fnNoCheck;
    auto fnIsSeparator = [bNative](char _c) { return _c == '/' || (bNative && _c == '\\'); };
    const std::size_t uiLength = _strSource.size();
    std::size_t i = 0;
    if (uiLength == 0)
        return true;

    // Root name: a drive or device "x:", or a share "//name".
    bool bShare = false;
    if (bRootName && uiLength >= 2)
    {
        // The first ':' ends the root name, so "c:/a" gives "c:" and "prn:" is taken whole. One of
        // the two tests has seen a ':', so the search below cannot fail.
        if (_strSource[1] == ':' || _strSource.back() == ':')
        {
            const std::size_t uiColon = _strSource.find(':');
            _rstrOut = _strSource.substr(0, uiColon) + ":";
            i = uiColon + 1;
        }
        else if (fnIsSeparator(_strSource[0]) && fnIsSeparator(_strSource[1]))
        {
            _rstrOut = "//";
            i = 2;
            while (i < uiLength && !fnIsSeparator(_strSource[i]))
                _rstrOut += _strSource[i++];
            // A share text does not end in ':', so without this flag the root directory of
            // "//server/a" would be lost below.
            bShare = true;
        }
    }
    // Root directory.
    if (i < uiLength && fnIsSeparator(_strSource[i]))
    {
        ++i;
        if (_rstrOut.empty() || _rstrOut.back() == ':' || bShare)
            _rstrOut += '/';
    }

    // Elements.
    while (i < uiLength)
    {
        // Doubled separators stand for one.
        if (fnIsSeparator(_strSource[i]))
        {
            ++i;
            continue;
        }
        if (_rstrOut == ".")
            _rstrOut.clear();
        // No '/' is put after ':', because "c:a" and "c:/a" are different paths. This is worked
        // out after the clearing above, so "./a" gives "a".
        const bool bSeparatorNeeded = !_rstrOut.empty() && _rstrOut.back() != ':' && _rstrOut.back() != '/';
        if (_strSource[i] == '.' && (i + 1 == uiLength || fnIsSeparator(_strSource[i + 1])))
        {
            // "." is a placeholder, kept only as the whole path.
            if (_rstrOut.empty())
                _rstrOut.assign(1, '.');
            ++i;
        }
        else if (_strSource.compare(i, 2, "..") == 0 && (i + 2 == uiLength || fnIsSeparator(_strSource[i + 2])))
        {
            // A ".." stays as an element here; apart from one right after the root directory, only
            // m_fn_vNormalize cancels it against a name.
            _rstrOut += bSeparatorNeeded ? "/.." : "..";
            i += 2;
        }
        else
        {
            std::size_t uiEnd = i;
            while (uiEnd < uiLength && !fnIsSeparator(_strSource[uiEnd]))
                ++uiEnd;
            const std::string strName = _strSource.substr(i, uiEnd - i);
            if (!_pfnCheck(strName))
            {
                _rstrError = "invalid name \"" + strName + "\" in path: \"" + _strSource + "\"";
                if (_eMode == EGrammarMode_Strict)
                    return false;
                // What was built so far stays and the function still returns true: with the native
                // check "a/b|c/d" gives "a".
                break;
            }
            if (bSeparatorNeeded)
                _rstrOut += '/';
            _rstrOut += strName;
            i = uiEnd;
        }
        if (i < uiLength && !fnIsSeparator(_strSource[i]))
        {
            _rstrError = "syntax error in path: \"" + _strSource + "\"";
            if (_eMode == EGrammarMode_Strict)
                return false;
            while (i < uiLength && !fnIsSeparator(_strSource[i]))
                ++i;
        }
    }

    // A ".." right after the root directory leads nowhere: /../a is /a.
    const std::size_t uiRoot = (_rstrOut.size() >= 2 && _rstrOut[1] == ':') ? 2 : 0;
    // The root's own '/' is kept: "c:/../../a" becomes "c:/../a" and then "c:/a". A share never
    // matches, since its second character is another '/'.
    while (_rstrOut.compare(uiRoot, 3, "/..") == 0 && (_rstrOut.size() == uiRoot + 3 || _rstrOut[uiRoot + 3] == '/'))
        _rstrOut.erase(uiRoot + 1, _rstrOut.size() == uiRoot + 3 ? 2 : 3);
    return true;
}

// Position of the root directory's '/' in a generic text, or npos.
std::size_t fnRootDirectoryPosition(const std::string& _strPath)
{
    // The search starts behind the leading pair: the result is 8 for "//server/a" and npos for
    // "//server".
    if (_strPath.size() >= 2 && _strPath[0] == '/' && _strPath[1] == '/')
        return _strPath.find('/', 2);
    if (!_strPath.empty() && _strPath[0] == '/')
        return 0;
    if (_strPath.size() >= 3 && _strPath[1] == ':' && _strPath[2] == '/')
        return 2;
    return std::string::npos;
}

// Where the last element begins; a trailing '/' (a root directory) is itself the last element.
std::size_t fnLeafPosition(const std::string& _strPath)
{
    if (_strPath.empty())
        return 0;
    if (_strPath.back() == '/')
        return _strPath.size() - 1;
    std::size_t uiPos = _strPath.rfind('/');
    if (uiPos == 1 && _strPath[0] == '/')
        return 0; // a share root
    // The last character is left out of the search, so "c:a" gives 2 and the leaf "a", while "c:"
    // finds no ':' and is a leaf as a whole.
    if (uiPos == std::string::npos && _strPath.size() >= 2)
        uiPos = _strPath.rfind(':', _strPath.size() - 2);
    return uiPos == std::string::npos ? 0 : uiPos + 1;
}

int fnSign(int _iValue) { return _iValue < 0 ? -1 : (_iValue > 0 ? 1 : 0); }

} // namespace

FS_CPath::FS_CPath(const std::string& _strText) { m_fn_vBuild(_strText, FS_fnNative); }

FS_CPath::FS_CPath(const char* _szText) { m_fn_vBuild(_szText != nullptr ? _szText : "", FS_fnNative); }

FS_CPath::FS_CPath(const std::string& _strText, FS_NameCheck _pfnCheck) { m_fn_vBuild(_strText, _pfnCheck); }

FS_CPath::FS_CPath(const char* _szText, FS_NameCheck _pfnCheck)
{
    m_fn_vBuild(_szText != nullptr ? _szText : "", _pfnCheck);
}

// Every name is accepted here, but a drive or a share is still recognized as the root name.
FS_CPath::FS_CPath(const std::filesystem::path& _oPath) { m_fn_vBuild(_oPath.generic_string(), FS_fnNoCheck); }

void FS_CPath::m_fn_vConstructFromText(const char* _szText)
{
    // The text is copied into a temporary string before m_strPath is cleared, so _szText may point
    // into this path's own text.
    m_fn_vBuild(_szText != nullptr ? _szText : "", FS_fnNative);
}

// A null check means that no name is refused; it does not select the program-wide default.
void FS_CPath::m_fn_vBuild(const std::string& _strText, FS_NameCheck _pfnCheck)
{
    std::string strError;
    if (!fnParse(_strText, _pfnCheck != nullptr ? _pfnCheck : FS_fnNoCheck, EGrammarMode_Strict, m_strPath, strError))
    {
        Log_fnText("boost error: Path construction: " + strError);
        // The parser writes straight into m_strPath, so a refused "a/b|c" has left "a" there,
        // which must not pass for the path asked for.
        m_strPath.clear();
    }
}

// Neither parses nor checks; the caller vouches that the text is already in generic form.
FS_CPath FS_CPath::s_fn_oFromGeneric(std::string _strGeneric)
{
    FS_CPath oPath;
    oPath.m_strPath = std::move(_strGeneric);
    return oPath;
}

std::string FS_CPath::m_fn_strGetNativeFileString() const
{
    std::string strText = m_strPath;
    std::replace(strText.begin(), strText.end(), '/', '\\');
    return strText;
}

std::string FS_CPath::m_fn_strGetNativeDirectoryString() const { return m_fn_strGetNativeFileString(); }

std::string FS_CPath::m_fn_strGetLeaf() const { return m_strPath.substr(fnLeafPosition(m_strPath)); }

std::string FS_CPath::m_fn_strGetRootName() const
{
    const std::size_t uiColon = m_strPath.find(':');
    if (uiColon != std::string::npos)
        return m_strPath.substr(0, uiColon + 1);
    if (m_strPath.size() > 2 && m_strPath[0] == '/' && m_strPath[1] == '/')
        return m_strPath.substr(0, m_strPath.find('/', 2));
    return std::string();
}

std::string FS_CPath::m_fn_strGetRootDirectory() const
{
    return fnRootDirectoryPosition(m_strPath) != std::string::npos ? "/" : "";
}

FS_CPath FS_CPath::m_fn_oGetBranchPath() const
{
    // "c:/a" gives "c:/", then "c:", then the empty path. Each branch is shorter than its path,
    // which the loop in m_fn_strGetFirstElement needs in order to end.
    std::size_t uiEnd = fnLeafPosition(m_strPath);
    // The '/' before the leaf goes with it, unless it is the root directory.
    if (uiEnd > 0 && m_strPath[uiEnd - 1] == '/' && uiEnd - 1 != fnRootDirectoryPosition(m_strPath))
        --uiEnd;
    return s_fn_oFromGeneric(m_strPath.substr(0, uiEnd));
}

FS_CPath FS_CPath::m_fn_oGetRootPath() const
{
    return s_fn_oFromGeneric(m_fn_strGetRootName() + m_fn_strGetRootDirectory());
}

FS_CPath FS_CPath::m_fn_oGetRelativePath() const
{
    std::size_t uiStart = 0;
    const std::size_t uiRootDirectory = fnRootDirectoryPosition(m_strPath);
    // The root directory is tested first because it ends the root wherever there is one: "c:/a/b"
    // starts at 3 and gives "a/b".
    if (uiRootDirectory != std::string::npos)
        uiStart = uiRootDirectory + 1;
    else if (m_strPath.size() >= 2 && m_strPath[0] == '/' && m_strPath[1] == '/')
        uiStart = m_strPath.size(); // a share without a root directory is all root
    else if (m_strPath.find(':') != std::string::npos)
        uiStart = m_strPath.find(':') + 1;
    return s_fn_oFromGeneric(m_strPath.substr(uiStart));
}

bool FS_CPath::m_fn_bIsComplete() const
{
    // "/a" is not complete because it names no drive or share, and "c:a" is not because it has no
    // root directory. A bare root name such as "c:" is.
    const bool bRooted = m_strPath.size() > 2 &&
                         ((m_strPath[1] == ':' && m_strPath[2] == '/') || (m_strPath[0] == '/' && m_strPath[1] == '/'));
    return bRooted || (!m_strPath.empty() && m_strPath.back() == ':');
}

bool FS_CPath::m_fn_bHasRootPath() const
{
    return (!m_strPath.empty() && m_strPath[0] == '/') || (m_strPath.size() > 1 && m_strPath[1] == ':') ||
           (m_strPath.size() > 3 && m_strPath.back() == ':');
}

bool FS_CPath::m_fn_bHasRootName() const
{
    return (m_strPath.size() > 1 && m_strPath[1] == ':') || (!m_strPath.empty() && m_strPath.back() == ':') ||
           (m_strPath.size() >= 2 && m_strPath[0] == '/' && m_strPath[1] == '/');
}

bool FS_CPath::m_fn_bHasRootDirectory() const { return fnRootDirectoryPosition(m_strPath) != std::string::npos; }

bool FS_CPath::m_fn_bHasRelativePath() const { return !m_fn_oGetRelativePath().m_fn_bIsEmpty(); }

bool FS_CPath::m_fn_bHasBranchPath() const { return !m_fn_oGetBranchPath().m_fn_bIsEmpty(); }

std::vector<std::string> FS_CPath::m_fn_vecGetElements() const
{
    std::vector<std::string> vecElements;
    // "c:/a/b" gives "c:", "/", "a" and "b"; a '/' is an element only as the root directory.
    const std::string strRootName = m_fn_strGetRootName();
    if (!strRootName.empty())
        vecElements.push_back(strRootName);
    if (m_fn_bHasRootDirectory())
        vecElements.push_back("/");
    const std::string strRelative = m_fn_oGetRelativePath().m_strPath;
    std::size_t uiStart = 0;
    while (uiStart < strRelative.size())
    {
        std::size_t uiEnd = strRelative.find('/', uiStart);
        if (uiEnd == std::string::npos)
            uiEnd = strRelative.size();
        vecElements.push_back(strRelative.substr(uiStart, uiEnd - uiStart));
        uiStart = uiEnd + 1;
    }
    return vecElements;
}

void FS_CPath::m_fn_vNormalize()
{
    // The root is set aside and put back unchanged, so a ".." can cancel neither a drive nor the
    // root directory.
    const std::string strRoot = m_fn_oGetRootPath().m_strPath;
    std::vector<std::string> vecKept;
    const std::vector<std::string> vecElements = m_fn_oGetRelativePath().m_fn_vecGetElements();
    for (const std::string& strElement : vecElements)
    {
        // "a/b/../c" drops b and ends as "a/c". A ".." with no name before it is kept and is not
        // cancelled by the next one, so "../../a" stays as it is.
        if (strElement == ".." && !vecKept.empty() && vecKept.back() != "..")
            vecKept.pop_back();
        else
            vecKept.push_back(strElement);
    }
    std::string strPath = strRoot;
    for (const std::string& strElement : vecKept)
    {
        if (!strPath.empty() && strPath.back() != '/' && strPath.back() != ':')
            strPath += '/';
        strPath += strElement;
    }
    m_strPath = strPath.empty() ? "." : strPath;
}

FS_CPath& FS_CPath::operator/=(const FS_CPath& _roOther)
{
    if (_roOther.m_strPath.empty())
        return *this;
    if (m_strPath.empty() || m_strPath == ".")
    {
        m_strPath = _roOther.m_strPath;
        return *this;
    }
    std::size_t uiSkip = 0;
    // Leading separators are dropped, so appending "/b" to "a" gives "a/b" and does not restart at
    // the root.
    while (uiSkip < _roOther.m_strPath.size() && _roOther.m_strPath[uiSkip] == '/')
        ++uiSkip;
    if (m_strPath.back() != '/' && m_strPath.back() != ':')
        m_strPath += '/';
    m_strPath += _roOther.m_strPath.substr(uiSkip);
    return *this;
}

FS_CPath FS_CPath::operator/(const FS_CPath& _roOther) const
{
    FS_CPath oPath = *this;
    oPath /= _roOther;
    return oPath;
}

bool FS_CPath::operator<(const FS_CPath& _roOther) const
{
    // The order differs from that of the texts: "a/b" is less than "a-b" because "a" begins "a-b",
    // although '-' comes before '/' as a character.
    const std::vector<std::string> vecA = m_fn_vecGetElements();
    const std::vector<std::string> vecB = _roOther.m_fn_vecGetElements();
    return std::lexicographical_compare(vecA.begin(), vecA.end(), vecB.begin(), vecB.end());
}

bool FS_CPath::operator==(const FS_CPath& _roOther) const { return !(*this < _roOther) && !(_roOther < *this); }

FS_CPath::CIterator FS_CPath::begin() const
{
    // The iterator shares ownership of a copy of the elements, so it stays usable after the path
    // is changed or destroyed.
    return CIterator(std::make_shared<const std::vector<std::string>>(m_fn_vecGetElements()), 0);
}

FS_CPath::CIterator FS_CPath::end() const
{
    auto poElements = std::make_shared<const std::vector<std::string>>(m_fn_vecGetElements());
    // The count is read before the pointer is moved; within one call the move could happen first
    // and leave a null pointer to read from.
    const std::size_t uiCount = poElements->size();
    return CIterator(std::move(poElements), uiCount);
}

std::string FS_CPath::m_fn_strGetFirstElement() const
{
    if (m_fn_bHasRootPath())
        return m_fn_oGetRootPath().m_strPath;
    FS_CPath oPath = *this;
    while (oPath.m_fn_bHasBranchPath())
        oPath = oPath.m_fn_oGetBranchPath();
    return oPath.m_strPath;
}

FS_CPath FS_CPath::m_fn_oWithoutFirstElement() const
{
    if (m_fn_bHasRootPath())
        return m_fn_oGetRelativePath();
    const std::size_t uiSlash = m_strPath.find('/');
    return s_fn_oFromGeneric(uiSlash == std::string::npos ? std::string() : m_strPath.substr(uiSlash + 1));
}

FS_CPath FS_CPath::m_fn_oRelativeTo(const FS_CPath& _roOther) const
{
    // Equal paths would leave both loops below without work and give an empty text instead of ".".
    if (*this == _roOther)
        return s_fn_oFromGeneric(".");
    const std::vector<std::string> vecFrom = m_fn_vecGetElements();
    const std::vector<std::string> vecTo = _roOther.m_fn_vecGetElements();
    std::size_t uiCommon = 0;
    while (uiCommon < vecFrom.size() && uiCommon < vecTo.size() && vecFrom[uiCommon] == vecTo[uiCommon])
        ++uiCommon;
    FS_CPath oResult;
    // Each element left in this path costs one "..", the last one included: from "a/b/c" to "a/d"
    // only "a" is common, and the result is "../../d".
    for (std::size_t i = uiCommon; i < vecFrom.size(); ++i)
        oResult /= s_fn_oFromGeneric("..");
    for (std::size_t i = uiCommon; i < vecTo.size(); ++i)
        oResult /= s_fn_oFromGeneric(vecTo[i]);
    return oResult;
}

bool FS_CPath::s_fn_bSetDefaultNameCheck(FS_NameCheck _pfnCheck)
{
    // Null is refused and the earlier check stays, so the getter never returns null.
    if (_pfnCheck == nullptr)
        return false;
    g_pfnDefaultCheck = _pfnCheck;
    return true;
}

FS_NameCheck FS_CPath::s_fn_pfnGetDefaultNameCheck() { return g_pfnDefaultCheck; }

std::string FS_fnCheckedPathString(const std::string& _strText)
{
    std::string strPath;
    std::string strError;
    // Both the return value and the description are dropped, since tolerant mode does not fail;
    // whatever was built is the answer.
    fnParse(_strText, FS_fnNative, EGrammarMode_Tolerant, strPath, strError);
    return strPath;
}

std::string FS_fnCheckedPathStringC(const char* _szText)
{
    return FS_fnCheckedPathString(_szText != nullptr ? _szText : "");
}

int FS_fnPathEqualsNoCase(const FS_CPath& _roPath, const char* _szText)
{
    // The platform's result is passed on without reduction to its sign, unlike in
    // FS_fnCompareNoCase, so only its sign or a test against 0 means anything.
    return Plat_fnStrICmp(_roPath.m_fn_strGetString().c_str(), _szText != nullptr ? _szText : "");
}

// Whole texts are compared, so "a-b" comes before "a/b" here, the reverse of operator<.
int FS_fnCompare(const std::string& _strA, const std::string& _strB) { return fnSign(_strA.compare(_strB)); }

int FS_fnCompare(const FS_CPath& _roA, const std::string& _strB)
{
    // The text is not parsed, so "a\b" differs from a path built from it, which holds "a/b".
    return FS_fnCompare(_roA.m_fn_strGetString(), _strB);
}

int FS_fnCompare(const std::string& _strA, const FS_CPath& _roB)
{
    return FS_fnCompare(_strA, _roB.m_fn_strGetString());
}

int FS_fnCompareNoCase(const FS_CPath& _roA, const FS_CPath& _roB)
{
    return fnSign(Plat_fnStrICmp(_roA.m_fn_strGetString().c_str(), _roB.m_fn_strGetString().c_str()));
}

std::string FS_fnLeft(const std::string& _strText, std::size_t _uiCount) { return _strText.substr(0, _uiCount); }

std::string FS_fnRight(const std::string& _strText, std::size_t _uiCount)
{
    // The size test comes first because the subtraction would wrap round for a count above the
    // size.
    return _uiCount >= _strText.size() ? _strText : _strText.substr(_strText.size() - _uiCount);
}

std::string FS_fnMid(const std::string& _strText, std::size_t _uiSkip, std::size_t _uiCount)
{
    // substr throws for a start beyond the end, so that case is answered with an empty text first.
    return _uiSkip >= _strText.size() ? std::string() : _strText.substr(_uiSkip, _uiCount);
}
