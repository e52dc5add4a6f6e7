// The season grade: the table of rank differences, then the process's start, inter-season and
// year change over the riders of the fixture.
#include "manager/results/evolution/GameProcess_SeasonQuality.h"

#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Answers the ranking by division as the manager would, with set ranks for riders 1 to 3:
// UCI 40th, 4th and 3rd, each 10th by potential; rider 4 is left out of the UCI ranking and
// 7th by potential. Records the ranking columns it was asked for.
class CRanksAnswer
{
public:
    explicit CRanksAnswer(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CRanksAnswer::m_fn_iRank);
        Reg_fnConnect(fn_poEvent_ComputeCyclistRanksByDivision(), &m_oSlot);
    }
    int m_fn_iRank(const char* _szScore, const char* _szRank)
    {
        m_astrCalls.push_back(std::string(_szScore) + " " + _szRank);
        const bool bUCI = std::strcmp(_szRank, "rank_i_UCI") == 0;
        DBS_CAccessor oRank(m_poDatabase, bUCI ? DYN_cyclist_rank_i_UCI : DYN_cyclist_local_temp_sort);
        const int aiUCI[] = {40, 4, 3};
        for (int iCyclist = 1; iCyclist <= 3; ++iCyclist)
            oRank.iSet(EROW_Key, iCyclist, bUCI ? aiUCI[iCyclist - 1] : 10);
        if (!bUCI)
            oRank.iSet(EROW_Key, 4, 7);
        return 0;
    }

    std::vector<std::string> m_astrCalls;

private:
    DBS_CDatabaseData* m_poDatabase;
    Reg_CSlot<int(const char*, const char*)> m_oSlot;
};

std::vector<int> fnGrades(DBS_CDatabaseData* _poDatabase, int _iColumn)
{
    DBS_CAccessor oGrade(_poDatabase, _iColumn);
    std::vector<int> aiGrades;
    for (int iCyclist = 1; iCyclist <= 4; ++iCyclist)
        aiGrades.push_back(oGrade.iGet(EROW_Key, iCyclist));
    return aiGrades;
}

} // namespace

TEST(SeasonQuality, TheRankAgainstThePotentialGivesTheGrade)
{
    const struct
    {
        int m_iUCIRank;
        int m_iPotentialRank;
        int m_iQuality;
    } aCases[] = {
        {40, 10, 1}, {30, 10, 1}, {29, 10, 2}, {16, 10, 2}, {15, 10, 3}, {10, 10, 3}, {5, 10, 3},
        {4, 10, 4},  {3, 10, 5},  {1, 50, 5},  {-1, 10, 3}, {40, -1, 3}, {-1, -1, 3},
    };
    for (const auto& roCase : aCases)
        EXPECT_EQ(GM2_CGameProcess_SeasonQuality::m_fn_iQuality(roCase.m_iUCIRank, roCase.m_iPotentialRank),
                  roCase.m_iQuality)
            << roCase.m_iUCIRank << " " << roCase.m_iPotentialRank;
}

TEST(SeasonQuality, AGameStartsTheSeasonAt3AndKeepsALastSeasonAlreadyGraded)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
    CDatabaseAnswer oDatabase(poDatabase);
    GM2_CGameProcess_SeasonQuality oProcess;
    oProcess.m_fn_vOnInit();
    EXPECT_EQ(fnGrades(poDatabase.get(), DYN_cyclist_fkIDseason_quality_last_year), (std::vector<int>{3, 2, 5, 3}));
    EXPECT_EQ(fnGrades(poDatabase.get(), DYN_cyclist_fkIDseason_quality), (std::vector<int>{3, 3, 3, 3}));
}

TEST(SeasonQuality, TheInterSeasonGradesTheSeasonAndTheYearChangeMovesTheGrade)
{
    LogCapture oLog;
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
    CDatabaseAnswer oDatabase(poDatabase);
    CRanksAnswer oRanks(poDatabase.get());
    GM2_CGameProcess_SeasonQuality oProcess;
    oProcess.m_fn_vOnInit();
    oProcess.m_fn_vOnInterSeason();
    EXPECT_EQ(oRanks.m_astrCalls,
              (std::vector<std::string>{"score_f_UCI rank_i_UCI", "value_f_potentiel_total local_temp_sort"}));
    // Rider 4, left out of the UCI ranking, keeps the -1 the ranking starts from.
    EXPECT_EQ(fnGrades(poDatabase.get(), DYN_cyclist_fkIDseason_quality), (std::vector<int>{1, 4, 5, 3}));
    EXPECT_EQ(fnGrades(poDatabase.get(), DYN_cyclist_fkIDseason_quality_last_year), (std::vector<int>{3, 2, 5, 3}));

    oProcess.m_fn_vOnYearTurn(SystemTime());
    EXPECT_EQ(fnGrades(poDatabase.get(), DYN_cyclist_fkIDseason_quality_last_year), (std::vector<int>{1, 4, 5, 3}));
    EXPECT_EQ(fnGrades(poDatabase.get(), DYN_cyclist_fkIDseason_quality), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();
}
