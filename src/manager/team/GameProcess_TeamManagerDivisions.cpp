// The team manager's divisions, presentations and star riders: the opening news of a career,
// the promotions and relegations marked from late July, announced on 14 October and applied
// at the inter-season, the January presentations of the first-division teams, and each team's
// star rider.
#include "manager/team/GameProcess_TeamManager.h"

#include "core/basic/Assert.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "rules/ServiceSupport.h"
#include "manager/team/TeamManagerRows.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace GM2_TeamManager;

namespace {

// Compared with DYN_team_fkIDteam_state when presentations are planned. The state drawn at random
// in m_fn_vComputeTeamUCIRanks is another column, DYN_team_gene_i_team_state.
constexpr int g_iActiveTeamState = 1;

// The opening news: the team's division, then the game's welcome.
constexpr int g_iTextFirstDivision = 681;
constexpr int g_iTextSecondDivision = 682;
constexpr int g_iObjectDivision = 683;
constexpr int g_iTextWelcome = 1134;
constexpr int g_iObjectWelcome = 1135;

// The division news of 14 October: the two relegated, the two promoted.
struct SDivisionMarks
{
    int m_iDivision;
    // The standings are walked worst first in the first division, best first in the second.
    bool m_bWorstFirst;
    int m_iMovesTo;
    int m_iText;
    int m_iObject;
};
// One row drives one pass of m_fn_vMarkNextDivisions. The sort direction puts the teams that move
// at the front of the list in both cases, so the same test on the first places serves relegation
// and promotion alike.
constexpr SDivisionMarks g_aoDivisionMarks[] = {
    {g_iFirstDivision, true, g_iSecondDivision, 256, 258},
    {g_iSecondDivision, false, g_iFirstDivision, 257, 259},
};
// The teams that change division each season, in each division.
constexpr std::size_t g_iTeamsMoving = 2;
// The announcement day must lie inside fnIsMarkWindow, because m_fn_vMarkNextDivisions returns
// before it reaches the news on other dates. It also has to come before the inter-season, which
// applies the marks and clears them.
constexpr int g_iAnnounceMonth = 10;
constexpr int g_iAnnounceDay = 14;

// The history codes of a division change: into the first division, or any other.
constexpr int g_iHistoryFirstDivision = 8;
constexpr int g_iHistoryOtherDivision = 9;

// The three texts of a presentation, drawn with the runtime library's generator.
constexpr int g_aiPresentationTexts[] = {374, 375, 376};
constexpr int g_iPresentationObject = 377;

// Whether the date lies in the window of the next-division marks: 24 July to 16 October.
bool fnIsMarkWindow(int _iMonth, int _iDay)
{
    // Both end days count: 24 July and 16 October give true, 23 July and 17 October false.
    return (_iMonth == 7 && _iDay >= 24) || _iMonth == 8 || _iMonth == 9 || (_iMonth == 10 && _iDay <= 16);
}

// The game's news of the day, dated today rather than tomorrow.
void fnDateToday(DBS_CDatabaseData* _poDatabase, int _iNews)
{
    if (_iNews > 0)
        DBS_CAccessor(_poDatabase, DYN_news_gene_i_date).iSet(EROW_Key, _iNews, RegFire0(fn_poEvent_GetCurrentDate()));
}

} // namespace

// Writes news only for teams that have a user. A team in neither division gets the welcome alone,
// as there is no division text for it.
void GM2_CGameProcess_TeamManager::m_fn_vOnInit()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    DBS_CAccessor oKeys(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oUser(poDatabase, DYN_team_fkIDuser);
    DBS_CAccessor oDivision(poDatabase, DYN_team_fkIDdivision);
    const int iNumTeams = oKeys.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        if (oUser.iGet(EROW_Index, i) <= 0)
            continue;
        const int iTeam = oKeys.iGet(EROW_Index, i);
        const int iDivision = oDivision.iGet(EROW_Index, i);
        if (iDivision == g_iFirstDivision || iDivision == g_iSecondDivision)
        {
            const int iText = iDivision == g_iFirstDivision ? g_iTextFirstDivision : g_iTextSecondDivision;
            const int iNews = fnCreateNews(iText, g_iObjectDivision, 1);
            if (iNews > 0)
            {
                RegFire3(SetNewsSender(), iNews, g_iSenderGame, 1);
                RegFire3(SetNewsPrivateTeam(), iNews, 1, iTeam);
                fnDateToday(poDatabase, iNews);
                RegFire2(SetNewsTeam(), iNews, iTeam);
            }
        }
        const int iWelcome = fnCreateNews(g_iTextWelcome, g_iObjectWelcome, 1);
        RegFire3(SetNewsSender(), iWelcome, g_iSenderGame, 1);
        fnDateToday(poDatabase, iWelcome);
    }
    GM2_fnSynchronize(poDatabase);
}

// The order for each team matters: the old division and ranks are saved, then the mark is applied,
// then it is erased so that a later inter-season cannot apply it again. A first-division team
// marked for the second ends with the first as its previous division, the second as its current
// one, no mark, and a history row with code 9.
void GM2_CGameProcess_TeamManager::m_fn_vChangeDivisions(DBS_CDatabaseData* _poDatabase)
{
    const int iYear = RegFire0(fn_poEvent_GetCurrentYear());
    DBS_CAccessor oKeys(_poDatabase, DYN_team_IDteam);
    DBS_CAccessor oDivision(_poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oNext(_poDatabase, DYN_team_gene_i_division_next);
    DBS_CAccessor oPrevious(_poDatabase, DYN_team_gene_i_division_previous);
    DBS_CAccessor oStanding(_poDatabase, DYN_team_rank_i_UCI);
    DBS_CAccessor oSuperPrestige(_poDatabase, DYN_team_rank_i_superprestige);
    const int iNumTeams = oKeys.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        oPrevious.iSet(EROW_Index, i, oDivision.iGet(EROW_Index, i));
        DBS_CAccessor(_poDatabase, DYN_team_rank_i_UCI_previous).iSet(EROW_Index, i, oStanding.iGet(EROW_Index, i));
        DBS_CAccessor(_poDatabase, DYN_team_rank_i_superprestige_previous)
            .iSet(EROW_Index, i, oSuperPrestige.iGet(EROW_Index, i));
        const int iNext = oNext.iGet(EROW_Index, i);
        // A mark is applied even when it names the division the team is already in.
        // m_fn_vMarkNextDivisions writes such marks for the teams that stay, so they get a history
        // row too; a mark of 0 leaves the division as it is and adds nothing.
        if (iNext > 0)
        {
            oDivision.iSet(EROW_Index, i, iNext);
            const bool bFirst = iNext == g_iFirstDivision;
            const int iRow = DBS_CAccessor(_poDatabase, DYN_palmares).AddRow(EROW_Index, 0);
            // A negative index means that no row was added. The team has changed division by then,
            // so only its history entry is missing.
            if (iRow >= 0)
            {
                DBS_CAccessor(_poDatabase, DYN_palmares_fkIDteam).iSet(EROW_Index, iRow, oKeys.iGet(EROW_Index, i));
                DBS_CAccessor(_poDatabase, DYN_palmares_fkIDclassification)
                    .iSet(EROW_Index, iRow, bFirst ? g_iHistoryFirstDivision : g_iHistoryOtherDivision);
                DBS_CAccessor(_poDatabase, DYN_palmares_gene_i_division)
                    .iSet(EROW_Index, iRow, bFirst ? g_iFirstDivision : g_iSecondDivision);
                DBS_CAccessor(_poDatabase, DYN_palmares_gene_i_year).iSet(EROW_Index, iRow, iYear);
            }
        }
        oNext.iSet(EROW_Index, i, 0);
    }
    // Clearing these before the loop would store 0 as each team's previous ranks.
    for (int iColumn : {DYN_team_score_i_superprestige, DYN_team_rank_i_superprestige, DYN_team_score_i_UCI,
                        DYN_team_rank_i_UCI})
        DBS_CAccessor(_poDatabase, iColumn).iSetAllRows(0);
}

// Recomputes the marks from the standings of the moment on each call inside the window, so a mark
// can change from day to day. Nothing moves here: m_fn_vChangeDivisions reads the marks later.
void GM2_CGameProcess_TeamManager::m_fn_vMarkNextDivisions(const SystemTime& _roNewDate)
{
    const int iMonth = _roNewDate.m_fn_iGetMonth();
    const int iDay = _roNewDate.m_fn_iGetMDay();
    if (!fnIsMarkWindow(iMonth, iDay))
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    DBS_CAccessor oDivision(poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oStanding(poDatabase, DYN_team_rank_i_UCI);
    DBS_CAccessor oNext(poDatabase, DYN_team_gene_i_division_next);
    for (const SDivisionMarks& roMarks : g_aoDivisionMarks)
    {
        const std::vector<int> aiTeams = fnSortedTeams(
            poDatabase, [&oStanding](int _iTeam) { return oStanding.iGet(EROW_Key, _iTeam); }, roMarks.m_bWorstFirst,
            [&oDivision, &roMarks](int _iTeam) { return oDivision.iGet(EROW_Key, _iTeam) == roMarks.m_iDivision; });
        // With 18 teams ranked 1 to 18 in the first division, the list starts with 18 and 17:
        // those two are marked for the second division, the other 16 for the first. Marking the
        // teams that stay also overwrites a mark left from an earlier day, when such a team stood
        // among those that move.
        for (std::size_t i = 0; i < aiTeams.size(); ++i)
            oNext.iSet(EROW_Key, aiTeams[i], i < g_iTeamsMoving ? roMarks.m_iMovesTo : roMarks.m_iDivision);
        // The marks are already written at this point, so the news names the teams marked in this
        // same call. An empty division has no team to name and gets no news.
        if (iMonth != g_iAnnounceMonth || iDay != g_iAnnounceDay || aiTeams.empty())
            continue;
        const int iNews = fnCreateNews(roMarks.m_iText, roMarks.m_iObject, 1);
        RegFire3(SetNewsSender(), iNews, g_iSenderGame, 1);
        RegFire2(SetNewsTeam(), iNews, aiTeams[0]);
        if (aiTeams.size() > 1)
            RegFire2(SetNewsField6(), iNews, aiTeams[1]);
    }
}

// Only stores the dates; m_fn_vPresentTeamsDue acts on them later. Teams that fail the condition
// keep whatever date they hold.
void GM2_CGameProcess_TeamManager::m_fn_vPlanTeamPresentations(const SystemTime& _roNewDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    // The new year's January: on its first day the game's current year is still the old one.
    const int iYear = _roNewDate.m_fn_iGetYear();
    // The draw runs from 3 to 31 January. Dates count seconds, so the result can fall at any time
    // within a day, and a test for equality with a turn's date could miss it.
    const int iFirst = RegFire3(fn_poEvent_MakeDate(), 3, 1, iYear);
    const int iLast = RegFire3(fn_poEvent_MakeDate(), 31, 1, iYear);
    DBS_CAccessor oKeys(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oDivision(poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oState(poDatabase, DYN_team_fkIDteam_state);
    DBS_CAccessor oPresentation(poDatabase, DYN_team_gene_i_presentation_date);
    const int iNumTeams = oKeys.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
        if (oDivision.iGet(EROW_Index, i) == g_iFirstDivision && oState.iGet(EROW_Index, i) == g_iActiveTeamState)
            oPresentation.iSet(EROW_Index, i, fn_poGetRandom()->m_fn_iGetIntRange(iFirst, iLast));
}

void GM2_CGameProcess_TeamManager::m_fn_vPresentTeamsDue(DBS_CDatabaseData* _poDatabase, const SystemTime& _roNewDate)
{
    const int iDate = _roNewDate.m_fn_iGetTime();
    DBS_CAccessor oKeys(_poDatabase, DYN_team_IDteam);
    DBS_CAccessor oPresentation(_poDatabase, DYN_team_gene_i_presentation_date);
    const int iNumTeams = oKeys.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iDue = oPresentation.iGet(EROW_Index, i);
        // 0 means that no presentation is planned. A date that has passed still counts as due, so
        // a team whose drawn time lies between two turns is presented at the later one.
        if (iDue == 0 || iDue > iDate)
            continue;
        m_fn_vPresentTeam(oKeys.iGet(EROW_Index, i));
        // Without this the team would be due again, and presented again, at each following turn.
        oPresentation.iSet(EROW_Index, i, 0);
    }
}

void GM2_CGameProcess_TeamManager::m_fn_vPresentTeam(int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    const float fDraw = static_cast<float>(Basic_fnRand()) / static_cast<float>(BASIC_RAND_MAX) * 100.0f;
    // A draw of 20 takes the first text, 50 the second and 90 the third.
    const int iText = fDraw < 33.3f ? g_aiPresentationTexts[0] : fDraw < 66.6f ? g_aiPresentationTexts[1] : g_aiPresentationTexts[2];
    const int iNews = fnCreateNews(iText, g_iPresentationObject, 1);
    RegFire3(SetNewsSender(), iNews, g_iSenderGame, 1);
    RegFire2(SetNewsTeam(), iNews, _iTeam);
    RegFire2(SetNewsField10(), iNews, DBS_CAccessor(poDatabase, DYN_team_fkIDcyclist_star).iGet(EROW_Key, _iTeam));

    // The team's riders in the order of their names.
    struct SRider
    {
        int m_iCyclist;
        std::string m_strName;
    };
    std::vector<SRider> aoRiders;
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oName(poDatabase, DYN_cyclist_gene_sz_lastname);
    const int iNumCyclists = oKeys.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam)
            aoRiders.push_back({oKeys.iGet(EROW_Index, i), oName.szGet(EROW_Index, i)});
    // strcmp orders by byte value: in ASCII, a name that starts with a lower-case letter comes
    // after those that start with a capital. Riders with the same last name stay in table order,
    // because the sort is stable.
    std::stable_sort(aoRiders.begin(), aoRiders.end(), [](const SRider& _roA, const SRider& _roB) {
        return std::strcmp(_roA.m_strName.c_str(), _roB.m_strName.c_str()) < 0;
    });
    for (const SRider& roRider : aoRiders)
        RegFire2(AddNewsCyclist(), iNews, roRider.m_iCyclist);
}

void GM2_CGameProcess_TeamManager::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vInitTeamBeforeTeamSelected();
}

// One pass over the riders finds the best of each team and one over the teams stores them, so the
// rider table is not searched again for each team.
void GM2_CGameProcess_TeamManager::m_fn_vInitTeamBeforeTeamSelected()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    DBS_CAccessor oTeams(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oStar(poDatabase, DYN_team_fkIDcyclist_star);
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oValue(poDatabase, DYN_cyclist_gene_f_total_carac);
    // The most valuable rider of each team, the first in table order among equals, whatever
    // his state.
    const int iNumTeams = oTeams.GetNumRows();
    // Both lists are indexed by the team's row, not by its key. A rider key of 0 means that no
    // rider of the team has been met yet.
    std::vector<int> aiStar(static_cast<std::size_t>(iNumTeams), 0);
    std::vector<float> afValue(static_cast<std::size_t>(iNumTeams), 0.0f);
    const int iNumCyclists = oKeys.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        const int iTeam = oTeam.iGet(EROW_Index, i);
        // The key has to be known before GetRow is called below, since its result indexes the two
        // lists.
        if (iTeam <= 0 || fnIsPseudoTeam(iTeam) || !oTeams.IsKey(iTeam))
            continue;
        const auto uiTeam = static_cast<std::size_t>(oTeams.GetRow(iTeam, EROW_Key, EROW_Index));
        const float fValue = oValue.fGet(EROW_Index, i);
        // The test for 0 lets the first rider in even if his value is 0, which the comparison
        // alone would refuse. Values of 70, 74 and 74 leave the second rider as the star, because
        // an equal value does not replace him.
        if (aiStar[uiTeam] == 0 || fValue > afValue[uiTeam])
        {
            aiStar[uiTeam] = oKeys.iGet(EROW_Index, i);
            afValue[uiTeam] = fValue;
        }
    }
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oTeams.iGet(EROW_Index, i);
        // A team without riders keeps the star it had, as do pseudo teams and national teams.
        if (aiStar[static_cast<std::size_t>(i)] != 0 && !fnIsPseudoTeam(iTeam) &&
            RegFire1(fn_poEvent_IsNationalTeam(), iTeam) == 0)
            oStar.iSet(EROW_Index, i, aiStar[static_cast<std::size_t>(i)]);
    }
}
