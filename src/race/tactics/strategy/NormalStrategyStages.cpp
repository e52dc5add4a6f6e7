// A stage race's strategy before each stage: the stages still to come, the train return, and
// who is who given the general, points and mountain classifications: each rider's leader types
// from the assignment table of the day's terrain, rated race-wide and inside his team.
#include "race/tactics/strategy/NormalStrategy.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/common/SplineInfo.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Team.h"
#include "race/tactics/strategy/StageCriteria.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

static_assert(IRS2_CNormalStrategy::s_iMaxStageRiders == IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS);

// Stage kinds and reliefs of the stage table.
constexpr int STAGE_KIND_TIME_TRIAL = 2;
constexpr int STAGE_KIND_TEAM_TIME_TRIAL = 3;
constexpr int RELIEF_FLAT = 1;
constexpr int RELIEF_HILL = 2;

// How much each stage to come weighs in the profile value.
constexpr float PROFILE_WEIGHT_TIME_TRIAL = 8.0f;
constexpr float PROFILE_WEIGHT_TEAM_TIME_TRIAL = 1.0f;
constexpr float PROFILE_WEIGHT_FLAT = 1.0f;
constexpr float PROFILE_WEIGHT_HILL = 12.0f;
constexpr float PROFILE_WEIGHT_MOUNTAIN = 25.0f;

// The train return opens with 40 to 55 % of the road left and closes with 15 % left at most.
constexpr float TRAIN_START_SPREAD = 0.15f;
constexpr float TRAIN_START_BASE = 0.45f;
constexpr float TRAIN_END_SPREAD = 0.2f;
constexpr float TRAIN_END_BASE = 0.85f;
// A dropped leader can come back until 30 % of the road is left.
constexpr float COMEBACK_SHARE = 0.7f;
// Past this share of the race's stages a stage lies late in the race.
constexpr float LATE_RACE_SHARE = 0.66f;
// Past half of the race a team may give its train return up: one stage in three on the flat,
// in four on the hills, in eight in the mountains; never on the race's last stage.
constexpr float TRAIN_RETURN_DOUBT_SHARE = 0.5f;
constexpr int NO_TRAIN_RETURN_FLAT = 3;
constexpr int NO_TRAIN_RETURN_HILL = 4;
constexpr int NO_TRAIN_RETURN_MOUNTAIN = 8;
// Road the train return is measured on: flat and climbing zones.
constexpr int TRAIN_RETURN_ZONES = ZONE_MASK_FLAT | ZONE_MASK_CLIMB;

// A rider who spent more than this times the field's average effort yesterday is no AMAR today.
constexpr float AMAR_EFFORT_MARGIN = 1.33f;
constexpr float AMAR_EFFORT_SCALE = 5.0f;
// The best leader's time when no leader rides.
constexpr float NO_LEADER_TIME = 3.4028235e38f;
// How far behind a classification counts a rider it does not hold.
constexpr float FAR_BEHIND = 1.0e6f;
// The team slot of riders without a team.
constexpr int NO_TEAM_SLOT = IRS2_CTeamManager::s_iMaxTeams;

const char* const g_aszRaceLeaderTypeNames[eRaceLeaderType_Number] = {
    "LDEO", "LTEM", "SDEO", "PDEO", "LCO1", "LCO2", "ETSP", "LACF", "LELI",
    "CAMG", "CAPT", "AELI", "AMAR", "ETPI", "RDEO", "RABO", "AEQU", "None",
};

float fnBetween(float _fValue, float _fMin, float _fMax)
{
    return Math_fnGetRatio(_fValue, _fMin, _fMax);
}

float fnLerp(float _fBetween, float _fFrom, float _fTo)
{
    return Math_fnInterpolate(_fBetween, _fFrom, _fTo);
}

// Whether rider a comes before rider b in a ranking: the higher value first, on equal values the
// higher manager index. A value that is not a number ranks last.
bool fnRanksBefore(float _fA, int _iA, float _fB, int _iB)
{
    const float fA = std::isnan(_fA) ? -3.4028235e38f : _fA;
    const float fB = std::isnan(_fB) ? -3.4028235e38f : _fB;
    return fA > fB || (fA == fB && _iA > _iB);
}

// The slot of a rider's team among the race's valid teams; riders without one share the last.
int fnTeamSlot(IRS2_CTeamManager* _poTeams, const IRS2_CTeam* _poTeam)
{
    for (int t = 0; _poTeams && _poTeam && t < _poTeams->m_fn_iGetNumValidTeam() && t < NO_TEAM_SLOT; ++t)
        if (_poTeams->m_fn_poGetValidTeam(t) == _poTeam)
            return t;
    return NO_TEAM_SLOT;
}

// The number of riders a stage rating covers.
int fnNumRated(IRS2_CAbstractCyclistManager* _poManager)
{
    return _poManager ? std::min(_poManager->m_fn_iGetNumCyclists(), IRS2_CNormalStrategy::s_iMaxStageRiders) : 0;
}

} // namespace

// --- The stages to come ------------------------------------------------------------------------

void IRS2_CNormalStrategy::m_fn_vLoadNextStages(int _iStageID)
{
    m_roRace.m_fn_vClearNextStages();
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Tour)
        return;
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no database to read the stages to come"))
        return;
    DBS_CAccessor oRace(poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oDate(poDatabase, STA_stage_gene_i_computed_date);
    DBS_CAccessor oKind(poDatabase, STA_stage_fkIDstage_type);
    DBS_CAccessor oRelief(poDatabase, STA_stage_fkIDrelief);
    if (!VZ_CHECK(oRace.IsKey(_iStageID), Basic_fnFormat("stage %d is not in the stage table", _iStageID)))
        return;
    const int iRaceID = oRace.iGet(EROW_Key, _iStageID);
    const int iDate = oDate.iGet(EROW_Key, _iStageID);

    // (date, row) of the race's stages from this one on, in date order; stages of one day keep
    // the table's order.
    std::vector<std::pair<int, int>> vecStages;
    for (int r = 0, n = oRace.GetNumRows(); r < n; ++r)
        if (oRace.iGet(EROW_Index, r) == iRaceID && oDate.iGet(EROW_Index, r) >= iDate)
            vecStages.emplace_back(oDate.iGet(EROW_Index, r), r);
    std::stable_sort(vecStages.begin(), vecStages.end(),
                     [](const std::pair<int, int>& _roA, const std::pair<int, int>& _roB) { return _roA.first < _roB.first; });

    // A custom tour may be longer than the strategies look ahead: they see the nearest stages.
    if (static_cast<int>(vecStages.size()) > IRS2_CAbstractRace::s_iMaxNextStages)
        VZ_REPORT("iNumNextStages<=MAX_NEXT_STAGES",
                  Basic_fnFormat("race %d has %d stages to come: only the next %d are looked at", iRaceID,
                                 static_cast<int>(vecStages.size()), IRS2_CAbstractRace::s_iMaxNextStages));
    for (const std::pair<int, int>& roStage : vecStages)
        if (!m_roRace.m_fn_bAddNextStage(oKind.iGet(EROW_Index, roStage.second), oRelief.iGet(EROW_Index, roStage.second)))
            break;
}

float IRS2_CNormalStrategy::m_fn_fGetProfileValue(IRS2_CAbstractCyclist* _poCyclist)
{
    const int n = m_roRace.m_fn_iGetNumNextStages();
    if (n <= 0)
    {
        VZ_REPORT("_poCyclist->m_poInRace->m_iNumNextStages>0", "what the fuck");
        return 0.0f;
    }
    const IRS2_SCyclistCharacs& c = _poCyclist->m_fn_roGetCharacs();
    float fSum = 0.0f;
    float fWeights = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const int iKind = m_roRace.m_fn_iGetNextStageKind(i);
        const int iRelief = m_roRace.m_fn_iGetNextStageRelief(i);
        float fValue;
        float fWeight;
        if (iKind == STAGE_KIND_TIME_TRIAL)
        {
            fValue = c.m_fTimeTrial;
            fWeight = PROFILE_WEIGHT_TIME_TRIAL;
        }
        else if (iKind == STAGE_KIND_TEAM_TIME_TRIAL)
        {
            fValue = c.m_fTimeTrial;
            fWeight = PROFILE_WEIGHT_TEAM_TIME_TRIAL;
        }
        else if (iRelief == RELIEF_FLAT)
        {
            fValue = c.m_fPlain;
            fWeight = PROFILE_WEIGHT_FLAT;
        }
        else if (iRelief == RELIEF_HILL)
        {
            fValue = c.m_fHill;
            fWeight = PROFILE_WEIGHT_HILL;
        }
        else
        {
            fValue = c.m_fRawMountainCopy;
            fWeight = PROFILE_WEIGHT_MOUNTAIN;
        }
        if (!(fValue > 0.0f))
            VZ_REPORT("fValue>0.0f", "value not computed bordel de merde");
        fSum += fWeight * fValue;
        fWeights += fWeight;
    }
    return fSum / fWeights;
}

// --- Ratings and ranks -------------------------------------------------------------------------

void IRS2_CNormalStrategy::m_fn_vReadStageStandings()
{
    m_oStandings = IRS2_SStageStandings();
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    for (int i = 0, n = fnNumRated(poManager); i < n; ++i)
    {
        IRS2_CClassificationData& roData = poManager->m_fn_poGetManagedCyclist(i)->m_fn_roGetClassification();
        // Only the riders a classification ranks count: the leader of time is the fastest, of
        // points the richest.
        const IRS2_SClassificationValues* poTime = roData.m_fn_pfGet(IRS2_eClassificationKind_Time);
        if (poTime && poTime->m_iRank > 0 && (!m_oStandings.m_bHasTime || poTime->m_fValue < m_oStandings.m_fLeaderTime))
        {
            m_oStandings.m_fLeaderTime = poTime->m_fValue;
            m_oStandings.m_bHasTime = true;
        }
        const IRS2_SClassificationValues* poMountain = roData.m_fn_pfGet(IRS2_eClassificationKind_Mountain);
        if (poMountain && poMountain->m_iRank > 0
            && (!m_oStandings.m_bHasMountain || poMountain->m_fValue > m_oStandings.m_fLeaderMountainPoints))
        {
            m_oStandings.m_fLeaderMountainPoints = poMountain->m_fValue;
            m_oStandings.m_bHasMountain = true;
        }
        const IRS2_SClassificationValues* poPoints = roData.m_fn_pfGet(IRS2_eClassificationKind_Points);
        if (poPoints && poPoints->m_iRank > 0 && (!m_oStandings.m_bHasPoints || poPoints->m_fValue > m_oStandings.m_fLeaderPoints))
        {
            m_oStandings.m_fLeaderPoints = poPoints->m_fValue;
            m_oStandings.m_bHasPoints = true;
        }
    }
}

float IRS2_CNormalStrategy::m_fn_fGetStageRating(int _eStageRating, IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_SCyclistCharacs& c = _poCyclist->m_fn_roGetCharacs();
    IRS2_CClassificationData& roData = _poCyclist->m_fn_roGetClassification();
    const float n = static_cast<float>(m_roRace.m_fn_iGetNumNextStages());

    // Time (seconds) and points behind a classification's leader.
    const IRS2_SClassificationValues* poTime = roData.m_fn_pfGet(IRS2_eClassificationKind_Time);
    const bool bTimed = m_oStandings.m_bHasTime && poTime && poTime->m_iRank > 0;
    const float d = bTimed ? poTime->m_fValue - m_oStandings.m_fLeaderTime : FAR_BEHIND;
    auto fnPointsBehind = [&roData](int _iKind, bool _bHasLeader, float _fLeaderPoints) {
        const IRS2_SClassificationValues* poPoints = roData.m_fn_pfGet(_iKind);
        return _bHasLeader && poPoints && poPoints->m_iRank > 0 ? _fLeaderPoints - poPoints->m_fValue : FAR_BEHIND;
    };
    // A jersey: how near its leader the rider is, the more the fewer stages are left, and his
    // ability to score.
    auto fnJersey = [n](float _fPointsBehind, float _fAbility) {
        const float h = fnLerp(fnBetween(n, 1.0f, 10.0f), 10.0f, 0.0f);
        return (h * fnLerp(fnBetween(_fPointsBehind, 0.0f, 50.0f), 100.0f, 0.0f) + 5.0f * _fAbility) / (h + 5.0f);
    };

    switch (_eStageRating)
    {
    case eStageRating_General:
    case eStageRating_GeneralReversed:
    {
        // The time he has, how it counts with few stages left, his recovery and his ability
        // over the stages to come; a short race forgives less.
        float T, M, F, G;
        if (m_roRace.m_fn_iGetNumStages() < 11)
        {
            T = fnLerp(fnBetween(d, 0.0f, 180.0f), 20.0f, 0.0f) + fnLerp(fnBetween(d, 180.0f, 600.0f), 80.0f, 0.0f);
            M = 5.0f;
            F = 2.0f;
            G = 7.0f;
        }
        else
        {
            T = fnLerp(fnBetween(d, 0.0f, 600.0f), 20.0f, 0.0f) + fnLerp(fnBetween(d, 600.0f, 1800.0f), 80.0f, 0.0f);
            M = 15.0f;
            F = 5.0f;
            G = 20.0f;
        }
        const float w1 = fnLerp(fnBetween(n, 1.0f, M), 7.0f, 1.0f);
        const float w2 = fnLerp(fnBetween(n, 1.0f, 15.0f), 1.0f, 5.0f);
        const float w3 = fnLerp(fnBetween(n, F, G), 0.0f, F);
        const float fGeneral
            = (w3 * c.m_fRecuperation + w2 * m_fn_fGetProfileValue(_poCyclist) + w1 * T) / (w1 + w2 + w3);
        return _eStageRating == eStageRating_General ? fGeneral : 100.0f - fGeneral;
    }
    case eStageRating_RaceLeader:
    {
        const float fBonus = poTime ? poTime->m_fGainedValue : 0.0f;
        return fnLerp(fnBetween(d + 0.01f * fBonus, 0.0f, 1800.0f), 100.0f, 0.0f);
    }
    case eStageRating_MountainJersey:
        return fnJersey(fnPointsBehind(IRS2_eClassificationKind_Mountain, m_oStandings.m_bHasMountain,
                                       m_oStandings.m_fLeaderMountainPoints),
                        (3.0f * c.m_fRawMountainCopy + c.m_fEndurance + 5.0f * c.m_fBaroudeur) / 9.0f);
    case eStageRating_PointsJersey:
        return fnJersey(fnPointsBehind(IRS2_eClassificationKind_Points, m_oStandings.m_bHasPoints, m_oStandings.m_fLeaderPoints),
                        (3.0f * c.m_fSprint + c.m_fEndurance) / 4.0f);
    case eStageRating_Sprinter: return (3.0f * c.m_fSprint + c.m_fEndurance) / 4.0f;
    case eStageRating_Rouleur: return (3.0f * c.m_fPlain + c.m_fEndurance + (100.0f - c.m_fMountain)) / 5.0f;
    case eStageRating_Climber: return (3.0f * c.m_fRawMountainCopy + c.m_fEndurance) / 4.0f;
    case eStageRating_Profile:
    {
        const float e = fnLerp(fnBetween(n, 1.0f, 15.0f), 1.0f, 5.0f);
        const float m = fnLerp(fnBetween(n, 4.0f, 10.0f), 0.0f, 8.0f);
        return (m * c.m_fRecuperation + e * m_fn_fGetProfileValue(_poCyclist)) / (m + e);
    }
    case eStageRating_Domestique:
    {
        // His recovery only tells apart the riders of one category. The factor is the float
        // nearest 0.01, just below it, and the sum is taken wider than a float: a rider of
        // categories 4 to 6 stays below 0 even at recovery 100, so he is never a domestique.
        int iCategory = 0;
        DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
        if (poDatabase)
        {
            DBS_CAccessor oCategory(poDatabase, DYN_cyclist_fitness_i_recovery_state);
            if (oCategory.IsKey(_poCyclist->m_fn_iGetID()))
                iCategory = oCategory.iGet(EROW_Key, _poCyclist->m_fn_iGetID());
        }
        double dBonus = 0.0;
        switch (iCategory)
        {
        case 1: dBonus = 100.0; break;
        case 2: dBonus = 90.0; break;
        case 3: dBonus = 70.0; break;
        case 7: dBonus = 60.0; break;
        case 4:
        case 5:
        case 6: dBonus = -1.0; break;
        default: break;
        }
        return static_cast<float>(static_cast<double>(0.01f) * static_cast<double>(c.m_fRecuperation) + dBonus);
    }
    default: VZ_REPORT("falsex", "unknown stage rating"); return -1.0f;
    }
}

void IRS2_CNormalStrategy::m_fn_vRankRidersInRace(int _eStageRating, float (&_afValues)[s_iMaxStageRiders],
                                                  int (&_aiRanks)[s_iMaxStageRiders])
{
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Tour)
        return;
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    const int n = fnNumRated(poManager);
    int aiOrder[s_iMaxStageRiders];
    for (int i = 0; i < n; ++i)
    {
        _afValues[i] = m_fn_fGetStageRating(_eStageRating, poManager->m_fn_poGetManagedCyclist(i));
        aiOrder[i] = i;
    }
    std::sort(aiOrder, aiOrder + n, [&_afValues](int _iA, int _iB) { return fnRanksBefore(_afValues[_iA], _iA, _afValues[_iB], _iB); });
    for (int r = 0; r < n; ++r)
        _aiRanks[aiOrder[r]] = r;
}

void IRS2_CNormalStrategy::m_fn_vRankRidersInTeams(int _eStageRating, float (&_afValues)[s_iMaxStageRiders],
                                                   int (&_aiRanks)[s_iMaxStageRiders])
{
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Tour)
        return;
    // The race-wide order, walked with a count per team.
    int aiRaceRanks[s_iMaxStageRiders];
    m_fn_vRankRidersInRace(_eStageRating, _afValues, aiRaceRanks);
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    IRS2_CTeamManager* poTeams = m_roRace.m_fn_poGetTeamManager();
    const int n = fnNumRated(poManager);
    int aiByRank[s_iMaxStageRiders];
    for (int i = 0; i < n; ++i)
        aiByRank[aiRaceRanks[i]] = i;
    int aiSeen[NO_TEAM_SLOT + 1] = {};
    for (int r = 0; r < n; ++r)
    {
        const int i = aiByRank[r];
        _aiRanks[i] = aiSeen[fnTeamSlot(poTeams, poManager->m_fn_poGetManagedCyclist(i)->m_fn_poGetTeam())]++;
    }
}

// --- The set-up ----------------------------------------------------------------------------------

bool IRS2_CNormalStrategy::m_fn_bGetTrainReturnRoad(float* _pfFromStart, float* _pfFromFinish)
{
    const SplineInfo* poZones = m_roRace.m_fn_poGetZoneTable();
    if (!VZ_CHECK(poZones != nullptr, "no zone table for the train return"))
        return false;
    *_pfFromStart = poZones->m_fn_fGetRemainingZoneLength(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition(), TRAIN_RETURN_ZONES);
    *_pfFromFinish = poZones->m_fn_fGetRemainingZoneLength(IRS2_CSplineActor::m_fn_fGetEndOfRacePosition(), TRAIN_RETURN_ZONES);
    return true;
}

void IRS2_CNormalStrategy::m_fn_vSetStageTrainReturn()
{
    CRandom* poRandom = m_roRace.m_fn_poGetRandom();
    const float s = TRAIN_START_SPREAD * poRandom->m_fn_fGetFloat() + TRAIN_START_BASE;
    const float e = TRAIN_END_SPREAD * poRandom->m_fn_fGetFloat() + TRAIN_END_BASE;
    float A = 0.0f;
    float B = 0.0f;
    const bool bRoad = m_fn_bGetTrainReturnRoad(&A, &B);
    if (bRoad)
    {
        m_roRace.m_fn_vSetProperty(ePropertyType_StartTrainReturn, B + (1.0f - s) * (A - B));
        m_roRace.m_fn_vSetProperty(ePropertyType_EndTrainReturn, B + (1.0f - e) * (A - B));
    }

    int iNoTrainReturn = 0;
    const int iNumStages = m_roRace.m_fn_iGetNumStages();
    const int iStageNumber = m_fn_iReadStageNumber();
    // A tour's last stage is the sprinters' day: its train return is never given up.
    if (iNumStages > 0 && iStageNumber < iNumStages &&
        static_cast<float>(iStageNumber) / static_cast<float>(iNumStages) > TRAIN_RETURN_DOUBT_SHARE)
    {
        int iOneIn = 0;
        switch (m_roRace.m_fn_iGetStageRuleType())
        {
        case eAIRuleType_Stage_Hill:
        case eAIRuleType_Stage_Cobble_Hill: iOneIn = NO_TRAIN_RETURN_HILL; break;
        case eAIRuleType_Stage_Mountain: iOneIn = NO_TRAIN_RETURN_MOUNTAIN; break;
        case eAIRuleType_Stage_Flat:
        case eAIRuleType_Stage_Cobble_Flat: iOneIn = NO_TRAIN_RETURN_FLAT; break;
        default: break;
        }
        if (iOneIn > 0)
        {
            const int r = static_cast<int>(poRandom->m_fn_uiNext());
            iNoTrainReturn = r % iOneIn < 1 ? 1 : 0;
        }
    }
    m_roRace.m_fn_vSetProperty(ePropertyType_NoTrainReturn, iNoTrainReturn);

    if (bRoad)
        m_roRace.m_fn_vSetProperty(ePropertyType_DistanceToComeBack, B + COMEBACK_SHARE * (A - B));
}

int IRS2_CNormalStrategy::m_fn_iReadStageNumber()
{
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (!poDatabase)
        return 0;
    DBS_CAccessor oNumber(poDatabase, STA_stage_gene_i_stage_number);
    return oNumber.IsKey(m_roRace.m_fn_iGetStageID()) ? oNumber.iGet(EROW_Key, m_roRace.m_fn_iGetStageID()) : 0;
}

int IRS2_CNormalStrategy::m_fn_iGetPreviousFeedingZones(int _iStageNumber)
{
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (_iStageNumber <= 1 || !poDatabase)
        return 0;
    DBS_CAccessor oRace(poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oNumber(poDatabase, STA_stage_gene_i_stage_number);
    DBS_CAccessor oFeeding(poDatabase, STA_stage_gene_i_ravitos);
    for (int r = 0, n = oRace.GetNumRows(); r < n; ++r)
    {
        if (oRace.iGet(EROW_Index, r) != m_roRace.m_fn_iGetRaceID() || oNumber.iGet(EROW_Index, r) != _iStageNumber - 1)
            continue;
        const int iFeeding = oFeeding.iGet(EROW_Index, r);
        if (!VZ_CHECK(iFeeding >= 0, "bad number of ravitos"))
            return 0;
        return iFeeding;
    }
    VZ_REPORT("falsex", Basic_fnFormat("race %d has no stage %d before this one", m_roRace.m_fn_iGetRaceID(), _iStageNumber - 1));
    return 0;
}

void IRS2_CNormalStrategy::m_fn_vAssignStageLeaderTypes(int _iNumFeedingZones)
{
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    IRS2_CTeamManager* poTeams = m_roRace.m_fn_poGetTeamManager();
    if (!VZ_CHECK(poManager != nullptr && poTeams != nullptr, "no field to give leader types"))
        return;
    const int n = fnNumRated(poManager);

    // Yesterday's effort against the field's: who spent too much is nobody's AMAR today.
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    float afEffort[s_iMaxStageRiders] = {};
    float fEffortSum = 0.0f;
    int aiTeamSlot[s_iMaxStageRiders];
    for (int i = 0; i < n; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = poManager->m_fn_poGetManagedCyclist(i);
        poCyclist->m_fn_vSetLeaderTypeMask(0);
        aiTeamSlot[i] = fnTeamSlot(poTeams, poCyclist->m_fn_poGetTeam());
        if (poDatabase)
        {
            DBS_CAccessor oEffort(poDatabase, DYN_cyclist_fitness_f_effort_previous_stage);
            if (oEffort.IsKey(poCyclist->m_fn_iGetID()))
                afEffort[i] = oEffort.fGet(EROW_Key, poCyclist->m_fn_iGetID());
        }
        fEffortSum += afEffort[i];
    }
    const float fEffortScale = AMAR_EFFORT_SCALE / static_cast<float>(_iNumFeedingZones + 1);
    const float fEffortReference = n > 0 ? fEffortSum / static_cast<float>(n) * fEffortScale : 0.0f;

    IRS2_SStageCriterion aoCriteria[s_iMaxStageCriteria];
    const int iNumCriteria = s_fn_iGetStageCriteria(m_roRace.m_fn_iGetStageRuleType(), m_fn_iReadStageNumber() <= 1, aoCriteria);

    float afValuesA[s_iMaxStageRiders] = {};
    float afValuesB[s_iMaxStageRiders] = {};
    int aiRanksA[s_iMaxStageRiders] = {};
    int aiRanksB[s_iMaxStageRiders] = {};
    int eRankedA = eStageRating_None;
    int eRankedB = eStageRating_None;
    int aiTeamMask[NO_TEAM_SLOT + 1] = {};
    int aaiTeamCount[NO_TEAM_SLOT + 1][eRaceLeaderType_Number] = {};
    for (int k = 0; k < iNumCriteria; ++k)
    {
        const IRS2_SStageCriterion& roRow = aoCriteria[k];
        if (m_bAIDebug)
            Log_fnPrintf("[%i] checking for type -> %s\n", k, g_aszRaceLeaderTypeNames[roRow.m_eLeaderType]);
        if (roRow.m_eRatingA != eStageRating_None && roRow.m_eRatingA != eRankedA)
        {
            m_fn_vRankRidersInRace(roRow.m_eRatingA, afValuesA, aiRanksA);
            eRankedA = roRow.m_eRatingA;
        }
        if (roRow.m_eRatingB != eStageRating_None && roRow.m_eRatingB != eRankedB)
        {
            m_fn_vRankRidersInTeams(roRow.m_eRatingB, afValuesB, aiRanksB);
            eRankedB = roRow.m_eRatingB;
        }
        const IRS2_SStageTypeRule& roRule = IRS2_fnGetStageTypeRule(roRow.m_eLeaderType);
        const int iBit = 1 << roRow.m_eLeaderType;
        for (int i = 0; i < n; ++i)
        {
            const bool bA = roRow.m_eRatingA == eStageRating_None
                            || (roRow.m_iAMin <= aiRanksA[i] && aiRanksA[i] < roRow.m_iAMax && afValuesA[i] >= 0.0f);
            const bool bB = roRow.m_eRatingB == eStageRating_None
                            || (roRow.m_iBMin <= aiRanksB[i] && aiRanksB[i] < roRow.m_iBMax && afValuesB[i] >= 0.0f);
            if (!bA || !bB)
                continue;
            if (roRow.m_eLeaderType == eRaceLeaderType_AMAR && afEffort[i] * fEffortScale > AMAR_EFFORT_MARGIN * fEffortReference)
                continue;
            IRS2_CAbstractCyclist* poCyclist = poManager->m_fn_poGetManagedCyclist(i);
            const int t = aiTeamSlot[i];
            if (aaiTeamCount[t][roRow.m_eLeaderType] >= roRule.m_iMaxPerTeam
                || (poCyclist->m_fn_iGetLeaderTypeMask() & ~roRule.m_iAllowedMask) != 0
                || (aiTeamMask[t] & roRule.m_iTeamExclusionMask) != 0)
                continue;
            // ETPI helps the team's sprinters: a team without one has no use for him.
            if (roRow.m_eLeaderType == eRaceLeaderType_ETPI && (aiTeamMask[t] & IRS2_fnGetStageETPICompanions()) == 0)
                continue;
            poCyclist->m_fn_vSetLeaderTypeMask(poCyclist->m_fn_iGetLeaderTypeMask() | iBit);
            aiTeamMask[t] |= iBit;
            ++aaiTeamCount[t][roRow.m_eLeaderType];
        }
    }
}

void IRS2_CNormalStrategy::m_fn_vComputeStageStrategies()
{
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Tour)
        return;
    const int eRelief = m_roRace.m_fn_iGetStageRuleType();

    // The stages to come and how far the race has gone.
    m_fn_vLoadNextStages(m_roRace.m_fn_iGetStageID());
    int iNumStages = 0;
    if (DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase())
    {
        DBS_CAccessor oRace(poDatabase, STA_stage_fkIDrace);
        for (int r = 0, n = oRace.GetNumRows(); r < n; ++r)
            if (oRace.iGet(EROW_Index, r) == m_roRace.m_fn_iGetRaceID())
                ++iNumStages;
    }
    m_roRace.m_fn_vSetNumStages(iNumStages);
    const int iStageNumber = m_fn_iReadStageNumber();
    m_roRace.m_fn_vSetLateRace(iNumStages > 0 && static_cast<float>(iStageNumber) / static_cast<float>(iNumStages) > LATE_RACE_SHARE ? 1 : 0);

    m_fn_vSetStageTrainReturn();
    IRS2_fnSetStageCategories(m_roRace);

    // Who is who.
    m_fn_vReadStageStandings();
    IRS2_fnSetStageLeaderTypeTables(eRelief);
    m_fn_vAssignStageLeaderTypes(m_fn_iGetPreviousFeedingZones(iStageNumber));

    IRS2_CTeamManager* poTeams = m_roRace.m_fn_poGetTeamManager();
    for (int t = 0; poTeams && t < poTeams->m_fn_iGetNumValidTeam(); ++t)
    {
        IRS2_CTeam& roTeam = *poTeams->m_fn_poGetValidTeam(t);
        int iMask = 0;
        for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists; ++i)
            if (IRS2_CAbstractCyclist* poCyclist = s_fn_poGetTeamRider(roTeam, i))
                iMask |= poCyclist->m_fn_iGetLeaderTypeMask();
        roTeam.m_fn_vSetLeaderTypeMask(iMask);
    }
    // The weights of the types when a team shares its domestiques; the one-day finder finds
    // nobody in a stage race.
    m_oLeaderFinder = IRS2_SLeaderFinder();
    for (int t = 0; t < eLeaderType_Number; ++t)
        m_oLeaderFinder.m_afWeight[t] = IRS2_fnGetStageLeaderTypeWeight(t, eRelief);

    if (eRelief == eAIRuleType_Stage_Flat || eRelief == eAIRuleType_Stage_Cobble_Flat)
    {
        m_fn_vDrawEchelonZones();
        for (int t = 0; poTeams && t < poTeams->m_fn_iGetNumValidTeam(); ++t)
            poTeams->m_fn_poGetValidTeam(t)->m_fn_vSetProperty(ePropertyType_BorduringTeam, 0.0f);
    }

    // The best time among the leaders: the time the others measure a danger by.
    float fBestLeaderTime = NO_LEADER_TIME;
    const int iLeaders = m_roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField);
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    for (int i = 0, n = fnNumRated(poManager); i < n; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = poManager->m_fn_poGetManagedCyclist(i);
        const IRS2_SClassificationValues* poTime = poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
        if ((poCyclist->m_fn_iGetLeaderTypeMask() & iLeaders) && poTime)
            fBestLeaderTime = std::min(fBestLeaderTime, poTime->m_fValue + poTime->m_fGainedValue);
    }
    m_roRace.m_fn_vSetProperty(ePropertyType_BestLeaderTime, fBestLeaderTime);

    m_fn_vBuildTourRules();
}
