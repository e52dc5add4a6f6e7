// What the 10 November creation pass of the search lists costs on a generated league of 40
// teams and 1,000 riders (the same league the transfer tests generate): every computer team
// builds its plan, weighs every rider free or under contract and writes its lists. Each
// iteration starts from the league without lists; the counters give the pass's time against
// its limit of 2 s (limit_ratio below 1.0: within the limit) and the lists written.
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/transfer/GameProcess_Transfer_IA.h"
#include "platform/TemporaryFolder.h"
#include "TransferLeague.h"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

namespace {

constexpr double g_dLimitSeconds = 2.0;

// The game's answers the pass asks for, while it lives.
class CTransferAnswers
{
public:
    explicit CTransferAnswers(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
    {
        m_oDatabase.m_fn_vSetDelegate(this, &CTransferAnswers::m_fn_poGet);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabase);
        m_oDate.m_fn_vSetDelegate(this, &CTransferAnswers::m_fn_iGetDate);
        Reg_fnConnect(fn_poEvent_GetCurrentDate(), &m_oDate);
        m_oYear.m_fn_vSetDelegate(this, &CTransferAnswers::m_fn_iGetYear);
        Reg_fnConnect(fn_poEvent_GetCurrentYear(), &m_oYear);
        m_oHuman.m_fn_vSetDelegate(this, &CTransferAnswers::m_fn_iIsHuman);
        Reg_fnConnect(fn_poEvent_IsHumanTeam(), &m_oHuman);
        m_oSeasonEnd.m_fn_vSetDelegate(this, &CTransferAnswers::m_fn_iIsAfterSeasonEnd);
        Reg_fnConnect(fn_poEvent_IsAfterSeasonEnd(), &m_oSeasonEnd);
    }
    DBS_CDatabaseData* m_fn_poGet() const { return m_poDatabase; }
    int m_fn_iGetDate() const { return SystemTime::s_fn_iMakeTime(g_iLeagueYear, 11, 9); }
    int m_fn_iGetYear() const { return g_iLeagueYear; }
    int m_fn_iIsHuman(int _iTeam) const { return _iTeam == g_iLeaguePlayerTeam ? 1 : 0; }
    int m_fn_iIsAfterSeasonEnd(int _iDate) const
    {
        return _iDate >= SystemTime::s_fn_iMakeTime(g_iLeagueYear, 10, 20) ? 1 : 0;
    }

private:
    DBS_CDatabaseData* m_poDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabase;
    Reg_CSlot<int()> m_oDate;
    Reg_CSlot<int()> m_oYear;
    Reg_CSlot<int(int)> m_oHuman;
    Reg_CSlot<int(int)> m_oSeasonEnd;
};

double fnThreadSeconds()
{
    timespec oTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &oTime);
    return static_cast<double>(oTime.tv_sec) + 1e-9 * static_cast<double>(oTime.tv_nsec);
}

} // namespace

static void BM_TransferCreationPassNovember(benchmark::State& _roState)
{
    STransferLeague oLeague;
    oLeague.m_iNumTeams = static_cast<int>(_roState.range(0));
    oLeague.m_iNumRiders = static_cast<int>(_roState.range(1));
    std::string strError;
    std::unique_ptr<DBS_CDatabaseData> poDatabase;
    {
        const Plat_CTemporaryFolder oScratch("vzv-transfer-bench");
        if (oScratch.m_fn_bIsMade())
            poDatabase = fnNewTransferLeague(oScratch.m_fn_strGetPath(), oLeague, &strError);
        else
            strError = oScratch.m_fn_strGetError();
    }
    if (poDatabase == nullptr)
    {
        _roState.SkipWithError(("the generated league did not load: " + strError).c_str());
        return;
    }
    const CTransferAnswers oAnswers(poDatabase.get());
    const int iDate = SystemTime::s_fn_iMakeTime(g_iLeagueYear, 11, 10);
    double dTotal = 0.0;
    int iLists = 0;
    for (auto _ : _roState)
    {
        for (int iKeyColumn : {DYN_search_list_IDsearch_list, DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist,
                               DYN_transfer_team_to_team_IDtransfer_team_to_team})
            DBS_CAccessor(poDatabase.get(), iKeyColumn).DeleteAllRows();
        const double dStart = fnThreadSeconds();
        GM2_CGameProcess_Transfer_IA::m_fn_vCreateSearchLists(iDate, false, false, false);
        const double dSeconds = fnThreadSeconds() - dStart;
        _roState.SetIterationTime(dSeconds);
        dTotal += dSeconds;
        iLists = DBS_CAccessor(poDatabase.get(), DYN_search_list_IDsearch_list).GetNumRows();
    }
    const double dMean = _roState.iterations() > 0 ? dTotal / static_cast<double>(_roState.iterations()) : 0.0;
    _roState.counters["limit_ratio"] = dMean / g_dLimitSeconds;
    _roState.counters["lists"] = iLists;
}
BENCHMARK(BM_TransferCreationPassNovember)->Args({40, 1000})->UseManualTime()->Unit(benchmark::kMillisecond);
