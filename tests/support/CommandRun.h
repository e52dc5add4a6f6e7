// Test support for the tests that run a program: a shell command run to its end, with what it
// printed.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct SCommandRun
{
    // The command's exit status; -1 when it could not start or did not exit by itself.
    int m_iExitCode = -1;
    // Its standard output and standard error together.
    std::string m_strOutput;
};

// Runs _strCommand through the shell, its standard error joined to its output.
inline SCommandRun fnRunCommand(const std::string& _strCommand)
{
    SCommandRun oRun;
    std::FILE* pOutput = popen(("(" + _strCommand + ") 2>&1").c_str(), "r");
    if (pOutput == nullptr)
        return oRun;
    char acBuffer[4096];
    std::size_t uiRead;
    while ((uiRead = std::fread(acBuffer, 1, sizeof acBuffer, pOutput)) > 0)
        oRun.m_strOutput.append(acBuffer, uiRead);
    const int iStatus = pclose(pOutput);
    oRun.m_iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    return oRun;
}
