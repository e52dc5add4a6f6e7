// The one-day race's strategy before the start: who is who today (ratings, ranks, leader types),
// the race-wide categories the rules ask about, and the stretches of road where teams try
// their echelons.
#include "race/tactics/strategy/NormalStrategy.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Row.h"
#include "gamedata/Schema.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Team.h"

namespace {

// --- Day ratings, each the weighted characteristics of the day over 100 ------------------------

float fnDraw(const IRS2_CAbstractRace* _poRace)
{
    return IRS2_fnGetRaceRandom(_poRace).m_fn_fGetFloat();
}

// The weights add up to 1, so characteristics of at most 100 keep the rating within the range
// m_fn_vComputeRating asserts. Endurance 70, plain 80 and hill 60 give 35 + 24 + 12 = 71, rated
// 0.71.
float fnRateFlatLeader(const IRS2_CAbstractCyclist& _roCyclist)
{
    const IRS2_SCyclistCharacs& c = _roCyclist.m_fn_roGetCharacs();
    return (0.5f * c.m_fEndurance + 0.3f * c.m_fPlain + 0.2f * c.m_fHill) * 0.01f;
}

// Its weights add up to 0.9 only: no sprinter rates 1.
float fnRateSprint(const IRS2_CAbstractCyclist& _roCyclist)
{
    const IRS2_SCyclistCharacs& c = _roCyclist.m_fn_roGetCharacs();
    return (0.7f * c.m_fSprint + 0.1f * c.m_fPlain + 0.1f * c.m_fEndurance) * 0.01f;
}

float fnRateHill(const IRS2_CAbstractCyclist& _roCyclist)
{
    const IRS2_SCyclistCharacs& c = _roCyclist.m_fn_roGetCharacs();
    return (0.55f * c.m_fHill + 0.25f * c.m_fEndurance + 0.1f * c.m_fRawMountainCopy + 0.05f * c.m_fPlain
            + 0.05f * c.m_fSprint)
           * 0.01f;
}

float fnRateMountain(const IRS2_CAbstractCyclist& _roCyclist)
{
    const IRS2_SCyclistCharacs& c = _roCyclist.m_fn_roGetCharacs();
    return (0.75f * c.m_fRawMountainCopy + 0.1f * c.m_fResistance + 0.1f * c.m_fEndurance + 0.05f * c.m_fAcceleration)
           * 0.01f;
}

float fnRateCobbleFlat(const IRS2_CAbstractCyclist& _roCyclist)
{
    const IRS2_SCyclistCharacs& c = _roCyclist.m_fn_roGetCharacs();
    return (0.6f * c.m_fCobble + 0.25f * c.m_fEndurance + 0.15f * c.m_fPlain) * 0.01f;
}

float fnRateCobbleHill(const IRS2_CAbstractCyclist& _roCyclist)
{
    const IRS2_SCyclistCharacs& c = _roCyclist.m_fn_roGetCharacs();
    return (0.45f * c.m_fCobble + 0.3f * c.m_fHill + 0.25f * c.m_fEndurance) * 0.01f;
}

// Takes the common rating signature but reads no characteristic. The value is drawn anew on each
// call, so rating the field again would shuffle its random ranks.
float fnRateRandom(const IRS2_CAbstractCyclist& _roCyclist)
{
    return fnDraw(_roCyclist.m_fn_poGetRace());
}

// The leader rating of the hilly and cobbled reliefs; null for the flat and an unknown one.
IRS2_tdfnRating fnGetReliefRating(int _eStageRuleType)
{
    switch (_eStageRuleType)
    {
    case eAIRuleType_Stage_Hill: return &fnRateHill;
    case eAIRuleType_Stage_Mountain: return &fnRateMountain;
    case eAIRuleType_Stage_Cobble_Flat: return &fnRateCobbleFlat;
    case eAIRuleType_Stage_Cobble_Hill: return &fnRateCobbleHill;
    // m_fn_vInitRatings handles the flat before asking here; on null it computes neither a leader
    // nor an attack position rating.
    default: return nullptr;
    }
}

// --- How each relief finds its leaders ----------------------------------------------------------

struct SLeaderBand
{
    // The bounds are shares of the whole field, which m_fn_eGetLeaderType turns into ranks counted
    // from 0.
    int m_eLeaderType;
    int m_eRatingType;
    float m_fLow;
    float m_fHigh;
};

// The weight sets a leader's part of the domestiques when the groups are rebuilt. With seven
// domestiques and leaders of weight 12 and 3, the first gets 7 x 12 / 15 = 5.6, rounded to 6, and
// the last takes the one left.
struct SLeaderWeight
{
    int m_eLeaderType;
    float m_fWeight;
};

// The bounds are shares of the race distance within which a rider of this type works for a
// companion; outside them he leads.
struct SProgressWindow
{
    int m_eLeaderType;
    int m_iCompanionMask;
    float m_fLow;
    float m_fHigh;
};

// In a field of 200 the sprint ranks 0 to 3 are sprinters, 3 to 14 outsiders and 14 to 33 pilots,
// a shared rank going to the lower type number. Sprint and puncher ranks are independent, so one
// rider can fit a band of each, and the same rule settles it.
const SLeaderBand g_aoFlatBands[] = {
    {eLeaderType_Sprinter, eRatingType_Sprinter, 0.0f, 0.017f},
    {eLeaderType_SprinterOutsider, eRatingType_Sprinter, 0.017f, 0.072f},
    {eLeaderType_SprinterPilote, eRatingType_Sprinter, 0.072f, 0.166f},
    {eLeaderType_Puncher, eRatingType_Puncher, 0.0f, 0.045f},
    {eLeaderType_PuncherOutsider, eRatingType_Puncher, 0.045f, 0.14f},
    {eLeaderType_PuncherDemenageur, eRatingType_Puncher, 0.14f, 0.335f},
    {eLeaderType_Marlou, eRatingType_Puncher, 0.6f, 0.8f},
};
// With six domestiques, a sprinter and a puncher, the sprinter gets 6 x 12 / 18 = 4 and the
// puncher, as the last with a weight, the other 2.
const SLeaderWeight g_aoFlatWeights[] = {
    {eLeaderType_Sprinter, 12.0f},
    {eLeaderType_Puncher, 6.0f},
    {eLeaderType_SprinterOutsider, 3.0f},
    {eLeaderType_PuncherOutsider, 2.0f},
};
// The companion masks are plain bit sets of leader type numbers: 54 is bits 1, 2, 4 and 5, and 2
// is bit 1 alone. Renumbering the leader types would silently change who counts as a companion.
const SProgressWindow g_aoFlatWindows[] = {
    {eLeaderType_Marlou, 54, 0.3f, 1.0f},
    {eLeaderType_PuncherDemenageur, 2, 0.0f, 1.0f},
    {eLeaderType_PuncherOutsider, 2, 0.0f, 1.0f},
    {eLeaderType_SprinterPilote, 2, 0.0f, 0.8f},
};

// Ranks between the shares 0.225 and 0.55 fit no band, so those riders get no leader type.
const SLeaderBand g_aoHillBands[] = {
    {eLeaderType_Leader, eRatingType_Leader, 0.0f, 0.035f},
    {eLeaderType_LeaderOutsider, eRatingType_Leader, 0.035f, 0.115f},
    {eLeaderType_LeaderElectron, eRatingType_Leader, 0.115f, 0.225f},
    {eLeaderType_Marlou, eRatingType_Leader, 0.55f, 0.85f},
};
// Tighter than the hill bands for the outsiders and electrons: in a field of 180 they end at ranks
// 17 and 33 instead of 20 and 40. The last band runs to the full field, so it takes in the lowest
// ranked rider.
const SLeaderBand g_aoCobbleBands[] = {
    {eLeaderType_Leader, eRatingType_Leader, 0.0f, 0.035f},
    {eLeaderType_LeaderOutsider, eRatingType_Leader, 0.035f, 0.095f},
    {eLeaderType_LeaderElectron, eRatingType_Leader, 0.095f, 0.185f},
    {eLeaderType_Marlou, eRatingType_Leader, 0.75f, 1.0f},
};
// Shared by hills, mountains and cobbles. The electrons are not listed, so they add nothing to the
// total by which the domestiques are divided.
const SLeaderWeight g_aoLeaderWeights[] = {
    {eLeaderType_Leader, 12.0f},
    {eLeaderType_LeaderOutsider, 3.0f},
};
// Serves the cobbles as well. eLeaderType_Leader has no window here, so his companion mask stays
// empty and this check leaves him leading at any point. An outsider leads for himself until three
// quarters of the race and may work for a companion after that.
const SProgressWindow g_aoHillWindows[] = {
    {eLeaderType_Marlou, 9, 0.3f, 1.0f},
    {eLeaderType_LeaderElectron, 9, 0.6f, 1.0f},
    {eLeaderType_LeaderOutsider, 1, 0.75f, 1.0f},
};

// The most leaders and Marlous a team keeps.
constexpr int STRATEGY_MAX_LEADERS = 3;
constexpr int STRATEGY_MAX_MARLOUS = 3;
// The share of riders who do not follow attacks, and of teams that ride strong.
constexpr float STRATEGY_LOSER_SHARE = 0.3f;
constexpr float STRATEGY_STRONG_TEAM_SHARE = 0.1f;

// Echelons: the shortest race that gets any, where they may start in a one-day race, how long
// one is, and how far before the finish the last may start.
constexpr float ECHELON_MIN_RACE_LENGTH = 5000.0f;
constexpr float ECHELON_EARLIEST_START = 3000.0f;
constexpr float ECHELON_MIN_LENGTH = 1000.0f;
constexpr float ECHELON_LENGTH_SPREAD = 1000.0f;
constexpr float ECHELON_LAST_START_BEFORE_END = 1000.0f;
constexpr float ECHELON_LEVEL_SPREAD = 20.0f;

// Whether a team rides at home: its country is the country of the stage's race. Teams or
// stages the database does not hold are never at home.
bool fnIsHomeTeam(const IRS2_CTeam& _roTeam, int _iStageID)
{
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    // Both keys are tested before any value is read, because the lookups below go by those same
    // keys.
    if (!poDatabase || !poDatabase->Join(DYN_team_fkIDcountry)->IsKey(_roTeam.m_fn_iGetRowKey())
        || !poDatabase->Join(STA_stage_fkIDrace)->IsKey(_iStageID))
        return false;
    const int iTeamCountry = poDatabase->Join(DYN_team_fkIDcountry)->iGet(EROW_Key, _roTeam.m_fn_iGetRowKey());
    const int iRaceCountry = poDatabase->Join(STA_stage_fkIDrace, STA_race_fkIDcountry)->iGet(EROW_Key, _iStageID);
    return iTeamCountry == iRaceCountry;
}

} // namespace

// Gives null for an index without a rider, so callers can run over all s_iMaxCyclists slots and
// need only test the result.
IRS2_CAbstractCyclist* IRS2_CNormalStrategy::s_fn_poGetTeamRider(const IRS2_CTeam& _roTeam, int _iIndex)
{
    // The first slot decides for the whole team: when it is empty, riders come from the member
    // list instead, which is read only within its own count.
    if (_roTeam.m_fn_poGetCyclist(0))
        return _roTeam.m_fn_poGetCyclist(_iIndex);
    return _iIndex < _roTeam.m_fn_iGetNumCyclists() ? _roTeam.m_fn_poGetMember(_iIndex) : nullptr;
}

// Rates every rider, sorts the field, then stores each rider's place in that order as his rank,
// starting at 0. The sort criterium has to order by the rating type just written, or the ranks
// would describe something else; the two arguments are therefore always passed as a pair.
void IRS2_CNormalStrategy::m_fn_vComputeRating(IRS2_tdfnRating _fnRating, int _eSortCriterium, int _eRatingType)
{
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Classic)
        return;
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    if (!VZ_CHECK(poManager != nullptr, "no cyclist manager to rate")
        || !VZ_CHECK(_eRatingType >= 0 && _eRatingType < IRS2_CAbstractCyclist::s_iNumRatings, "bad rating type"))
        return;
    const int iNumCyclists = poManager->m_fn_iGetNumCyclists();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = poManager->m_fn_poGetManagedCyclist(i);
        const float fRating = _fnRating(*poCyclist);
        VZ_ASSERT(0.0f <= fRating && fRating <= 1.0f, "bad rating...");
        poCyclist->m_fn_vSetRating(_eRatingType, fRating);
    }
    // The sort waits until the whole field is rated, and the loop after it reads the sorted list,
    // not the managed one the ratings were written through.
    poManager->m_fn_vSort(_eSortCriterium, 0);
    for (int i = 0; i < iNumCyclists; ++i)
        poManager->m_fn_poGetSortedCyclist(i)->m_fn_vSetRatingRank(_eRatingType, i);
}

// The order of the steps matters. Ratings give the ranks, m_fn_vSetRanks gives the bands that are
// laid over them, and m_fn_vSetLeaderTypes needs both. Nothing here runs for a stage race.
void IRS2_CNormalStrategy::m_fn_vInitRatings()
{
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Classic)
        return;
    const int eRelief = m_roRace.m_fn_iGetStageRuleType();

    Log_fnPrintf("[server] \t\t- compute random ratings\n");
    m_fn_vComputeRating(&fnRateRandom, eSortCriterium_Random, eRatingType_Random);

    Log_fnPrintf("[server] \t\t- init leader types\n");
    // Has to come before m_fn_vSetRanks, which writes windows only for the types its relief lists;
    // a window from an earlier set-up would otherwise stay in force for the others.
    IRS2_fnResetLeaderTypeTables();

    Log_fnPrintf("[server] \t\t- compute ratings\n");
    if (eRelief == eAIRuleType_Stage_Flat)
    {
        // Two formulas fill four ratings here. The flat bands look only at the puncher and
        // sprinter ranks, so those two must be present before the leader types are given.
        m_fn_vComputeRating(&fnRateFlatLeader, eSortCriterium_Puncher, eRatingType_Puncher);
        m_fn_vComputeRating(&fnRateSprint, eSortCriterium_AttackPosition, eRatingType_AttackPosition);
        m_fn_vComputeRating(&fnRateSprint, eSortCriterium_Sprinter, eRatingType_Sprinter);
        m_fn_vComputeRating(&fnRateFlatLeader, eSortCriterium_Leader, eRatingType_Leader);
    }
    else if (IRS2_tdfnRating fnRating = fnGetReliefRating(eRelief))
    {
        // One formula serves both ratings on these reliefs, so a strong leader also ranks high for
        // his attack position.
        m_fn_vComputeRating(fnRating, eSortCriterium_Leader, eRatingType_Leader);
        m_fn_vComputeRating(fnRating, eSortCriterium_AttackPosition, eRatingType_AttackPosition);
    }

    Log_fnPrintf("[server] \t\t- set ranks\n");
    m_fn_vSetRanks(eRelief);

    Log_fnPrintf("[server] \t\t- set categories\n");
    m_fn_vSetCategories(eRelief);

    Log_fnPrintf("[server] \t\t- set loosers\n");
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    // Each rider is drawn for separately, so the share is an average and not a quota: in a field
    // of 180 about 54 riders get the property, more or fewer on a given day.
    for (int i = 0; poManager && i < poManager->m_fn_iGetNumCyclists(); ++i)
        poManager->m_fn_poGetManagedCyclist(i)->m_fn_vSetProperty(ePropertyType_DontFollow,
                                                                   fnDraw(&m_roRace) < STRATEGY_LOSER_SHARE ? 1 : 0);

    Log_fnPrintf("[server] \t\t- set strong teams\n");
    IRS2_CTeamManager* poTeams = m_roRace.m_fn_poGetTeamManager();
    // Drawn per team in the same way, so with 20 teams two are strong on average and a race may
    // have none.
    for (int t = 0; poTeams && t < poTeams->m_fn_iGetNumValidTeam(); ++t)
        poTeams->m_fn_poGetValidTeam(t)->m_fn_vSetProperty(ePropertyType_StrongTeam,
                                                           fnDraw(&m_roRace) < STRATEGY_STRONG_TEAM_SHARE ? 1 : 0);

    Log_fnPrintf("[server] \t\t- set train return\n");
    m_fn_vSetTrainReturn();

    // Works from the ranks and the bands set above, and leaves each team with the mask of the
    // types its riders ended up with.
    m_fn_vSetLeaderTypes();

    // Only flat roads, cobbled or not, get echelon zones.
    if (eRelief == eAIRuleType_Stage_Flat || eRelief == eAIRuleType_Stage_Cobble_Flat)
    {
        m_fn_vDrawEchelonZones();
        for (int t = 0; poTeams && t < poTeams->m_fn_iGetNumValidTeam(); ++t)
            poTeams->m_fn_poGetValidTeam(t)->m_fn_vSetProperty(ePropertyType_BorduringTeam, 0.0f);
    }

    Log_fnPrintf("[server] \t\t- set tactic rules\n");
    m_fn_vBuildClassicRules();
}

void IRS2_CNormalStrategy::m_fn_vSetRanks(int _eStageRuleType)
{
    // The types a relief does not list are never found, whatever an earlier set-up found.
    m_oLeaderFinder = IRS2_SLeaderFinder();

    // The tables are taken by reference so that they keep their array length, which the range
    // loops need; by value they would decay to pointers.
    auto fnApply = [this](const auto& _raoBands, const auto& _raoWeights, const auto& _raoWindows) {
        for (const SLeaderBand& roBand : _raoBands)
        {
            m_oLeaderFinder.m_aiRatingType[roBand.m_eLeaderType] = roBand.m_eRatingType;
            m_oLeaderFinder.m_afBandLow[roBand.m_eLeaderType] = roBand.m_fLow;
            m_oLeaderFinder.m_afBandHigh[roBand.m_eLeaderType] = roBand.m_fHigh;
        }
        for (const SLeaderWeight& roWeight : _raoWeights)
            m_oLeaderFinder.m_afWeight[roWeight.m_eLeaderType] = roWeight.m_fWeight;
        // The windows go to the table shared by the whole program and not to m_oLeaderFinder, so
        // the fresh finder above does not clear them.
        for (const SProgressWindow& roWindow : _raoWindows)
            IRS2_fnSetLeaderTypeProgressWindow(roWindow.m_eLeaderType, roWindow.m_iCompanionMask, roWindow.m_fLow,
                                               roWindow.m_fHigh);
    };
    switch (_eStageRuleType)
    {
    case eAIRuleType_Stage_Flat: fnApply(g_aoFlatBands, g_aoFlatWeights, g_aoFlatWindows); break;
    case eAIRuleType_Stage_Hill:
    case eAIRuleType_Stage_Mountain: fnApply(g_aoHillBands, g_aoLeaderWeights, g_aoHillWindows); break;
    // Cobbles differ from hills only in their bands; weights and windows are the same.
    case eAIRuleType_Stage_Cobble_Flat:
    case eAIRuleType_Stage_Cobble_Hill: fnApply(g_aoCobbleBands, g_aoLeaderWeights, g_aoHillWindows); break;
    default: break; // an unknown relief finds no leader
    }
}

// Stores on the race which leader types belong to each category, as masks to be compared with a
// rider's or a team's leader type mask. The relief passed in has to be the one the bands were
// chosen for, since flat and other roads give out different types.
void IRS2_CNormalStrategy::m_fn_vSetCategories(int _eStageRuleType)
{
    m_roRace.m_fn_vSetProperty(ePropertyType_MarlousBitField, 1 << eLeaderType_Marlou);
    m_roRace.m_fn_vSetProperty(ePropertyType_SprintersBitField, (1 << eLeaderType_Sprinter) | (1 << eLeaderType_SprinterOutsider));
    m_roRace.m_fn_vSetProperty(ePropertyType_DangerousSprintersBitField, 1 << eLeaderType_Sprinter);
    // The six lowest type numbers, bits 0 to 5, whatever the relief.
    m_roRace.m_fn_vSetProperty(ePropertyType_BordureLeadersBitField, 63);
    // On the flat the punchers lead; elsewhere the climbers. Every other type is a "tache".
    const int iLeaders = _eStageRuleType == eAIRuleType_Stage_Flat
                             ? (1 << eLeaderType_Sprinter) | (1 << eLeaderType_Puncher) | (1 << eLeaderType_SprinterOutsider)
                                   | (1 << eLeaderType_PuncherOutsider)
                             : (1 << eLeaderType_Leader) | (1 << eLeaderType_LeaderOutsider);
    // Only the top type of the relief is dangerous; its outsiders count as leaders but not here.
    m_roRace.m_fn_vSetProperty(ePropertyType_DangerousLeadersBitField,
                               _eStageRuleType == eAIRuleType_Stage_Flat ? 1 << eLeaderType_Puncher : 1 << eLeaderType_Leader);
    m_roRace.m_fn_vSetProperty(ePropertyType_LeadersBitField, iLeaders);
    // The complement also holds the bit of eLeaderType_None, so riders without a leader type fall
    // into this category.
    m_roRace.m_fn_vSetProperty(ePropertyType_TachesBitField, ~iLeaders);
}

// Picks two points along the road from A to B. The formula equals A + s x (B - A): with A = 100, B
// = 200 and s = 0.5 the start is 150. The start lies 0.4 to 0.6 of the way and the end 0.85 to
// 1.05, so the end can fall a little beyond B. Both numbers are drawn even when no such road is
// found, and then neither property is set.
void IRS2_CNormalStrategy::m_fn_vSetTrainReturn()
{
    const float s = 0.2f * fnDraw(&m_roRace) + 0.4f;
    const float e = 0.2f * fnDraw(&m_roRace) + 0.85f;
    float A = 0.0f;
    float B = 0.0f;
    if (!m_fn_bGetTrainReturnRoad(&A, &B))
        return;
    m_roRace.m_fn_vSetProperty(ePropertyType_StartTrainReturn, B + (1.0f - s) * (A - B));
    m_roRace.m_fn_vSetProperty(ePropertyType_EndTrainReturn, B + (1.0f - e) * (A - B));
}

// Goes over the teams twice: first each rider gets the type his ranks earn and the surplus is
// taken away, then each team's mask is gathered from what its riders kept.
void IRS2_CNormalStrategy::m_fn_vSetLeaderTypes()
{
    IRS2_CTeamManager* poTeams = m_roRace.m_fn_poGetTeamManager();
    if (!VZ_CHECK(poTeams != nullptr, "no teams to give leader types"))
        return;
    for (int t = 0; t < poTeams->m_fn_iGetNumValidTeam(); ++t)
    {
        IRS2_CTeam& roTeam = *poTeams->m_fn_poGetValidTeam(t);
        // Has room for eLeaderType_None too, which is what riders outside all bands are counted
        // under.
        int aiCounts[eLeaderType_Number] = {};
        for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = s_fn_poGetTeamRider(roTeam, i);
            if (!poCyclist)
                continue;
            const int eType = m_fn_eGetLeaderType(poCyclist);
            poCyclist->m_fn_vSetLeaderTypeMask(1 << eType);
            ++aiCounts[eType];
        }

        // Counted before anything is removed. The removals find the riders by the same ranks, so
        // they meet exactly the riders counted here.
        const int iNumLeaders = aiCounts[eLeaderType_Leader] + aiCounts[eLeaderType_LeaderOutsider]
                                + aiCounts[eLeaderType_LeaderElectron];
        // A team with five such riders loses two, the electrons first.
        if (iNumLeaders > STRATEGY_MAX_LEADERS)
            m_fn_vRemoveLeaders(roTeam, iNumLeaders - STRATEGY_MAX_LEADERS);
        if (aiCounts[eLeaderType_Marlou] > STRATEGY_MAX_MARLOUS)
            m_fn_vRemoveLeaderType(roTeam, eLeaderType_Marlou, aiCounts[eLeaderType_Marlou] - STRATEGY_MAX_MARLOUS);
        // A pilot leads out a sprinter of his own team; without one he is no one's pilot.
        if (aiCounts[eLeaderType_Sprinter] == 0 && aiCounts[eLeaderType_SprinterOutsider] == 0
            && aiCounts[eLeaderType_SprinterPilote] > 0)
            m_fn_vRemoveLeaderType(roTeam, eLeaderType_SprinterPilote, aiCounts[eLeaderType_SprinterPilote]);
    }
    // Must follow the trimming above: a type whose last holder was just reset would otherwise
    // still show in the team's mask.
    for (int t = 0; t < poTeams->m_fn_iGetNumValidTeam(); ++t)
    {
        IRS2_CTeam& roTeam = *poTeams->m_fn_poGetValidTeam(t);
        int iMask = 0;
        for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists; ++i)
            if (IRS2_CAbstractCyclist* poCyclist = s_fn_poGetTeamRider(roTeam, i))
                iMask |= poCyclist->m_fn_iGetLeaderTypeMask();
        roTeam.m_fn_vSetLeaderTypeMask(iMask);
    }
}

// A team gets more echelon zones, and lower levels for them, the better its riders are on the
// plain and if it rides at home. Each zone has a start, a length and a level, all drawn at random.
void IRS2_CNormalStrategy::m_fn_vDrawEchelonZones()
{
    IRS2_CTeamManager* poTeams = m_roRace.m_fn_poGetTeamManager();
    if (!VZ_CHECK(poTeams != nullptr, "no teams to draw echelons for"))
        return;
    const bool bStageRace = m_roRace.m_fn_iGetRaceRuleType() == eAIRuleType_Race_Tour;
    const float P = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    for (int t = 0; t < poTeams->m_fn_iGetNumValidTeam(); ++t)
    {
        IRS2_CTeam& roTeam = *poTeams->m_fn_poGetValidTeam(t);
        float fPlainSum = 0.0f;
        int iNumRiders = 0;
        for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists; ++i)
            if (IRS2_CAbstractCyclist* poCyclist = s_fn_poGetTeamRider(roTeam, i))
            {
                fPlainSum += poCyclist->m_fn_roGetCharacs().m_fPlain;
                ++iNumRiders;
            }
        // An empty team has no average, and the division below would be by zero.
        if (iNumRiders == 0)
            continue;
        const float a = fPlainSum / static_cast<float>(iNumRiders);
        const bool bHome = fnIsHomeTeam(roTeam, m_roRace.m_fn_iGetStageID());

        // Each comparison adds 0 or 1. An away team averaging 74 gets one echelon at level 80; a
        // home team averaging 72 also gets one, but at 70; a home team averaging 77 gets four at
        // 50.
        int iNumEchelons = (a > 72.5f) + (a > 75.0f) + (a > 76.5f) + (bHome && a > 71.0f);
        float fLevel = a > 75.0f ? 70.0f : 80.0f;
        if (a > 76.5f)
            fLevel -= 10.0f;
        if (bHome && a > 71.0f)
            fLevel -= 10.0f;
        float fEarliest = ECHELON_EARLIEST_START;
        if (bStageRace)
        {
            // A stage keeps its first half for the race to settle.
            fEarliest = 0.5f * P;
            // Whole-number halving: a team with three echelons keeps one, and a team with one gets
            // none.
            iNumEchelons /= 2;
        }
        // The length test also keeps the drawing range the right way round: beyond 5000 the last
        // start, P - 1000, is above 4000, past both 3000 and, in a stage race, half of P.
        for (int i = 0; i < iNumEchelons && P > ECHELON_MIN_RACE_LENGTH; ++i)
        {
            // Drawn in separate statements so that their order is fixed; as arguments of a single
            // call they could be evaluated in any order, and the same random sequence might give
            // other zones.
            const float u1 = fnDraw(&m_roRace);
            const float u2 = fnDraw(&m_roRace);
            const float u3 = fnDraw(&m_roRace);
            const float fStart = Math_fnInterpolate(u2, fEarliest, P - ECHELON_LAST_START_BEFORE_END);
            // The length comes out between 1000 and 2000, and the level up to 20 above the team's
            // base.
            roTeam.m_fn_vAddZone(fStart, ECHELON_MIN_LENGTH + ECHELON_LENGTH_SPREAD * u1, fLevel + ECHELON_LEVEL_SPREAD * u3);
        }
    }
}
