// What a GUI component runs, seen from the GUI: interfaces that hold handlers by name, and the
// data objects that come with them. The game's are script interfaces (src/natives/gui); the GUI
// never sees the script machine behind them, only parameter counts and types and a way to run.
#pragma once

#include "core/value/NetArgument.h"

// One handler: a function with typed parameters.
class Gui_CHandler
{
public:
    virtual ~Gui_CHandler() = default;

    virtual int m_fn_iGetNumParameters() const = 0;
    // The type of value parameter _iIndex takes: i32t, f32t, szt, or dynamict for a script
    // object (anything else a handler declares is taken as an object).
    virtual Net_EArgumentType m_fn_eGetParameterType(int _iIndex) const = 0;
    // Runs the handler with _iNumValues values; its answer goes to _poResult. False when it
    // failed at run time. Whatever ran may have deleted the component that asked.
    virtual bool m_fn_bRun(const Net_CArgument* _aoValues, int _iNumValues, Net_CArgument* _poResult) = 0;
};

// An interface: the handlers it holds, by message name. It outlives every component it is set
// on (the script program keeps it).
class Gui_CInterface
{
public:
    virtual ~Gui_CInterface() = default;

    // The handler of that name, or null.
    virtual Gui_CHandler* m_fn_poGetHandler(const char* _szName) = 0;
};

// A data object: what the handlers of one interface read as their component's data. The
// component owns it and destroys it with the interface or at its reset.
class Gui_CData
{
public:
    virtual ~Gui_CData() = default;
};
