// GM2_CGameProcess_PrepareTeamsForStage ("Prepare Teams For Stage"): before each stage, marks
// the teams riding the stage's race; on request of the menus, names the stage's favourites
// (the sixteen riders most likely to do well on the course, or the five best teams of a team
// time trial) in the one-row favourites table, which the end of the stage clears; and narrows
// a ladder game down to the teams that have enough ladder riders.
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/GameProcess.h"

class GM2_CGameProcess_PrepareTeamsForStage : public GM2_CGameProcess
{
public:
    // No more riders than this are scored for one stage.
    static constexpr int s_iMaxScoredRiders = 200;
    static constexpr int s_iNumFavouriteRiders = 16;
    static constexpr int s_iNumFavouriteTeams = 5;
    // A ladder team with fewer ladder riders leaves the game.
    static constexpr int s_iMinLadderRiders = 15;

    // One rider in the running: his characteristics by GM2_ECarac index (up to the total form),
    // his score and his key.
    struct SFavouriteRider
    {
        float m_afCarac[eCarac_Forme + 1] = {};
        float m_fScore = 0.0f;
        int m_iCyclist = 0;
    };
    struct SFavouriteTeam
    {
        float m_fScore = 0.0f;
        int m_iTeam = 0;
    };

    GM2_CGameProcess_PrepareTeamsForStage();

    // Marks the teams riding the stage's race (DYN_team.fkIDrace), every other team 0.
    void m_fn_vOnPrepareStage(int _iStage);
    // Clears the favourites.
    void m_fn_vOnEndStage(int _iStage);
    // Names the stage's favourites; the answer carries no meaning.
    int m_fn_vSetFavorisForStage(int _iStage);
    // In a ladder game, takes out the teams that have too few ladder riders.
    int m_fn_vSelectLadderTeams();

    // A rider's favourite score for the stage: a weighted sum of his characteristics by the
    // kind of stage, times a draw around his form factor.
    float m_fn_fGetStageScore(int _iStage, const SFavouriteRider& _roEntry);

    // Three-way comparisons by descending score (equal scores compare equal).
    static int s_fn_iCompareFavouriteRiders(const void* _pA, const void* _pB);
    static int s_fn_iCompareFavouriteTeams(const void* _pA, const void* _pB);

private:
    void m_fn_vSetTeamTimeTrialFavourites(int _iRace);
    void m_fn_vSetRiderFavourites(int _iStage, int _iRace);
    // The favourites as a turn handler, which answers nothing.
    void m_fn_vSetFavorisForStageHandler(int _iStage) { m_fn_vSetFavorisForStage(_iStage); }

    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oSetFavorisSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oEndStageSlot;
    Reg_CSlot<int(int)> m_oSetFavorisForStageSlot;
    Reg_CSlot<int()> m_oSelectLadderTeamsSlot;
};
