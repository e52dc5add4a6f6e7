// Directory part and drive skipping.
#include "core/tools/FileName.h"

#include <cstring>
#include <string>
#include <string_view>

// Cuts paths by scanning for separators, without touching the file system. The directory part is
// copied into a shared buffer that the next call overwrites, so it must be copied to be kept, and
// a null path counts as empty.
const char* File_fnGetDirectoryPart(const char* _szPath)
{
    static std::string s_strResult;
    const std::string_view oPath = _szPath ? _szPath : "";
    const std::size_t uiLast = oPath.find_last_of("/\\");
    s_strResult.assign(uiLast == std::string_view::npos ? std::string_view() : oPath.substr(0, uiLast + 1));
    return s_strResult.c_str();
}

const char* File_fnSkipDrive(const char* _szPath)
{
    if (!_szPath)
        return _szPath;
    const std::size_t uiLength = std::strlen(_szPath);
    if (uiLength > 2 && _szPath[1] == ':')
        return _szPath + 3;
    const char cSeparator = _szPath[0];
    if (uiLength > 3 && (cSeparator == '/' || cSeparator == '\\') && _szPath[1] == cSeparator)
    {
        // "\\srv\x" gives "x". Reading one past i is in bounds, as the last i reaches the
        // terminating null.
        for (std::size_t i = 2; i < uiLength; ++i)
            if (_szPath[i] == cSeparator && _szPath[i + 1] != cSeparator)
                return _szPath + i + 1;
    }
    return _szPath;
}
