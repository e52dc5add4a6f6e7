// What a day of training costs: the "Training" process's daily update (forms through the form
// services, load, planned percentage, the day's points and the twelve characteristics'
// points and levels) over a generated database of 3,000 riders; beside one pass that reads and
// writes the same 48 columns (value, points, maximum, exercise intensity) through the same
// kind of accessors, in the same run.
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "DatabaseText.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "manager/team/GameProcess_TrainingVab6.h"
#include "platform/TemporaryFolder.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int g_aiCaracBases[] = {61, 65, 69, 73, 77, 81, 85, 89, 93, 97, 101, 105};
constexpr int g_iNumCaracs = static_cast<int>(std::size(g_aiCaracBases));

// The riders' integer and float columns the daily update reads, besides the characteristics.
constexpr int g_aiIntColumns[] = {4, 9, 11, 19, 20, 21, 22, 33, 41, 42, 49, 55, 112, 118, 166};
constexpr int g_aiFloatColumns[] = {10, 111, 113, 114, 115, 116, 117, 122, 167, 169, 170};

// A database of riders 1..N in 20 computer teams and the player's team 1, written as text in
// a scratch folder and read back.
std::unique_ptr<DBS_CDatabaseData> fnNewDatabase(int _iNumRiders)
{
    const Plat_CTemporaryFolder oScratch("vzv-training-bench");
    if (!oScratch.m_fn_bIsMade())
        return nullptr;
    const std::filesystem::path oFolder = oScratch.m_fn_strGetPath();
    std::ofstream(oFolder / "_database.txt") << "78\tGAM_user\n27\tDYN_manager\n55\tDYN_team\n52\tDYN_staff\n"
                                                "22\tDYN_injury\n201\tSTA_training_exercise\n12\tDYN_cyclist\n";
    std::ofstream(oFolder / "GAM_user.txt") << "0:int\t11:int\t20:int\n_ID\t_fkIDteam\t_fkIDmanager\n1\t1\t1\n";
    std::ofstream(oFolder / "DYN_manager.txt") << "0:int\t13:int\n_IDmanager\t_gene_i_charac_0\n1\t7\n";
    std::ofstream oTeams(oFolder / "DYN_team.txt");
    oTeams << "0:int\t69:int\n_IDteam\t_fkIDuser\n";
    for (int iTeam = 1; iTeam <= 21; ++iTeam)
        oTeams << iTeam << "\t" << (iTeam == 1 ? 1 : 0) << "\n";
    oTeams.close();
    std::ofstream oStaff(oFolder / "DYN_staff.txt");
    oStaff << "0:int\t3:int\t4:int\t5:int\t6:int\n_IDstaff\t_f\t_s\t_c\t_n\n";
    for (int iTrainer = 1; iTrainer <= 40; ++iTrainer)
        oStaff << iTrainer << "\t" << 1 + iTrainer % 4 << "\t" << 1 + iTrainer % 5 << "\t4\t" << iTrainer % 8 << "\n";
    oStaff << "2018\t0\t0\t0\t0\n";
    oStaff.close();
    std::ofstream(oFolder / "DYN_injury.txt") << "0:int\t3:float\t6:int\t8:float\n_IDinjury\t_d\t_a\t_e\n";
    std::ofstream oExercises(oFolder / "STA_training_exercise.txt");
    oExercises << "0:int";
    for (int c = 1; c <= g_iNumCaracs; ++c)
        oExercises << "\t" << c << ":int";
    oExercises << "\n_ID";
    for (int c = 1; c <= g_iNumCaracs; ++c)
        oExercises << "\t_i" << c;
    oExercises << "\n";
    for (int e = 1; e <= 7; ++e)
    {
        oExercises << e;
        for (int c = 1; c <= g_iNumCaracs; ++c)
            oExercises << "\t" << (c + e) % 4;
        oExercises << "\n";
    }
    oExercises.close();

    std::ofstream oRiders(oFolder / "DYN_cyclist.txt");
    oRiders << "0:int\t3:string";
    for (const int iColumn : g_aiIntColumns)
        oRiders << "\t" << iColumn << ":int";
    for (const int iColumn : g_aiFloatColumns)
        oRiders << "\t" << iColumn << ":float";
    for (const int iBase : g_aiCaracBases)
        oRiders << "\t" << iBase << ":float\t" << iBase + 2 << ":float\t" << iBase + 3 << ":int";
    oRiders << "\n_IDcyclist\t_name";
    const int iNumColumns =
        static_cast<int>(std::size(g_aiIntColumns) + std::size(g_aiFloatColumns)) + 3 * g_iNumCaracs;
    for (int i = 0; i < iNumColumns; ++i)
        oRiders << "\t_c" << i;
    oRiders << "\n";
    std::mt19937 oRandom(56);
    std::uniform_int_distribution<int> oCarac(45, 84);
    std::uniform_int_distribution<int> oAge(19, 34);
    std::uniform_int_distribution<int> oClass(3, 8);
    std::uniform_int_distribution<int> oForm(20, 70);
    for (int iKey = 1; iKey <= _iNumRiders; ++iKey)
    {
        const int iAge = oAge(oRandom);
        const int iForm = oForm(oRandom);
        // team, class, race, state, leader type, specialisation, injury, exercise, age,
        // progress age, withdrawal, trainer, manual, points today, race days
        oRiders << iKey << "\tRider" << iKey << "\t" << 1 + iKey % 21 << "\t" << oClass(oRandom) << "\t0\t3\t"
                << (iKey % 3 == 0 ? 23 : 15) << "\t" << 1 + iKey % 22 << "\t0\t" << 1 + iKey % 7 << "\t" << iAge
                << "\t30\t0\t" << (iKey % 4 == 0 ? 2018 : 1 + iKey % 40) << "\t0\t0\t" << iKey % 60;
        // total, form, training form and maximum, race form and maximum, load, moral,
        // percentage, targets
        oRiders << "\t0\t" << iForm << "\t" << iForm << "\t80\t0\t10\t" << iKey % 3000 << "\t" << 40 + iKey % 60
                << "\t70\t60\t70";
        for (int j = 0; j < g_iNumCaracs; ++j)
            oRiders << "\t" << oCarac(oRandom) << "\t" << iKey % 300 << "\t85";
        oRiders << "\n";
    }
    oRiders.close();

    auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    std::string strError;
    const bool bRead = Vzdb_fnReadFolder(oFolder.string(), *poDatabase, &strError);
    return bRead ? std::move(poDatabase) : nullptr;
}

// Answers GetDatabase with the benchmark's database, and the current date, while it lives.
class CGameAnswers
{
public:
    explicit CGameAnswers(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
    {
        m_oDatabase.m_fn_vSetDelegate(this, &CGameAnswers::m_fn_poGet);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabase);
        m_oDate.m_fn_vSetDelegate(this, &CGameAnswers::m_fn_iGetDate);
        Reg_fnConnect(fn_poEvent_GetCurrentDate(), &m_oDate);
    }
    DBS_CDatabaseData* m_fn_poGet() const { return m_poDatabase; }
    int m_fn_iGetDate() const { return SystemTime::s_fn_iMakeTime(2007, 5, 2); }

private:
    DBS_CDatabaseData* m_poDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabase;
    Reg_CSlot<int()> m_oDate;
};

// The peer: the 48 columns of every rider read, and the points written, through accessors
// made once, by key as the daily update reaches them.
class CColumnPass
{
public:
    explicit CColumnPass(DBS_CDatabaseData* _poDatabase) : m_oKeys(_poDatabase, DYN_cyclist_IDcyclist)
    {
        for (int j = 0; j < g_iNumCaracs; ++j)
        {
            const int iBase = DYN_cyclist + g_aiCaracBases[j] - 0xFF;
            m_aoValue[j] = DBS_CAccessor(_poDatabase, iBase);
            m_aoPoints[j] = DBS_CAccessor(_poDatabase, iBase + 2);
            m_aoMax[j] = DBS_CAccessor(_poDatabase, iBase + 3);
            m_aoIntensity[j] = DBS_CAccessor(_poDatabase, STA_training_exercise + j + 1 - 0xFF);
        }
    }
    void m_fn_vRun()
    {
        const int iNumRiders = m_oKeys.GetNumRows();
        for (int i = 0; i < iNumRiders; ++i)
        {
            const int iCyclist = m_oKeys.iGet(EROW_Index, i);
            for (int j = 0; j < g_iNumCaracs; ++j)
            {
                const float fValue = m_aoValue[j].fGet(EROW_Key, iCyclist);
                const int iMax = m_aoMax[j].iGet(EROW_Key, iCyclist);
                const int iIntensity = m_aoIntensity[j].iGet(EROW_Key, 1 + iCyclist % 7);
                const float fPoints = m_aoPoints[j].fGet(EROW_Key, iCyclist);
                m_aoPoints[j].fSet(EROW_Key, iCyclist, fValue < static_cast<float>(iMax) ? fPoints + 0.1f * static_cast<float>(iIntensity) : 0.0f);
            }
        }
    }

private:
    DBS_CAccessor m_oKeys;
    DBS_CAccessor m_aoValue[g_iNumCaracs];
    DBS_CAccessor m_aoPoints[g_iNumCaracs];
    DBS_CAccessor m_aoMax[g_iNumCaracs];
    DBS_CAccessor m_aoIntensity[g_iNumCaracs];
};

} // namespace

static void BM_TrainingDayVersusColumnPass(benchmark::State& _roState)
{
    const int iNumRiders = static_cast<int>(_roState.range(0));
    auto poDatabase = fnNewDatabase(iNumRiders);
    if (poDatabase == nullptr)
    {
        _roState.SkipWithError("the generated database did not load");
        return;
    }
    const CGameAnswers oAnswers(poDatabase.get());
    GM2_CGameManager_Common oCommon;
    GM2_CGameProcess_TrainingVab6 oProcess;
    CColumnPass oPeer(poDatabase.get());
    const int iDate = SystemTime::s_fn_iMakeTime(2007, 5, 3);
    Bench_fnVersusPeer(
        _roState, [&] { oProcess.m_fn_vUpdateTraining(iDate, false); }, [&] { oPeer.m_fn_vRun(); });
    _roState.counters["riders"] = iNumRiders;
}
BENCHMARK(BM_TrainingDayVersusColumnPass)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
