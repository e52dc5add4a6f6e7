// The debugger's two services: a breakpoint and the debugger output channel. Both can be
// redirected, so tests can see what would reach a debugger.
#pragma once

using Plat_tdfnDebugOutput = void (*)(const char* _szText);
using Plat_tdfnDebugBreak = void (*)();

// Sends a text to the debugger output. By default it goes nowhere, unless the environment
// variable VZV_DEBUG_OUTPUT is set, in which case it goes to the standard error stream.
void Plat_fnOutputDebugString(const char* _szText);

// Breaks into the debugger when one is attached; otherwise does nothing.
void Plat_fnDebugBreak();

// Install a handler (null restores the default); each returns the previous handler.
Plat_tdfnDebugOutput Plat_fnSetDebugOutputHandler(Plat_tdfnDebugOutput _pfnHandler);
Plat_tdfnDebugBreak Plat_fnSetDebugBreakHandler(Plat_tdfnDebugBreak _pfnHandler);
