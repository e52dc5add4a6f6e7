// The journal's race pages (DYN_journal_page): a page of favourites, teams and injured stars for
// every race that starts, removed when it ends, and the one big-race page, rewritten a week
// before each big race with the star of the race and a comment on his form.
#include "manager/results/media/GameProcess_JournalCareer.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "core/tools/RandomPool.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"
#include "manager/results/media/JournalRows.h"

#include <algorithm>

namespace {

constexpr int s_iEntryFormComment = 23;
constexpr int s_iEntryBigPage = 25;
constexpr int s_iPlaces = 3;
// The favourites and injured stars are drawn among this many of the best.
constexpr int s_iDrawnAmong = 8;
constexpr float s_fInjuredStarMinValue = 365.0f;

constexpr int s_aiFavouriteColumns[] = {DYN_journal_page_fkIDcyclist_favourite_1, DYN_journal_page_fkIDcyclist_favourite_2,
                                        DYN_journal_page_fkIDcyclist_favourite_3};
constexpr int s_aiSecondFavouriteColumns[] = {DYN_journal_page_fkIDcyclist_second_favourite_1,
                                              DYN_journal_page_fkIDcyclist_second_favourite_2,
                                              DYN_journal_page_fkIDcyclist_second_favourite_3};
constexpr int s_aiInjuredColumns[] = {DYN_journal_page_fkIDcyclist_injured_star_1,
                                      DYN_journal_page_fkIDcyclist_injured_star_2,
                                      DYN_journal_page_fkIDcyclist_injured_star_3};
constexpr int s_aiTeamTextColumns[] = {DYN_journal_page_gene_sz_team_text_1, DYN_journal_page_gene_sz_team_text_2,
                                       DYN_journal_page_gene_sz_team_text_3};
constexpr int s_aiCommentColumns[] = {DYN_journal_page_gene_i_comment_text_1, DYN_journal_page_gene_i_comment_text_2,
                                      DYN_journal_page_gene_i_comment_text_3};

// Adds the value once to the list.
void fnAddOnce(std::vector<int>& _raiValues, int _iValue)
{
    if (std::find(_raiValues.begin(), _raiValues.end(), _iValue) == _raiValues.end())
        _raiValues.push_back(_iValue);
}

// Up to three different values drawn uniformly among the first eight of a list of distinct
// values; as many as the list holds when it holds fewer.
std::vector<int> fnDrawDistinct(CRandom& _roRandom, const std::vector<int>& _aiValues)
{
    const int iAmong = std::min(static_cast<int>(_aiValues.size()), s_iDrawnAmong);
    const int iCount = std::min(iAmong, s_iPlaces);
    std::vector<int> aiDrawn;
    while (static_cast<int>(aiDrawn.size()) < iCount)
        fnAddOnce(aiDrawn, _aiValues[static_cast<std::size_t>(GM2_fnJournalDrawIndex(_roRandom, iAmong))]);
    return aiDrawn;
}

// Writes the drawn riders to the three columns, 0 where none.
void fnWriteRiders(DBS_CDatabase* _poDatabase, int _iPage, const int (&_aiColumns)[s_iPlaces],
                   const std::vector<int>& _aiRiders)
{
    for (std::size_t i = 0; i < std::size(_aiColumns); ++i)
        DBS_CAccessor(_poDatabase, _aiColumns[i]).iSet(EROW_Key, _iPage, i < _aiRiders.size() ? _aiRiders[i] : 0);
}

bool fnIsInjured(DBS_CDatabase* _poDatabase, int _iCyclist)
{
    return DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDinjury).iGet(EROW_Key, _iCyclist) != 0;
}

// The riders of the race's leader programmes, injured or not, each once.
std::vector<int> fnProgrammeLeaders(DBS_CDatabase* _poDatabase, int _iRace, bool _bInjured)
{
    DBS_CAccessor oCyclist(_poDatabase, DYN_leader_program_fkIDcyclist);
    DBS_CAccessor oRace(_poDatabase, DYN_leader_program_fkIDrace);
    DBS_CAccessor oExists(_poDatabase, DYN_cyclist_IDcyclist);
    std::vector<int> aiRiders;
    const int iNumRows = oCyclist.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        const int iCyclist = oCyclist.iGet(EROW_Index, i);
        if (oRace.iGet(EROW_Index, i) == _iRace && iCyclist > 0 && oExists.IsKey(iCyclist) &&
            fnIsInjured(_poDatabase, iCyclist) == _bInjured)
            fnAddOnce(aiRiders, iCyclist);
    }
    return aiRiders;
}

// The first race page (not the big one) of the race, -1 for none, as a row index.
int fnFindRacePage(DBS_CDatabase* _poDatabase, int _iRace)
{
    DBS_CAccessor oRace(_poDatabase, DYN_journal_page_fkIDrace);
    DBS_CAccessor oBig(_poDatabase, DYN_journal_page_gene_i_big_page);
    const int iNumRows = oRace.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace && oBig.iGet(EROW_Index, i) == 0)
            return i;
    return -1;
}

} // namespace

void GM2_CGameProcess_JournalCareer::m_fn_vOnPrepareRace(int, int)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the journal"))
        return;
    // The manager prepares a stage after the day turn: today is the new day.
    SystemTime oToday;
    oToday.m_fn_vSetTime(RegFire0(fn_poEvent_GetCurrentDate()));
    DBS_CAccessor oFirstStage(poDatabase, STA_race_fkIDfirst_stage);
    for (int iRace : GM2_fnJournalKeys(poDatabase, STA_race_IDrace))
    {
        const GM2_SStageDay oFirst = GM2_fnJournalStageDay(poDatabase, oFirstStage.iGet(EROW_Key, iRace));
        if (oFirst.m_iDay != oToday.m_fn_iGetMDay() || oFirst.m_iMonth != oToday.m_fn_iGetMonth() ||
            GM2_fnJournalRaceLevel(poDatabase, iRace) == GM2_JOURNAL_BIG_RACE_LEVEL)
            continue;
        // Races starting on the same day are prepared one after the other, and each preparation
        // looks at all of them: one page per race.
        if (fnFindRacePage(poDatabase, iRace) < 0)
            m_fn_vWriteRacePage(iRace, false);
    }
}

void GM2_CGameProcess_JournalCareer::m_fn_vWriteRacePage(int _iRace, bool _bBig)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the journal"))
        return;
    CRandom& roRandom = m_fn_roRandom();
    DBS_CAccessor oPages(poDatabase, DYN_journal_page);
    int iPage = 0;
    if (_bBig)
    {
        iPage = s_fn_iGetEntry(poDatabase, s_iEntryBigPage);
        if (!VZ_CHECK(iPage > 0 && oPages.IsKey(iPage), "Bad ID for Journal (big race) !"))
            return;
    }
    else
    {
        iPage = oPages.AddRow(EROW_Key, 0);
        if (!VZ_CHECK(iPage > 0, "no journal page added"))
            return;
        DBS_CAccessor(poDatabase, DYN_journal_page_gene_i_big_page).iSet(EROW_Key, iPage, 0);
    }
    DBS_CAccessor(poDatabase, DYN_journal_page_fkIDrace).iSet(EROW_Key, iPage, _iRace);

    // The pool of riders, each once, and the teams.
    std::vector<int> aiPool;
    std::vector<int> aiTeams;
    DBS_CAccessor oTeamOf(poDatabase, DYN_cyclist_fkIDteam);
    if (_bBig)
    {
        aiPool = fnProgrammeLeaders(poDatabase, _iRace, false);
        for (int iCyclist : aiPool)
            fnAddOnce(aiTeams, oTeamOf.iGet(EROW_Key, iCyclist));
    }
    else
    {
        DBS_CAccessor oTeam(poDatabase, DYN_team_race_fkIDteam);
        DBS_CAccessor oRace(poDatabase, DYN_team_race_fkIDrace);
        DBS_CAccessor oRoster(poDatabase, DYN_team_race_gene_li_roster);
        const int iNumRows = oTeam.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
        {
            if (oRace.iGet(EROW_Index, i) != _iRace)
                continue;
            for (int j = 0; j < oRoster.GetListSize(EROW_Index, i); ++j)
                if (const int iCyclist = oRoster.iListGet(EROW_Index, i, j); iCyclist > 0)
                    fnAddOnce(aiPool, iCyclist);
            aiTeams.push_back(oTeam.iGet(EROW_Index, i));
        }
    }
    GM2_fnJournalSortByValue(poDatabase, aiPool);

    const std::vector<int> aiFavourites = fnDrawDistinct(roRandom, aiPool);
    fnWriteRiders(poDatabase, iPage, s_aiFavouriteColumns, aiFavourites);
    if (_bBig)
    {
        const int iStar = aiFavourites.empty()
                              ? 0
                              : aiFavourites[static_cast<std::size_t>(
                                    GM2_fnJournalDrawIndex(roRandom, static_cast<int>(aiFavourites.size())))];
        DBS_CAccessor(poDatabase, DYN_journal_page_fkIDcyclist_star).iSet(EROW_Key, iPage, iStar);
        if (iStar != 0)
            m_fn_vChooseFormComment(iStar);
    }
    fnWriteRiders(poDatabase, iPage, s_aiSecondFavouriteColumns, fnDrawDistinct(roRandom, aiPool));

    // Three teams at most, each with its own comment; the places beyond keep what they held.
    const int iNumTeams = std::min(static_cast<int>(aiTeams.size()), s_iPlaces);
    std::vector<int> aiTeamIndices;
    while (static_cast<int>(aiTeamIndices.size()) < iNumTeams)
        fnAddOnce(aiTeamIndices, GM2_fnJournalDrawIndex(roRandom, static_cast<int>(aiTeams.size())));
    CRandomPool oComments(&roRandom, 0, static_cast<int>(m_aiCommentTexts.size()) - 1);
    DBS_CAccessor oTeamText(poDatabase, DYN_team_gene_sz_team_text);
    for (std::size_t i = 0; i < aiTeamIndices.size(); ++i)
    {
        const int iTeam = aiTeams[static_cast<std::size_t>(aiTeamIndices[i])];
        const bool bTeam = iTeam >= 1;
        DBS_CAccessor(poDatabase, s_aiTeamTextColumns[i]).szSet(EROW_Key, iPage, bTeam ? oTeamText.szGet(EROW_Key, iTeam) : "");
        DBS_CAccessor(poDatabase, s_aiCommentColumns[i])
            .iSet(EROW_Key, iPage, bTeam ? m_aiCommentTexts[static_cast<std::size_t>(oComments.m_fn_iDraw())] : 0);
    }

    // The stars missing the race through injury.
    std::vector<int> aiInjured;
    if (_bBig)
        aiInjured = fnProgrammeLeaders(poDatabase, _iRace, true);
    else
    {
        DBS_CAccessor oValue(poDatabase, DYN_cyclist_gene_f_total_carac);
        DBS_CAccessor oInjury(poDatabase, DYN_cyclist_fkIDinjury);
        for (int iCyclist : GM2_fnJournalKeys(poDatabase, DYN_cyclist_IDcyclist))
        {
            const int iTeam = oTeamOf.iGet(EROW_Key, iCyclist);
            if (oInjury.iGet(EROW_Key, iCyclist) != 0 && oValue.fGet(EROW_Key, iCyclist) > s_fInjuredStarMinValue &&
                iTeam != DYN_team_LOOSER_TEAM && iTeam != DYN_team_YOUNG_FREE_RIDERS)
                aiInjured.push_back(iCyclist);
        }
    }
    GM2_fnJournalSortByValue(poDatabase, aiInjured);
    fnWriteRiders(poDatabase, iPage, s_aiInjuredColumns, fnDrawDistinct(roRandom, aiInjured));
}

void GM2_CGameProcess_JournalCareer::m_fn_vChooseFormComment(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const float fForm = DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme).fGet(EROW_Key, _iCyclist);
    const int iComment =
        GM2_fnJournalWeightedPick(m_fn_roRandom(), poDatabase, STA_journal_form_comment_IDjournal_form_comment,
                                  STA_journal_form_comment_gene_i_weight,
                                  {{STA_journal_form_comment_gene_i_form_class, GM2_fnJournalConditionClass(fForm)}});
    s_fn_vSetEntry(poDatabase, s_iEntryFormComment, iComment);
}

void GM2_CGameProcess_JournalCareer::m_fn_vClearRacePage(int _iRace, bool _bBig)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the journal"))
        return;
    if (!_bBig)
    {
        // Marked only: the daily work deletes the marked pages at once.
        if (const int iRow = fnFindRacePage(poDatabase, _iRace); iRow >= 0)
            DBS_CAccessor(poDatabase, DYN_journal_page).DeleteRow(iRow, EROW_Index);
        return;
    }
    const int iPage = s_fn_iGetEntry(poDatabase, s_iEntryBigPage);
    if (iPage <= 0 || !DBS_CAccessor(poDatabase, DYN_journal_page).IsKey(iPage))
    {
        VZ_REPORT("(0)", "Bad ID for Journal (big race) !");
        return;
    }
    // The comment texts stay until the next preview writes its own.
    for (int iColumn = DYN_journal_page_fkIDrace; iColumn <= DYN_journal_page_fkIDcyclist_injured_star_3; ++iColumn)
        DBS_CAccessor(poDatabase, iColumn).iSet(EROW_Key, iPage, 0);
    for (int iColumn : s_aiTeamTextColumns)
        DBS_CAccessor(poDatabase, iColumn).szSet(EROW_Key, iPage, "");
    for (int iColumn : s_aiSecondFavouriteColumns)
        DBS_CAccessor(poDatabase, iColumn).iSet(EROW_Key, iPage, 0);
    DBS_CAccessor(poDatabase, DYN_journal_page_fkIDcyclist_star).iSet(EROW_Key, iPage, 0);
}
