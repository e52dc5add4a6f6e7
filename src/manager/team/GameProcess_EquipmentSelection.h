// GM2_CGameProcess_EquipmentSelection ("Select Equipment"): before every stage, dresses the
// computer-run teams. For every equipment set of such a team it chooses a helmet, a frame, a
// front and a rear wheel from the catalogue (time-trial kit for time trials, road kit
// otherwise), ranked by the bonus each gives on the kind of stage, the team's division
// deciding how likely it gets the best; every rider of those teams in the stage's race rides
// one of his team's sets, drawn. Human teams choose their own and are never touched.
#pragma once

#include "manager/base/GameProcess.h"

#include <vector>

// The items used when a choice finds nothing.
constexpr int GM2_EQUIPMENT_ROAD_HELMET = 125;
constexpr int GM2_EQUIPMENT_TT_HELMET = 126;
constexpr int GM2_EQUIPMENT_ROAD_FRAME = 93;
constexpr int GM2_EQUIPMENT_TT_FRAME = 95;
constexpr int GM2_EQUIPMENT_ROAD_WHEEL = 146;
constexpr int GM2_EQUIPMENT_TT_FRONT_WHEEL = 147;
constexpr int GM2_EQUIPMENT_TT_REAR_WHEEL = 148;

// The divisions, whose first gets the best kit.
constexpr int GM2_DIVISION_FIRST = 10;
constexpr int GM2_DIVISION_SECOND = 11;

class GM2_CGameProcess_EquipmentSelection : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_EquipmentSelection();

    void m_fn_vOnPrepareStage(int _iStage);

    // The rank a weighted draw falls on among _iNumCandidates ranked candidates: with
    // f = _fDraw (0 to 1), the first rank whose weight reaches what is left of f, subtracting
    // the weights passed; the last candidate at the latest. Missing weights count as 0.
    static int s_fn_iWeightedRank(const std::vector<float>& _afWeights, int _iNumCandidates, float _fDraw);

    // The picks; candidates are item ids of the catalogue, in any order.
    int m_fn_iPickItem(int _iDivision, bool _bTimeTrial, int _iStageClass, std::vector<int> _aiCandidates,
                       int _iDefault);
    void m_fn_vPickTimeTrialWheels(int _iDivision, int _iStageClass, std::vector<int> _aiFront,
                                   std::vector<int> _aiRear, int& _riFront, int& _riRear, int _iDefaultFront,
                                   int _iDefaultRear, int _iWheelBrand);
    void m_fn_vPickRoadWheels(int _iDivision, int _iStageClass, std::vector<int> _aiFront, std::vector<int> _aiRear,
                              int& _riFront, int& _riRear, int _iDefaultFront, int _iDefaultRear);

private:
    // Sorts the candidates from the highest ranking value down on that kind of stage.
    static void s_fn_vRank(std::vector<int>& _raiCandidates, bool _bTimeTrial, int _iStageClass);
    // A weighted draw among ranked candidates with the C-style generator.
    static int s_fn_iDraw(const std::vector<int>& _raiRanked, const std::vector<float>& _afWeights);

    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot;
};
