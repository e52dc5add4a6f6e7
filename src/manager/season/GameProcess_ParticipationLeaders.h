// GM2_CGameProcess_ParticipationLeaders ("Participation Leaders", career only): the wishes of
// the absolute leaders of the player's team about the races they ride (rest, exactly these
// races, these among others, not these), drawn month by month from their type's wish table
// and kept in DYN_participation_leaders. The menus ask whether a leader wants (1), refuses
// (-1) or does not mind (0) a race; after a race's first stage, a leader whose wish the
// player's roster ignored loses moral. The wishes are drawn anew at the start of the game,
// at each inter-season and when the player takes over another team.
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ParticipationLeaders : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ParticipationLeaders();

    // The moral rule, after the first stage of a race (only the stage is read).
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);
    // Replaces every wish by those of the player's team's absolute leaders.
    void m_fn_vOnInitOrInterSeason();
    // 1: the leader wants the race; -1: he refuses it; 0: no wish (or a world championship).
    int m_fn_vParticipationLeaderTestRace(int _iCyclist, int _iRace);
    // Adds the wishes of one absolute leader of a type with wishes, and tells the player.
    void m_fn_vUpdateLeaderParticipation(int _iCyclist);

    // A new wish row of the leader for the month (the first free key); its key.
    int m_fn_iAddParticipation(int _iCyclist, int _iMonth);
    // The operator and the races (left-aligned, 0 for none) of a wish row.
    void m_fn_vSetParticipation(int _iRow, int _iOperator, int _iRace1, int _iRace2, int _iRace3, int _iRace4);

private:
    // Built and never bound: the place of a handler the process no longer has.
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oUnusedSlot;
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitOrInterSeasonSlot;
    Reg_CSlot<int(int, int)> m_oParticipationLeaderTestRaceSlot;
    GM2_CHandlerSlot<int(int)> m_oUpdateLeaderParticipationSlot;
    GM2_CHandlerSlot<int()> m_oRefreshLeaderParticipationsSlot;
};
