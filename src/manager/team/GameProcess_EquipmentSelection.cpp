// The "Select Equipment" process: the computer-run teams' equipment sets for a stage.
#include "manager/team/GameProcess_EquipmentSelection.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <string>

namespace {

// The stage type that means a road stage; any other type is a time trial unless the stage class is
// mountain.
constexpr int g_iRoadStage = 1;
// Stage classes (STA_stage column 7) that change the rules: plain and mountain.
constexpr int g_iClassPlain = 1;
constexpr int g_iClassMountain = 4;

// Values of the catalogue's equipment type column. Front and rear wheels share one type, so the
// wheel picks tell them apart by other means.
constexpr int g_iTypeFrame = 1;
constexpr int g_iTypeWheel = 2;
constexpr int g_iTypeHelmet = 3;

// The weights of the draws, best rank first.
using tdWeights = std::vector<float>;
// The whole weight lies on rank 0: the draw never exceeds 1, so the best candidate is taken
// however many there are.
const tdWeights g_afBest = {1.0f};
// Helmets and frames off time trials: plain and mountain stages, then the others.
const tdWeights g_afItemFirstFlatOrMountain = {0.8f, 0.2f};
const tdWeights g_afItemOtherFlatOrMountain = {0.1f, 0.45f, 0.45f};
const tdWeights g_afItemFirst = {0.5f, 0.5f};
const tdWeights g_afItemOther = {0.15f, 0.35f, 0.5f};
// Time-trial front wheels: plain stages, then the others.
const tdWeights g_afTTFrontFirstPlain = {0.9f, 0.1f};
const tdWeights g_afTTFrontOtherPlain = {0.3f, 0.7f};
const tdWeights g_afTTFrontOther = {0.25f, 0.75f};
// Road rear wheels: plain and mountain stages, then the others.
const tdWeights g_afRearOtherFlatOrMountain = {0.15f, 0.35f, 0.5f};
const tdWeights g_afRearFirst = {0.5f, 0.5f};
// The third rank is the likeliest here. A draw of 0.6 passes 0.05 (0.55 left) and 0.15 (0.4 left),
// then stops at 0.5, which is rank 2. With three candidates rank 2 takes the remaining 0.8.
const tdWeights g_afRearOther = {0.05f, 0.15f, 0.5f, 0.3f};
// Road front wheels drawn for themselves.
const tdWeights g_afFrontFlatOrMountain = {0.8f, 0.2f};
const tdWeights g_afFront = {0.5f, 0.5f};

// Classes 1 and 4 share the same weights on road stages; any other class uses the second set of
// tables.
bool fnIsFlatOrMountain(int _iStageClass)
{
    return _iStageClass == g_iClassPlain || _iStageClass == g_iClassMountain;
}

// One item of the catalogue, read through its key.
struct SItem
{
    int m_iType;
    int m_iBrand;
    bool m_bTimeTrial;
    bool m_bLenticular;
};

// The braces fill SItem by position, so these reads must keep the order of its members: type and
// brand are both ints and would swap without a compile error.
SItem fnReadItem(DBS_CDatabaseData* _poDatabase, int _iItem)
{
    return {DBS_CAccessor(_poDatabase, STA_equipment_fkIDtype_equipment).iGet(EROW_Key, _iItem),
            DBS_CAccessor(_poDatabase, STA_equipment_fkIDequipment_marques).iGet(EROW_Key, _iItem),
            DBS_CAccessor(_poDatabase, STA_equipment_gene_b_is_time_trial).iGet(EROW_Key, _iItem) != 0,
            DBS_CAccessor(_poDatabase, STA_equipment_gene_b_is_lenticulaire).iGet(EROW_Key, _iItem) != 0};
}

// The items of the catalogue that pass the test, in table order.
template <typename TTest>
std::vector<int> fnSelectItems(DBS_CDatabaseData* _poDatabase, TTest _fnTest)
{
    // Reads the whole catalogue at each call. Table order matters to the callers, since s_fn_vRank
    // keeps it between items of equal value.
    DBS_CAccessor oKeys(_poDatabase, STA_equipment_ID);
    std::vector<int> aiItems;
    for (int i = 0; i < oKeys.GetNumRows(); ++i)
    {
        const int iItem = oKeys.iGet(EROW_Index, i);
        if (_fnTest(fnReadItem(_poDatabase, iItem)))
            aiItems.push_back(iItem);
    }
    return aiItems;
}

} // namespace

GM2_CGameProcess_EquipmentSelection::GM2_CGameProcess_EquipmentSelection()
{
    m_fn_vSetName("Select Equipment");
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
}

int GM2_CGameProcess_EquipmentSelection::s_fn_iWeightedRank(const std::vector<float>& _afWeights, int _iNumCandidates,
                                                            float _fDraw)
{
    float fRest = _fDraw;
    for (int i = 0; i < _iNumCandidates - 1; ++i)
    {
        const float fWeight = i < static_cast<int>(_afWeights.size()) ? _afWeights[static_cast<std::size_t>(i)] : 0.0f;
        if (fWeight >= fRest)
            return i;
        fRest -= fWeight;
    }
    return _iNumCandidates - 1;
}

// The list must be ranked best first and must not be empty: with no candidate the rank would be
// -1. The callers deal with an empty list before they draw.
int GM2_CGameProcess_EquipmentSelection::s_fn_iDraw(const std::vector<int>& _raiRanked, const std::vector<float>& _afWeights)
{
    const float fDraw = static_cast<float>(Basic_fnRand()) / static_cast<float>(BASIC_RAND_MAX);
    return _raiRanked[static_cast<std::size_t>(s_fn_iWeightedRank(_afWeights, static_cast<int>(_raiRanked.size()), fDraw))];
}

// Reorders the list in place, highest value first. The time-trial flag goes before the stage
// class, so a plain time trial is ranked by the time-trial bonus and not by the plain one.
void GM2_CGameProcess_EquipmentSelection::s_fn_vRank(std::vector<int>& _raiCandidates, bool _bTimeTrial, int _iStageClass)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // The bonus that counts on the stage, or the item's own ranking value.
    int iBonusColumn = 0;
    if (_bTimeTrial)
        iBonusColumn = STA_equipment_fkIDequipment_delta_charac_timetrial;
    else if (_iStageClass == g_iClassPlain)
        iBonusColumn = STA_equipment_fkIDequipment_delta_charac_plain;
    else if (_iStageClass == g_iClassMountain)
        iBonusColumn = STA_equipment_fkIDequipment_delta_charac_mountain;
    // A bonus lies in another table, reached through the item's foreign key; the ranking value is
    // in the item's own row. Column 0 stands for "no bonus column" here.
    DBS_CAccessor oValue = iBonusColumn != 0
                               ? DBS_CAccessor(poDatabase, iBonusColumn, STA_equipment_delta_charac_gene_f_bonus)
                               : DBS_CAccessor(poDatabase, STA_equipment_gene_f_ranking_value);
    std::vector<std::pair<float, int>> aoValued;
    for (const int iItem : _raiCandidates)
        aoValued.emplace_back(oValue.fGet(EROW_Key, iItem), iItem);
    // A stable sort keeps equal items in table order, so the same catalogue gives the same ranking
    // each time.
    std::stable_sort(aoValued.begin(), aoValued.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.first > _roB.first; });
    for (std::size_t i = 0; i < aoValued.size(); ++i)
        _raiCandidates[i] = aoValued[i].second;
}

// Picks a helmet or a frame. The candidates come by value, so ranking them leaves the caller's
// list alone.
int GM2_CGameProcess_EquipmentSelection::m_fn_iPickItem(int _iDivision, bool _bTimeTrial, int _iStageClass,
                                                        std::vector<int> _aiCandidates, int _iDefault)
{
    if (_aiCandidates.empty())
    {
        VZ_REPORT("0", _bTimeTrial ? "No matos selected !" : "no matos in subset");
        return _iDefault;
    }
    s_fn_vRank(_aiCandidates, _bTimeTrial, _iStageClass);
    // No draw in a time trial: the first division gets the best item and every other division the
    // lowest ranked. With three candidates that is index 0 or index 2.
    if (_bTimeTrial)
        return _iDivision == GM2_DIVISION_FIRST ? _aiCandidates.front() : _aiCandidates.back();
    const bool bFirst = _iDivision == GM2_DIVISION_FIRST;
    if (fnIsFlatOrMountain(_iStageClass))
        return s_fn_iDraw(_aiCandidates, bFirst ? g_afItemFirstFlatOrMountain : g_afItemOtherFlatOrMountain);
    return s_fn_iDraw(_aiCandidates, bFirst ? g_afItemFirst : g_afItemOther);
}

// The front wheel is drawn by rank while the rear one is found by brand, without a draw. Either
// list may be empty on its own, in which case only that wheel falls back to its default.
void GM2_CGameProcess_EquipmentSelection::m_fn_vPickTimeTrialWheels(int _iDivision, int _iStageClass,
                                                                    std::vector<int> _aiFront, std::vector<int> _aiRear,
                                                                    int& _riFront, int& _riRear, int _iDefaultFront,
                                                                    int _iDefaultRear, int _iWheelBrand)
{
    s_fn_vRank(_aiFront, true, _iStageClass);
    s_fn_vRank(_aiRear, true, _iStageClass);
    const bool bFirst = _iDivision == GM2_DIVISION_FIRST;
    if (_aiFront.empty())
    {
        VZ_REPORT("0", "no matos in subset");
        _riFront = _iDefaultFront;
    }
    else if (_iStageClass == g_iClassPlain)
        _riFront = s_fn_iDraw(_aiFront, bFirst ? g_afTTFrontFirstPlain : g_afTTFrontOtherPlain);
    else
        _riFront = s_fn_iDraw(_aiFront, bFirst ? g_afBest : g_afTTFrontOther);

    if (_aiRear.empty())
    {
        VZ_REPORT("0", "No rear wheels found");
        _riRear = _iDefaultRear;
        return;
    }
    // The lenticular wheel of the team's own brand, else one the brand number picks.
    DBS_CAccessor oBrand(GM2_fnGetDatabase(), STA_equipment_fkIDequipment_marques_tt);
    // The list is already ranked, so the first match is the brand's best wheel. The brand is read
    // from the separate time-trial brand column, not the one SItem holds.
    const auto itOwn = std::find_if(_aiRear.begin(), _aiRear.end(),
                                    [&](int _iItem) { return oBrand.iGet(EROW_Key, _iItem) == _iWheelBrand; });
    if (itOwn != _aiRear.end())
        _riRear = *itOwn;
    else
    {
        const int iNumRear = static_cast<int>(_aiRear.size());
        // The double modulo keeps the index within the list even for a negative brand. With 3
        // wheels, brand 7 gives index 1 and brand -1 gives index 2. The same brand and list always
        // give the same wheel.
        _riRear = _aiRear[static_cast<std::size_t>(((_iWheelBrand % iNumRear) + iNumRear) % iNumRear)];
    }
}

// The rear wheel has to be settled first, default included, because its own row decides whether
// the front wheel is drawn or matched to it.
void GM2_CGameProcess_EquipmentSelection::m_fn_vPickRoadWheels(int _iDivision, int _iStageClass, std::vector<int> _aiFront,
                                                               std::vector<int> _aiRear, int& _riFront, int& _riRear,
                                                               int _iDefaultFront, int _iDefaultRear)
{
    s_fn_vRank(_aiFront, false, _iStageClass);
    s_fn_vRank(_aiRear, false, _iStageClass);
    const bool bFirst = _iDivision == GM2_DIVISION_FIRST;
    const bool bFlatOrMountain = fnIsFlatOrMountain(_iStageClass);
    if (_aiRear.empty())
    {
        VZ_REPORT("0", "no matos in subset");
        _riRear = _iDefaultRear;
    }
    else if (bFlatOrMountain)
        _riRear = s_fn_iDraw(_aiRear, bFirst ? g_afBest : g_afRearOtherFlatOrMountain);
    else
        _riRear = s_fn_iDraw(_aiRear, bFirst ? g_afRearFirst : g_afRearOther);

    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // The front wheel is drawn freely only when the rear wheel's item has a nonzero rear-wheel
    // field and the team is not in the second division. A second-division team therefore always
    // goes on to the match by name below.
    if (DBS_CAccessor(poDatabase, STA_equipment_gene_i_rear_wheel).iGet(EROW_Key, _riRear) != 0 &&
        _iDivision != GM2_DIVISION_SECOND)
    {
        if (_aiFront.empty())
        {
            VZ_REPORT("0", "no matos in subset");
            _riFront = _iDefaultFront;
        }
        else
            _riFront = s_fn_iDraw(_aiFront, bFlatOrMountain ? g_afFrontFlatOrMountain : g_afFront);
        return;
    }
    // The front wheel of the rear wheel's model: the other item of its name (the rear wheel
    // is among the candidates too, and never rides in front of itself).
    DBS_CAccessor oName(poDatabase, STA_equipment_gene_sz_name);
    const std::string strRearName = oName.szGet(EROW_Key, _riRear);
    // The default stands unless another item bears the same name. The candidates are ranked, so
    // among several matches the best one is taken.
    _riFront = _iDefaultFront;
    for (const int iItem : _aiFront)
        if (iItem != _riRear && strRearName == oName.szGet(EROW_Key, iItem))
        {
            _riFront = iItem;
            break;
        }
}

// Runs in two passes. The first goes through the riders of the stage's race, gives each rider of a
// team without a user one of the team's sets at random, and gathers those teams. The second
// chooses new items for every set of the gathered teams. Riders hold only an index into their
// team's list, so it does not matter that the sets are filled after they were handed out.
void GM2_CGameProcess_EquipmentSelection::m_fn_vOnPrepareStage(int _iStage)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to choose the equipment in"))
    {
        m_fn_vLogEnd();
        return;
    }
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    const int iStageType = DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage);
    const int iStageClass = DBS_CAccessor(poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, _iStage);
    // A mountain time trial is ridden on road kit.
    const bool bTimeTrial = iStageType != g_iRoadStage && iStageClass != g_iClassMountain;
    // An unknown stage has no race: no rider rides it (the riders of race 0 ride none).
    if (iRace <= 0)
    {
        m_fn_vLogEnd();
        return;
    }
    // A team keeps separate lists of road and time-trial sets; only the list for this kind of
    // stage is changed.
    const int iSetsColumn = bTimeTrial ? DYN_team_gene_li_equipment_tt : DYN_team_gene_li_equipment_road;
    DBS_CAccessor oTeamSets(poDatabase, iSetsColumn);
    DBS_CAccessor oTeamUser(poDatabase, DYN_team_fkIDuser);

    // Each rider of a computer-run team in the race rides one of its sets, drawn.
    DBS_CAccessor oRiderRace(poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oRiderTeam(poDatabase, DYN_cyclist_fkIDteam);
    const int iSetIndexColumn = bTimeTrial ? DYN_cyclist_gene_i_equipment_tt : DYN_cyclist_gene_i_equipment_road;
    std::vector<int> aiTeams;
    for (int i = 0; i < oRiderRace.GetNumRows(); ++i)
    {
        // Race, team and set index are columns of the same rider table, so i stands for the same
        // rider in all of them, including the write below.
        if (oRiderRace.iGet(EROW_Index, i) != iRace)
            continue;
        const int iTeam = oRiderTeam.iGet(EROW_Index, i);
        if (oTeamUser.iGet(EROW_Key, iTeam) != 0)
            continue;
        // Many riders share a team; each team is gathered once.
        if (std::find(aiTeams.begin(), aiTeams.end(), iTeam) == aiTeams.end())
            aiTeams.push_back(iTeam);
        const int iNumSets = oTeamSets.GetListSize(EROW_Key, iTeam);
        // A team without sets would make the modulo divide by zero; its riders keep the index they
        // had. Otherwise the draw gives 0 to iNumSets - 1, which are the positions iListGet reads
        // in the second pass.
        if (iNumSets > 0)
            DBS_CAccessor(poDatabase, iSetIndexColumn).iSet(EROW_Index, i, Basic_fnRand() % iNumSets);
    }

    // Every set of those teams, in the teams' table order.
    DBS_CAccessor oTeamKeys(poDatabase, DYN_team_IDteam);
    // Goes through the team table rather than the gathered list, so the draws follow the order of
    // the teams and not that of their riders.
    for (int iTeamRow = 0; iTeamRow < oTeamKeys.GetNumRows(); ++iTeamRow)
    {
        const int iTeam = oTeamKeys.iGet(EROW_Index, iTeamRow);
        const int iNumSets = oTeamSets.GetListSize(EROW_Key, iTeam);
        if (iNumSets <= 0 || std::find(aiTeams.begin(), aiTeams.end(), iTeam) == aiTeams.end())
            continue;
        DBS_CAccessor oSetFrame(poDatabase, DYN_equipment_set_fkIDequipment_frame);
        DBS_CAccessor oSetFront(poDatabase, DYN_equipment_set_fkIDequipment_front_wheel);
        DBS_CAccessor oSetHelmet(poDatabase, DYN_equipment_set_fkIDequipment_helmet);
        DBS_CAccessor oSetRear(poDatabase, DYN_equipment_set_fkIDequipment_rear_wheel);
        DBS_CAccessor oLenticular(poDatabase, STA_equipment_gene_b_is_lenticulaire);
        DBS_CAccessor oItemTimeTrial(poDatabase, STA_equipment_gene_b_is_time_trial);
        const int iDivision = DBS_CAccessor(poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, iTeam);
        const int iWheelBrand = DBS_CAccessor(poDatabase, DYN_team_fkIDequipment_marques_wheel).iGet(EROW_Key, iTeam);
        const int iFrameBrand = DBS_CAccessor(poDatabase, DYN_team_fkIDequipment_marques_frame).iGet(EROW_Key, iTeam);
        // Each set is chosen on its own, so road sets of one team can differ. In a time trial only
        // the front wheel is drawn: helmet, frame and rear wheel come out the same for all of the
        // team's sets.
        for (int iSet = 0; iSet < iNumSets; ++iSet)
        {
            const int iSetKey = oTeamSets.iListGet(EROW_Key, iTeam, iSet);
            // Any brand of helmet will do; frames and most wheels below are held to the team's
            // brand.
            const int iIdHelmet = m_fn_iPickItem(
                iDivision, bTimeTrial, iStageClass,
                fnSelectItems(poDatabase,
                              [&](const SItem& _roItem) { return _roItem.m_bTimeTrial == bTimeTrial && _roItem.m_iType == g_iTypeHelmet; }),
                bTimeTrial ? GM2_EQUIPMENT_TT_HELMET : GM2_EQUIPMENT_ROAD_HELMET);
            const int iIdFrame = m_fn_iPickItem(iDivision, bTimeTrial, iStageClass,
                                                fnSelectItems(poDatabase,
                                                              [&](const SItem& _roItem) {
                                                                  // The frame must match the team's frame brand, so a
                                                                  // brand without a frame of this kind leaves the list
                                                                  // empty and the default frame is used.
                                                                  return _roItem.m_bTimeTrial == bTimeTrial &&
                                                                         _roItem.m_iType == g_iTypeFrame &&
                                                                         _roItem.m_iBrand == iFrameBrand;
                                                              }),
                                                bTimeTrial ? GM2_EQUIPMENT_TT_FRAME : GM2_EQUIPMENT_ROAD_FRAME);
            int iIdFrontWheel = 0;
            int iIdRearWheel = 0;
            if (bTimeTrial)
            {
                // Time-trial front wheels only on plain stages.
                std::vector<int> aiFront = fnSelectItems(poDatabase, [&](const SItem& _roItem) {
                    // Lenticular wheels are kept off the front. Off plain stages a time trial
                    // draws from the brand's ordinary wheels, since time-trial ones are then
                    // excluded.
                    return _roItem.m_iType == g_iTypeWheel && _roItem.m_iBrand == iWheelBrand && !_roItem.m_bLenticular &&
                           (!_roItem.m_bTimeTrial || iStageClass == g_iClassPlain);
                });
                // No brand test here: m_fn_vPickTimeTrialWheels looks for the team's brand itself
                // and needs the other brands' wheels to fall back on.
                std::vector<int> aiRear = fnSelectItems(poDatabase, [](const SItem& _roItem) { return _roItem.m_bLenticular; });
                m_fn_vPickTimeTrialWheels(iDivision, iStageClass, std::move(aiFront), std::move(aiRear), iIdFrontWheel,
                                          iIdRearWheel, GM2_EQUIPMENT_TT_FRONT_WHEEL, GM2_EQUIPMENT_TT_REAR_WHEEL,
                                          iWheelBrand);
            }
            else
            {
                std::vector<int> aiWheels = fnSelectItems(poDatabase, [&](const SItem& _roItem) {
                    return _roItem.m_iType == g_iTypeWheel && _roItem.m_iBrand == iWheelBrand && !_roItem.m_bTimeTrial;
                });
                // The same wheels serve as front and rear candidates. Both parameters are taken by
                // value, so each side ranks its own copy.
                m_fn_vPickRoadWheels(iDivision, iStageClass, aiWheels, aiWheels, iIdFrontWheel, iIdRearWheel,
                                     GM2_EQUIPMENT_ROAD_WHEEL, GM2_EQUIPMENT_ROAD_WHEEL);
            }
            // Overwrites the set's row in place: the set keeps its key, so the team's list and the
            // riders' indices into it stay valid.
            oSetFrame.iSet(EROW_Key, iSetKey, iIdFrame);
            oSetFront.iSet(EROW_Key, iSetKey, iIdFrontWheel);
            oSetHelmet.iSet(EROW_Key, iSetKey, iIdHelmet);
            oSetRear.iSet(EROW_Key, iSetKey, iIdRearWheel);

            // Every miss was replaced by a default: these only say the catalogue is short.
            if (iIdHelmet == 0)
                VZ_REPORT("iIdHelmet!=0", "no helmet");
            if (iIdFrame == 0)
                VZ_REPORT("iIdFrame!=0", "no frame");
            if (iIdFrontWheel == 0)
                VZ_REPORT("iIdFrontWheel!=0", "no front wheel");
            if (iIdRearWheel == 0)
                VZ_REPORT("iIdRearWheel!=0", "no rear wheel");
            if (bTimeTrial)
            {
                // These checks run after the set is stored and also cover the defaults, so a
                // default of the wrong kind is reported as well.
                VZ_ASSERT(oLenticular.iGet(EROW_Key, iIdRearWheel) != 0, "il faudrait une roue lenticulaire!");
                VZ_ASSERT(oItemTimeTrial.iGet(EROW_Key, iIdHelmet) != 0, "il faudrait un casque CLM!");
                VZ_ASSERT(oItemTimeTrial.iGet(EROW_Key, iIdFrame) != 0, "il faudrait un cadre CLM!");
            }
            else
                VZ_ASSERT(oItemTimeTrial.iGet(EROW_Key, iIdFrontWheel) == 0 && oItemTimeTrial.iGet(EROW_Key, iIdRearWheel) == 0,
                          "il ne faudrait pas une roue CLM!");
        }
    }
    // Called once after all riders and sets are written. The early exits above skip it because
    // they have changed nothing.
    GM2_fnSynchronize(poDatabase);
    m_fn_vLogEnd();
}
