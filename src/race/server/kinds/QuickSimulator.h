// IRS2_CQuickSimulator: how a race that is not watched reaches the quick simulation, which
// resolves the whole stage at once. The quick simulation links the race server and registers
// itself here; the server never links it.
#pragma once

class IRS2_CAbstractRace;

class IRS2_CQuickSimulator
{
public:
    virtual ~IRS2_CQuickSimulator() = default;
    // Whether the quick simulation covers the race.
    virtual bool m_fn_bCanQuickSimulate(IRS2_CAbstractRace& _roRace) = 0;
    // Resolves the stage and writes the outcome; true when the stage is resolved (its outcome
    // recorded, or no rider to record).
    virtual bool m_fn_bRunQuickSimulation(IRS2_CAbstractRace& _roRace) = 0;
    // Resolves a stage the quick simulation did not: a case-line simulator ranks the field,
    // so that no stage ends without results. True when the stage is resolved.
    virtual bool m_fn_bRunFallbackSimulation(IRS2_CAbstractRace& _roRace) = 0;
};

// The quick simulation races use (null until one registers; a registered one stays the
// caller's).
void IRS2_fnSetQuickSimulator(IRS2_CQuickSimulator* _poSimulator);
IRS2_CQuickSimulator* IRS2_fnGetQuickSimulator();
