// The "Objectifs Sponsor" process: the confidence points of each points award and the
// objectives the awards fulfil.
#include "manager/team/GameProcess_ObjectifsSponsorResults.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "manager/results/results/UCIPoints.h"
#include "manager/team/SponsorObjectives.h"
#include "manager/team/TeamManagerRows.h"

namespace {

using namespace GM2_SponsorObjectives;

// Turns points awards into sponsor confidence. An award passes the filters on game mode, points
// kind and team, is weighed against the objectives of its race, divided by the points scale and,
// for a late place, reduced again. The result is added to the confidence and then stored in the
// history. Objective states are shared through the database with the process that installs the
// list and fails what is left open, so an award must arrive before its race is closed to count as
// a first fulfilment.
constexpr int g_iCareerMode = 1;

// Award sources and classification kinds.
constexpr int g_iSourceSprint = 1;
// The source tells when the award was given, the classification kind tells for what; a rule needs
// both to match.
constexpr int g_iSourceStage = 2;
// A classification led while the race is still running, as the jersey objectives need; the next
// source is the same classification once final.
constexpr int g_iSourceRace = 3;
constexpr int g_iSourceRaceFinal = 4;
constexpr int g_iKindTime = 1;
constexpr int g_iKindMountain = 2;
constexpr int g_iKindPoints = 3;

// An award that fulfils an objective counts this many times.
constexpr float g_fFulfilledCoefficient = 4.0f;

// The objectives an award of a given source and kind can fulfil: the objective type and the
// worst rank that fulfils it.
struct SObjectiveRule
{
    int m_iSource;
    int m_iKind;
    int m_iType;
    // Inclusive: with 3, the ranks 1, 2 and 3 fulfil the objective.
    int m_iWorstRank;
    // Null for the top-N objectives, whose trace is built from the worst rank instead.
    const char* m_szTrace;
};
// Each combination of source, kind and type appears once, so the search can stop at its first
// match; a new rule has to keep that. A 4th place in the final time classification fulfils types 3
// and 4 but not 1 or 2.
const SObjectiveRule g_aoRules[] = {
    {g_iSourceStage, g_iKindTime, 9, 1, "        Objectif VICTOIRE D'ETAPE"},
    {g_iSourceRace, g_iKindMountain, 7, 1, "        Objectif PORTER LE MAILLOT DE GRIMPEUR"},
    {g_iSourceRace, g_iKindTime, 8, 1, "        Objectif PORTER LE MAILLOT DE LEADER"},
    {g_iSourceRace, g_iKindPoints, 6, 1, "        Objectif PORTER LE MAILLOT DE SPRINTER"},
    {g_iSourceRaceFinal, g_iKindTime, 1, 1, nullptr},
    {g_iSourceRaceFinal, g_iKindTime, 2, 3, nullptr},
    {g_iSourceRaceFinal, g_iKindTime, 3, 5, nullptr},
    {g_iSourceRaceFinal, g_iKindTime, 4, 10, nullptr},
    // The final classifications say so whatever the rank, as soon as the type is theirs.
    {g_iSourceRaceFinal, g_iKindMountain, 14, 1, "        Objectif REMPORTER LE CLASSEMENT GRIMPEUR"},
    {g_iSourceRaceFinal, g_iKindPoints, 15, 1, "        Objectif REMPORTER LE CLASSEMENT PAR POINTS"},
};

// The important races: every point of theirs counts more.
struct SImportantRace
{
    int m_iType;
    float m_fCoefficient;
};
// These types have no entry in g_aoRules, so they are never fulfilled by an award; they only weigh
// the points of their race.
const SImportantRace g_aoImportantRaces[] = {{11, 2.5f}, {12, 1.5f}, {13, 1.25f}};

// Whether the award fulfils an objective of that type (with its trace).
bool fnFulfils(const GM2_SPointsAward& _roAward, int _iType)
{
    for (const SObjectiveRule& roRule : g_aoRules)
    {
        if (roRule.m_iSource != _roAward.m_iSource || roRule.m_iKind != _roAward.m_iClassification ||
            roRule.m_iType != _iType)
            continue;
        // A lower rank is a better one, hence the comparison with the worst rank allowed.
        const bool bFulfils = _roAward.m_iRank <= roRule.m_iWorstRank;
        if (roRule.m_szTrace == nullptr)
        {
            if (bFulfils)
                fnTrace("        Objectif TOP %d SUR LE CLASSEMENT GENERAL", roRule.m_iWorstRank);
        }
        else if (bFulfils || roRule.m_iSource == g_iSourceRaceFinal)
            fnTrace("%s", roRule.m_szTrace);
        return bFulfils;
    }
    // No rule joins this type to the award's source and kind, so the award says nothing about the
    // objective.
    return false;
}

// The news of a fulfilled objective.
constexpr int g_iFulfilledText = 874;

// A late place of a first-division team counts less, the less the better the team was the
// season before: from the 10th place on, down to a factor of 0.2 (last season's 1st) to 0.8
// (its 20th) at the 20th place.
constexpr int g_iFirstReducedRank = 10;
constexpr int g_iLastReducedRank = 20;
constexpr float g_fBestTeamFactor = 0.2f;
constexpr float g_fWorstTeamFactor = 0.8f;

} // namespace

// Only binds the slot. No award is heard until m_fn_vListenTo has been called with a
// classification process.
GM2_CGameProcess_ObjectifsSponsorResults::GM2_CGameProcess_ObjectifsSponsorResults()
{
    m_fn_vSetName("Objectifs Sponsor");
    m_oPointsAwardedSlot.m_fn_vBind(this, &GM2_CGameProcess_ObjectifsSponsorResults::m_fn_vOnPointsAwarded);
}

void GM2_CGameProcess_ObjectifsSponsorResults::m_fn_vListenTo(GM2_CGameProcess_Classification& _roClassification)
{
    Reg_fnConnect(&_roClassification.m_oPointsAwarded, &m_oPointsAwardedSlot);
}

// Does its work in a fixed order: filter, weigh by the race's objectives, divide by the scale,
// reduce late places, add to the confidence, record. The history stores the final gain, so it has
// to come after all the weighing.
void GM2_CGameProcess_ObjectifsSponsorResults::m_fn_vOnPointsAwarded(GM2_SPointsAward _oAward)
{
    if (RegFire0(fn_poEvent_GetGameMode()) != g_iCareerMode || _oAward.m_iPointsKind != GM2_ePointsKind_SuperPrestige)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasObjectiveTables(poDatabase))
        return;
    const int iTeam = GM2_TeamManager::fnGetPlayerTeam(poDatabase);
    DBS_CAccessor oRiderTeam(poDatabase, DYN_cyclist_fkIDteam);
    // The rider's team is the one he has now in the database. His key is tested before that team
    // is read.
    if (iTeam <= 0 || !oRiderTeam.IsKey(_oAward.m_iCyclist) || oRiderTeam.iGet(EROW_Key, _oAward.m_iCyclist) != iTeam)
        return;
    fnTrace("OBJECTIFS SPONSORS");
    fnTrace("    cycliste:%s , rang:%d , points:%d",
            DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, _oAward.m_iCyclist), _oAward.m_iRank,
            _oAward.m_iPoints);

    // The objectives of the race, in list order, until one is fulfilled; the coefficient is
    // the last one weighed.
    float fCoefficient = 1.0f;
    bool bAchieved = false;
    DBS_CAccessor oObjective(poDatabase, DYN_sponsor_objective_fkIDobjectif_sponsor);
    DBS_CAccessor oState(poDatabase, DYN_sponsor_objective_gene_i_state);
    DBS_CAccessor oType(poDatabase, STA_objectif_sponsor_gene_i_kind);
    DBS_CAccessor oObjectiveRace(poDatabase, STA_objectif_sponsor_fkIDrace);
    const int iNumObjectives = oObjective.GetNumRows();
    // Stops at the first fulfilled objective, so one award closes one objective at most. If a win
    // meets both a type 1 and a type 2 row, the one listed first is marked and the other stays
    // open.
    for (int i = 0; i < iNumObjectives && !bAchieved; ++i)
    {
        const int iObjective = oObjective.iGet(EROW_Index, i);
        if (!oType.IsKey(iObjective) || oObjectiveRace.iGet(EROW_Key, iObjective) != _oAward.m_iRace)
            continue;
        const int iType = oType.iGet(EROW_Key, iObjective);
        // Starts again for each objective of the race, so a coefficient never carries over from
        // one row to the next.
        fCoefficient = 1.0f;
        // Sprint awards fulfil nothing and get no important-race bonus: they keep the coefficient
        // of 1.
        if (_oAward.m_iSource == g_iSourceSprint)
            continue;
        if (fnFulfils(_oAward, iType))
        {
            // Set whatever the row's state, as it means that the award meets the objective, not
            // that it is the first to do so.
            bAchieved = true;
            // Only the first fulfilment counts four times and is told.
            if (oState.iGet(EROW_Index, i) == g_iStateOpen)
            {
                fnCreateObjectiveNews(g_iFulfilledText);
                oState.iSet(EROW_Index, i, g_iStateAchieved);
                fCoefficient = g_fFulfilledCoefficient;
            }
        }
        // The exact comparison works because the value was just assigned from a constant. It keeps
        // the fourfold coefficient from being replaced.
        if (fCoefficient == 1.0f)
            for (const SImportantRace& roRace : g_aoImportantRaces)
                if (roRace.m_iType == iType)
                {
                    fCoefficient = roRace.m_fCoefficient;
                    fnTrace("        course importante : fCoeff : %f", static_cast<double>(fCoefficient));
                }
    }

    const float fScale = fnGetPointsScale(poDatabase);
    // A scale that was never set would make the confidence infinite.
    if (!VZ_CHECK(fScale > 0.0f, Basic_fnFormat("sponsor points scale %f: the award of rider %d is not counted",
                                                static_cast<double>(fScale), _oAward.m_iCyclist)))
        return;
    fnTrace("        coefficient retenu : %f/%f=%f", static_cast<double>(fCoefficient), static_cast<double>(fScale),
            static_cast<double>(fCoefficient / fScale));
    // With a scale of 70, an award of 100 points that first fulfils an objective gives 100 * 4 /
    // 70, about 5.7 confidence points; with a coefficient of 1 it gives about 1.4.
    fCoefficient /= fScale;
    fnTrace("        coefficient final : %f", static_cast<double>(fCoefficient));

    auto fnGet = [poDatabase, iTeam](int _iColumn) { return DBS_CAccessor(poDatabase, _iColumn).iGet(EROW_Key, iTeam); };
    // The reduction needs the team in the first division both now and last season, because last
    // season's rank is read as a first-division rank.
    if (_oAward.m_iRank > 9 && fnGet(DYN_team_fkIDdivision) == GM2_TeamManager::g_iFirstDivision &&
        fnGet(DYN_team_gene_i_division_previous) == GM2_TeamManager::g_iFirstDivision)
    {
        const int iLastRank = fnGet(DYN_team_rank_i_UCI_previous);
        // First step: last season's rank sets how hard the reduction is at the 20th place.
        const float fTeamFactor = Math_fnInterpolate(Math_fnGetRatioInt(iLastRank, 1, g_iLastReducedRank),
                                                     g_fBestTeamFactor, g_fWorstTeamFactor);
        // The literal is split because the "a" after \xe9 is a hex digit and would be taken into
        // the escape.
        fnTrace("            r\xe9" "ajustement pour les places de 20e par le coefficient %f (UCI_last_year:%d)",
                static_cast<double>(fTeamFactor), iLastRank);
        // Second step: the award's own rank slides from no reduction at the 10th place to the full
        // team factor at the 20th. For last season's best team a 10th place keeps factor 1 and a
        // 20th keeps 0.2.
        const float fPlaceFactor =
            Math_fnInterpolate(Math_fnGetRatioInt(_oAward.m_iRank, g_iFirstReducedRank, g_iLastReducedRank), 1.0f, fTeamFactor);
        fnTrace("            place de %de coefficient final : %f", _oAward.m_iRank, static_cast<double>(fPlaceFactor));
        fCoefficient *= fPlaceFactor;
    }

    const float fGain = static_cast<float>(_oAward.m_iPoints) * fCoefficient;
    fnTrace("        points ajout\xe9 a la confiance du sponsor : %f", static_cast<double>(fGain));
    fnSetConfidence(poDatabase, fnGetConfidence(poDatabase) + fGain);
    // The experience follows the weighted gain, not the raw points. A repeated fulfilment brings
    // some too, but without the fourfold coefficient.
    if (bAchieved)
        RegFire1(AddManagerXP(), fGain);

    // The history: one row per race, rider, rank, kind and source.
    DBS_CAccessor oHistoryRace(poDatabase, DYN_sponsor_points_fkIDrace);
    DBS_CAccessor oHistoryRider(poDatabase, DYN_sponsor_points_fkIDcyclist);
    DBS_CAccessor oHistoryRank(poDatabase, DYN_sponsor_points_gene_i_rank);
    DBS_CAccessor oHistoryKind(poDatabase, DYN_sponsor_points_gene_i_classification);
    DBS_CAccessor oHistorySource(poDatabase, DYN_sponsor_points_gene_i_source);
    DBS_CAccessor oHistoryPoints(poDatabase, DYN_sponsor_points_gene_f_confidence_points);
    DBS_CAccessor oHistoryAwards(poDatabase, DYN_sponsor_points_gene_i_awards);
    DBS_CAccessor oHistoryStages(poDatabase, DYN_sponsor_points_gene_li_stages);
    // Looks for an earlier award with the same five values. The stage is not among them, so a
    // jersey kept over several stages gathers in one row.
    int iRow = -1;
    const int iNumRows = oHistoryRace.GetNumRows();
    for (int i = 0; i < iNumRows && iRow < 0; ++i)
        if (oHistoryRace.iGet(EROW_Index, i) == _oAward.m_iRace && oHistoryRider.iGet(EROW_Index, i) == _oAward.m_iCyclist &&
            oHistoryRank.iGet(EROW_Index, i) == _oAward.m_iRank &&
            oHistoryKind.iGet(EROW_Index, i) == _oAward.m_iClassification &&
            oHistorySource.iGet(EROW_Index, i) == _oAward.m_iSource)
            iRow = i;
    if (iRow < 0)
    {
        iRow = DBS_CAccessor(poDatabase, DYN_sponsor_points).AddRow(EROW_Index, 0);
        // The confidence has already been raised here; a full table costs only the history entry.
        if (!VZ_CHECK(iRow >= 0, "no room in the sponsor points history"))
            return;
        oHistoryRace.iSet(EROW_Index, iRow, _oAward.m_iRace);
        // Holds the stage of the first award only; later ones go to the stage list.
        DBS_CAccessor(poDatabase, DYN_sponsor_points_fkIDstage).iSet(EROW_Index, iRow, _oAward.m_iStage);
        oHistoryRider.iSet(EROW_Index, iRow, _oAward.m_iCyclist);
        oHistoryRank.iSet(EROW_Index, iRow, _oAward.m_iRank);
        oHistoryPoints.fSet(EROW_Index, iRow, fGain);
        oHistoryKind.iSet(EROW_Index, iRow, _oAward.m_iClassification);
        oHistorySource.iSet(EROW_Index, iRow, _oAward.m_iSource);
        oHistoryAwards.iSet(EROW_Index, iRow, 1);
        // The list gets its size before its first element is written.
        oHistoryStages.SetListSize(EROW_Index, iRow, 1);
        oHistoryStages.iListSet(EROW_Index, iRow, 0, _oAward.m_iStage);
        return;
    }
    fnTrace("      ==> OBJECTIF DEJA TROUVE : compteur+1");
    // A rider who leads after stages 41 and 42 ends with one row: two awards, the sum of both
    // gains and the list 41, 42.
    oHistoryAwards.iSet(EROW_Index, iRow, oHistoryAwards.iGet(EROW_Index, iRow) + 1);
    oHistoryPoints.fSet(EROW_Index, iRow, oHistoryPoints.fGet(EROW_Index, iRow) + fGain);
    const int iNumStages = oHistoryStages.GetListSize(EROW_Index, iRow);
    // Grows the list by one, so the old size is the index of the new last element.
    oHistoryStages.SetListSize(EROW_Index, iRow, iNumStages + 1);
    oHistoryStages.iListSet(EROW_Index, iRow, iNumStages, _oAward.m_iStage);
}
