// Case tools, searches, trimming and replacing.
#include "core/tools/StringFunctions.h"

#include "platform/StringCompare.h"

#include <algorithm>
#include <cstring>

// Edits and searches text, both in raw character buffers and in std::string. Case changes and
// case-blind comparisons rest on the platform's ASCII mapping, which the directory tools also use
// to bring paths to upper case. Case-blind searches run on upper-case copies, and since the
// mapping is character for character, the positions found hold for the caller's text. Functions
// that edit through a pointer do nothing when it is null.
void Basic_fnStrLower(char* _szText)
{
    for (char* p = _szText; p && *p; ++p)
        *p = Plat_fnToLowerAscii(*p);
}

void Basic_fnStrUpper(char* _szText)
{
    for (char* p = _szText; p && *p; ++p)
        *p = Plat_fnToUpperAscii(*p);
}

// A null never equals anything, not even another null.
bool Basic_fnStrEqualNoCase(const char* _szA, const char* _szB)
{
    return _szA && _szB && Plat_fnEqualsNoCase(_szA, _szB);
}

// The needle comes first, the reverse of strstr's order; the search minds case, and an empty
// needle is found in every text.
bool Basic_fnStrContains(const char* _szNeedle, const char* _szHaystack)
{
    return _szNeedle && _szHaystack && std::strstr(_szHaystack, _szNeedle) != nullptr;
}

std::string Basic_fnNormalizeDirectory(std::string_view _oDirectory)
{
    std::string strDirectory(_oDirectory);
    // Empty stays empty, which Basic_fnJoinDirectories takes as no directory given.
    if (strDirectory.empty())
        return strDirectory;
    Basic_fnToUpper(&strDirectory);
    auto fnEndsWithDotPair = [&strDirectory] {
        const std::size_t n = strDirectory.size();
        return n >= 2 && strDirectory[n - 2] == '.' && (strDirectory[n - 1] == '\\' || strDirectory[n - 1] == '/');
    };
    // Drops trailing "current directory" pairs: "DATA\.\" becomes "DATA\", and ".\" alone becomes
    // empty.
    while (strDirectory.size() > 1 && fnEndsWithDotPair())
        strDirectory.resize(strDirectory.size() - 2);
    // A single remaining character gets no backslash, while "DATA" becomes "DATA\".
    if (strDirectory.size() > 1 && strDirectory.back() != '\\')
        strDirectory += '\\';
    return strDirectory;
}

std::string Basic_fnJoinDirectories(std::string_view _oFirst, std::string_view _oSecond)
{
    const std::string strFirst = Basic_fnNormalizeDirectory(_oFirst);
    const std::string strSecond = Basic_fnNormalizeDirectory(_oSecond);
    if (strFirst.empty())
        return strSecond;
    if (strSecond.empty())
        return strFirst;
    // A second directory that starts with a dot is relative and is appended: "data" and ".\cars"
    // give "DATA\.\CARS\". Otherwise it replaces the first, so "cars" gives "CARS\".
    if (strSecond[0] == '.')
        return strFirst + strSecond;
    return strSecond;
}

int Basic_fnStrReplaceAll(char* _szBuffer, std::size_t _uiCapacity, const char* _szPattern, const char* _szReplacement)
{
    if (!_szBuffer || !_szPattern || !*_szPattern || _uiCapacity == 0)
        return 0;
    // Reads at most capacity - 1 characters, so a buffer without a terminating zero is not read
    // past its end.
    std::string strText(_szBuffer, strnlen(_szBuffer, _uiCapacity - 1));
    const std::string_view oPattern(_szPattern);
    const std::string_view oReplacement(_szReplacement ? _szReplacement : "");
    int iCount = 0;
    std::size_t uiAt = 0;
    // A replacement that would not fit ends the loop, and those already made are kept and counted.
    // With capacity 7, replacing "-" by "++" in "a-b-" gives "a++b-" and 1, as a second one would
    // reach 6 characters.
    while ((uiAt = strText.find(oPattern, uiAt)) != std::string::npos)
    {
        // The buffer keeps room for its terminating zero and one character more.
        if (strText.size() - oPattern.size() + oReplacement.size() >= _uiCapacity - 1)
            break;
        strText.replace(uiAt, oPattern.size(), oReplacement);
        // Continues after the inserted text, so a replacement that contains the pattern cannot
        // loop forever.
        uiAt += oReplacement.size();
        ++iCount;
    }
    // The text never exceeds capacity - 1 characters, so it fits together with its terminating
    // zero.
    std::memcpy(_szBuffer, strText.c_str(), strText.size() + 1);
    return iCount;
}

// An ordering fit for sorting, in which texts that differ only in ASCII case are equivalent.
// Comparing as unsigned puts characters above 127 after the ASCII ones, whether or not char is
// signed.
bool Basic_fnLessNoCase(const std::string& _roA, const std::string& _roB)
{
    return std::lexicographical_compare(_roA.begin(), _roA.end(), _roB.begin(), _roB.end(), [](char _cA, char _cB) {
        return static_cast<unsigned char>(Plat_fnToLowerAscii(_cA)) < static_cast<unsigned char>(Plat_fnToLowerAscii(_cB));
    });
}

void Basic_fnToLower(std::string* _pstrText)
{
    if (_pstrText)
        std::transform(_pstrText->begin(), _pstrText->end(), _pstrText->begin(), Plat_fnToLowerAscii);
}

std::string Basic_fnToLowerCopy(std::string _strText)
{
    Basic_fnToLower(&_strText);
    return _strText;
}

void Basic_fnToUpper(std::string* _pstrText)
{
    if (_pstrText)
        std::transform(_pstrText->begin(), _pstrText->end(), _pstrText->begin(), Plat_fnToUpperAscii);
}

std::string Basic_fnToUpperCopy(std::string _strText)
{
    Basic_fnToUpper(&_strText);
    return _strText;
}

std::size_t Basic_fnFindNoCase(std::string_view _oText, std::string_view _oPattern, std::size_t _uiFrom)
{
    return Basic_fnToUpperCopy(std::string(_oText)).find(Basic_fnToUpperCopy(std::string(_oPattern)), _uiFrom);
}

std::size_t Basic_fnFindNoCase(std::string_view _oText, char _cPattern, std::size_t _uiFrom)
{
    return Basic_fnToUpperCopy(std::string(_oText)).find(Plat_fnToUpperAscii(_cPattern), _uiFrom);
}

bool Basic_fnStartsWithNoCase(std::string_view _oText, std::string_view _oPrefix)
{
    return _oText.size() >= _oPrefix.size() && Plat_fnEqualsNoCase(_oText.substr(0, _oPrefix.size()), _oPrefix);
}

bool Basic_fnEndsWithNoCase(std::string_view _oText, std::string_view _oSuffix)
{
    // The size is tested first because the unsigned subtraction would wrap for a suffix longer
    // than the text.
    return _oText.size() >= _oSuffix.size() &&
           Plat_fnEqualsNoCase(_oText.substr(_oText.size() - _oSuffix.size()), _oSuffix);
}

int Basic_fnReplaceChar(std::string* _pstrText, char _cFrom, char _cTo)
{
    if (!_pstrText)
        return 0;
    int iCount = 0;
    for (char& c : *_pstrText)
        if (c == _cFrom)
        {
            c = _cTo;
            ++iCount;
        }
    return iCount;
}

// One pass from left to right, without looking again at inserted text: replacing "aa" by "a" in
// "aaa" gives "aa" and a count of 1.
int Basic_fnReplaceAll(std::string* _pstrText, std::string_view _oPattern, std::string_view _oReplacement)
{
    if (!_pstrText || _oPattern.empty())
        return 0;
    int iCount = 0;
    std::size_t uiAt = 0;
    while ((uiAt = _pstrText->find(_oPattern, uiAt)) != std::string::npos)
    {
        _pstrText->replace(uiAt, _oPattern.size(), _oReplacement);
        uiAt += _oReplacement.size();
        ++iCount;
    }
    return iCount;
}

int Basic_fnRemoveChar(std::string* _pstrText, char _c)
{
    // With an empty replacement the search resumes at the same position, so runs of the character
    // are removed completely.
    return Basic_fnReplaceAll(_pstrText, std::string_view(&_c, 1), std::string_view());
}

void Basic_fnTrimLeft(std::string* _pstrText, char _c)
{
    Basic_fnTrimLeft(_pstrText, std::string_view(&_c, 1));
}

void Basic_fnTrimLeft(std::string* _pstrText, std::string_view _oSet)
{
    // When every character is in the set the search gives npos, which the minimum turns into the
    // whole length, leaving an empty text.
    if (_pstrText)
        _pstrText->erase(0, std::min(_pstrText->find_first_not_of(_oSet), _pstrText->size()));
}

void Basic_fnTrimRight(std::string* _pstrText, char _c)
{
    Basic_fnTrimRight(_pstrText, std::string_view(&_c, 1));
}

void Basic_fnTrimRight(std::string* _pstrText, std::string_view _oSet)
{
    if (!_pstrText)
        return;
    const std::size_t uiLast = _pstrText->find_last_not_of(_oSet);
    // npos means nothing is worth keeping; it is tested explicitly so that the result does not
    // hang on npos + 1 wrapping to 0.
    _pstrText->erase(uiLast == std::string::npos ? 0 : uiLast + 1);
}

// The part after the last dot, without the dot: "a.tar.gz" gives "gz", and "name." gives an empty
// text.
std::string Basic_fnGetExtension(const std::string& _roText)
{
    const std::size_t uiDot = _roText.rfind('.');
    if (_roText.size() <= 1 || uiDot == std::string::npos)
        return std::string();
    return _roText.substr(uiDot + 1);
}

// Gives one field more than there are separators: "a;;b" split at ';' yields "a", "" and "b", and
// an empty text yields one empty field. The fields are views into the caller's characters, which
// must outlive them.
std::vector<std::string_view> Basic_fnSplit(std::string_view _oText, char _cSeparator)
{
    std::vector<std::string_view> oFields;
    for (;;)
    {
        const std::size_t uiAt = _oText.find(_cSeparator);
        oFields.push_back(_oText.substr(0, uiAt));
        if (uiAt == std::string_view::npos)
            return oFields;
        _oText.remove_prefix(uiAt + 1);
    }
}
