// GM2_CGameProcess_Medias ("Medias"), career only: the press around the player's team. It
// turns what his riders do into media news (a victory, a podium behind a weaker winner, being
// the team's only man among the favourites of a big race, a yearly moral article), reports a
// star signing and a withdrawn invitation, records the player's talks with the press and the
// riders' reactions, and owns the one routine that moves a rider's moral and seriousness after
// a talk.
#pragma once

#include "manager/base/GameProcess.h"
#include "manager/base/SortedList.h"

#include "core/signal/Slot.h"

class DBS_CDatabaseData;

// The moral change of a media impact of -3 to 3 (0 for another impact).
float GM2_fnMediaMoralChange(int _iImpact);
// The training-load change of a seriousness impact s for a draw u in [0, 1]: opposite to s,
// between 100 |s| and 100 |s| + 150 (0 for s = 0).
float GM2_fnMediaLoadChange(int _iImpact, float _fDraw);

class GM2_CGameProcess_Medias : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Medias();

    // The yearly moral article draw, in February to August.
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    // The yearly reset.
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    // The victory, podium and big-race leader news of the stage; only the stage is read.
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);
    // Connected to nothing: writes the process's start and end lines.
    void m_fn_vOnMediaEvent(const SystemTime& _roDate);
    // The yearly reset at the start of a game.
    void m_fn_vOnInit();
    // A player's team signed the rider: a news when he is a star (value above 379).
    int m_fn_vMediaStarTransfer(int _iCyclist);
    // The player withdrew the rider's invitation to the race: the news's key (0 for an unknown
    // rider or race).
    int m_fn_vMediaFireCyclistInvitation(int _iCyclist, int _iRace);

    // The player answered an announcement about the rider (the stage for a victory or a
    // defeat): the talk's row, with the press's reply and the rider's reaction, and their
    // impact; 0 without a row for an unknown announcement, rider or race.
    int m_fn_vTalkToMediaValidate(int _iCyclist, int _iAnnouncement, int _iAnswer, int _iStage);
    // The reactions, each on its new talk row; the row's key.
    int m_fn_iVictoryReaction(int _iCyclist, int _iAnnouncement, int _iAnswer, int _iStage);
    int m_fn_iDefeatReaction(int _iCyclist, int _iAnnouncement, int _iAnswer, int _iStage);
    int m_fn_iRecruitReaction(int _iCyclist, int _iAnnouncement, int _iAnswer);
    int m_fn_iLeaderReaction(int _iCyclist, int _iAnnouncement, int _iAnswer);
    int m_fn_iMoralReaction(int _iCyclist, int _iAnnouncement, int _iAnswer);
    int m_fn_iInvitationReaction(int _iCyclist, int _iAnnouncement, int _iAnswer);

    // A media news of the player's team on the rider, the stage and the race (each left out when
    // 0); its key.
    int m_fn_iCreateMediaNews(int _iCyclist, int _iStage, int _iRace, int _iText);
    // Moves the rider's moral (impact -3 to 3) and training load (seriousness -3 to 4).
    void m_fn_vApplyMediaImpact(int _iCyclist, int _iImpactSerious, int _iImpactMoral);

    void m_fn_vResetMediaFlags();
    void m_fn_vVictoryNews(int _iStage);
    void m_fn_vPodiumNews(int _iStage);
    // The podium test on the stage's time classification, or its race's; whether a news was made.
    bool m_fn_bPodiumTest(int _iStage, bool _bRaceClassification);
    void m_fn_vLeaderNews(int _iStage);
    // How much the rider suits the big race, 0 to 100.
    float m_fn_fLeaderScore(int _iCyclist, int _iRace);
    void m_fn_vMoralDraw();

private:
    // The reaction shared by victories and defeats, whose texts differ for answers 1 and 2.
    int m_fn_iResultReaction(int _iCyclist, int _iAnnouncement, int _iAnswer, int _iStage, bool _bVictory);

    // The leaders of the big-race check: the five best scores, best first.
    GM2_CSortedList m_oLeaders{5, 1};
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMediaEventSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    Reg_CSlot<int(int, int, int, int)> m_oTalkSlot;
    Reg_CSlot<int(int)> m_oStarTransferSlot;
    Reg_CSlot<int(int, int)> m_oFireInvitationSlot;
};
