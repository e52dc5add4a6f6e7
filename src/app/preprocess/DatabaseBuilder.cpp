// The database pre-process: its signals and the run order of its steps (each step is in the file
// of what it works on: riders, teams, texts, checksums, exports).
#include "app/preprocess/DatabaseBuilder.h"

#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "platform/Clock.h"

namespace {

using tdfnStep = void (DatabaseBuilder::*)();

struct SStep
{
    const char* m_szName;
    tdfnStep m_fnStep;
};

// The order matters: the error report of the data checks is emptied by the contracts' check
// and appended to by the three checks after it, and the short names are made from the
// surnames the divisions' step may have changed.
constexpr std::array<SStep, DatabaseBuilder::s_iNumSteps> g_aoSteps = {{
    {"m_fn_vSaveMd5", &DatabaseBuilder::m_fn_vSaveMd5},
    {"m_fn_vRandomizeTextureComposition", &DatabaseBuilder::m_fn_vRandomizeTextureComposition},
    {"m_fn_vCheckFormatted", &DatabaseBuilder::m_fn_vCheckFormatted},
    {"m_fn_vBuildDebugString", &DatabaseBuilder::m_fn_vBuildDebugString},
    {"m_fn_vFillEmptyStrings", &DatabaseBuilder::m_fn_vFillEmptyStrings},
    {"m_fn_vCleanUpInactiveRaces", &DatabaseBuilder::m_fn_vCleanUpInactiveRaces},
    {"m_fn_vDeleteInactiveTeams", &DatabaseBuilder::m_fn_vDeleteInactiveTeams},
    {"m_fn_vInitDivision", &DatabaseBuilder::m_fn_vInitDivision},
    {"m_fn_vInitTeamCyclistRank", &DatabaseBuilder::m_fn_vInitTeamCyclistRank},
    {"m_fn_vGenerateMiniShirts", &DatabaseBuilder::m_fn_vGenerateMiniShirts},
    {"m_fn_vCheckCountry", &DatabaseBuilder::m_fn_vCheckCountry},
    {"m_fn_vNormalizeProbabilityLists", &DatabaseBuilder::m_fn_vNormalizeProbabilityLists},
    {"m_fn_vInitLicence", &DatabaseBuilder::m_fn_vInitLicence},
    {"m_fn_vInitEquipmentSelection", &DatabaseBuilder::m_fn_vInitEquipmentSelection},
    {"m_fn_vInitAge", &DatabaseBuilder::m_fn_vInitAge},
    {"m_fn_vCreateCyclistFirstLastName", &DatabaseBuilder::m_fn_vCreateCyclistFirstLastName},
    {"m_fn_vCheckTeamRaceParticipation", &DatabaseBuilder::m_fn_vCheckTeamRaceParticipation},
    {"m_fn_vFillDefaultStages", &DatabaseBuilder::m_fn_vFillDefaultStages},
    {"m_fn_vInitRaces", &DatabaseBuilder::m_fn_vInitRaces},
    {"m_fn_vInitInscriptions", &DatabaseBuilder::m_fn_vInitInscriptions},
    {"m_fn_vInitCyclistsContracts", &DatabaseBuilder::m_fn_vInitCyclistsContracts},
    {"m_fn_vInitTeamsBudget", &DatabaseBuilder::m_fn_vInitTeamsBudget},
    {"m_fn_vCheckCyclistsContract", &DatabaseBuilder::m_fn_vCheckCyclistsContract},
    {"m_fn_vCheckStageLinkedToRace", &DatabaseBuilder::m_fn_vCheckStageLinkedToRace},
    {"m_fn_vCheckStageName", &DatabaseBuilder::m_fn_vCheckStageName},
    {"m_fn_vCheckCyclistsPotential", &DatabaseBuilder::m_fn_vCheckCyclistsPotential},
    {"m_fn_vCheckStages", &DatabaseBuilder::m_fn_vCheckStages},
}};

} // namespace

const std::array<const char*, DatabaseBuilder::s_iNumSteps>& DatabaseBuilder::s_fn_raszGetStepNames()
{
    static const std::array<const char*, s_iNumSteps> s_aszNames = [] {
        std::array<const char*, s_iNumSteps> aszNames{};
        for (std::size_t i = 0; i < g_aoSteps.size(); ++i)
            aszNames[i] = g_aoSteps[i].m_szName;
        return aszNames;
    }();
    return s_aszNames;
}

DatabaseBuilder::DatabaseBuilder(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
{
    // Connected after the common services: while another answer exists, these come last.
    m_oDatabaseSlot.m_fn_vSetDelegate(this, &DatabaseBuilder::m_fn_poGetDatabase);
    m_oCurrentYearSlot.m_fn_vSetDelegate(this, &DatabaseBuilder::m_fn_iGetCurrentYear);
    Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabaseSlot);
    Reg_fnConnect(fn_poEvent_GetCurrentYear(), &m_oCurrentYearSlot);
}

int DatabaseBuilder::m_fn_iGetCurrentYear() const
{
    DBS_CAccessor oYear(m_poDatabase, GAM_config_gene_i_year);
    return oYear.GetNumRows() > 0 ? oYear.iGet(EROW_Index, 0) : 0;
}

void DatabaseBuilder::m_fn_vRun()
{
    for (std::size_t i = 0; i < g_aoSteps.size(); ++i)
    {
        const std::uint32_t uiStart = Plat_fnGetTimeMs();
        (this->*g_aoSteps[i].m_fnStep)();
        m_auiStepMs[i] = Plat_fnGetTimeMs() - uiStart;
        Log_fnPrintf("PreProcess::time::\"%s\": %d\n", g_aoSteps[i].m_szName, static_cast<int>(m_auiStepMs[i] / 1000));
    }
}
