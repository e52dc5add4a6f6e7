// The race server's natives.
#include "natives/race/RaceLibrary.h"

#include "race/server/kinds/AbstractRace.h"
#include "race/server/events/TutorialMission.h"

namespace {

IRS2_CAbstractRace* fnRace(void* _pContext)
{
    return _pContext != nullptr ? static_cast<IRS2_Library*>(_pContext)->m_fn_poGetRace() : nullptr;
}

// "IRS_SaveScenarioInfos" (scenario name): writes the race's riders as the tutorial scenario of
// that name; the race refuses a name that does not name a file of the tutorial folder.
VM_NATIVE(fnSaveScenarioInfos)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    poRace->m_fn_vSaveScenarioInfos(oArgs.m_fn_szGetText(0));
    return true;
}

// "IRS_RestartMission" (): the tutorial mission loads its scenario again. Outside the tutorial
// the race reports that it has no mission, and nothing else happens.
VM_NATIVE(fnRestartMission)
{
    IRS2_CAbstractRace* poRace = fnRace(_pContext);
    if (poRace == nullptr)
        return true;
    if (IRS2_CTutorialMission* poMission = poRace->m_fn_poGetTutorialMission())
        poMission->m_fn_vLoadScenario();
    return true;
}

// ---- The table, in registration order ------------------------------------------------------

constexpr VM_SNative g_aoNatives[] = {
    {"IRS_SaveScenarioInfos", fnSaveScenarioInfos, 1},
    {"IRS_RestartMission", fnRestartMission, 0},
};

} // namespace

IRS2_Library::IRS2_Library(VM_CParser* _poParser)
{
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, g_aoNatives);
}

std::span<const VM_SNative> IRS2_Library::s_fn_aoGetNatives()
{
    return g_aoNatives;
}
