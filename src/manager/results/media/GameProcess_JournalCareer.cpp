// The "JournalCareer" process: the journal's values (the riders of the month, the weekly
// interview, the daily headline and transfer rumour) and the turns that write them. The race
// pages live in GameProcess_JournalCareerPages.cpp.
#include "manager/results/media/GameProcess_JournalCareer.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/results/media/JournalRows.h"

#include <algorithm>

namespace {

// Journal entries.
constexpr int s_iEntryRiderOfMonth = 1;
constexpr int s_iEntryYoungOfMonth = 5;
constexpr int s_iEntryInterviewRace = 9;
// Six consecutive entries, 10 to 15, one for each interview question 1 to 6; the interview writes
// them as this number plus 0 to 5, so nothing else may be given those numbers.
constexpr int s_iEntryFirstAnswer = 10;
constexpr int s_iEntryHeadline = 16;
// Starts a block of three: the rider in 17, and the two values recorded with him in 18 and 19.
constexpr int s_iEntryTopCyclist = 17;
constexpr int s_iEntryRumourCyclist = 20;
constexpr int s_iEntryRumourTeam = 21;
// Written on days without a rumour. A day with a rumour returns earlier and leaves the old value
// here, so this entry belongs to the day when the rumour rider's entry is 0.
constexpr int s_iEntrySecondHeadline = 22;
constexpr int s_iEntryInterviewed = 24;
constexpr int s_iEntryBigPage = 25;
// Holds an index into the nine history entries (0 to 8), not an entry number: the place the next
// interview will overwrite.
constexpr int s_iEntryHistoryPosition = 27;
// Where the six first-place counters go: race places, then stage places.
constexpr int s_aiRiderCounterEntries[] = {2, 3, 4, 49, 50, 51};
// Same order as the rider's table, place by place, because the month awards fill both with one
// loop index.
constexpr int s_aiYoungCounterEntries[] = {6, 7, 8, 52, 53, 54};

constexpr int s_aiCommentTexts[] = {1126, 1127, 1128, 1129, 1130, 1131};
constexpr int s_aiRaceFirstEntries[] = {37, 38, 39, 40, 41, 42};
// Must stay as long as the table above, since one count, taken from the rider's table, bounds the
// index for both lists.
constexpr int s_aiRaceFirstYoungEntries[] = {43, 44, 45, 46, 47, 48};
// Used as a ring: the entry count here decides for how many interviews a rider is kept out after
// his own.
constexpr int s_aiInterviewHistoryEntries[] = {28, 29, 30, 31, 32, 33, 34, 35, 36};

constexpr int s_iFirstDivision = 10;
constexpr int s_iSecondDivision = 11;
constexpr int s_iMaxInterviewCandidates = 25;
constexpr int s_iMaxRumourCandidates = 5;
// A rumour about the player's own team below this draw, about a first-division team from the
// second bound on, else about a team of the player's division.
constexpr int s_iRumourOwnTeamMax = 19;
// The draw runs from 0 to 99, so 0 to 19 gives the player's own team (20 %), 20 to 69 a team of
// his division (50 %) and 70 to 99 a first-division team (30 %).
constexpr int s_iRumourFirstDivisionMin = 70;
// A headline table of one value would never give a second headline of its own.
constexpr int s_iMaxSecondHeadlineDraws = 16;

// Months after this one give no awards, so the entries written for August stay until the next
// January is closed.
constexpr int s_iLastAwardMonth = 8;
// Inclusive, while the value bound below is strict: a rider of 25 rated 339.9 can be the young
// rider of the month, one rated exactly 340 cannot.
constexpr int s_iYoungMaxAge = 25;
constexpr float s_fYoungMaxValue = 340.0f;
// The one classification that pays the long race table and stage points, and the one whose places
// are counted for the riders of the month.
constexpr int s_iKindTime = 1;
// Indexed by race level 0 to 4. A level 0 race multiplies its points by zero, so its riders enter
// the ranking without gaining anything.
constexpr float s_afLevelFactors[] = {0.0f, 0.25f, 0.5f, 1.5f, 3.0f};
// In the three points tables the index is the rank minus one, and the length of the table is the
// last rank that is paid.
constexpr int s_aiStagePoints[] = {18, 9, 4, 3, 2, 1, 1, 1, 1, 1};
constexpr int s_aiRacePoints[] = {50, 30, 20, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1};
// Used for whole-race rows of the kinds other than s_iKindTime: the winner is paid and rank 2
// already lies outside the table.
constexpr int s_aiWinOnlyPoints[] = {18};

constexpr int s_iAwardNewsKind = 5;
constexpr int s_iAwardNewsText = 1138;
constexpr int s_iAwardNewsObject = 1139;
constexpr int s_iNewsSenderKind = 6;

constexpr int s_iSecondsPerDay = 86400;

// Asks the game for its date at each call, so the result follows the game's calendar and not the
// computer's clock.
SystemTime fnToday()
{
    SystemTime oToday;
    oToday.m_fn_vSetTime(RegFire0(fn_poEvent_GetCurrentDate()));
    return oToday;
}

SystemTime fnDaysAfter(const SystemTime& _roDate, int _iDays)
{
    SystemTime oDate;
    // Adds whole days in seconds, which leaves the time of day as it was; month and year ends need
    // no special case here because the date is worked out again from the sum.
    oDate.m_fn_vSetTime(_roDate.m_fn_iGetTime() + _iDays * s_iSecondsPerDay);
    return oDate;
}

// One palmares row, as the awards read it.
struct SPalmares
{
    int m_iCyclist;
    int m_iRace;
    // 0 on a row about the race as a whole. The helpers below test the stage first, so a row with
    // a stage is dated and placed through that stage.
    int m_iStage;
    int m_iKind;
    int m_iRank;
};

// The palmares rows of the current year, in row order. Earlier seasons' rows stay in the table
// and must not count again in the same month of a later year.
std::vector<SPalmares> fnPalmaresOfYear(DBS_CDatabase* _poDatabase)
{
    const int iYear = RegFire0(fn_poEvent_GetCurrentYear());
    DBS_CAccessor oCyclist(_poDatabase, DYN_palmares_fkIDcyclist);
    DBS_CAccessor oRace(_poDatabase, DYN_palmares_fkIDrace);
    DBS_CAccessor oStage(_poDatabase, DYN_palmares_fkIDstage);
    DBS_CAccessor oKind(_poDatabase, DYN_palmares_fkIDclassification);
    DBS_CAccessor oRank(_poDatabase, DYN_palmares_gene_i_rank);
    DBS_CAccessor oYear(_poDatabase, DYN_palmares_gene_i_year);
    std::vector<SPalmares> aoRows;
    const int iNumRows = oCyclist.GetNumRows();
    // Rows without a rider are dropped here, so the award code can use the rider as a map key
    // without testing him again.
    for (int i = 0; i < iNumRows; ++i)
        if (oYear.iGet(EROW_Index, i) == iYear && oCyclist.iGet(EROW_Index, i) > 0)
            aoRows.push_back({oCyclist.iGet(EROW_Index, i), oRace.iGet(EROW_Index, i), oStage.iGet(EROW_Index, i),
                              oKind.iGet(EROW_Index, i), oRank.iGet(EROW_Index, i)});
    return aoRows;
}

// The month of a palmares row: its stage's, or its race's last stage's; 0 for neither.
int fnPalmaresMonth(DBS_CDatabase* _poDatabase, const SPalmares& _roRow)
{
    if (_roRow.m_iStage != 0)
        return GM2_fnJournalStageDay(_poDatabase, _roRow.m_iStage).m_iMonth;
    // A race counts in the month in which it ends: one running from 28 May to 3 June gives its
    // race points to June, while its stages count in the month of their own day.
    if (_roRow.m_iRace != 0)
        return GM2_fnJournalStageDay(
                   _poDatabase, DBS_CAccessor(_poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, _roRow.m_iRace))
            .m_iMonth;
    // No award month is 0, so such a row falls out when the callers compare months.
    return 0;
}

// The race of a palmares row (a stage row's stage's race).
int fnPalmaresRace(DBS_CDatabase* _poDatabase, const SPalmares& _roRow)
{
    if (_roRow.m_iStage != 0)
        return DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _roRow.m_iStage);
    return _roRow.m_iRace;
}

// A rider without a team gets 0, which is neither of the two division constants, so the interview
// leaves him out.
int fnDivision(DBS_CDatabase* _poDatabase, int _iTeam)
{
    return _iTeam > 0 ? DBS_CAccessor(_poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, _iTeam) : 0;
}

} // namespace

// Copies the entry tables into the members and connects the handlers; no journal value is written
// until the init turn runs.
GM2_CGameProcess_JournalCareer::GM2_CGameProcess_JournalCareer()
    : m_aiCommentTexts(std::begin(s_aiCommentTexts), std::end(s_aiCommentTexts)),
      m_vec_fkIDRaceFirst(std::begin(s_aiRaceFirstEntries), std::end(s_aiRaceFirstEntries)),
      m_vec_fkIDRaceFirst_Young(std::begin(s_aiRaceFirstYoungEntries), std::end(s_aiRaceFirstYoungEntries)),
      m_iNumRaceFirst(static_cast<int>(m_vec_fkIDRaceFirst.size())),
      m_aiInterviewHistory(std::begin(s_aiInterviewHistoryEntries), std::end(s_aiInterviewHistoryEntries))
{
    m_fn_vSetName("JournalCareer");
    // m_iNumRaceFirst is taken from the rider's list alone, and m_fn_vJournalGetRaceID uses it to
    // bound the index into either list; unequal lengths would let it read past the shorter one.
    VZ_ASSERT((m_vec_fkIDRaceFirst.size()==m_vec_fkIDRaceFirst_Young.size()),
              "m_vec_fkIDRaceFirst and m_vec_fkIDRaceFirst_Young MUST be of the same size");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
    m_oRecordTopCyclistSlot.m_fn_vBind(this, &GM2_CGameProcess_JournalCareer::m_fn_vJournalRecordTopCyclist);
    Reg_fnConnect(JournalRecordTopCyclist(), &m_oRecordTopCyclistSlot);
    GM2_fnConnectAnswer(JournalGetRaceID(), m_oGetRaceIDSlot, this, &GM2_CGameProcess_JournalCareer::m_fn_vJournalGetRaceID);
}

CRandom& GM2_CGameProcess_JournalCareer::m_fn_roRandom() const
{
    // Chosen again at each call, so a generator set through m_fn_vSetRandom takes effect from the
    // next draw. The object keeps a bare pointer, and the generator must outlive its use here.
    return m_poRandom != nullptr ? *m_poRandom : *fn_poGetRandom();
}

int GM2_CGameProcess_JournalCareer::m_fn_iDrawIndex(int _iCount) const
{
    return GM2_fnJournalDrawIndex(m_fn_roRandom(), _iCount);
}

int GM2_CGameProcess_JournalCareer::s_fn_iGetEntry(DBS_CDatabase* _poDatabase, int _iEntry)
{
    return DBS_CAccessor(_poDatabase, DYN_journal_value_gene_i_value).iGet(EROW_Key, _iEntry);
}

void GM2_CGameProcess_JournalCareer::s_fn_vSetEntry(DBS_CDatabase* _poDatabase, int _iEntry, int _iValue)
{
    DBS_CAccessor(_poDatabase, DYN_journal_value_gene_i_value).iSet(EROW_Key, _iEntry, _iValue);
}

// Rebuilds the page table first, because the daily work may already preview a big race and finds
// its page through the entry written here.
void GM2_CGameProcess_JournalCareer::m_fn_vOnInit()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the journal"))
        return;
    DBS_CAccessor oPages(poDatabase, DYN_journal_page);
    oPages.DeleteAllRows();
    const int iBigPage = oPages.AddRow(EROW_Key, 0);
    DBS_CAccessor(poDatabase, DYN_journal_page_gene_i_big_page).iSet(EROW_Key, iBigPage, 1);
    // Emptying the table dropped the former page, so the new key must be stored before any
    // big-race page is written or cleared; both look the page up through this entry and give up
    // when it names no row.
    s_fn_vSetEntry(poDatabase, s_iEntryBigPage, iBigPage);
    m_fn_vJournalDailyWork();
    m_fn_vJournalInterview();
}

void GM2_CGameProcess_JournalCareer::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vJournalDailyWork();
}

void GM2_CGameProcess_JournalCareer::m_fn_vOnWeekTurn(const SystemTime&)
{
    m_fn_vJournalInterview();
}

void GM2_CGameProcess_JournalCareer::m_fn_vOnMonthTurn(const SystemTime&)
{
    // The current date is still the last day of the month being left.
    const int iMonth = fnToday().m_fn_iGetMonth();
    if (iMonth >= 1 && iMonth <= s_iLastAwardMonth)
        m_fn_vJournalMonthAwards(iMonth);
}

// Compares the new rider with the recorded one by their present ratings, not by a rating kept at
// recording time. The new rider must be strictly better: at 410 against 410 the recorded one
// stays, with his two values.
void GM2_CGameProcess_JournalCareer::m_fn_vJournalRecordTopCyclist(int _iCyclist, int _iValueA, int _iValueB)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the journal"))
        return;
    DBS_CAccessor oValue(poDatabase, DYN_cyclist_gene_f_total_carac);
    if (!VZ_CHECK(_iCyclist > 0 && oValue.IsKey(_iCyclist), "JournalRecordTopCyclist: not a rider"))
        return;
    const int iRecorded = s_fn_iGetEntry(poDatabase, s_iEntryTopCyclist);
    // A recorded rider who is no longer in the rider table cannot defend his place, so the next
    // valid rider replaces him whatever his rating.
    if (iRecorded > 0 && oValue.IsKey(iRecorded) && oValue.fGet(EROW_Key, iRecorded) >= oValue.fGet(EROW_Key, _iCyclist))
        return;
    s_fn_vSetEntry(poDatabase, s_iEntryTopCyclist, _iCyclist);
    s_fn_vSetEntry(poDatabase, s_iEntryTopCyclist + 1, _iValueA);
    s_fn_vSetEntry(poDatabase, s_iEntryTopCyclist + 2, _iValueB);
}

// Both lists share the upper bound checked first, then the list number picks the entries to read.
// The result is the race stored in the entry, not the entry's number.
int GM2_CGameProcess_JournalCareer::m_fn_vJournalGetRaceID(int _iList, int _iIndex)
{
    if (_iIndex >= m_iNumRaceFirst)
    {
        VZ_REPORT("(0)", "Too much races ! Increase m_vec_fkIDRaceFirst size (in DB)");
        return 0;
    }
    if (!VZ_CHECK(_iIndex >= 0, "JournalGetRaceID: negative index"))
        return 0;
    const std::vector<int>* paiEntries = nullptr;
    if (_iList == 0)
        paiEntries = &m_vec_fkIDRaceFirst;
    else if (_iList == 1)
        paiEntries = &m_vec_fkIDRaceFirst_Young;
    else
    {
        VZ_REPORT("(0)", "Unknown IndexAward !");
        return 0;
    }
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the journal"))
        return 0;
    return s_fn_iGetEntry(poDatabase, (*paiEntries)[static_cast<std::size_t>(_iIndex)]);
}

// Clears before it writes: a big race ending today and another one starting in a week share the
// single big-race page, and in the other order the clearing would wipe the fresh preview.
void GM2_CGameProcess_JournalCareer::m_fn_vJournalDailyWork()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the journal"))
        return;
    const SystemTime oToday = fnToday();
    const std::vector<int> aiRaces = GM2_fnJournalKeys(poDatabase, STA_race_IDrace);
    DBS_CAccessor oFirstStage(poDatabase, STA_race_fkIDfirst_stage);
    DBS_CAccessor oLastStage(poDatabase, STA_race_fkIDlast_stage);
    DBS_CAccessor oPages(poDatabase, DYN_journal_page);

    // The pages of the races that ended today.
    for (int iRace : aiRaces)
    {
        const GM2_SStageDay oLast = GM2_fnJournalStageDay(poDatabase, oLastStage.iGet(EROW_Key, iRace));
        // Stage days carry no year here, so the comparison is by day and month alone.
        if (oLast.m_iDay == oToday.m_fn_iGetMDay() && oLast.m_iMonth == oToday.m_fn_iGetMonth())
            m_fn_vClearRacePage(iRace, GM2_fnJournalRaceLevel(poDatabase, iRace) == GM2_JOURNAL_BIG_RACE_LEVEL);
    }
    // The loop above only marks rows, so they are removed together once no more pages are being
    // searched by row index.
    oPages.DeleteNow();

    // The big race starting in a week; one in the first seven days of a month is previewed on
    // the last day of the month before.
    const SystemTime oInAWeek = fnDaysAfter(oToday, 7);
    const SystemTime oTomorrow = fnDaysAfter(oToday, 1);
    std::vector<int> aiBigRaces;
    for (int iRace : aiRaces)
    {
        if (GM2_fnJournalRaceLevel(poDatabase, iRace) != GM2_JOURNAL_BIG_RACE_LEVEL)
            continue;
        const GM2_SStageDay oFirst = GM2_fnJournalStageDay(poDatabase, oFirstStage.iGet(EROW_Key, iRace));
        // The first seven days are left out here so that a start has a single preview day. A race
        // on 8 June is previewed on 1 June, but one on 5 June is not taken on 29 May: it waits for
        // the rule below.
        const bool bInAWeek = oFirst.m_iDay >= 8 && oFirst.m_iDay == oInAWeek.m_fn_iGetMDay() &&
                              oFirst.m_iMonth == oInAWeek.m_fn_iGetMonth();
        // True on the last day of a month only. On 31 May tomorrow is 1 June, so every big race
        // starting from 1 to 7 June is taken at once.
        const bool bEarlyNextMonth = oTomorrow.m_fn_iGetMDay() == 1 && oFirst.m_iMonth == oTomorrow.m_fn_iGetMonth() &&
                                     oFirst.m_iDay >= 1 && oFirst.m_iDay < 8;
        if (bInAWeek || bEarlyNextMonth)
            aiBigRaces.push_back(iRace);
    }
    const int iNbRace = static_cast<int>(aiBigRaces.size());
    // There is one big-race page, so when several races qualify the first of the list gets it and
    // the others get no preview that day.
    VZ_ASSERT((iNbRace<=1), "More than one \"big race\" beginning in 7 days ?!");
    if (!aiBigRaces.empty())
        m_fn_vWriteRacePage(aiBigRaces.front(), true);
    oPages.DeleteNow();

    // Must run before the rumour, which reads the headline entry to avoid giving the same headline
    // twice.
    m_fn_vChooseHeadline();
    m_fn_vChooseTransferRumour();
}

void GM2_CGameProcess_JournalCareer::m_fn_vChooseHeadline()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oHeadline(poDatabase, STA_journal_headline_gene_i_value);
    const int iNumRows = oHeadline.GetNumRows();
    // The draw picks a row, and the entry receives that row's value, not its key; an empty table
    // gives 0 and uses no random number.
    const int iHeadline = iNumRows > 0 ? oHeadline.iGet(EROW_Index, m_fn_iDrawIndex(iNumRows)) : 0;
    s_fn_vSetEntry(poDatabase, s_iEntryHeadline, iHeadline);
}

// Picks a team, then one of the best riders that team is after. When either step finds nothing it
// falls back to a second headline, so both rumour entries are rewritten on every call.
void GM2_CGameProcess_JournalCareer::m_fn_vChooseTransferRumour()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    CRandom& roRandom = m_fn_roRandom();
    const int iPlayerTeam = GM2_fnJournalPlayerTeam(poDatabase);

    // The team the rumour is about.
    const int iDraw = roRandom.m_fn_iGetIntRange(0, 99);
    int iTeam = iPlayerTeam;
    if (iDraw > s_iRumourOwnTeamMax)
    {
        // A draw of 45 looks in the division of the player's team, a draw of 85 in the first
        // division. When the player's team is itself in the first division, both lead to the same
        // list.
        const int iDivision = iDraw >= s_iRumourFirstDivisionMin ? s_iFirstDivision : fnDivision(poDatabase, iPlayerTeam);
        DBS_CAccessor oDivision(poDatabase, DYN_team_fkIDdivision);
        std::vector<int> aiTeams;
        for (int iCandidate : GM2_fnJournalKeys(poDatabase, DYN_team_IDteam))
            if (iCandidate != iPlayerTeam && oDivision.iGet(EROW_Key, iCandidate) == iDivision)
                aiTeams.push_back(iCandidate);
        // With no other team in the division the team is 0, which skips the search below and leads
        // to the second headline.
        iTeam = aiTeams.empty() ? 0 : aiTeams[static_cast<std::size_t>(m_fn_iDrawIndex(static_cast<int>(aiTeams.size())))];
    }

    // The riders on the team's open search lists who have not signed for next season yet.
    std::vector<int> aiCandidates;
    if (iTeam > 0)
    {
        DBS_CAccessor oList(poDatabase, DYN_transfer_team_to_cyclist_fkIDsearch_list);
        DBS_CAccessor oCyclist(poDatabase, DYN_transfer_team_to_cyclist_fkIDcyclist);
        DBS_CAccessor oListTeam(poDatabase, DYN_search_list_fkIDteam);
        DBS_CAccessor oListSigned(poDatabase, DYN_search_list_fkIDcyclist_signed);
        DBS_CAccessor oNextYear(poDatabase, DYN_cyclist_fkIDnext_year);
        const int iNumRows = oList.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
        {
            const int iList = oList.iGet(EROW_Index, i);
            const int iCyclist = oCyclist.iGet(EROW_Index, i);
            // Rows pointing to no list, to no rider or to a list that is gone are passed over
            // before their keys are used in the other tables.
            if (iList <= 0 || iCyclist <= 0 || !oListTeam.IsKey(iList))
                continue;
            if (oListTeam.iGet(EROW_Key, iList) == iTeam && oListSigned.iGet(EROW_Key, iList) == 0 &&
                oNextYear.IsKey(iCyclist) && oNextYear.iGet(EROW_Key, iCyclist) == 0)
                aiCandidates.push_back(iCyclist);
        }
        // Sorted before the cut below, so the cut keeps the best-rated riders and not the first
        // rows of the table.
        GM2_fnJournalSortByValue(poDatabase, aiCandidates);
    }
    // With 12 candidates the rumour is drawn among the best 5, with 3 among those 3, and with none
    // the second headline is used.
    const int iNumCandidates = std::min(static_cast<int>(aiCandidates.size()), s_iMaxRumourCandidates);
    if (iNumCandidates >= 1)
    {
        s_fn_vSetEntry(poDatabase, s_iEntryRumourCyclist, aiCandidates[static_cast<std::size_t>(m_fn_iDrawIndex(iNumCandidates))]);
        s_fn_vSetEntry(poDatabase, s_iEntryRumourTeam, iTeam);
        return;
    }
    // Both are cleared so that the rumour of an earlier day does not stay beside the second
    // headline.
    s_fn_vSetEntry(poDatabase, s_iEntryRumourCyclist, 0);
    s_fn_vSetEntry(poDatabase, s_iEntryRumourTeam, 0);
    // No rumour: a second headline, another than the first when the table allows it.
    DBS_CAccessor oHeadline(poDatabase, STA_journal_headline_gene_i_value);
    const int iNumRows = oHeadline.GetNumRows();
    const int iFirst = s_fn_iGetEntry(poDatabase, s_iEntryHeadline);
    int iSecond = 0;
    // At most 17 draws, counting from 0 to 16. The comparison is between values, so two rows
    // holding the same value count as the same headline; if every draw repeats the first, the last
    // one is kept.
    for (int iDraws = 0; iNumRows > 0 && iDraws <= s_iMaxSecondHeadlineDraws; ++iDraws)
    {
        iSecond = oHeadline.iGet(EROW_Index, m_fn_iDrawIndex(iNumRows));
        if (iSecond != iFirst)
            break;
    }
    s_fn_vSetEntry(poDatabase, s_iEntrySecondHeadline, iSecond);
}

// Chooses the week's rider, records him in the history ring, then a race and six answers that
// depend on him. With no candidate it still runs to the end with rider 0, so last week's rider,
// race and last two answers are replaced.
void GM2_CGameProcess_JournalCareer::m_fn_vJournalInterview()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the journal"))
        return;

    // The programme leaders of the two divisions, best first, not interviewed lately.
    std::vector<int> aiHistory;
    // A week without a candidate left a 0 here, which blocks nobody.
    for (int iEntry : m_aiInterviewHistory)
        aiHistory.push_back(s_fn_iGetEntry(poDatabase, iEntry));
    DBS_CAccessor oLeader(poDatabase, DYN_cyclist_fkIDtype_leader);
    DBS_CAccessor oProgramme(poDatabase, DYN_cyclist_fkIDspecialisation);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    std::vector<int> aiRiders;
    for (int iCyclist : GM2_fnJournalKeys(poDatabase, DYN_cyclist_IDcyclist))
    {
        // Both must be set: being a leader makes him a candidate, and the programme is needed
        // further down to find a race to talk about.
        if (oLeader.iGet(EROW_Key, iCyclist) == 0 || oProgramme.iGet(EROW_Key, iCyclist) == 0)
            continue;
        const int iDivision = fnDivision(poDatabase, oTeam.iGet(EROW_Key, iCyclist));
        if (iDivision == s_iFirstDivision || iDivision == s_iSecondDivision)
            aiRiders.push_back(iCyclist);
    }
    GM2_fnJournalSortByValue(poDatabase, aiRiders);
    std::vector<int> aiCandidates;
    for (int iCyclist : aiRiders)
    {
        // Counts accepted riders, so those interviewed lately use up no place: with 30 leaders and
        // the best 9 in the history, the draw is among the remaining 21.
        if (static_cast<int>(aiCandidates.size()) >= s_iMaxInterviewCandidates)
            break;
        if (std::find(aiHistory.begin(), aiHistory.end(), iCyclist) == aiHistory.end())
            aiCandidates.push_back(iCyclist);
    }

    const int iCyclist =
        aiCandidates.empty() ? 0 : aiCandidates[static_cast<std::size_t>(m_fn_iDrawIndex(static_cast<int>(aiCandidates.size())))];
    const int iPosition = s_fn_iGetEntry(poDatabase, s_iEntryHistoryPosition);
    const int iNumHistory = static_cast<int>(m_aiInterviewHistory.size());
    // A position out of range (a damaged journal) starts the history over.
    const int iSlot = iPosition >= 0 && iPosition < iNumHistory ? iPosition : 0;
    // The slot is overwritten after the history was read, so a rider is kept out of the next nine
    // interviews and can come back in the tenth.
    s_fn_vSetEntry(poDatabase, m_aiInterviewHistory[static_cast<std::size_t>(iSlot)], iCyclist);
    s_fn_vSetEntry(poDatabase, s_iEntryInterviewed, iCyclist);
    // Wraps after the last slot: position 8 writes slot 8 and stores 0. A position of 40 was read
    // as slot 0 above, so 1 is stored and the ring is sound again.
    s_fn_vSetEntry(poDatabase, s_iEntryHistoryPosition, iSlot == iNumHistory - 1 ? 0 : iSlot + 1);

    // A race of his programme.
    int iRace = 0;
    const int iProgramme = iCyclist > 0 ? oProgramme.iGet(EROW_Key, iCyclist) : 0;
    if (iProgramme > 0)
    {
        DBS_CAccessor oRaces(poDatabase, STA_specialisation_gene_li_races);
        // A programme key that has no row counts as an empty list, which leaves the race at 0 and
        // so also drops the last two answers.
        const int iNumRaces = oRaces.IsKey(iProgramme) ? oRaces.GetListSize(EROW_Key, iProgramme) : 0;
        if (iNumRaces > 0)
            iRace = oRaces.iListGet(EROW_Key, iProgramme, m_fn_iDrawIndex(iNumRaces));
    }
    s_fn_vSetEntry(poDatabase, s_iEntryInterviewRace, iRace);

    // His answers; the last two only while the race is still to come.
    const float fForm = iCyclist > 0 ? DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme).fGet(EROW_Key, iCyclist) : 0.0f;
    const float fMoral = iCyclist > 0 ? DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_moral).fGet(EROW_Key, iCyclist) : 0.0f;
    s_fn_vSetEntry(poDatabase, s_iEntryFirstAnswer, m_fn_iPickAnswer(1, 0));
    // Questions 2 and 4 are answered by the class of the rider's form and morale; the 0 passed for
    // the others is the condition value their rows must hold.
    s_fn_vSetEntry(poDatabase, s_iEntryFirstAnswer + 1, m_fn_iPickAnswer(2, GM2_fnJournalConditionClass(fForm)));
    s_fn_vSetEntry(poDatabase, s_iEntryFirstAnswer + 2, m_fn_iPickAnswer(3, 0));
    s_fn_vSetEntry(poDatabase, s_iEntryFirstAnswer + 3, m_fn_iPickAnswer(4, GM2_fnJournalConditionClass(fMoral)));
    bool bRaceToCome = false;
    if (iRace > 0)
    {
        const int iFirstStage = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace);
        // The date is in seconds, and the division by a day below makes a race starting today
        // count as still to come, whatever the hour.
        const int iStart = iFirstStage > 0 ? DBS_CAccessor(poDatabase, STA_stage_gene_i_computed_date).iGet(EROW_Key, iFirstStage) : 0;
        // Compared by day: the stage's date is at noon.
        bRaceToCome = iFirstStage > 0 && iStart / s_iSecondsPerDay >= fnToday().m_fn_iGetTime() / s_iSecondsPerDay;
    }
    int iAnswer5 = 0;
    int iAnswer6 = 0;
    if (bRaceToCome)
    {
        // The rider is valid here: a race to come needs a race, which needs a programme, which
        // needs a rider.
        const int iMedia = DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_press_media).iGet(EROW_Key, iCyclist);
        iAnswer5 = m_fn_iPickAnswer(5, 0);
        // 1 and 3 are passed on as they are; every other value is treated as 2, so the question is
        // asked with one of three conditions.
        iAnswer6 = m_fn_iPickAnswer(6, iMedia == 3 ? 3 : iMedia == 1 ? 1 : 2);
    }
    // Written even when no race is to come, so that the zeros remove the answers of the week
    // before.
    s_fn_vSetEntry(poDatabase, s_iEntryFirstAnswer + 4, iAnswer5);
    s_fn_vSetEntry(poDatabase, s_iEntryFirstAnswer + 5, iAnswer6);
}

int GM2_CGameProcess_JournalCareer::m_fn_iPickAnswer(int _iQuestion, int _iCondition)
{
    // A row must match both the question and the condition to take part in the weighted draw.
    return GM2_fnJournalWeightedPick(m_fn_roRandom(), GM2_fnGetDatabase(), STA_journal_interview_IDjournal_interview,
                                     STA_journal_interview_gene_i_weight,
                                     {{STA_journal_interview_gene_i_question, _iQuestion},
                                      {STA_journal_interview_gene_i_condition, _iCondition}});
}

// Adds to the totals already in _roPoints, so the caller runs it once per group and the order of
// the groups does not matter.
void GM2_CGameProcess_JournalCareer::m_fn_vAddAwardPoints(int _iMonth, tdPoints& _roPoints, int _iKind,
                                                         bool _bStageRows)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int* piPoints = _bStageRows ? s_aiStagePoints : _iKind == s_iKindTime ? s_aiRacePoints : s_aiWinOnlyPoints;
    // Must make the same choice as the pointer above, as this count is what keeps the rank inside
    // that table.
    const int iNumPoints = _bStageRows                ? static_cast<int>(std::size(s_aiStagePoints))
                           : _iKind == s_iKindTime ? static_cast<int>(std::size(s_aiRacePoints))
                                                   : static_cast<int>(std::size(s_aiWinOnlyPoints));
    for (const SPalmares& roRow : fnPalmaresOfYear(poDatabase))
    {
        if (roRow.m_iKind != _iKind || (_bStageRows ? roRow.m_iStage == 0 : roRow.m_iRace == 0))
            continue;
        if (fnPalmaresMonth(poDatabase, roRow) != _iMonth)
            continue;
        // This lookup creates the rider with 0 points before his rank is checked, so a rider whose
        // ranks pay nothing still stands in the ranking.
        float& rfPoints = _roPoints[roRow.m_iCyclist];
        if (roRow.m_iRank < 1 || roRow.m_iRank > iNumPoints)
        {
            VZ_REPORT("(0)", "The code doesn't handle this rank, fix it");
            continue;
        }
        const int iLevelRace = GM2_fnJournalRaceLevel(poDatabase, fnPalmaresRace(poDatabase, roRow));
        VZ_ASSERT((iLevelRace<=4), "Unknown race level ! Journal Career awards may be completely false !");
        // Stops a level outside 0 to 4 from indexing past the factors; such a row adds nothing.
        if (iLevelRace < 0 || iLevelRace >= static_cast<int>(std::size(s_afLevelFactors)))
            continue;
        // Second on a stage of a level 3 race gives 9 * 1.5 = 13.5; winning a level 4 race gives
        // 50 * 3 = 150; winning a kind 2 classification at level 2 gives 18 * 0.5 = 9.
        rfPoints += static_cast<float>(piPoints[roRow.m_iRank - 1]) * s_afLevelFactors[iLevelRace];
    }
}

GM2_CGameProcess_JournalCareer::tdFirstPlaces
GM2_CGameProcess_JournalCareer::m_fn_vCountFirstPlaces(int _iMonth, int _iCyclist, const std::vector<int>& _raiRaceFirst)
{
    tdFirstPlaces aiPlaces{};
    // Reached with 0 when the month has no young rider; the caller then writes six zeros to his
    // counters.
    if (_iCyclist <= 0)
        return aiPlaces;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    std::size_t uiNextWin = 0;
    for (const SPalmares& roRow : fnPalmaresOfYear(poDatabase))
    {
        if (roRow.m_iCyclist != _iCyclist || roRow.m_iKind != s_iKindTime || roRow.m_iRank < 1 || roRow.m_iRank > 3)
            continue;
        if ((roRow.m_iStage == 0 && roRow.m_iRace == 0) || fnPalmaresMonth(poDatabase, roRow) != _iMonth)
            continue;
        const bool bStage = roRow.m_iStage != 0;
        // Race places fill 0 to 2 and stage places 3 to 5: a race win goes to 0, a second place on
        // a stage to 3 + 2 - 1 = 4.
        ++aiPlaces[static_cast<std::size_t>((bStage ? 3 : 0) + roRow.m_iRank - 1)];
        if (bStage || roRow.m_iRank != 1)
            continue;
        // Race wins take the entries in palmares row order. With six entries a seventh win is
        // reported and not stored, yet it is already in the count returned.
        if (uiNextWin < _raiRaceFirst.size())
            s_fn_vSetEntry(poDatabase, _raiRaceFirst[uiNextWin++], roRow.m_iRace);
        else
            VZ_REPORT("(0)", "Not enough entries for NUM_RACE_FIRST_CYCLIST, increase it");
    }
    return aiPlaces;
}

// Sums the points of four groups of results, ranks the riders, then stores the rider and the young
// rider of the month with their places and announces them.
void GM2_CGameProcess_JournalCareer::m_fn_vJournalMonthAwards(int _iMonth)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the journal"))
        return;
    tdPoints oPoints;
    m_fn_vAddAwardPoints(_iMonth, oPoints, s_iKindTime, true);
    m_fn_vAddAwardPoints(_iMonth, oPoints, s_iKindTime, false);
    m_fn_vAddAwardPoints(_iMonth, oPoints, 2, false);
    m_fn_vAddAwardPoints(_iMonth, oPoints, 3, false);
    // A month without a counted result keeps the earlier awards and sends no news.
    if (oPoints.empty())
        return;

    // Most points first; equal points in rider order.
    std::vector<std::pair<int, float>> aoRanking(oPoints.begin(), oPoints.end());
    // The map hands the riders over by ascending key and the stable sort keeps that order among
    // equals: riders 12 and 40 with 150 points each leave 12 in front.
    std::stable_sort(aoRanking.begin(), aoRanking.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.second > _roB.second; });
    const int iRider = aoRanking.front().first;
    s_fn_vSetEntry(poDatabase, s_iEntryRiderOfMonth, iRider);

    DBS_CAccessor oAge(poDatabase, DYN_cyclist_gene_i_age);
    DBS_CAccessor oValue(poDatabase, DYN_cyclist_gene_f_total_carac);
    int iYoung = 0;
    // Goes down the ranking to the first rider who meets both limits; he may be the rider of the
    // month himself.
    for (const auto& roEntry : aoRanking)
        if (oAge.iGet(EROW_Key, roEntry.first) <= s_iYoungMaxAge && oValue.fGet(EROW_Key, roEntry.first) < s_fYoungMaxValue)
        {
            iYoung = roEntry.first;
            break;
        }
    if (iYoung != 0)
        s_fn_vSetEntry(poDatabase, s_iEntryYoungOfMonth, iYoung);

    // Besides counting, each call stores the race wins in the list it is given, so the two riders
    // need separate lists.
    const tdFirstPlaces aiRider = m_fn_vCountFirstPlaces(_iMonth, iRider, m_vec_fkIDRaceFirst);
    const tdFirstPlaces aiYoung = m_fn_vCountFirstPlaces(_iMonth, iYoung, m_vec_fkIDRaceFirst_Young);
    for (std::size_t i = 0; i < aiRider.size(); ++i)
    {
        s_fn_vSetEntry(poDatabase, s_aiRiderCounterEntries[i], aiRider[i]);
        s_fn_vSetEntry(poDatabase, s_aiYoungCounterEntries[i], aiYoung[i]);
    }

    const int iNews = RegFire4(CreateNews(), s_iAwardNewsKind, s_iAwardNewsText, s_iAwardNewsObject, 1);
    // Needs the number returned by the creation above to attach the sender to that same news item.
    RegFire3(SetNewsSender(), iNews, s_iNewsSenderKind, -1);
}
