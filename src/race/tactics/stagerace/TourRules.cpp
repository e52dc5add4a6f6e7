// The rule tables of a stage race, laid out in the order the containers are filled, and the
// builder that fills them at the end of the stage strategies.
#include "race/tactics/stagerace/TourRules.h"

#include "core/basic/Assert.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/tactics/common/CommonRules.h"
#include "race/tactics/oneday/ClassicRules.h"
#include "race/tactics/stagerace/TourAttackRules.h"
#include "race/tactics/strategy/NormalStrategy.h"

#include <span>

namespace {

// When a row of the tables enters its containers.
enum ePresence
{
    // The value depends neither on relief, control mode nor place in the race.
    ePresence_Always,
    ePresence_Mountain,            // on a mountain stage only
    // Carried by the echelon rows, which sit in the common table and so need their relief test
    // here.
    ePresence_FlatOrCobbleFlat,
    // Excludes the plain flat stage alone: a flat cobbled stage still gets these rows.
    ePresence_NotFlat,
    ePresence_MultiPlayer,         // only with multi-player control
    ePresence_Single,              // left out with multi-player control
    // Together with ePresence_NoTimeClass it splits the "Control" rows: the race leader's team
    // (LTEM) controls once a classification exists, the favourite (LDEO) before that. One of the
    // two is present on every stage.
    ePresence_TimeClass,           // a general classification exists
    ePresence_NoTimeClass,         // the first stage
    // Gives LDEO its "Train Return" on the first stage, when no classification can name a race
    // leader yet.
    ePresence_SingleNoTimeClass,
    // Looks only at the last-stage flag, so a tour whose first stage is also its last passes this
    // and ePresence_SingleNoTimeClass alike.
    ePresence_SingleLastStage,
    // Leaves out the last stage because "End Tour Train Return" takes over there, with the same
    // priority of 100 and also for LDEO and LTEM.
    ePresence_SingleLaterStage,    // a general classification exists and it is not the last stage
};

using namespace IRS2_RaceLeaderBits;

// Short names that keep the table rows readable; they add no further cases.
constexpr ePresence ALWAYS = ePresence_Always;
constexpr ePresence SINGLE = ePresence_Single;

// A rule and the containers (a mask of eRaceLeaderType bits) it enters when present.
struct SRow
{
    // Bit t stands for container t, so one row can fill several containers with the same rule,
    // priority and name. A mask such as EVERY & ~(AELI | AMAR | AEQU) names the containers left
    // out instead.
    int m_iContainers;
    // A label and not a key: "Attack" names one function for AMAR and another for AELI. It points
    // to a string literal, which lives as long as the program.
    const char* m_szName;
    // Rows are not sorted by it: "Don't let leader come back" at 160 stands before "CatchUp
    // Leader" at 349.5. Fractions place a rule between close neighbours, as 349.5 does between 349
    // and 350.
    float m_fPriority;
    // The row hands the rule no parameter of its own, so variants that differ by type or relief
    // are separate functions, such as the T1 and T2 attacks or the Hill and Mountain late rules.
    // One function may also stand in several rows.
    IRS2_tdfnRule m_fnRule;
    // Decides for the whole row. A rule whose presence differs between containers needs one row
    // for each case.
    ePresence m_ePresence;
};

// Every container: the common rules with the stage race's variants, then the control and the
// classification's chases by the stage's place in the race, then the types' own rules.
const SRow g_aoTourTable[] = {
    {EVERY, "Last Sprint", 1500.0f, &IRS2_fnRuleLastSprint, ALWAYS},
    {EVERY, "Sprint and Follow", 1400.0f, &IRS2_fnRuleSprintAndFollow, ALWAYS},
    {EVERY, "Continue Attack At The End", 1300.0f, &IRS2_fnRuleContinueAttackAtTheEnd, ALWAYS},
    {EVERY, "Sprint Intermediaire", 890.0f, &IRS2_fnRuleTourSprintIntermediaire, ALWAYS},
    {EVERY, "No escape after Sprint Intermediaire", 845.0f, &IRS2_fnRuleTourNoEscapeAfterSprint, ALWAYS},
    {EVERY, "Follow Pilote When Escaped", 840.0f, &IRS2_fnRuleTourFollowPiloteWhenEscaped, ALWAYS},
    {EVERY, "Follow Sprinter When Escaped", 830.0f, &IRS2_fnRuleFollowSprinterWhenEscaped, ALWAYS},
    {EVERY & ~(AELI | AMAR | AEQU), "Need Teammate Help", 750.0f, &IRS2_fnRuleNeedTeammateHelp, ALWAYS},
    {EVERY, "Grupetto", 725.0f, &IRS2_fnRuleGrupetto, ePresence_Mountain},
    {EVERY, "CatchUp Peloton", 700.0f, &IRS2_fnRuleCatchUpPeloton, ALWAYS},
    {EVERY, "NoMultiAIMythoControl", 501.0f, &IRS2_fnRuleNoMultiAIMythoControl, ePresence_MultiPlayer},
    {EVERY, "Dont Run After A Good Teammate!", 500.0f, &IRS2_fnRuleTourDontRunAfterAGoodTeammate, ALWAYS},
    {EVERY, "Bordure", 470.0f, &IRS2_fnRuleBordure, ePresence_FlatOrCobbleFlat},
    {EVERY, "Bordure Goes on", 460.0f, &IRS2_fnRuleBordureGoesOn, ePresence_FlatOrCobbleFlat},
    {EVERY, "Don't let leader come back", 160.0f, &IRS2_fnRuleTourDontLetLeaderComeBack, ePresence_FlatOrCobbleFlat},
    {EVERY, "CatchUp Leader", 349.5f, &IRS2_fnRuleCatchUpLeader, SINGLE},
    {EVERY, "CounterAttack Human When Escaped", 370.0f, &IRS2_fnRuleCounterAttackHumanWhenEscaped, ALWAYS},
    {EVERY, "CounterAttack At The End When Escaped", 365.0f, &IRS2_fnRuleCounterAttackAtTheEndWhenEscaped, ALWAYS},
    {EVERY, "Attack At The End When Escaped", 360.0f, &IRS2_fnRuleAttackAtTheEndWhenEscaped, ALWAYS},
    {EVERY, "Shouldn't Run In Escape", 349.0f, &IRS2_fnRuleShouldntRunInEscape, ALWAYS},
    {EVERY, "Continue Attack No Raton", 347.0f, &IRS2_fnRuleContinueAttackNoRaton, ALWAYS},
    {EVERY, "Don't cooperate with ratons", 346.0f, &IRS2_fnRuleDontCooperateWithRatons, ALWAYS},
    {EVERY, "Warn Raton", 345.0f, &IRS2_fnRuleWarnRaton, ALWAYS},
    {EVERY, "Free Effort", 285.0f, &IRS2_fnRuleFreeEffort, ePresence_NotFlat},
    {EVERY, "Trapped Team Control", 42.0f, &IRS2_fnRuleTourTrappedTeamControl, ALWAYS},
    {EVERY, "Protect Leader", 40.0f, &IRS2_fnRuleProtectLeader, ALWAYS},

    {LTEM, "Control", 50.0f, &IRS2_fnRuleTourControlLeaderTeam, ePresence_TimeClass},
    {LDEO, "Control", 45.0f, &IRS2_fnRuleTourControlFirstStage, ePresence_NoTimeClass},

    {LDEO, "Train Return", 100.0f, &IRS2_fnRuleTourTrainReturn, ePresence_SingleNoTimeClass},
    {LDEO | LCO1 | LCO2 | LACF | LTEM, "End Tour Train Return", 100.0f, &IRS2_fnRuleTourEndTourTrainReturn, ePresence_SingleLastStage},
    {LDEO | LCO1 | LCO2 | LACF, "Don't Let Go Leader Teammate", 130.0f, &IRS2_fnRuleTourDontLetGoLeaderTeammate, SINGLE},

    {CAMG, "Continue Attack For Mountain Classif", 670.0f, &IRS2_fnRuleTourContinueAttackForMountain, ALWAYS},
    {CAMG, "Counter Attack For Mountain Classif", 650.0f, &IRS2_fnRuleTourCounterAttackForMountain, ALWAYS},
    {CAMG, "Attack For Mountain Classif", 630.0f, &IRS2_fnRuleTourAttackForMountain, ALWAYS},
    {CAMG, "No Escaped after moutain classif", 610.0f, &IRS2_fnRuleTourNoEscapeAfterMountain, ALWAYS},

    {CAPT, "Follow Pilote for Sprint bonif", 860.0f, &IRS2_fnRuleTourFollowPiloteForSprintBonif, ALWAYS},
    {CAPT, "Follow Sprinter for Sprint bonif", 850.0f, &IRS2_fnRuleTourFollowSprinterForSprintBonif, ALWAYS},
    {CAPT, "Prepare Sprint Intermediaire", 190.0f, &IRS2_fnRuleTourPrepareSprintIntermediaire, SINGLE},

    {AMAR, "Despaired Attack", 357.0f, &IRS2_fnRuleDespairedAttack, ALWAYS},
    {AMAR, "Attack Until Escaped", 350.0f, &IRS2_fnRuleContinueAttackUntilEstablished, ALWAYS},
    {AMAR, "Escape Dont Run For Leaders", 250.0f, &IRS2_fnRuleTourEscapeDontRunForLeadersB, ALWAYS},
    {AMAR, "Counter Attack", 205.0f, &IRS2_fnRuleTourCounterAttackT1, ALWAYS},
    {AMAR, "Attack", 200.0f, &IRS2_fnRuleTourAttackT1, ALWAYS},
    {AMAR, "Attack Position", 100.0f, &IRS2_fnRuleAttackPosition, ALWAYS},

    {AELI, "Attack Until Escaped", 350.0f, &IRS2_fnRuleContinueAttackUntilEstablished, ALWAYS},
    {AELI, "Escape Dont Run For Leaders", 250.0f, &IRS2_fnRuleTourEscapeDontRunForLeadersC, ALWAYS},
    {AELI, "Counter Attack", 205.0f, &IRS2_fnRuleTourCounterAttackT2, ALWAYS},
    {AELI, "Attack", 200.0f, &IRS2_fnRuleTourAttackT2, ALWAYS},
    {AELI, "Attack Position", 100.0f, &IRS2_fnRuleTourAttackPositionT, ALWAYS},

    {ETPI, "Follow Pilote", 860.0f, &IRS2_fnRuleTourFollowPilote, ALWAYS},
    {ETPI, "Lead Sprinter", 850.0f, &IRS2_fnRuleTourLeadSprinter, ALWAYS},
    {ETPI, "Prepare Sprint", 849.0f, &IRS2_fnRuleTourPrepareSprintPilote, ALWAYS},
};

// The mountain prize's baroudeur, after the leaders' rows on hilly and mountain stages.
const SRow g_aoBaroudeurTable[] = {
    {CAMG, "Attack Until Escaped Baroudeur for MoutainClassif", 350.0f, &IRS2_fnRuleContinueAttackUntilEstablished, ALWAYS},
    {CAMG, "Escape", 255.0f, &IRS2_fnRuleTourBaroudeurEscape, ALWAYS},
    {CAMG, "Attack Baroudeur for MoutainClassif", 200.0f, &IRS2_fnRuleTourBaroudeurAttack, ALWAYS},
    {CAMG, "Attack Position Alone Baroudeur for MoutainClassif", 100.0f, &IRS2_fnRuleTourBaroudeurAttackPosition, ALWAYS},
};

// A flat stage.
const SRow g_aoFlatTable[] = {
    {SDEO | ETSP, "Follow Pilote for Last sprint", 860.0f, &IRS2_fnRuleTourFollowPiloteForLastSprint, ALWAYS},
    {SDEO | ETSP, "Follow Sprinter for Last sprint", 850.0f, &IRS2_fnRuleTourFollowSprinterForLastSprint, ALWAYS},
    {SDEO | ETSP, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {SDEO | ETSP, "Prepare Sprint", 200.0f, &IRS2_fnRuleTourPrepareSprintFinish, SINGLE},
    {SDEO, "Stage Victory Train Return", 150.0f, &IRS2_fnRuleTourStageVictoryTrainReturn, SINGLE},
    {SDEO | ETSP, "Don't Let Go Big Group", 125.0f, &IRS2_fnRuleDontLetGoBigGroup, SINGLE},
    {ETPI, "Stop Sprinting", 1600.0f, &IRS2_fnRuleStopSprinting, ALWAYS},
    {LDEO | LCO1 | LCO2 | LACF, "Counter Attack At Th End", 355.0f, &IRS2_fnRuleTourCounterAttackAtTheEndFlat, ALWAYS},
    {LTEM, "Train Return", 100.0f, &IRS2_fnRuleTourTrainReturn, ePresence_SingleLaterStage},
};

// A hilly stage: the leaders' late rules, then the mountain prize's baroudeur.
const SRow g_aoHillTable[] = {
    {LDEO | LTEM | LCO1 | LCO2 | LACF, "Mark Rivals", 366.0f, &IRS2_fnRuleTourMarkRivals, ePresence_TimeClass},
    {LDEO | LACF | LCO1 | PDEO, "Attack For Ever", 360.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {LDEO | LACF | LCO1 | PDEO, "Counter Attack At The End", 355.0f, &IRS2_fnRuleTourCounterAttackAtTheEndHill, ALWAYS},
    {LDEO | LACF | LCO1 | PDEO, "Attack At The End To Catchup Leader", 351.0f, &IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderHill, ALWAYS},
    {LDEO | LACF | LCO1 | PDEO, "Escape", 190.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {LDEO | LACF | LCO1 | PDEO, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {LDEO | LACF | LCO1 | PDEO, "Don't Let Go Big Group", 125.0f, &IRS2_fnRuleDontLetGoBigGroup, SINGLE},
    {PDEO, "Se La Donne At The End", 353.0f, &IRS2_fnRuleTourSeLaDonneAtTheEndHill, ALWAYS},
    {PDEO, "Attack At The End", 352.0f, &IRS2_fnRuleTourAttackAtTheEndHill, ALWAYS},
    {LACF | LCO1, "Se La Donne At The End", 353.0f, &IRS2_fnRuleTourSeLaDonneAtTheEndHill, ALWAYS},
    {LDEO | PDEO, "Harden At The End", 170.0f, &IRS2_fnRuleTourHardenAtTheEnd, SINGLE},
    {PDEO, "Stage Victory Train Return", 150.0f, &IRS2_fnRuleTourStageVictoryTrainReturn, SINGLE},
    {LTEM, "Train Return", 100.0f, &IRS2_fnRuleTourTrainReturn, ePresence_SingleLaterStage},
};

// A mountain stage: the same, the late rules in the mountain variants.
const SRow g_aoMountainTable[] = {
    {LDEO | LTEM | LCO1 | LCO2 | LACF, "Mark Rivals", 366.0f, &IRS2_fnRuleTourMarkRivals, ePresence_TimeClass},
    {LDEO | LACF | LCO1, "Attack For Ever", 360.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {LDEO | LACF | LCO1, "Counter Attack At The End", 355.0f, &IRS2_fnRuleTourCounterAttackAtTheEndMountain, ALWAYS},
    {LDEO | LACF | LCO1, "Se La Donne At The End", 352.0f, &IRS2_fnRuleTourSeLaDonneAtTheEndMountain, ALWAYS},
    {LDEO | LACF | LCO1, "Attack At The End To Catchup Leader", 351.0f, &IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderMountain, ALWAYS},
    {LDEO | LACF | LCO1, "Attack At The End", 350.0f, &IRS2_fnRuleTourAttackAtTheEndMountain, ALWAYS},
    {LDEO | LACF | LCO1, "Escape", 190.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {LDEO | LACF | LCO1, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {LDEO | LACF | LCO1, "Don't Let Go Big Group", 125.0f, &IRS2_fnRuleDontLetGoBigGroup, SINGLE},
    {LDEO, "Harden At The End", 170.0f, &IRS2_fnRuleTourHardenAtTheEnd, SINGLE},
    {LDEO, "Stage Victory Train Return", 150.0f, &IRS2_fnRuleTourStageVictoryTrainReturn, SINGLE},
    {LDEO, "Train Return", 100.0f, &IRS2_fnRuleTourTrainReturn, ePresence_SingleLaterStage},
};

// A cobbled stage, flat or hilly alike.
const SRow g_aoCobbleTable[] = {
    {LDEO, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {LDEO, "Stage Victory Train Return", 150.0f, &IRS2_fnRuleTourStageVictoryTrainReturn, SINGLE},
    {LTEM, "Train Return", 100.0f, &IRS2_fnRuleTourTrainReturn, ePresence_SingleLaterStage},
};

// The relief rows of each eAIRuleType_Stage value, in its order, and the rows that follow them.
struct SRelief
{
    // Views of the static tables above, so nothing is copied and the tables must outlive these
    // entries.
    std::span<const SRow> m_aoRows;
    // Added after m_aoRows. An empty span adds nothing, which is how flat and cobbled stages go
    // without the baroudeur's rows.
    std::span<const SRow> m_aoThen;
};
// Looked up by position, with nothing in an entry to say which relief it serves. Reordering the
// enumeration or inserting a value in it means changing this list in step, or a stage would
// silently get another relief's rules.
const SRelief g_aoReliefTables[] = {
    {g_aoFlatTable, {}},
    {g_aoHillTable, g_aoBaroudeurTable},
    {g_aoMountainTable, g_aoBaroudeurTable},
    {g_aoCobbleTable, {}},
    {g_aoCobbleTable, {}},
};

// Answers for one row from three facts that stay the same during a whole fill: the relief, the
// control mode and the stage's place in the race. The container plays no part, so the caller can
// ask once per row.
bool fnIsPresent(ePresence _ePresence, int _eStageRuleType, bool _bMultiPlayerControl, const IRS2_STourStage& _roStage)
{
    // A first stage is not a later one because no classification exists yet. In a tour of five
    // stages this holds for stages 2 to 4, as long as the classification exists from stage 2 on.
    const bool bLater = _roStage.m_bHasAlreadyTimeClass && !_roStage.m_bLastStage;
    switch (_ePresence)
    {
    case ePresence_Always: return true;
    case ePresence_Mountain: return _eStageRuleType == eAIRuleType_Stage_Mountain;
    case ePresence_FlatOrCobbleFlat:
        return _eStageRuleType == eAIRuleType_Stage_Flat || _eStageRuleType == eAIRuleType_Stage_Cobble_Flat;
    // An inequality, so a relief without a table of its own passes too and still gets the "Free
    // Effort" row.
    case ePresence_NotFlat: return _eStageRuleType != eAIRuleType_Stage_Flat;
    case ePresence_MultiPlayer: return _bMultiPlayerControl;
    // The exact opposite of ePresence_MultiPlayer: a row carrying one of the two is present in
    // just one control mode.
    case ePresence_Single: return !_bMultiPlayerControl;
    case ePresence_TimeClass: return _roStage.m_bHasAlreadyTimeClass;
    case ePresence_NoTimeClass: return !_roStage.m_bHasAlreadyTimeClass;
    case ePresence_SingleNoTimeClass: return !_bMultiPlayerControl && !_roStage.m_bHasAlreadyTimeClass;
    // Does not ask for a classification; a last stage without one still gets these rows.
    case ePresence_SingleLastStage: return !_bMultiPlayerControl && _roStage.m_bLastStage;
    case ePresence_SingleLaterStage: return !_bMultiPlayerControl && bLater;
    }
    // Reached only by a value without a case above. A new ePresence value must get its case, or
    // its rows are left out without any report.
    return false;
}

// Walks the rows in table order and adds each present one to the containers of its mask. It only
// adds and does not empty the containers, so rows from successive calls pile up. Taking the array
// by reference fixes its size at eRaceLeaderType_Number, which is what bounds the inner loop.
void fnAddRows(IRS2_CRulesContainer (&_aoContainers)[eRaceLeaderType_Number], std::span<const SRow> _aoRows, int _eStageRuleType,
               bool _bMultiPlayerControl, const IRS2_STourStage& _roStage)
{
    for (const SRow& roRow : _aoRows)
    {
        // Tested before the containers are walked, so a row enters all the containers of its mask
        // or none of them.
        if (!fnIsPresent(roRow.m_ePresence, _eStageRuleType, _bMultiPlayerControl, _roStage))
            continue;
        // With bits 0 and 3 set (a mask of 9) the rule is added at t = 0 and t = 3 and skipped
        // elsewhere. A bit at or above eRaceLeaderType_Number would never be reached.
        for (int t = 0; t < eRaceLeaderType_Number; ++t)
            if (roRow.m_iContainers & fnBit(t))
                _aoContainers[t].m_fn_vAddRule(roRow.m_fnRule, roRow.m_fPriority, roRow.m_szName);
    }
}

} // namespace

// Fills in three passes, all with the same stage facts: the common table, the relief's rows, then
// the rows that follow them. On a mountain stage that is g_aoTourTable, g_aoMountainTable and
// g_aoBaroudeurTable.
void IRS2_fnFillTourRules(IRS2_CRulesContainer (&_aoContainers)[eRaceLeaderType_Number], int _eStageRuleType,
                          bool _bMultiPlayerControl, const IRS2_STourStage& _roStage)
{
    // Comes before the relief is checked, so a relief outside the table list still leaves every
    // container with the common rules.
    fnAddRows(_aoContainers, g_aoTourTable, _eStageRuleType, _bMultiPlayerControl, _roStage);
    // Only reports: the fill goes on with the rows for a stage without a classification. The
    // accents are written as byte escapes, so the message does not depend on the encoding of the
    // source file.
    if (_roStage.m_bLastStage && !_roStage.m_bHasAlreadyTimeClass)
        VZ_REPORT("bHasAlreadyTimeClass", "Fin de tour et pas de classement g\xe9n\xe9ral");
    // Another relief has no rules of its own.
    if (_eStageRuleType < 0 || _eStageRuleType >= static_cast<int>(std::size(g_aoReliefTables)))
        return;
    // The check above has to stay in front of this line: with five entries only indices 0 to 4 are
    // valid.
    const SRelief& roRelief = g_aoReliefTables[_eStageRuleType];
    // The presence is tested again here, since relief tables carry conditions of their own, such
    // as "Mark Rivals", which needs a classification.
    fnAddRows(_aoContainers, roRelief.m_aoRows, _eStageRuleType, _bMultiPlayerControl, _roStage);
    // Keeps the baroudeur's CAMG rows behind the leaders' rows. They are shared by hilly and
    // mountain stages, so a change to that table affects both.
    fnAddRows(_aoContainers, roRelief.m_aoThen, _eStageRuleType, _bMultiPlayerControl, _roStage);
}

