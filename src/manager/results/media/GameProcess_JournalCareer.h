// GM2_CGameProcess_JournalCareer ("JournalCareer"): the career journal the menus show. It keeps
// its values in DYN_journal_value (one integer per entry: the riders of the month, the week's
// interview, the daily headline and transfer rumour) and its pages in DYN_journal_page (a page
// of favourites for every race that starts, and one page previewing the next big race).
#pragma once

#include "manager/base/GameProcess.h"
#include "core/signal/Slot.h"

#include <array>
#include <map>
#include <vector>

class CRandom;
class DBS_CDatabase;

class GM2_CGameProcess_JournalCareer : public GM2_CGameProcess
{
public:
    // The first places of a rider in a month: race wins, seconds, thirds, then stage wins,
    // seconds, thirds.
    using tdFirstPlaces = std::array<int, 6>;
    // Award points by rider.
    using tdPoints = std::map<int, float>;

    GM2_CGameProcess_JournalCareer();

    // Draws through this generator instead of the program's (null: the program's again).
    void m_fn_vSetRandom(CRandom* _poRandom) { m_poRandom = _poRandom; }

    // Empties the pages, creates the big-race page, then does the day's and the week's work.
    void m_fn_vOnInit();
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnWeekTurn(const SystemTime& _roNewDate);
    // The awards of the month being left, from January to August.
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    // A page for every race (not a big one) whose first stage is today.
    void m_fn_vOnPrepareRace(int _iRace, int _iStage);
    // Keeps the best-rated rider recorded with two values of his (entries 17 to 19).
    void m_fn_vJournalRecordTopCyclist(int _iCyclist, int _iValueA, int _iValueB);
    // A race won in the month by the rider (list 0) or the young rider (list 1) of the month;
    // 0 for a list or an index out of range.
    int m_fn_vJournalGetRaceID(int _iList, int _iIndex);

    void m_fn_vJournalDailyWork();
    void m_fn_vChooseHeadline();
    void m_fn_vChooseTransferRumour();
    void m_fn_vJournalInterview();
    // The answer row of table 132 to a question under a condition value, weighted; 0 for none.
    int m_fn_iPickAnswer(int _iQuestion, int _iCondition);
    void m_fn_vJournalMonthAwards(int _iMonth);
    // Adds the points of one group of palmares rows of the month (stage rows when _bStageRows).
    void m_fn_vAddAwardPoints(int _iMonth, tdPoints& _roPoints, int _iKind, bool _bStageRows);
    // Counts the rider's first places of the month and writes his race wins to the entries.
    tdFirstPlaces m_fn_vCountFirstPlaces(int _iMonth, int _iCyclist, const std::vector<int>& _raiRaceFirst);

    // The race pages.
    void m_fn_vWriteRacePage(int _iRace, bool _bBig);
    void m_fn_vClearRacePage(int _iRace, bool _bBig);
    void m_fn_vChooseFormComment(int _iCyclist);

    // Journal entries, by number; a missing entry reads 0 and is not written.
    static int s_fn_iGetEntry(DBS_CDatabase* _poDatabase, int _iEntry);
    static void s_fn_vSetEntry(DBS_CDatabase* _poDatabase, int _iEntry, int _iValue);

private:
    CRandom& m_fn_roRandom() const;
    // A uniform index in 0.._iCount-1; 0 for an empty set, without a draw.
    int m_fn_iDrawIndex(int _iCount) const;

    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oWeekTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
    GM2_CHandlerSlot<int(int, int, int)> m_oRecordTopCyclistSlot;
    Reg_CSlot<int(int, int)> m_oGetRaceIDSlot;

    // The comment texts of the teams on a page.
    std::vector<int> m_aiCommentTexts;
    // Where the month's race wins go: the rider's, the young rider's.
    std::vector<int> m_vec_fkIDRaceFirst;
    std::vector<int> m_vec_fkIDRaceFirst_Young;
    int m_iNumRaceFirst = 0;
    // The riders of the last nine interviews.
    std::vector<int> m_aiInterviewHistory;
    CRandom* m_poRandom = nullptr;
};
