// The rule tables of a one-day race, laid out as the tables the containers are filled from, the
// builder that fills them when the strategy is set up, and the one-day relay refusal.
#include "race/tactics/oneday/ClassicRules.h"

#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "race/tactics/oneday/ClassicAttackRules.h"
#include "race/tactics/common/CommonRules.h"
#include "race/tactics/strategy/NormalStrategy.h"

#include <span>

namespace {

// When a rule of the tables enters its container.
enum ePresence
{
    ePresence_Always,
    // The only condition that looks at the leader type; the other conditions give the same answer
    // for every container of a race. The "Need Teammate Help" row uses it, so a Marlou's container
    // holds one common rule fewer than the others.
    ePresence_NotMarlou,       // every container but the Marlou's
    // Matches the mountain value alone: a hilly race does not count, so "Grupetto" stays out of
    // its containers.
    ePresence_Mountain,        // on a mountain race only
    // The exact opposite of ePresence_NotMultiPlayer, so one flag swaps rows in both directions.
    // With multi-player control on, the common table gains "NoMultiAIMythoControl" and loses
    // "CatchUp Leader", while the leader types' own tables only lose rows.
    ePresence_MultiPlayer,     // only with multi-player control
    // The two cobbled reliefs share one table of own rules, so this condition is what tells them
    // apart: the "Bordure" rows and "Don't let leader come back" enter on the flat cobbled race
    // and not on the other one.
    ePresence_FlatOrCobbleFlat,
    ePresence_NotMultiPlayer,  // left out with multi-player control
    // Excludes eAIRuleType_Stage_Flat alone, so it is not the reverse of
    // ePresence_FlatOrCobbleFlat. On a flat cobbled race both conditions hold, and "Free Effort"
    // is then added along with the "Bordure" rules.
    ePresence_NotFlat,
};

// A common rule: added to every container (0 to 10) when present, in the table's order.
struct SCommonRow
{
    // A label only, not a key: the mountain table puts two different rules named "(Rule For
    // Teammates)" into the same container. It points to a string literal, so the pointer stays
    // valid for the whole run of the program.
    const char* m_szName;
    // Ranks the rule within its container against the common and the own rows together, wherever
    // the row stands in the table. It is a float so that a rule can be slotted between two others:
    // "CatchUp Leader" at 349.5 sits between "Shouldn't Run In Escape" at 349 and a leader's
    // "Attack At The End" at 350.
    float m_fPriority;
    IRS2_tdfnRule m_fnRule;
    // Tested once, while the containers are being filled. A condition that changes during the race
    // therefore belongs in the rule function itself and not here.
    ePresence m_ePresence;
};

// A rule of one leader type's container.
struct SOwnRow
{
    // Used directly as the index of the container that receives the row, with no range check, so
    // it must stay from 0 to eLeaderType_Number - 1.
    int m_eLeaderType;
    // The same label can stand for different functions. "Escape" is IRS2_fnRuleMarlouEscape for
    // the Marlou, IRS2_fnRuleEscape for a free electron and IRS2_fnRuleEscapeAtMax for a leader,
    // so look at the function and not the name before changing a row.
    const char* m_szName;
    // Shares one scale with the common rows, so an own rule can outrank them: the sprinter pilot's
    // "Stop Sprinting" at 1600 stands above the common "Last Sprint" at 1500. Check both tables
    // before picking a number, because an equal priority makes the order of adding decide.
    float m_fPriority;
    IRS2_tdfnRule m_fnRule;
    // The own tables use only ALWAYS and SINGLE, since the choice of table already settles the
    // relief.
    ePresence m_ePresence;
};

// Short forms that keep each table row on one line. SINGLE means that multi-player control is off,
// and says nothing else about the kind of game.
constexpr ePresence ALWAYS = ePresence_Always;
constexpr ePresence SINGLE = ePresence_NotMultiPlayer;

// Table 1: the common rules.
const SCommonRow g_aoCommonTable[] = {
    {"Last Sprint", 1500.0f, &IRS2_fnRuleLastSprint, ALWAYS},
    {"Sprint and Follow", 1400.0f, &IRS2_fnRuleSprintAndFollow, ALWAYS},
    {"Continue Attack At The End", 1300.0f, &IRS2_fnRuleContinueAttackAtTheEnd, ALWAYS},
    {"Follow Pilote When Escaped", 840.0f, &IRS2_fnRuleFollowPiloteWhenEscaped, ALWAYS},
    {"Follow Sprinter When Escaped", 830.0f, &IRS2_fnRuleFollowSprinterWhenEscaped, ALWAYS},
    {"Need Teammate Help", 750.0f, &IRS2_fnRuleNeedTeammateHelp, ePresence_NotMarlou},
    {"Grupetto", 725.0f, &IRS2_fnRuleGrupetto, ePresence_Mountain},
    {"CatchUp Peloton", 700.0f, &IRS2_fnRuleCatchUpPeloton, ALWAYS},
    {"NoMultiAIMythoControl", 501.0f, &IRS2_fnRuleNoMultiAIMythoControl, ePresence_MultiPlayer},
    {"Dont Run After A Good Teammate!", 500.0f, &IRS2_fnRuleDontRunAfterAGoodTeammate, ALWAYS},
    {"Bordure", 470.0f, &IRS2_fnRuleBordure, ePresence_FlatOrCobbleFlat},
    {"Bordure Goes on", 460.0f, &IRS2_fnRuleBordureGoesOn, ePresence_FlatOrCobbleFlat},
    {"Don't let leader come back", 160.0f, &IRS2_fnRuleDontLetLeaderComeBack, ePresence_FlatOrCobbleFlat},
    {"CatchUp Leader", 349.5f, &IRS2_fnRuleCatchUpLeader, ePresence_NotMultiPlayer},
    {"CounterAttack Human When Escaped", 370.0f, &IRS2_fnRuleCounterAttackHumanWhenEscaped, ALWAYS},
    {"CounterAttack At The End When Escaped", 365.0f, &IRS2_fnRuleCounterAttackAtTheEndWhenEscaped, ALWAYS},
    {"Attack At The End When Escaped", 360.0f, &IRS2_fnRuleAttackAtTheEndWhenEscaped, ALWAYS},
    {"Shouldn't Run In Escape", 349.0f, &IRS2_fnRuleShouldntRunInEscape, ALWAYS},
    {"Continue Attack No Raton", 347.0f, &IRS2_fnRuleContinueAttackNoRaton, ALWAYS},
    {"Don't cooperate with ratons", 346.0f, &IRS2_fnRuleDontCooperateWithRatons, ALWAYS},
    {"Warn Raton", 345.0f, &IRS2_fnRuleWarnRaton, ALWAYS},
    {"Free Effort", 285.0f, &IRS2_fnRuleFreeEffort, ePresence_NotFlat},
    {"Trapped Team Control", 42.0f, &IRS2_fnRuleTrappedTeamControl, ALWAYS},
    {"Protect Leader", 40.0f, &IRS2_fnRuleProtectLeader, ALWAYS},
};

// Short names for the container indexes used in the tables below. The sprinter and puncher types
// have rows only in the flat table, and the three leader types only in the hilly, mountain and
// cobbled ones. On a flat race a LEADER container therefore holds common rules and nothing else,
// as a SPRINTER container does on a mountain race.
constexpr int LEADER = eLeaderType_Leader;
constexpr int SPRINTER = eLeaderType_Sprinter;
constexpr int PUNCHER = eLeaderType_Puncher;
constexpr int LEADER_OUTSIDER = eLeaderType_LeaderOutsider;
constexpr int SPRINTER_OUTSIDER = eLeaderType_SprinterOutsider;
constexpr int PUNCHER_OUTSIDER = eLeaderType_PuncherOutsider;
constexpr int LEADER_ELECTRON = eLeaderType_LeaderElectron;
constexpr int SPRINTER_PILOTE = eLeaderType_SprinterPilote;
constexpr int PUNCHER_DEMENAGEUR = eLeaderType_PuncherDemenageur;
constexpr int MARLOU = eLeaderType_Marlou;

// Table 2: the Marlou, on every relief.
const SOwnRow g_aoMarlouTable[] = {
    {MARLOU, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttackUntilEstablished, ALWAYS},
    {MARLOU, "Despaired Attack", 357.0f, &IRS2_fnRuleDespairedAttack, ALWAYS},
    {MARLOU, "Don't Run For Humans Leaders At Race Start", 280.0f, &IRS2_fnRuleDontRunForHumanLeadersAtStart, ALWAYS},
    {MARLOU, "Escape", 250.0f, &IRS2_fnRuleMarlouEscape, ALWAYS},
    {MARLOU, "Counter Attack", 215.0f, &IRS2_fnRuleMarlouCounter, ALWAYS},
    {MARLOU, "Attack", 200.0f, &IRS2_fnRuleMarlouAttack, ALWAYS},
    {MARLOU, "Attack Position", 100.0f, &IRS2_fnRuleAttackPosition, ALWAYS},
    {MARLOU, "Nothing", 1.0f, &IRS2_fnRuleNothing, ALWAYS},
};

// Table 3: a flat race.
const SOwnRow g_aoFlatTable[] = {
    {SPRINTER, "Follow Pilote", 860.0f, &IRS2_fnRuleFollowPilote, ALWAYS},
    {SPRINTER, "Follow Sprinter", 850.0f, &IRS2_fnRuleFollowSprinter, ALWAYS},
    {SPRINTER, "Counter Human With Marlou", 270.0f, &IRS2_fnRuleCounterHumanWithMarlou, ALWAYS},
    {SPRINTER, "Demenage Tout", 270.0f, &IRS2_fnRuleDemenageTout, SINGLE},
    {SPRINTER, "Human Pressure", 260.0f, &IRS2_fnRuleHumanPressure, SINGLE},
    {SPRINTER, "Don't Let Go Big Group", 125.0f, &IRS2_fnRuleDontLetGoBigGroup, SINGLE},
    {SPRINTER, "Train Return", 110.0f, &IRS2_fnRuleTrainReturnSprinter, SINGLE},
    {SPRINTER, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {SPRINTER, "Control", 50.0f, &IRS2_fnRuleControlBySprinterRank, ALWAYS},

    {SPRINTER_OUTSIDER, "Follow Pilote", 860.0f, &IRS2_fnRuleFollowPilote, ALWAYS},
    {SPRINTER_OUTSIDER, "Follow Sprinter", 850.0f, &IRS2_fnRuleFollowSprinter, ALWAYS},
    {SPRINTER_OUTSIDER, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {SPRINTER_OUTSIDER, "Nothing", 1.0f, &IRS2_fnRuleNothing, ALWAYS},

    {SPRINTER_PILOTE, "Stop Sprinting", 1600.0f, &IRS2_fnRuleStopSprinting, ALWAYS},
    {SPRINTER_PILOTE, "Follow Pilote", 860.0f, &IRS2_fnRuleFollowPilote, ALWAYS},
    {SPRINTER_PILOTE, "Lead Sprinter", 850.0f, &IRS2_fnRuleLeadSprinter, ALWAYS},
    {SPRINTER_PILOTE, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {SPRINTER_PILOTE, "Nothing", 1.0f, &IRS2_fnRuleNothing, ALWAYS},

    {PUNCHER, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {PUNCHER, "Escape At Max", 340.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {PUNCHER, "Counter Attack", 300.0f, &IRS2_fnRuleFlatPuncherCounter, ALWAYS},
    {PUNCHER, "Attack", 290.0f, &IRS2_fnRuleFlatPuncherAttack, ALWAYS},
    {PUNCHER, "Counter Human With Marlou", 270.0f, &IRS2_fnRuleCounterHumanWithMarlou, ALWAYS},
    {PUNCHER, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {PUNCHER, "Human Pressure", 260.0f, &IRS2_fnRuleHumanPressure, SINGLE},
    {PUNCHER, "Don't Let Go Big Group", 125.0f, &IRS2_fnRuleDontLetGoBigGroup, SINGLE},
    {PUNCHER, "Train Return", 110.0f, &IRS2_fnRuleTrainReturnPuncher, SINGLE},

    {PUNCHER_OUTSIDER, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {PUNCHER_OUTSIDER, "Escape At Max", 340.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {PUNCHER_OUTSIDER, "Counter Attack", 205.0f, &IRS2_fnRuleFlatPuncherOutsiderCounter, ALWAYS},
    {PUNCHER_OUTSIDER, "Attack", 200.0f, &IRS2_fnRuleFlatPuncherOutsiderAttack, ALWAYS},
    {PUNCHER_OUTSIDER, "Nothing", 1.0f, &IRS2_fnRuleNothing, ALWAYS},

    {PUNCHER_DEMENAGEUR, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttackUntilEstablished, ALWAYS},
    {PUNCHER_DEMENAGEUR, "Escape At Max", 340.0f, &IRS2_fnRuleEscape, ALWAYS},
    {PUNCHER_DEMENAGEUR, "Counter Attack", 205.0f, &IRS2_fnRuleDemenageurCounter, ALWAYS},
    {PUNCHER_DEMENAGEUR, "Attack", 200.0f, &IRS2_fnRuleDemenageurAttack, ALWAYS},
    {PUNCHER_DEMENAGEUR, "Nothing", 1.0f, &IRS2_fnRuleNothing, ALWAYS},
};

// Table 4: a hilly race.
const SOwnRow g_aoHillTable[] = {
    {LEADER, "Continue Attack", 360.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {LEADER, "Counter Attack", 355.0f, &IRS2_fnRuleLeaderCounter, ALWAYS},
    {LEADER, "Se La Donne At The End", 352.0f, &IRS2_fnRuleHillSeLaDonneAtTheEnd, ALWAYS},
    {LEADER, "Attack At The End", 350.0f, &IRS2_fnRuleHillAttackAtTheEnd, ALWAYS},
    {LEADER, "Mets Le Feu", 290.0f, &IRS2_fnRuleMetsLeFeuHill, SINGLE},
    {LEADER, "Counter Human With Marlou", 270.0f, &IRS2_fnRuleCounterHumanWithMarlou, ALWAYS},
    {LEADER, "Human Pressure", 260.0f, &IRS2_fnRuleHumanPressure, SINGLE},
    {LEADER, "Escape", 250.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {LEADER, "Harden", 140.0f, &IRS2_fnRuleHarden, SINGLE},
    {LEADER, "Don't Let Go Big Group", 125.0f, &IRS2_fnRuleDontLetGoBigGroup, SINGLE},
    {LEADER, "Train Return", 110.0f, &IRS2_fnRuleTrainReturnLeader, SINGLE},
    {LEADER, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {LEADER, "Control", 50.0f, &IRS2_fnRuleControlByLeaderRank, ALWAYS},

    {LEADER_ELECTRON, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttackUntilEstablished, ALWAYS},
    {LEADER_ELECTRON, "Escape", 340.0f, &IRS2_fnRuleEscape, ALWAYS},
    {LEADER_ELECTRON, "Counter Attack", 210.0f, &IRS2_fnRuleElectronCounter, ALWAYS},
    {LEADER_ELECTRON, "Attack", 200.0f, &IRS2_fnRuleHillElectronAttack, ALWAYS},
    {LEADER_ELECTRON, "Nothing", 1.0f, &IRS2_fnRuleNothing, ALWAYS},

    {LEADER_OUTSIDER, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {LEADER_OUTSIDER, "Escape", 340.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {LEADER_OUTSIDER, "Counter Attack", 320.0f, &IRS2_fnRuleLeaderOutsiderCounter, ALWAYS},
    {LEADER_OUTSIDER, "Se La Donne At The End", 310.0f, &IRS2_fnRuleHillSeLaDonneAtTheEnd, ALWAYS},
    {LEADER_OUTSIDER, "Attack At The End", 300.0f, &IRS2_fnRuleHillAttackAtTheEnd, ALWAYS},
};

// Table 5: a mountain race. The two teammate rules go first into the three leaders' containers,
// climb rule A before climb rule B, so that B is tried first at their shared priority.
const SOwnRow g_aoMountainTable[] = {
    {LEADER, "(Rule For Teammates)", 399.0f, &IRS2_fnRuleTeammatesAttackOnClimbs, ALWAYS},
    {LEADER_ELECTRON, "(Rule For Teammates)", 399.0f, &IRS2_fnRuleTeammatesAttackOnClimbs, ALWAYS},
    {LEADER_OUTSIDER, "(Rule For Teammates)", 399.0f, &IRS2_fnRuleTeammatesAttackOnClimbs, ALWAYS},
    {LEADER, "(Rule For Teammates)", 399.0f, &IRS2_fnRuleTeammatesBlowUpTheRace, ALWAYS},
    {LEADER_ELECTRON, "(Rule For Teammates)", 399.0f, &IRS2_fnRuleTeammatesBlowUpTheRace, ALWAYS},
    {LEADER_OUTSIDER, "(Rule For Teammates)", 399.0f, &IRS2_fnRuleTeammatesBlowUpTheRace, ALWAYS},

    {LEADER, "Continue Attack", 360.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {LEADER, "CounterAttack", 355.0f, &IRS2_fnRuleLeaderCounter, ALWAYS},
    {LEADER, "Se La Donne At The End", 352.0f, &IRS2_fnRuleMountainSeLaDonneAtTheEnd, ALWAYS},
    {LEADER, "Attack At The End To CatchUp Leader", 351.0f, &IRS2_fnRuleAttackAtTheEndToCatchUpLeader, ALWAYS},
    {LEADER, "Attack At The End", 350.0f, &IRS2_fnRuleMountainAttackAtTheEnd, ALWAYS},
    {LEADER, "Mets Le Feu", 290.0f, &IRS2_fnRuleMetsLeFeuMountain, SINGLE},
    {LEADER, "Counter Human With Marlou", 270.0f, &IRS2_fnRuleCounterHumanWithMarlou, ALWAYS},
    {LEADER, "Escape", 250.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {LEADER, "Harden", 140.0f, &IRS2_fnRuleHarden, SINGLE},
    {LEADER, "Don't Let Go Big Group", 125.0f, &IRS2_fnRuleDontLetGoBigGroup, SINGLE},
    {LEADER, "Train Return", 110.0f, &IRS2_fnRuleTrainReturnLeader, SINGLE},
    {LEADER, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {LEADER, "Control", 50.0f, &IRS2_fnRuleControlByLeaderRank, ALWAYS},

    {LEADER_ELECTRON, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttackUntilEstablished, ALWAYS},
    {LEADER_ELECTRON, "Escape", 340.0f, &IRS2_fnRuleEscape, ALWAYS},
    {LEADER_ELECTRON, "Counter Attack", 210.0f, &IRS2_fnRuleElectronCounter, ALWAYS},
    {LEADER_ELECTRON, "Attack", 200.0f, &IRS2_fnRuleMountainElectronAttack, ALWAYS},
    {LEADER_ELECTRON, "Nothing", 1.0f, &IRS2_fnRuleNothing, ALWAYS},

    {LEADER_OUTSIDER, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {LEADER_OUTSIDER, "Escape", 340.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {LEADER_OUTSIDER, "Counter Attack", 320.0f, &IRS2_fnRuleLeaderOutsiderCounter, ALWAYS},
    {LEADER_OUTSIDER, "Se La Donne At The End", 310.0f, &IRS2_fnRuleMountainSeLaDonneAtTheEnd, ALWAYS},
    {LEADER_OUTSIDER, "Attack At The End", 300.0f, &IRS2_fnRuleMountainAttackAtTheEnd, ALWAYS},
    {LEADER_OUTSIDER, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
};

// Table 6: a cobbled race, flat or hilly alike.
const SOwnRow g_aoCobbleTable[] = {
    {LEADER, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {LEADER, "Counter Attack", 330.0f, &IRS2_fnRuleCobbleCounter, ALWAYS},
    {LEADER, "Attack At The End", 300.0f, &IRS2_fnRuleCobbleAttackAtTheEnd, ALWAYS},
    {LEADER, "Counter Human With Marlou", 280.0f, &IRS2_fnRuleCounterHumanWithMarlou, ALWAYS},
    {LEADER, "Ecremage sur les paves", 270.0f, &IRS2_fnRuleEcremageSurLesPaves, SINGLE},
    {LEADER, "Human Pressure", 260.0f, &IRS2_fnRuleHumanPressureOnCobbles, SINGLE},
    {LEADER, "Escape", 250.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {LEADER, "Harden", 140.0f, &IRS2_fnRuleHarden, SINGLE},
    {LEADER, "Don't Let Go Big Group", 125.0f, &IRS2_fnRuleDontLetGoBigGroup, SINGLE},
    {LEADER, "Train Return", 110.0f, &IRS2_fnRuleTrainReturnLeader, SINGLE},
    {LEADER, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
    {LEADER, "Control", 50.0f, &IRS2_fnRuleControlByLeaderRank, ALWAYS},

    {LEADER_ELECTRON, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttackUntilEstablished, ALWAYS},
    {LEADER_ELECTRON, "Escape", 340.0f, &IRS2_fnRuleEscape, ALWAYS},
    {LEADER_ELECTRON, "Counter Attack", 210.0f, &IRS2_fnRuleElectronCounter, ALWAYS},
    {LEADER_ELECTRON, "Attack", 200.0f, &IRS2_fnRuleCobbleElectronAttack, ALWAYS},
    {LEADER_ELECTRON, "Nothing", 1.0f, &IRS2_fnRuleNothing, ALWAYS},

    {LEADER_OUTSIDER, "Continue Attack", 380.0f, &IRS2_fnRuleContinueAttack, ALWAYS},
    {LEADER_OUTSIDER, "Escape", 340.0f, &IRS2_fnRuleEscapeAtMax, ALWAYS},
    {LEADER_OUTSIDER, "Counter Attack", 320.0f, &IRS2_fnRuleCobbleCounter, ALWAYS},
    {LEADER_OUTSIDER, "Attack At The End", 300.0f, &IRS2_fnRuleCobbleOutsiderAttackAtTheEnd, ALWAYS},
    {LEADER_OUTSIDER, "GoToAttackPosition", 90.0f, &IRS2_fnRuleGoToAttackPosition, ALWAYS},
};

// The relief-specific rows of each eAIRuleType_Stage value, in its order.
const std::span<const SOwnRow> g_aoReliefTables[] = {
    g_aoFlatTable, g_aoHillTable, g_aoMountainTable, g_aoCobbleTable, g_aoCobbleTable,
};

// Decides whether a row enters a container, for the common and the own tables alike. It depends on
// its arguments alone, so the same race settings give the same set of rules each time.
bool fnIsPresent(ePresence _ePresence, int _eLeaderType, int _eStageRuleType, bool _bMultiPlayerControl)
{
    switch (_ePresence)
    {
    case ePresence_Always: return true;
    case ePresence_NotMarlou: return _eLeaderType != eLeaderType_Marlou;
    case ePresence_Mountain: return _eStageRuleType == eAIRuleType_Stage_Mountain;
    case ePresence_MultiPlayer: return _bMultiPlayerControl;
    case ePresence_FlatOrCobbleFlat:
        return _eStageRuleType == eAIRuleType_Stage_Flat || _eStageRuleType == eAIRuleType_Stage_Cobble_Flat;
    case ePresence_NotMultiPlayer: return !_bMultiPlayerControl;
    case ePresence_NotFlat: return _eStageRuleType != eAIRuleType_Stage_Flat;
    }
    // Reached only by a value outside the enumeration, whose row is then left out. The switch has
    // no default on purpose of coverage: a new ePresence value needs its own case above, or the
    // rows that use it will never be added.
    return false;
}

// Adds the rows of one table to the containers they name, in table order. That order matters for
// rows of equal priority, where the later one is tried first: on a flat race "Demenage Tout" comes
// before "Counter Human With Marlou" for a SPRINTER, both being at 270.
void fnAddOwnRows(IRS2_CRulesContainer (&_aoContainers)[eLeaderType_Number], std::span<const SOwnRow> _aoRows, int _eStageRuleType,
                  bool _bMultiPlayerControl)
{
    for (const SOwnRow& roRow : _aoRows)
        if (fnIsPresent(roRow.m_ePresence, roRow.m_eLeaderType, _eStageRuleType, _bMultiPlayerControl))
            _aoContainers[roRow.m_eLeaderType].m_fn_vAddRule(roRow.m_fnRule, roRow.m_fPriority, roRow.m_szName);
}

} // namespace

// Fills the containers in three passes: the common rules, the Marlou's rules, then those of the
// relief. It only adds and clears nothing, so it expects containers without rules from an earlier
// fill. The array is taken by reference with its length, so an array of another size does not
// compile.
void IRS2_fnFillClassicRules(IRS2_CRulesContainer (&_aoContainers)[eLeaderType_Number], int _eStageRuleType,
                             bool _bMultiPlayerControl)
{
    // The common rows go in first, so an own rule added later wins a tie: a LEADER's "Continue
    // Attack" at 360 on a hilly race is tried before the common "Attack At The End When Escaped",
    // also at 360. On a flat race without multi-player control, 21 of the 24 common rows enter a
    // SPRINTER container; "Grupetto", "NoMultiAIMythoControl" and "Free Effort" stay out.
    for (int t = 0; t < eLeaderType_Number; ++t)
        for (const SCommonRow& roRow : g_aoCommonTable)
            if (fnIsPresent(roRow.m_ePresence, t, _eStageRuleType, _bMultiPlayerControl))
                _aoContainers[t].m_fn_vAddRule(roRow.m_fnRule, roRow.m_fPriority, roRow.m_szName);
    // Done before the relief is checked, so a Marlou has his eight own rules even on a relief
    // value without a table. The relief value then serves as an index into g_aoReliefTables, whose
    // order must follow the eAIRuleType_Stage values. On a flat race without multi-player control,
    // a SPRINTER gains nine own rules there, which makes 30 with his 21 common ones.
    fnAddOwnRows(_aoContainers, g_aoMarlouTable, _eStageRuleType, _bMultiPlayerControl);
    // Another relief has no rules of its own.
    if (_eStageRuleType >= 0 && _eStageRuleType < static_cast<int>(std::size(g_aoReliefTables)))
        fnAddOwnRows(_aoContainers, g_aoReliefTables[_eStageRuleType], _eStageRuleType, _bMultiPlayerControl);
}

// Tells whether the rider refuses to take a relay, by asking one common rule directly instead of
// going through his container. Priorities play no part here, so a rule ranked above 500 in the
// container cannot change the answer. A change to IRS2_fnRuleDontRunAfterAGoodTeammate affects
// both this refusal and the tactic the container picks.
bool IRS2_fnRefusesRelayClassic(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    // A negative place settles the refusal at once, before the strategy is refreshed or the rule
    // is called. A place of 0 or more, or a rider without a group, leaves the decision to the
    // rule.
    if (poGroup && poGroup->m_iPlaceToPeloton < 0)
        return true;
    // The rule is called outside a pass over the container, so the strategy's situation is first
    // brought up to date for this very rider. Keep this ahead of the call, or the rule could judge
    // from an earlier situation.
    _poStrategy->m_fn_vRefreshSituation(_poCyclist);
    // The rule contract asks for somewhere to put an effort factor and a target. Both are local
    // and dropped on return, because only the tactic matters here; the explanation, in contrast,
    // goes to the strategy's own object.
    float fEffortFactor = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    const int eTactic = IRS2_fnRuleDontRunAfterAGoodTeammate(_poStrategy, _poCyclist, &fEffortFactor, &poTarget,
                                                             _poStrategy->m_fn_poGetExplanation());
    // Only these two tactics count as a refusal. Any other result, including the rule declining,
    // means that the rider accepts the relay.
    return eTactic == eAI_Tactic_ProtectCyclist || eTactic == eAI_Tactic_AttackPositionAlone;
}
