// The race's side of the quick simulation: the registered simulator, and the race members
// that ask it whether it covers the race and to resolve it.
#include "race/server/kinds/QuickSimulator.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"

namespace {

// Resolves a race without showing it, through one simulator pointer shared by all races in the
// process. The simulator has to be registered before a race asks it anything. A race first asks
// whether it is covered, then runs the simulation, and turns to the fallback if no outcome was
// recorded.
IRS2_CQuickSimulator* g_poQuickSimulator = nullptr;

} // namespace

void IRS2_fnSetQuickSimulator(IRS2_CQuickSimulator* _poSimulator)
{
    // Only the pointer is kept and nothing is deleted here, so the simulator must outlive its
    // registration.
    g_poQuickSimulator = _poSimulator;
}

IRS2_CQuickSimulator* IRS2_fnGetQuickSimulator()
{
    return g_poQuickSimulator;
}

bool IRS2_CAbstractRace::m_fn_bCanQuickSimulate()
{
    if (!VZ_CHECK(g_poQuickSimulator != nullptr, "no quick simulation registered"))
        return false;
    return g_poQuickSimulator->m_fn_bCanQuickSimulate(*this);
}

bool IRS2_CAbstractRace::m_fn_vRunQuickSimulation()
{
    if (!VZ_CHECK(g_poQuickSimulator != nullptr, "no quick simulation registered"))
        return false;
    return g_poQuickSimulator->m_fn_bRunQuickSimulation(*this);
}

// The arrival is the last checkpoint: with three checkpoints it is sprint index 2. Returns -1 when
// there is no checkpoint, cyclist or sprint to record on.
int IRS2_CAbstractRace::m_fn_iRecordArrival(IRS2_CAbstractCyclist* _poCyclist, int _iTime)
{
    const int iNumCheckpoints = m_fn_iGetNumCheckpoints();
    if (iNumCheckpoints < 1 || _poCyclist == nullptr)
        return -1;
    IRS2_CSprint* poArrival = m_oSprintList.m_fn_poGetSprint(iNumCheckpoints - 1);
    if (poArrival == nullptr)
        return -1;
    return poArrival->m_fn_iRecordCyclist(_poCyclist, _poCyclist->m_fn_iGetID(), _iTime);
}

void IRS2_CAbstractRace::m_fn_vResolveWithoutView()
{
    // Stays false both when the simulator declines the race and when its run reports failure, so
    // either case leads to the fallback.
    bool bRecorded = false;
    if (m_fn_bCanQuickSimulate())
    {
        Log_fnPrintf("[server] starting quick simulation...\n");
        bRecorded = m_fn_vRunQuickSimulation();
        Log_fnPrintf("\tok!\n");
    }
    else
        Log_fnPrintf("\tquick simulation failed \n");
    // A stage the quick simulation did not resolve still gets its results.
    if (!bRecorded && g_poQuickSimulator != nullptr)
    {
        Log_fnPrintf("[server] error: stage %d has no quick simulation outcome, a case-line simulator resolves it\n",
                     m_iStageID);
        g_poQuickSimulator->m_fn_bRunFallbackSimulation(*this);
    }
    // Comes last, once the simulators have finished with the race, and applies whichever branch
    // was taken.
    m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
}
