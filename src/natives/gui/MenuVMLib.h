// Menu_CVMLib: the menu scripts' library. Its natives turn each call into one operation of the
// menu engine, of a kit, a sprite map, a sprite, a single material, a mesh of a mesh kit or the
// draw device. The scripts hold the engine's objects as handles of the engine's table, so a
// handle of the wrong kind, or of an object the engine has let go, finds nothing and is
// refused.
#pragma once

#include "script/lib/NativeSupport.h"

#include <span>

class Menu_CEngine;
class VM_CParser;

class Menu_CVMLib
{
public:
    Menu_CVMLib() = default;
    Menu_CVMLib(const Menu_CVMLib&) = delete;
    Menu_CVMLib& operator=(const Menu_CVMLib&) = delete;

    // Forgets the engine and links every native (Menu_fnGetNatives) with this library as its
    // context; nothing more without a parser. Until the engine is given, the natives that
    // need it report "MenuEngine : Bad parameters" and do nothing.
    void m_fn_vRegister(VM_CParser* _poParser);
    // The engine the natives work on (not owned; it outlives the library's use).
    void m_fn_vSetEngine(Menu_CEngine* _poEngine) { m_poEngine = _poEngine; }
    Menu_CEngine* m_fn_poGetEngine() const { return m_poEngine; }

private:
    Menu_CEngine* m_poEngine = nullptr;
};

// The 115 natives of the menu scripts, in registration order.
std::span<const VM_SNative> Menu_fnGetNatives();
