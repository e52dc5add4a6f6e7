// The game's script library, as far as the program runs today: the natives that let the
// scripts end the program and find the user's database files.
#pragma once

#include "script/lib/NativeSupport.h"

#include <span>

class VM_CParser;

class GameManager_Library
{
public:
    // Links the natives with the library as their context (none without a parser).
    explicit GameManager_Library(VM_CParser* _poParser);

    // Set by "GameManager_ForceExit": the main loop ends at the end of its frame.
    bool m_fn_bIsExitRequested() const { return m_bExitRequested; }
    void m_fn_vRequestExit() { m_bExitRequested = true; }

    // Every native in registration order.
    static std::span<const VM_SNative> s_fn_aoGetNatives();

private:
    bool m_bExitRequested = false;
};
