// A career over several years on the installation's world databases, one seed a case: the
// world holds up (its riders under contract, its size), the teams' budgets move both ways at
// each inter-season and never stay in the red for long, teams change division, the seasons
// are graded, the player's team (played as one who only goes on, his transfers made by the
// market's rules) keeps a race's riders on every day of every year, the young riders arrive at
// their ages, and no report comes back every year but those the rules want (the README's known
// reports); every year, no two riders share a full name; the mountain stages won from a
// breakaway go to the field's best climbers over the career. The sanitizer build plays the first 45
// days of one seed, the plausibility build (VZV_FULL_GAMES) five years of three;
// VZV_RESULT_SEEDS="<first> <count>" plays other seeds; VZV_BREAK_VERBOSE prints each year's turn
// and each mountain breakaway's first riders (tests/game/StageOutcome.h).
#include "GameInstallation.h"
#include "StageOutcome.h"
#include "game/HeadlessGame.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/team/GameProcess_Finance.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

#ifdef VZV_FULL_GAMES
constexpr int g_iCareerTestYears = 5;
constexpr int g_iCareerTestDays = -1;
const std::uint32_t g_auiCareerTestSeeds[] = {1, 3, 7};
#else
constexpr int g_iCareerTestYears = 1;
constexpr int g_iCareerTestDays = 45;
const std::uint32_t g_auiCareerTestSeeds[] = {3};
#endif

// The riders a race needs of a team: a full roster.
constexpr int g_iCareerRoster = 9;
// The most weeks in a row a team may end in the red.
constexpr int g_iMostWeeksInTheRed = 8;
// The inter-season's day.
constexpr int g_iInterSeasonMonth = 10;
constexpr int g_iInterSeasonDay = 15;
// The ages of the yearly young riders: drawn 18 to 21, a year less for one born on 1 January,
// a year more stored for one born on 1 November.
constexpr int g_iYoungestArrival = 17;
constexpr int g_iOldestArrival = 22;

// The reports the rules want, which a year may always give (README, "Known reports"), by the
// start of their folded text.
const char* const g_aszKnownCareerReports[] = {
    // A race for the riders of one country takes every team that has one: with the world's 34
    // teams, more than the 24 its check expects.
    "not a valid number of teams in race",
    // A rider's experience level reached his potential: a note, once for each rider.
    "Note: potentiel maximal atteint par",
    // A rider placed in an orientation whose rank among the riders still racing has since
    // fallen past its maximum: the table takes him all the same; once for each rider and status.
    "@ est rajout\xe9 \xe0 l'orientation mais son rang est trop grand",
    // No race programme fits a leader: one is drawn, as the rule says.
    "Aucun programme ne convient pour le cycliste",
    // A contract with a relegation clause void at the inter-season, as the rule announces it.
    "CAS DE RELEGATION !!! Youpi !",
    // A rider entered in a race while another still holds him (stage races whose days overlap).
    "cyclist already register in another race",
    // A team's orientation without a leader at the year turn, for which it makes an offer.
    "A\xef" "e, il manque un leader pour l'\xe9" "quipe",
};

// The reports of the run log by their text, counted by career year: every name of a rider or a
// team the database holds read as "@", every number (sign and decimals too) as "#", so that one
// report about other riders or other figures is the same text.
class SCareerReports : public Log_CHook
{
public:
    explicit SCareerReports(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase) { m_poPrevious = Log_fnSetHook(this); }
    ~SCareerReports() override { Log_fnSetHook(m_poPrevious); }

    void m_fn_vFilter(std::string_view _oText) override
    {
        static constexpr std::string_view s_oMark = "ASSERT ! ";
        const std::size_t uiMark = _oText.find(s_oMark);
        if (uiMark == std::string_view::npos)
            return;
        std::string_view oReport = _oText.substr(uiMark + s_oMark.size());
        const std::size_t uiCondition = oReport.rfind(" (");
        if (uiCondition != std::string_view::npos)
            oReport = oReport.substr(0, uiCondition);
        oReport = oReport.substr(0, std::min(oReport.find('\n'), oReport.find('\r')));
        ++m_mapmapiByYear[m_iYear][m_fn_strFold(std::string(oReport))];
    }
    bool m_fn_bConsumed() const override { return false; }

    std::string m_fn_strFold(std::string _strText)
    {
        m_fn_vReadNames();
        for (const std::string& roName : m_astrNames)
            for (std::size_t uiAt = _strText.find(roName); uiAt != std::string::npos; uiAt = _strText.find(roName, uiAt + 1))
                _strText.replace(uiAt, roName.size(), "@");
        std::string strFolded;
        for (std::size_t i = 0; i < _strText.size(); ++i)
        {
            const char c = _strText[i];
            const bool bDigit = std::isdigit(static_cast<unsigned char>(c)) != 0;
            const bool bNext = i + 1 < _strText.size() && std::isdigit(static_cast<unsigned char>(_strText[i + 1])) != 0;
            const bool bInNumber = !strFolded.empty() && strFolded.back() == '#';
            if (bDigit || ((c == '.' || c == ',') && bInNumber && bNext) || (c == '-' && bNext))
            {
                if (!bInNumber)
                    strFolded += '#';
            }
            else
                strFolded += c;
        }
        return strFolded;
    }

    int m_iYear = 0;
    std::map<int, std::map<std::string, int>> m_mapmapiByYear;

private:
    // The names of the riders and the teams, longest first (so that a full name goes before the
    // last name it holds), read again when riders come or go.
    void m_fn_vReadNames()
    {
        if (m_poDatabase == nullptr)
            return;
        const int iRiders = DBS_CAccessor(m_poDatabase, DYN_cyclist_IDcyclist).GetNumRows();
        if (iRiders == m_iNamedRiders)
            return;
        m_iNamedRiders = iRiders;
        std::set<std::string> setstrNames(m_astrNames.begin(), m_astrNames.end());
        for (int iColumn : {DYN_cyclist_gene_sz_shortname, DYN_cyclist_gene_sz_lastname, DYN_cyclist_gene_sz_firstname,
                            DYN_team_gene_sz_name})
        {
            DBS_CAccessor oName(m_poDatabase, iColumn);
            for (int i = 0; i < oName.GetNumRows(); ++i)
            {
                const std::string strName = oName.szGet(EROW_Index, i);
                // Names of a letter or two stand in ordinary words too.
                if (strName.size() > 2)
                    setstrNames.insert(strName);
            }
        }
        m_astrNames.assign(setstrNames.begin(), setstrNames.end());
        std::stable_sort(m_astrNames.begin(), m_astrNames.end(),
                         [](const std::string& _roA, const std::string& _roB) { return _roA.size() > _roB.size(); });
    }

    DBS_CDatabaseData* m_poDatabase = nullptr;
    int m_iNamedRiders = -1;
    std::vector<std::string> m_astrNames;
    Log_CHook* m_poPrevious = nullptr;
};

// What a year's world looks like to a player who reads its names: the full names two riders or
// more share.
struct SYearNames
{
    std::vector<std::string> m_vstrSharedNames;
};

SYearNames fnReadYearNames(DBS_CDatabaseData* _poDatabase)
{
    SYearNames oYear;
    std::map<std::string, int> mapNames;
    DBS_CAccessor oFirst(_poDatabase, DYN_cyclist_gene_sz_firstname);
    DBS_CAccessor oLast(_poDatabase, DYN_cyclist_gene_sz_lastname);
    for (int i = 0; i < oFirst.GetNumRows(); ++i)
        if (++mapNames[std::string(oFirst.szGet(EROW_Index, i)) + " " + oLast.szGet(EROW_Index, i)] == 2)
            oYear.m_vstrSharedNames.push_back(std::string(oFirst.szGet(EROW_Index, i)) + " " + oLast.szGet(EROW_Index, i));
    return oYear;
}

// The seeds the plausibility runs play: the test's, or VZV_RESULT_SEEDS="<first> <count>".
std::vector<std::uint32_t> fnCareerSeeds()
{
    std::vector<std::uint32_t> auiSeeds(std::begin(g_auiCareerTestSeeds), std::end(g_auiCareerTestSeeds));
    const char* szSeeds = std::getenv("VZV_RESULT_SEEDS");
    unsigned int uiFirst = 0;
    int iCount = 0;
    if (szSeeds != nullptr && std::sscanf(szSeeds, "%u %d", &uiFirst, &iCount) == 2 && iCount > 0)
    {
        auiSeeds.clear();
        for (int i = 0; i < iCount; ++i)
            auiSeeds.push_back(uiFirst + static_cast<std::uint32_t>(i));
    }
    return auiSeeds;
}

class HeadlessCareerTest : public ::testing::TestWithParam<std::uint32_t>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded()); }

    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(&m_oDatabase, _iColumn).iGet(EROW_Key, _iKey); }

    std::set<int> m_fn_setiRiders()
    {
        DBS_CAccessor oKey(&m_oDatabase, DYN_cyclist_IDcyclist);
        std::set<int> setiKeys;
        for (int i = 0; i < oKey.GetNumRows(); ++i)
            setiKeys.insert(oKey.iGet(EROW_Index, i));
        return setiKeys;
    }

    // The teams that race for themselves.
    std::vector<int> m_fn_aiClubTeams()
    {
        DBS_CAccessor oNational(&m_oDatabase, DYN_team_gene_b_national);
        std::vector<int> aiTeams;
        for (int i = 0; i < oNational.GetNumRows(); ++i)
        {
            const int iTeam = oNational.GetRow(i, EROW_Index, EROW_Key);
            if (oNational.iGet(EROW_Index, i) == 0 && iTeam != DYN_team_LOOSER_TEAM && iTeam != DYN_team_YOUNG_FREE_RIDERS)
                aiTeams.push_back(iTeam);
        }
        return aiTeams;
    }

    std::map<int, float> m_fn_mapfBudgets()
    {
        std::map<int, float> mapfBudgets;
        for (int iTeam : m_fn_aiClubTeams())
            mapfBudgets[iTeam] = DBS_CAccessor(&m_oDatabase, DYN_team_finan_f_budget).fGet(EROW_Key, iTeam);
        return mapfBudgets;
    }

    // The new riders of a batch made in the year: young riders of the pool, of the ages their
    // rule draws, born in that year's terms. Empty when they are; else the first fault.
    // New riders are made with their age on 1 January of _iYear; with _iMonth and _iMonthDay, the
    // days up to that date have been turned since, and a birthday among them has aged its rider.
    std::string m_fn_strCheckArrivals(const std::set<int>& _setiBefore, int _iYear, int _iMonth = 0, int _iMonthDay = 0)
    {
        for (int iRider : m_fn_setiRiders())
        {
            if (_setiBefore.count(iRider) != 0)
                continue;
            if (m_fn_iGet(DYN_cyclist_fkIDteam, iRider) != DYN_team_YOUNG_FREE_RIDERS)
                return Basic_fnFormat("new rider %d is not in the young riders' pool", iRider);
            const int iAge = m_fn_iGet(DYN_cyclist_gene_i_age, iRider);
            if (iAge < g_iYoungestArrival || iAge > g_iOldestArrival)
                return Basic_fnFormat("new rider %d arrives at %d", iRider, iAge);
            const int iDay = m_fn_iGet(DYN_cyclist_gene_i_birth_day, iRider);
            const int iMonth = m_fn_iGet(DYN_cyclist_gene_i_birth_month, iRider);
            // Births on 1 January and 1 November shift the age by their rule.
            if (iDay == 1 && (iMonth == 1 || iMonth == 11))
                continue;
            const int iBirthYear = m_fn_iGet(DYN_cyclist_gene_i_birth_year, iRider);
            const bool bBirthdayTurned = iMonth < _iMonth || (iMonth == _iMonth && iDay <= _iMonthDay);
            if (iBirthYear != _iYear - iAge - (bBirthdayTurned ? 0 : 1))
                return Basic_fnFormat("new rider %d of %d, aged %d, is born in %d", iRider, _iYear, iAge, iBirthYear);
        }
        return "";
    }

    SGameInstallation m_oInstallation{VZV_GAME_DIR, "career_install", GetParam()};
    DBS_CDatabaseData& m_oDatabase = m_oInstallation.m_fn_roGetDatabase();
    LogCapture m_oLog{"Career"};
    SCareerReports m_oReports{&m_oDatabase};
};

} // namespace

TEST_P(HeadlessCareerTest, TheWorldTheMoneyAndThePlayersTeamHoldUpYearAfterYear)
{
    const std::set<int> setiWorld = m_fn_setiRiders();
    Session_CHeadlessGame oGame(Session_eGame_Career, &m_oDatabase, g_iCareerTestDays);
    oGame.m_fn_vSetYears(g_iCareerTestYears);
    ASSERT_TRUE(oGame.m_fn_bStart());
    GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetManager();
    const int iStartYear = poManager->m_fn_iGetCurrentYear();
    m_oReports.m_iYear = iStartYear;
    const auto& roStartDate = poManager->m_fn_roGetCurrentDate();
    EXPECT_EQ(m_fn_strCheckArrivals(setiWorld, iStartYear, roStartDate.m_fn_iGetMonth(), roStartDate.m_fn_iGetMDay()), "")
        << "the career's first young riders";

    std::map<int, float> mapfBudgets = m_fn_mapfBudgets();
    std::set<int> setiInterSeasons;
    std::map<int, int> mapiWeeksInTheRed;
    std::map<int, int> mapiMostWeeksInTheRed;
    std::set<int> setiRiders = m_fn_setiRiders();
    int iWeek = poManager->m_fn_roGetCurrentDate().m_fn_iGetWeek();
    std::map<int, SYearNames> mapYearNames;
    mapYearNames[iStartYear] = fnReadYearNames(&m_oDatabase);
    // Each year's mountain stages won from a breakaway: by one of the field's best climbers, of all.
    std::map<int, std::pair<int, int>> mapoBreaksByYear;
    bool bGoesOn = true;
    while (bGoesOn)
    {
        const int iYearBefore = poManager->m_fn_iGetCurrentYear();
        const bool bStageDay = poManager->m_fn_bIsStageDay() != 0;
        const int iStage = poManager->m_fn_iGetCurrentStageID();
        bGoesOn = oGame.m_fn_bStep();
        if (bStageDay)
        {
            const SMountainBreakaway oBreak = fnReadMountainBreakaway(&m_oDatabase, iStage);
            if (oBreak.m_bBreakaway)
            {
                std::pair<int, int>& roShare = mapoBreaksByYear[iYearBefore];
                roShare.first += oBreak.m_bClimberWon ? 1 : 0;
                ++roShare.second;
            }
        }
        const SystemTime& roDate = poManager->m_fn_roGetCurrentDate();
        const int iYear = roDate.m_fn_iGetYear();
        m_oReports.m_iYear = iYear;
        if (iYear != iYearBefore)
        {
            if (std::getenv("VZV_BREAK_VERBOSE") != nullptr)
                std::printf("YEAR %d\n", iYear);
            // The year's end, and the new year once its young riders arrived.
            mapYearNames[iYearBefore] = fnReadYearNames(&m_oDatabase);
            mapYearNames[iYear] = fnReadYearNames(&m_oDatabase);
            EXPECT_EQ(m_fn_strCheckArrivals(setiRiders, iYear), "") << "the young riders of " << iYear;
            setiRiders = m_fn_setiRiders();
        }
        // The inter-season changes each budget by the team's change of rank.
        const bool bAfterInterSeason = roDate.m_fn_iGetMonth() > g_iInterSeasonMonth ||
                                       (roDate.m_fn_iGetMonth() == g_iInterSeasonMonth && roDate.m_fn_iGetMDay() >= g_iInterSeasonDay);
        if (!bAfterInterSeason)
            mapfBudgets = m_fn_mapfBudgets();
        else if (setiInterSeasons.insert(iYear).second)
        {
            int iUp = 0;
            int iDown = 0;
            for (const auto& [iTeam, fBudget] : m_fn_mapfBudgets())
            {
                const auto itBefore = mapfBudgets.find(iTeam);
                if (itBefore != mapfBudgets.end())
                {
                    iUp += fBudget > itBefore->second ? 1 : 0;
                    iDown += fBudget < itBefore->second ? 1 : 0;
                }
            }
            EXPECT_GT(iUp, 0) << "no budget rose at the inter-season of " << iYear;
            EXPECT_GT(iDown, 0) << "no budget fell at the inter-season of " << iYear;
        }
        // Each week's end: the teams in the red, and how long they have been.
        if (roDate.m_fn_iGetWeek() != iWeek)
        {
            iWeek = roDate.m_fn_iGetWeek();
            for (int iTeam : m_fn_aiClubTeams())
            {
                int& riWeeks = mapiWeeksInTheRed[iTeam];
                riWeeks = GM2_CGameProcess_Finance::s_fn_fGetFunds(iTeam) < 0.0f ? riWeeks + 1 : 0;
                mapiMostWeeksInTheRed[iTeam] = std::max(mapiMostWeeksInTheRed[iTeam], riWeeks);
            }
        }
    }
    const Session_SGameSummary& roSummary = oGame.m_fn_roGetSummary();
    ASSERT_TRUE(roSummary.m_bFinished);
    mapYearNames[poManager->m_fn_iGetCurrentYear()] = fnReadYearNames(&m_oDatabase);
    for (const auto& [iYear, roNames] : mapYearNames)
    {
        std::printf("seed %u, %d: %zu full names shared\n", GetParam(), iYear, roNames.m_vstrSharedNames.size());
        EXPECT_EQ(roNames.m_vstrSharedNames, std::vector<std::string>()) << "riders share their names in " << iYear;
    }
    for (const auto& [iTeam, iWeeks] : mapiMostWeeksInTheRed)
        EXPECT_LE(iWeeks, g_iMostWeeksInTheRed) << "team " << iTeam << " in the red for " << iWeeks << " weeks in a row";

    // Each year as the summary tells it.
    ASSERT_EQ(roSummary.m_aoYears.size(), static_cast<std::size_t>(g_iCareerTestYears));
    const bool bWholeYears = g_iCareerTestDays < 0;
    int iFirstYearRiders = 0;
    int iBreakClimbers = 0;
    int iBreaks = 0;
    for (const Session_SCareerYear& roYear : roSummary.m_aoYears)
    {
        SCOPED_TRACE(roYear.m_iYear);
        const int iRiders = roYear.m_iInTeams + roYear.m_iTeamless + roYear.m_iYoung;
        ASSERT_GT(iRiders, 0);
        std::printf("seed %u, %d: %d riders (%d in teams, %d without a team, %d young), %d retired, %d arrived, %d left; "
                    "the player's team %d riders, at the fewest %d\n",
                    GetParam(), roYear.m_iYear, iRiders, roYear.m_iInTeams, roYear.m_iTeamless, roYear.m_iYoung,
                    roYear.m_iRetirements, roYear.m_iArrivals, roYear.m_iDepartures, roYear.m_iPlayerRiders,
                    roYear.m_iPlayerFewestRiders);
        const std::pair<int, int> oBreaks = mapoBreaksByYear[roYear.m_iYear];
        std::printf("seed %u, %d: mountain breakaways to climbers %d of %d\n", GetParam(), roYear.m_iYear, oBreaks.first,
                    oBreaks.second);
        iBreakClimbers += oBreaks.first;
        iBreaks += oBreaks.second;
        const double dUnderContract = static_cast<double>(roYear.m_iInTeams) / iRiders;
        EXPECT_GE(dUnderContract, 0.85) << roYear.m_iInTeams << " of " << iRiders << " riders under contract";
        // Every year within 5 % of the first: the young riders make up for those who leave.
        if (iFirstYearRiders == 0)
            iFirstYearRiders = iRiders;
        EXPECT_LE(std::abs(iRiders - iFirstYearRiders) * 20, iFirstYearRiders)
            << "the world went from " << iFirstYearRiders << " riders in its first year to " << iRiders;
        // The player who only goes on keeps the riders a race needs, his transfers made by the
        // market's rules.
        EXPECT_GE(roYear.m_iPlayerFewestRiders, g_iCareerRoster) << "the player's team fell to " << roYear.m_iPlayerFewestRiders;
        if (!bWholeYears)
            continue;
        EXPECT_GE(roYear.m_iDivisionMoves, 2);
        EXPECT_LE(roYear.m_iDivisionMoves, 6);
        int iGrades = 0;
        for (int iGrade = 1; iGrade <= 5; ++iGrade)
            iGrades += roYear.m_aiGrades[iGrade] > 0 ? 1 : 0;
        EXPECT_GE(iGrades, 3) << "the season's grades use " << iGrades << " values";
        EXPECT_GT(roYear.m_iRetirements, 0);
        EXPECT_GT(roYear.m_iArrivals, 0);
    }

    if (!bWholeYears)
        return;
    // A mountain stage won from the breakaway goes to one of the field's best climbers as in a
    // season, however the riders' classes and forms have moved since the world was made: in four
    // of five over the career (a year's score or so of breakaways alone swings by ten points).
    EXPECT_GE(iBreakClimbers * 5, iBreaks * 4) << iBreakClimbers << " of " << iBreaks << " mountain breakaways won by climbers";

    // A report every year gives is a rule at fault, unless the rules want it.
    std::map<std::string, int> mapiYearsOfReport;
    for (const auto& [iYear, mapiReports] : m_oReports.m_mapmapiByYear)
        if (iYear < iStartYear + g_iCareerTestYears)
            for (const auto& roReport : mapiReports)
                ++mapiYearsOfReport[roReport.first];
    for (const auto& [strReport, iYears] : mapiYearsOfReport)
    {
        const bool bKnown = std::any_of(std::begin(g_aszKnownCareerReports), std::end(g_aszKnownCareerReports),
                                        [&](const char* _szKnown) { return strReport.rfind(_szKnown, 0) == 0; });
        EXPECT_TRUE(bKnown || iYears < g_iCareerTestYears) << "every year reports: " << strReport;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeadlessCareerTest, ::testing::ValuesIn(fnCareerSeeds()),
                         [](const ::testing::TestParamInfo<std::uint32_t>& _roInfo) {
                             return "Seed" + std::to_string(_roInfo.param);
                         });
