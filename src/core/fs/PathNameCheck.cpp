// The seven name checks of paths.
#include "core/fs/PathNameCheck.h"

#include <algorithm>
#include <cstring>

namespace {

// Tests one element name at a time, without memory of earlier calls. The portable name check joins
// the Windows and the POSIX checks, and the portable directory and file checks narrow it further,
// so a change to a basic check reaches them too.
bool fnIsDotOrDotDot(const std::string& _strName) { return _strName == "." || _strName == ".."; }

} // namespace

bool FS_fnPortablePosixName(const std::string& _strName)
{
    static constexpr const char* s_szAllowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-";
    return !_strName.empty() && _strName.find_first_not_of(s_szAllowed) == std::string::npos;
}

bool FS_fnWindowsName(const std::string& _strName)
{
    if (_strName.empty())
        return false;
    // The cast keeps bytes from 128 up from counting as negative and so as below 32. A zero byte
    // is caught by the first test, before strchr could match its own terminator.
    const bool bBadCharacter = std::any_of(_strName.begin(), _strName.end(), [](char _c) {
        return static_cast<unsigned char>(_c) < 32 || std::strchr("<>:\"/\\|", _c) != nullptr;
    });
    if (bBadCharacter || _strName.back() == ' ')
        return false;
    return _strName.back() != '.' || fnIsDotOrDotDot(_strName);
}

bool FS_fnPortableName(const std::string& _strName)
{
    if (_strName.empty() || fnIsDotOrDotDot(_strName))
        return true;
    return FS_fnWindowsName(_strName) && FS_fnPortablePosixName(_strName) && _strName[0] != '.' && _strName[0] != '-';
}

bool FS_fnPortableDirectoryName(const std::string& _strName)
{
    return fnIsDotOrDotDot(_strName) || (FS_fnPortableName(_strName) && _strName.find('.') == std::string::npos);
}

bool FS_fnPortableFileName(const std::string& _strName)
{
    if (fnIsDotOrDotDot(_strName))
        return true;
    if (!FS_fnPortableName(_strName))
        return false;
    // "a.txt" passes with 3 characters after the dot; "a.html" has 4 and "a.b.c" a second dot, so
    // both are refused.
    const std::size_t uiDot = _strName.find('.');
    return uiDot == std::string::npos ||
           (_strName.find('.', uiDot + 1) == std::string::npos && _strName.size() - uiDot - 1 <= 3);
}

bool FS_fnNoCheck(const std::string&) { return true; }

bool FS_fnNative(const std::string& _strName) { return FS_fnWindowsName(_strName); }
