// IRS2_Library: the natives through which the in-race screens and the tutorial scripts act on
// the race being run. Each native finds the race through its library; while no race runs it
// does nothing and writes no result.
#pragma once

#include "script/lib/NativeSupport.h"

#include <span>

class IRS2_CAbstractRace;
class VM_CParser;

class IRS2_Library
{
public:
    // Links the natives with the library as their context (none without a parser).
    explicit IRS2_Library(VM_CParser* _poParser);

    // The race the natives act on: the game sets it when a race is created and clears it
    // (null) before the race is destroyed.
    void m_fn_vSetRace(IRS2_CAbstractRace* _poRace) { m_poRace = _poRace; }
    IRS2_CAbstractRace* m_fn_poGetRace() const { return m_poRace; }

    // Every native in registration order.
    static std::span<const VM_SNative> s_fn_aoGetNatives();

private:
    IRS2_CAbstractRace* m_poRace = nullptr;
};
