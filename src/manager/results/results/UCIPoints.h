// The UCI and super-prestige points of a classified stage: the points table of the race's UCI
// class pays riders, their teams (three scorers each) and their countries (five scorers each),
// then the season rankings are computed again. The Classification process runs it once per
// classified stage and announces every award on its points signal.
#pragma once

#include <functional>

class DBS_CDatabase;

// The points kinds an award names.
enum GM2_EPointsKind
{
    GM2_ePointsKind_UCI = 7,
    GM2_ePointsKind_SuperPrestige = 12,
};

struct GM2_SPointsAward
{
    int m_iPointsKind = 0;
    int m_iRace = 0;
    int m_iStage = 0;
    int m_iSource = 0;
    int m_iClassification = 0;
    int m_iCyclist = 0;
    int m_iRank = 0;
    int m_iPoints = 0;
};

using GM2_tdfnPointsAwarded = std::function<void(const GM2_SPointsAward&)>;

// Awards the points of a stage's classifications; false (reported) when the race's class has no
// points rows, in which case nothing changes and the rankings are not to be computed again.
bool GM2_fnAwardUCIPoints(DBS_CDatabase* _poDatabase, int _iStage, const GM2_tdfnPointsAwarded& _rfnOnAward);

// The season rankings of both kinds after an award, through the game manager's ranking services
// (GM2_CGameManager_Common or a stand-in with the same members), in their order.
template <typename TRankServices>
void GM2_fnComputeUCIRanks(TRankServices& _roServices)
{
    _roServices.m_fn_iComputeCyclistRanksByDivision("score_f_UCI", "rank_i_UCI");
    _roServices.m_fn_iComputeCyclistRanks("score_f_superprestige", "rank_i_superprestige");
    _roServices.m_fn_iComputeTeamRanksByDivision("score_i_UCI", "rank_i_UCI");
    _roServices.m_fn_iComputeTeamRanks("score_i_superprestige", "rank_i_superprestige");
    _roServices.m_fn_iComputeCountryRanks("score_f_UCI", "rank_i_UCI");
    _roServices.m_fn_iComputeCountryRanks("score_f_UCI_CT", "rank_i_UCI_CT");
    _roServices.m_fn_iComputeCountryRanks("score_f_superprestige", "rank_i_superprestige");
}

// The same through the ranking services' global signals, as the game manager answers them.
void GM2_fnFireUCIRankServices();
