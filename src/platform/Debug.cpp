// Debugger output and breakpoints on Linux: a tracer is detected through /proc.
#include "platform/Debug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Sends debug text and break requests through two replaceable function pointers. The setters put
// the default back for null, so neither pointer is ever null and both are called unchecked. This
// default output looks up its environment variable once, on first use, so later changes have no
// effect.
void fnDefaultOutput(const char* _szText)
{
    static const bool s_bToStderr = std::getenv("VZV_DEBUG_OUTPUT") != nullptr;
    if (s_bToStderr && _szText)
    {
        std::fputs(_szText, stderr);
        std::fflush(stderr);
    }
}

bool fnIsDebuggerAttached()
{
    std::FILE* pFile = std::fopen("/proc/self/status", "r");
    if (!pFile)
        return false;
    char szLine[256];
    bool bAttached = false;
    while (std::fgets(szLine, sizeof szLine, pFile))
    {
        if (std::strncmp(szLine, "TracerPid:", 10) == 0)
        {
            // The kernel reports 0 here when no process is tracing this one.
            bAttached = std::atoi(szLine + 10) != 0;
            break;
        }
    }
    std::fclose(pFile);
    return bAttached;
}

// An unhandled SIGTRAP ends the process, so it is raised only under a tracer. The check is
// repeated at each break, so a debugger attached later is noticed.
void fnDefaultBreak()
{
    if (fnIsDebuggerAttached())
        std::raise(SIGTRAP);
}

Plat_tdfnDebugOutput g_pfnOutput = fnDefaultOutput;
Plat_tdfnDebugBreak g_pfnBreak = fnDefaultBreak;

} // namespace

void Plat_fnOutputDebugString(const char* _szText)
{
    g_pfnOutput(_szText);
}

void Plat_fnDebugBreak()
{
    g_pfnBreak();
}

Plat_tdfnDebugOutput Plat_fnSetDebugOutputHandler(Plat_tdfnDebugOutput _pfnHandler)
{
    Plat_tdfnDebugOutput pfnOld = g_pfnOutput;
    g_pfnOutput = _pfnHandler ? _pfnHandler : fnDefaultOutput;
    return pfnOld;
}

Plat_tdfnDebugBreak Plat_fnSetDebugBreakHandler(Plat_tdfnDebugBreak _pfnHandler)
{
    Plat_tdfnDebugBreak pfnOld = g_pfnBreak;
    g_pfnBreak = _pfnHandler ? _pfnHandler : fnDefaultBreak;
    return pfnOld;
}
