// The application-data folder after the XDG base directory rules.
#include "platform/AppData.h"

#include <cstdlib>

// Builds the path from environment text alone: a relative XDG_DATA_HOME is passed over, an empty
// HOME counts as unset, and /tmp is the last resort.
std::string Plat_fnGetAppDataFolder(const std::string& _strProductName)
{
    std::string strBase;
    if (const char* szData = std::getenv("XDG_DATA_HOME"); szData && *szData == '/')
        strBase = szData;
    else if (const char* szHome = std::getenv("HOME"); szHome && *szHome)
        strBase = std::string(szHome) + "/.local/share";
    else
        strBase = "/tmp";
    // The base may already end in '/'.
    if (strBase.back() != '/')
        strBase += '/';
    return strBase + _strProductName + '/';
}
