// What the invitation states cost: 600 state writes (30 races of 20 teams) through the
// manager's service, which finds each team-race row by a search over the rows sorted by race
// and team, on a table of 2,000 rows; beside the same writes found by scanning every row.
#include "core/basic/Assert.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "DatabaseText.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/modes/GameManagerFactory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int g_iNumTeams = 20;
constexpr int g_iNumRaces = 100; // 2,000 rows
constexpr int g_iWrittenRaces = 30;

// The participation fixture with a team-race row for every race and team.
std::unique_ptr<DBS_CDatabaseData> fnNewDatabase()
{
    auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    std::string strError;
    if (!Vzdb_fnReadFolder(VZV_MANAGER_FIXTURES "/participation", *poDatabase, &strError))
        return nullptr;
    DBS_CAccessor oTeamRace(poDatabase.get(), DYN_team_race_fkIDteam);
    oTeamRace.DeleteAllRows();
    DBS_CAccessor oRace(poDatabase.get(), DYN_team_race_fkIDrace);
    for (int iRace = 1; iRace <= g_iNumRaces; ++iRace)
        for (int iTeam = 1; iTeam <= g_iNumTeams; ++iTeam)
        {
            const int iRow = oTeamRace.AddRow(EROW_Key, 0);
            oTeamRace.iSet(EROW_Key, iRow, iTeam);
            oRace.iSet(EROW_Key, iRow, iRace);
        }
    return poDatabase;
}

// The checks would read teams and races the fixture does not hold: the cost measured is the
// lookup and the write.
class CAssertionsOff
{
public:
    CAssertionsOff() : m_iAssert(Assert_aiMode[Assert_eType_Assert]), m_iWarning(Assert_aiMode[Assert_eType_Warning])
    {
        Assert_aiMode[Assert_eType_Assert] = 0;
        Assert_aiMode[Assert_eType_Warning] = 0;
    }
    ~CAssertionsOff()
    {
        Assert_aiMode[Assert_eType_Assert] = m_iAssert;
        Assert_aiMode[Assert_eType_Warning] = m_iWarning;
    }

private:
    int m_iAssert;
    int m_iWarning;
};

} // namespace

static void BM_SetInvitationStateSortedSearch(benchmark::State& _roState)
{
    const CAssertionsOff oOff;
    auto poDatabase = fnNewDatabase();
    if (poDatabase == nullptr)
    {
        _roState.SkipWithError("no fixture");
        return;
    }
    auto poManager = GM2_fnNewGameManager(2, poDatabase.get());
    int iState = 0;
    for (auto _ : _roState)
    {
        ++iState;
        for (int iRace = 1; iRace <= g_iWrittenRaces; ++iRace)
            for (int iTeam = 1; iTeam <= g_iNumTeams; ++iTeam)
                RegFire3(SetInvitationState(), iTeam, iRace, iState);
    }
    benchmark::DoNotOptimize(RegFire2(GetInvitationState(), 1, 1));
    _roState.SetItemsProcessed(_roState.iterations() * g_iWrittenRaces * g_iNumTeams);
}
BENCHMARK(BM_SetInvitationStateSortedSearch)->Unit(benchmark::kMillisecond);

static void BM_SetInvitationStateLinearScan(benchmark::State& _roState)
{
    auto poDatabase = fnNewDatabase();
    if (poDatabase == nullptr)
    {
        _roState.SkipWithError("no fixture");
        return;
    }
    DBS_CAccessor oTeam(poDatabase.get(), DYN_team_race_fkIDteam);
    DBS_CAccessor oRace(poDatabase.get(), DYN_team_race_fkIDrace);
    DBS_CAccessor oState(poDatabase.get(), DYN_team_race_fkIDinvitation_state);
    const int iNumRows = oTeam.GetNumRows();
    int iState = 0;
    for (auto _ : _roState)
    {
        ++iState;
        for (int iRace = 1; iRace <= g_iWrittenRaces; ++iRace)
            for (int iTeam = 1; iTeam <= g_iNumTeams; ++iTeam)
                for (int i = 0; i < iNumRows; ++i)
                    if (oRace.iGet(EROW_Index, i) == iRace && oTeam.iGet(EROW_Index, i) == iTeam)
                    {
                        oState.iSet(EROW_Index, i, iState);
                        break;
                    }
    }
    _roState.SetItemsProcessed(_roState.iterations() * g_iWrittenRaces * g_iNumTeams);
}
BENCHMARK(BM_SetInvitationStateLinearScan)->Unit(benchmark::kMillisecond);
