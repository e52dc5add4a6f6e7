// Process-wide options and the category-filtered trace to the debug console.
#pragma once

class Dbg_Console;

enum Basic_EOption
{
    Basic_eOption_Console = 0,      // non-zero: every log write is echoed to standard error
    Basic_eOption_Debug = 1,        // low byte: debug mode, extra diagnostics everywhere
    Basic_eOption_DebugConsole = 2, // reads 1 while a debug console is installed
    Basic_eOption_TraceMask = 3,    // the trace categories let through
    Basic_eOption_Count = 4,
};

void Basic_fnSetOption(int _iIndex, int _iValue);
int Basic_fnGetOption(int _iIndex);

// True when the debug option's low byte is set.
bool Basic_fnIsDebug();

// The installed debug console (none in the game itself).
void Basic_fnSetDebugConsole(Dbg_Console* _poConsole);
Dbg_Console* Basic_fnGetDebugConsole();

// The debug console's echo of its texts to the debugger output; false without a console.
void Basic_fnSetConsoleDebuggerEcho(bool _bEcho);
bool Basic_fnGetConsoleDebuggerEcho();

// Stores the mask with bit 31 forced on, so that categories with bit 31 always pass.
void Basic_fnSetTraceMask(unsigned _uiMask);

// printf-style text to the debug console when the category passes the trace mask.
void Basic_fnTrace(unsigned _uiCategory, const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
void Basic_fnTracePrintf(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));
// The same with the console's debugger echo off for this one text.
void Basic_fnTracePrintfQuiet(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));
