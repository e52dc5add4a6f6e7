// GM2_CGameProcess_GiveDossard ("Give Dossards", every mode): before a race's first stage every
// rider of the race gets his race number. Teams take blocks of ten in the order of their
// leader's suitability for the race's stages: the strongest team's leader wears 1 and his
// team-mates 2, 3 and so on, the next team's leader 11. In the world championships the
// national teams take the blocks.
#pragma once

#include "manager/base/GameProcess.h"

#include <vector>

class GM2_CGameProcess_GiveDossard : public GM2_CGameProcess
{
public:
    // The riders of the race, grouped by team value, and the race's stages.
    struct SRider
    {
        int m_iCyclist;
        int m_iTeam; // the national team in the world championships, else the club team
    };
    struct SStage
    {
        int m_iStage;
        int m_iType;
        int m_iRelief;
        bool m_bCobbles;
    };

    GM2_CGameProcess_GiveDossard();

    void m_fn_vOnPreRace(int _iRace);
    // The race's stages in row order, with whether each stage's file has a cobbled section.
    static std::vector<SStage> m_fn_vReadStagePavements(int _iRace);
    // The rider of the team (its riders from the first index on) best suited to the stages,
    // and his score; the team's first rider, reported, when none scores.
    static int m_fn_vChooseTeamLeader(const std::vector<SRider>& _aoRiders, std::size_t _uiFirst,
                                      const std::vector<SStage>& _aoStages, float* _pfScore);
    // A rider's suitability for the stages.
    static float s_fn_fGetRiderScore(int _iCyclist, const std::vector<SStage>& _aoStages);
    // The leader's team takes block k: the leader 10k + 1, his team-mates the next numbers.
    static void m_fn_vNumberTeam(const std::vector<SRider>& _aoRiders, int _iLeader, int _iTeam, int _iBlock);

private:
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPreRaceSlot;
};
