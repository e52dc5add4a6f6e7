// The process hooks of the modes: the classification processes and the leader steps.
#include "manager/modes/ProcessHooks.h"

#include "core/basic/Assert.h"
#include "manager/results/results/GameProcess_ClassifPalmares.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "manager/season/GameProcess_FindLeaderTypes.h"
#include "manager/season/GameProcess_ProgramLeader.h"

namespace {

// Gives the manager base a table of four function pointers: two create processes, and two run one
// step on a process handed over as its base type. Each step casts down to the concrete class and
// calls it only if the cast succeeds; otherwise the check gets a message naming the process and
// the step is skipped.
void fnAssignLeaderTypes(GM2_CGameProcess& _roProcess)
{
    auto* poProcess = dynamic_cast<GM2_CGameProcess_FindLeaderTypes*>(&_roProcess);
    if (VZ_CHECK(poProcess != nullptr, "\"Find Leader Types\" is not the leader-type process"))
        poProcess->m_fn_vAssignLeaderTypes();
}

void fnMakeProgramsAtDate(GM2_CGameProcess& _roProcess)
{
    auto* poProcess = dynamic_cast<GM2_CGameProcess_ProgramLeader*>(&_roProcess);
    if (VZ_CHECK(poProcess != nullptr, "\"Program Leader\" is not the leader-programme process"))
        poProcess->m_fn_vMakeProgramsAtDate();
}

} // namespace

const GM2_SProcessHooks& GM2_fnGetProcessHooks()
{
    // The initialisers are positional, so their order must follow the fields of GM2_SProcessHooks.
    // The last two have the same signature, so the compiler would accept them swapped, and both
    // casts would then fail at run time. The table is built on the first call and shared by all
    // callers.
    static const GM2_SProcessHooks s_oHooks = {
        &GM2_fnNewProcess<GM2_CGameProcess_Classification>,
        &GM2_fnNewProcess<GM2_CGameProcess_ClassifPalmares>,
        &fnAssignLeaderTypes,
        &fnMakeProgramsAtDate,
    };
    return s_oHooks;
}
