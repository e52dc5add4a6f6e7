// The rule lists computer riders decide by: a rule is a plain function that looks at the race
// around one rider and proposes a tactic (with a target and an effort factor) or declines; a
// container holds the rules of one leader type by priority, and the evaluator merges the
// containers of a rider's leader types and tries their rules from the top until one decides.
#pragma once

#include <string>

class IRS2_CAbstractCyclist;
class IRS2_CNormalStrategy;

// Leader types of one-day races; a rider's leader-type mask holds bit t for type t, which
// selects container t.
enum eLeaderType
{
    eLeaderType_Leader = 0,
    eLeaderType_Sprinter = 1,
    eLeaderType_Puncher = 2,
    eLeaderType_LeaderOutsider = 3,
    eLeaderType_SprinterOutsider = 4,
    eLeaderType_PuncherOutsider = 5,
    eLeaderType_LeaderElectron = 6,
    eLeaderType_SprinterPilote = 7,
    eLeaderType_PuncherDemenageur = 8,
    eLeaderType_Marlou = 9,
    eLeaderType_None = 10,
    eLeaderType_Number = 11,
};

// Leader types of stage races, used the same way.
enum eRaceLeaderType
{
    eRaceLeaderType_LDEO = 0,
    eRaceLeaderType_LTEM = 1,
    eRaceLeaderType_SDEO = 2,
    eRaceLeaderType_PDEO = 3,
    eRaceLeaderType_LCO1 = 4,
    eRaceLeaderType_LCO2 = 5,
    eRaceLeaderType_ETSP = 6,
    eRaceLeaderType_LACF = 7,
    eRaceLeaderType_LELI = 8,
    eRaceLeaderType_CAMG = 9,
    eRaceLeaderType_CAPT = 10,
    eRaceLeaderType_AELI = 11,
    eRaceLeaderType_AMAR = 12,
    eRaceLeaderType_ETPI = 13,
    eRaceLeaderType_RDEO = 14,
    eRaceLeaderType_RABO = 15,
    eRaceLeaderType_AEQU = 16,
    eRaceLeaderType_None = 17,
    eRaceLeaderType_Number = 18,
};

// Masks of stage-race leader types, one bit per type, named after the types: the containers a
// rule enters, the types a rider or a team holds.
namespace IRS2_RaceLeaderBits {
constexpr int fnBit(int _eRaceLeaderType)
{
    return 1 << _eRaceLeaderType;
}
constexpr int LDEO = fnBit(eRaceLeaderType_LDEO);
constexpr int LTEM = fnBit(eRaceLeaderType_LTEM);
constexpr int SDEO = fnBit(eRaceLeaderType_SDEO);
constexpr int PDEO = fnBit(eRaceLeaderType_PDEO);
constexpr int LCO1 = fnBit(eRaceLeaderType_LCO1);
constexpr int LCO2 = fnBit(eRaceLeaderType_LCO2);
constexpr int ETSP = fnBit(eRaceLeaderType_ETSP);
constexpr int LACF = fnBit(eRaceLeaderType_LACF);
constexpr int LELI = fnBit(eRaceLeaderType_LELI);
constexpr int CAMG = fnBit(eRaceLeaderType_CAMG);
constexpr int CAPT = fnBit(eRaceLeaderType_CAPT);
constexpr int AELI = fnBit(eRaceLeaderType_AELI);
constexpr int AMAR = fnBit(eRaceLeaderType_AMAR);
constexpr int ETPI = fnBit(eRaceLeaderType_ETPI);
constexpr int RDEO = fnBit(eRaceLeaderType_RDEO);
constexpr int RABO = fnBit(eRaceLeaderType_RABO);
constexpr int AEQU = fnBit(eRaceLeaderType_AEQU);
constexpr int EVERY = (1 << eRaceLeaderType_Number) - 1;
} // namespace IRS2_RaceLeaderBits

constexpr int DEF_MAX_RULES = 64;
// The containers one decision merges at most.
constexpr int DEF_MAX_MERGED_CONTAINERS = 5;

// Where a rule explains its decision when the AI debug switch is on: a buffer the strategy
// owns, written with bounded formatting, so a long explanation is cut, never written past it.
class IRS2_CRuleExplanation
{
public:
    static constexpr int s_iSize = 4096;

    // Replaces the text; what does not fit is cut.
    void m_fn_vPrintf(const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
    const char* m_fn_szGetText() const { return m_szText; }
    void m_fn_vClear() { m_szText[0] = '\0'; }

private:
    char m_szText[s_iSize] = {};
};

// A rule: (strategy, rider, effort-factor slot, target slot, explanation or null) -> an
// eAI_Tactic, or eAI_Tactic_NotInitialized to decline. A rule that decides writes the effort
// factor (a multiplier of the rider's power) and its target (never the rider itself); one that
// declines leaves the slots alone.
using IRS2_tdfnRule = int (*)(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                              float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget,
                              IRS2_CRuleExplanation* _poExplanation);

// The rules of one leader type, by non-increasing priority.
class IRS2_CRulesContainer
{
public:
    IRS2_CRulesContainer();

    // Inserts a rule before every rule of lower or equal priority, so that among equal
    // priorities the rule added last comes first. A 65th rule, or a null one, is reported and
    // not added.
    void m_fn_vAddRule(IRS2_tdfnRule _fnRule, float _fPriority, const char* _szName);
    // Empties the container.
    void m_fn_vClear();

    int m_fn_iGetNumRules() const { return m_iNumRules; }
    IRS2_tdfnRule m_fn_fnGetRule(int _iIndex) const { return m_afnRules[_iIndex]; }
    float m_fn_fGetPriority(int _iIndex) const { return m_afPriorities[_iIndex]; }
    // The rule's name, for debugging: no decision depends on it.
    const char* m_fn_szGetName(int _iIndex) const { return m_astrNames[_iIndex].c_str(); }

private:
    int m_iNumRules = 0;
    IRS2_tdfnRule m_afnRules[DEF_MAX_RULES];
    float m_afPriorities[DEF_MAX_RULES];
    std::string m_astrNames[DEF_MAX_RULES];
};

// The evaluator: merges the containers given (up to DEF_MAX_MERGED_CONTAINERS, the list ending
// at the first null) by priority, a later container first on equal priorities, and calls the
// rules from the top, a rule met twice in a row only once, with the strategy and the
// explanation buffer (null while the AI debug switch is off). The first tactic that the
// rider's race (its tutorial mission) does not forbid is returned, with its target and effort
// factor written; eAI_Tactic_NotInitialized, writing nothing, when no rule decides.
int IRS2_fnGetRuleDecision(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                           IRS2_CAbstractCyclist** _ppoTarget, float* _pfEffortFactor,
                           const IRS2_CRulesContainer* const (&_apoContainers)[DEF_MAX_MERGED_CONTAINERS],
                           IRS2_CRuleExplanation* _poExplanation);
