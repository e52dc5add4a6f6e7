// The process-wide options and the category-filtered trace.
#include "core/basic/Options.h"

#include "core/basic/Assert.h"
#include "core/basic/DebugConsole.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Keeps the option values and the pointer to the installed debug console, and sends printf-style
// trace texts to that console. Each trace function ends in fnTraceV, which drops a text whose
// category misses the trace mask and formats the others into one shared buffer. The mask starts at
// 0, so no text passes until it is set.
constexpr int g_iTraceBufferSize = 2048;

// The debug console's slot stays 0: writes to it are refused and reads test the pointer below.
int g_aiOptions[Basic_eOption_Count] = {0, 0, 0, 0};
Dbg_Console* g_poDebugConsole = nullptr;

char g_szTraceBuffer[g_iTraceBufferSize];

void fnTraceV(unsigned _uiCategory, const char* _szFormat, va_list _args)
{
    // One common bit is enough: mask 0x80000004 passes category 6 and drops category 1.
    if ((_uiCategory & static_cast<unsigned>(g_aiOptions[Basic_eOption_TraceMask])) == 0)
        return;
    const int iCount = std::vsnprintf(g_szTraceBuffer, sizeof g_szTraceBuffer, _szFormat, _args);
    // vsnprintf returns the length before cutting, so texts from 2038 characters up are reported,
    // even with no console.
    if (Assert_aiMode[Assert_eType_Assert] != 0 && iCount >= g_iTraceBufferSize - 10)
        VZ_REPORT("iCnt<(iBufferSize-10)", "On essaye de formatter bcp!");
    if (g_poDebugConsole)
        g_poDebugConsole->m_fn_vPrintLine(g_szTraceBuffer);
}

} // namespace

void Basic_fnSetOption(int _iIndex, int _iValue)
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < Basic_eOption_Count, Basic_fnFormat("bad option %d", _iIndex)))
        return;
    // The debug console is an object; it is installed with Basic_fnSetDebugConsole.
    if (_iIndex == Basic_eOption_DebugConsole)
        return;
    g_aiOptions[_iIndex] = _iValue;
    // The log keeps its own copy of the console option: it stands below the options.
    if (_iIndex == Basic_eOption_Console)
        Log_fnSetConsoleEcho(_iValue != 0);
}

int Basic_fnGetOption(int _iIndex)
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < Basic_eOption_Count, Basic_fnFormat("bad option %d", _iIndex)))
        return 0;
    if (_iIndex == Basic_eOption_DebugConsole)
        return g_poDebugConsole != nullptr;
    return g_aiOptions[_iIndex];
}

bool Basic_fnIsDebug()
{
    // Higher bits don't count: 0x100 reads as off, 0x101 as on.
    return (g_aiOptions[Basic_eOption_Debug] & 0xFF) != 0;
}

void Basic_fnSetDebugConsole(Dbg_Console* _poConsole)
{
    // Null uninstalls; the previous console is not deleted here.
    g_poDebugConsole = _poConsole;
}

Dbg_Console* Basic_fnGetDebugConsole()
{
    return g_poDebugConsole;
}

void Basic_fnSetConsoleDebuggerEcho(bool _bEcho)
{
    if (g_poDebugConsole)
        g_poDebugConsole->m_fn_vSetDebuggerEcho(_bEcho);
}

bool Basic_fnGetConsoleDebuggerEcho()
{
    return g_poDebugConsole && g_poDebugConsole->m_fn_bGetDebuggerEcho();
}

void Basic_fnSetTraceMask(unsigned _uiMask)
{
    g_aiOptions[Basic_eOption_TraceMask] = static_cast<int>(_uiMask | 0x80000000u);
}

void Basic_fnTrace(unsigned _uiCategory, const char* _szFormat, ...)
{
    va_list args;
    va_start(args, _szFormat);
    fnTraceV(_uiCategory, _szFormat, args);
    va_end(args);
}

void Basic_fnTracePrintf(const char* _szFormat, ...)
{
    char szText[g_iTraceBufferSize];
    va_list args;
    va_start(args, _szFormat);
    std::vsnprintf(szText, sizeof szText, _szFormat, args);
    va_end(args);
    // Passed through "%s" so that a '%' in the finished text isn't read as a format again.
    // Category 1 needs bit 0 of the mask.
    Basic_fnTrace(1, "%s", szText);
}

void Basic_fnTracePrintfQuiet(const char* _szFormat, ...)
{
    char szText[g_iTraceBufferSize];
    va_list args;
    va_start(args, _szFormat);
    std::vsnprintf(szText, sizeof szText, _szFormat, args);
    va_end(args);
    // Read before the echo goes off, so that the caller's setting can be put back.
    const bool bEcho = Basic_fnGetConsoleDebuggerEcho();
    Basic_fnSetConsoleDebuggerEcho(false);
    Basic_fnTrace(1, "%s", szText);
    Basic_fnSetConsoleDebuggerEcho(bEcho);
}
