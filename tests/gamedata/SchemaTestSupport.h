// Test support for the game's schema: where the sources are, and running the tools on them.
#pragma once

#include "database/DatabaseTestSupport.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

// A folder of the source tree ("data/db/schema").
inline std::string fnSourcePath(const std::string& _strPath)
{
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    return std::string(szRoot != nullptr ? szRoot : ".") + "/" + _strPath;
}

// Runs a tool; its exit status, and what it wrote to the standard error stream.
inline int fnRunTool(const std::string& _strTool, const std::string& _strArguments, std::string* _pstrErrors = nullptr)
{
    const int iStatus = std::system(("\"" + _strTool + "\" " + _strArguments + " 2>ToolErrors.txt").c_str());
    if (_pstrErrors != nullptr)
    {
        const std::vector<std::uint8_t> oBytes = fnReadFileBytes("ToolErrors.txt");
        _pstrErrors->assign(oBytes.begin(), oBytes.end());
    }
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}
