// The "Find Leader Specialisation" process: the tables of the grand-tour leaders (one, two,
// three and more in a team) and the rules of the other leader types.
#include "manager/season/GameProcess_FindLeaderSpecialisation.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <cmath>
#include <vector>

namespace {

// Riders of this team and of team 62 are passed over by the assignment, so the 0 written by the
// init handler stays in their specialisation.
constexpr int g_iLooserTeam = 61;
constexpr int g_iYoungFreeRiders = 62;

// How far the probabilities of a choice may sum away from 1 before it is reported: they are
// written with two decimals, and 0.33 + 0.33 + 0.34 is no fault.
constexpr double g_dProbabilitySlack = 1e-4;

// One to three specialisations with their probabilities.
struct SChoice
{
    // Tells fnChoose how many leading entries count; the entries after them are zero filler that
    // is not read.
    int m_iNum;
    int m_aiValue[3];
    double m_adProbability[3];
};

// The three builders are constexpr so that the rule tables below are built at compile time. They
// check nothing: a wrong sum of probabilities shows up only when the choice is drawn.
constexpr SChoice fnOnly(int _iValue)
{
    return {1, {_iValue, 0, 0}, {1.0, 0.0, 0.0}};
}
constexpr SChoice fnTwo(int _iA, double _dPA, int _iB, double _dPB)
{
    return {2, {_iA, _iB, 0}, {_dPA, _dPB, 0.0}};
}
constexpr SChoice fnThree(int _iA, double _dPA, int _iB, double _dPB, int _iC, double _dPC)
{
    return {3, {_iA, _iB, _iC}, {_dPA, _dPB, _dPC}};
}

// A single value is returned without touching the generator, while two or three values cost one
// draw each time. Changing a table entry from one value to several therefore shifts the random
// sequence for everything drawn after it.
int fnChoose(CRandom& _roRandom, const SChoice& _roChoice)
{
    using C = GM2_CGameProcess_FindLeaderSpecialisation;
    const int* ai = _roChoice.m_aiValue;
    const double* ad = _roChoice.m_adProbability;
    switch (_roChoice.m_iNum)
    {
    case 1:
        return ai[0];
    case 2:
        return C::m_fn_iChooseAmongTwo(_roRandom, ai[0], ad[0], ai[1], ad[1]);
    // Expects exactly three values, since any count other than 1 or 2 lands here.
    default:
        return C::m_fn_iChooseAmongThree(_roRandom, ai[0], ad[0], ai[1], ad[1], ai[2], ad[2]);
    }
}

// A choice for a country; country 0 closes a list and stands for every other country.
struct SCountryChoice
{
    int m_iCountry;
    SChoice m_oChoice;
};
constexpr int g_iOtherCountry = 0;

// The first match wins, and the entry of country 0 matches everyone, so named countries must stand
// before it. With the list {2, 3, 0}, country 3 takes the second entry and country 7 the third.
// The result refers into the table itself, which lives as long as the program.
template <std::size_t N>
const SChoice& fnChoiceOfCountry(const SCountryChoice (&_aoChoices)[N], int _iCountry)
{
    for (const SCountryChoice& roChoice : _aoChoices)
        if (roChoice.m_iCountry == _iCountry || roChoice.m_iCountry == g_iOtherCountry)
            return roChoice.m_oChoice;
    // Reached only by a list without a closing entry of country 0; the last entry then serves for
    // the unlisted countries.
    return _aoChoices[N - 1].m_oChoice;
}

// ---- One grand-tour leader in his team ----------------------------------------------------

struct SOneLeaderRule
{
    int m_iType;
    // Decides which country is looked up in m_aoChoices. A type 15 rider of country 1 in a team of
    // country 3 reads the entry of 3 and gets specialisation 3; a type 16 rider in the same
    // position reads the entry of 1 and gets 7.
    bool m_bByTeamCountry; // else by the rider's own country
    SCountryChoice m_aoChoices[4];
};
constexpr SOneLeaderRule g_aoOneLeader[] = {
    {15, true, {{1, fnOnly(4)}, {2, fnThree(2, 0.33, 4, 0.33, 3, 0.34)}, {3, fnOnly(3)}, {0, fnThree(2, 0.1, 4, 0.2, 3, 0.7)}}},
    {16, false, {{1, fnOnly(7)}, {2, fnOnly(6)}, {3, fnOnly(5)}, {0, fnThree(5, 0.9, 6, 0.05, 7, 0.05)}}},
    {17, true, {{1, fnOnly(10)}, {2, fnOnly(9)}, {3, fnOnly(10)}, {0, fnThree(10, 0.8, 8, 0.15, 9, 0.05)}}},
};

// ---- Two grand-tour leaders in one team ---------------------------------------------------

// The second leader's choice once the first has his specialisation.
struct SFollowChoice
{
    // Specialisation drawn by the first leader, not a leader type.
    int m_iFirst;
    SChoice m_oChoice;
};
// A pair of types: the first leader (the one of the first type; of the higher total when both
// are of one type) chooses by his own country, the second by the first's specialisation.
struct STwoLeaderRule
{
    // For two different types this order sets who decides first, whatever the riders' totals are:
    // in the pair 16 and 17, the rider of type 16 leads the choice.
    int m_iFirstType;
    int m_iSecondType;
    SCountryChoice m_aoFirst[3];
    SFollowChoice m_aoSecond[3];
};
// The six lines cover each pairing of types 15, 16 and 17, and each value the first leader can
// draw has its line in the second list. Where both types are equal, the second list leaves out the
// first's value, so the two riders end up different. Keep both properties when editing. The {0,
// fnOnly(0)} entries only fill the array: the country 0 entry before them already matches
// everyone.
constexpr STwoLeaderRule g_aoTwoLeaders[] = {
    {16, 17, {{1, fnTwo(7, 0.75, 5, 0.25)}, {2, fnTwo(6, 0.75, 5, 0.25)}, {0, fnOnly(5)}},
     {{5, fnTwo(10, 0.75, 9, 0.25)}, {6, fnOnly(10)}, {7, fnThree(10, 0.55, 9, 0.3, 8, 0.15)}}},
    {16, 15, {{1, fnTwo(7, 0.75, 5, 0.25)}, {2, fnThree(6, 0.4, 5, 0.3, 7, 0.3)}, {0, fnOnly(5)}},
     {{5, fnThree(4, 0.5, 3, 0.3, 2, 0.2)}, {6, fnTwo(3, 0.5, 4, 0.5)}, {7, fnThree(2, 0.6, 3, 0.35, 4, 0.05)}}},
    {15, 17, {{0, fnThree(3, 0.33, 2, 0.33, 4, 0.34)}, {0, fnOnly(0)}, {0, fnOnly(0)}},
     {{2, fnOnly(10)}, {3, fnTwo(8, 0.6, 9, 0.4)}, {4, fnTwo(10, 0.6, 8, 0.4)}}},
    {16, 16, {{1, fnTwo(7, 0.7, 6, 0.3)}, {2, fnTwo(6, 0.7, 5, 0.3)}, {0, fnOnly(5)}},
     {{5, fnTwo(7, 0.5, 6, 0.5)}, {6, fnTwo(5, 0.5, 7, 0.5)}, {7, fnTwo(5, 0.5, 6, 0.5)}}},
    {15, 15, {{1, fnTwo(4, 0.7, 3, 0.3)}, {2, fnTwo(3, 0.6, 2, 0.4)}, {0, fnOnly(3)}},
     {{2, fnTwo(4, 0.5, 3, 0.5)}, {3, fnTwo(2, 0.5, 4, 0.5)}, {4, fnTwo(2, 0.5, 3, 0.5)}}},
    {17, 17, {{0, fnThree(10, 0.65, 9, 0.25, 8, 0.1)}, {0, fnOnly(0)}, {0, fnOnly(0)}},
     {{8, fnTwo(10, 0.9, 9, 0.1)}, {9, fnTwo(8, 0.5, 10, 0.5)}, {10, fnTwo(8, 0.5, 9, 0.5)}}},
};

// ---- Three and more -----------------------------------------------------------------------

struct SManyLeadersRule
{
    int m_iType;
    // For the one rider with the highest total of the whole team, not the best of each type.
    SChoice m_oBest;
    SChoice m_oOther;
};
// The best rider's odds lean strongly to one value, the others' are nearly even. These draws are
// independent, so with three or more leaders two riders of one type can get the same
// specialisation, unlike in the table for two.
constexpr SManyLeadersRule g_aoManyLeaders[] = {
    {16, fnThree(5, 0.95, 6, 0.03, 7, 0.02), fnThree(5, 0.33, 6, 0.33, 7, 0.34)},
    {15, fnThree(3, 0.5, 2, 0.3, 4, 0.2), fnThree(3, 0.33, 2, 0.33, 4, 0.34)},
    {17, fnTwo(10, 0.8, 9, 0.2), fnThree(10, 0.33, 8, 0.33, 9, 0.34)},
};

// Returns null for a type without a line; the callers then leave the record's specialisation as it
// was.
template <typename TRule, std::size_t N>
const TRule* fnRuleOfType(const TRule (&_aoRules)[N], int _iType)
{
    for (const TRule& roRule : _aoRules)
        if (roRule.m_iType == _iType)
            return &roRule;
    return nullptr;
}

// ---- The other leader types ----------------------------------------------------------------

// Type 23 by his cobble characteristic: above the bound, the probability of 22 before his
// country decides (above 79 always 22; at 69 and below never).
struct SCobbleBand
{
    float m_fAbove;
    float m_fProbability;
};
constexpr SCobbleBand g_aoCobbleBands[] = {{76.0f, 0.75f}, {74.0f, 0.5f}, {72.0f, 0.35f}, {69.0f, 0.15f}};
// The comparison is strict: a rider at exactly 79 still goes through the bands and takes 0.75.
constexpr float g_fAlwaysCobbles = 79.0f;
// Below any draw from [0, 1], so the test "draw < probability" fails even for a draw of 0 and the
// country decides.
constexpr float g_fNeverCobbles = -1.0f;
constexpr int g_iCobblesSpecialisation = 22;

constexpr SCountryChoice g_aoNationalitySpecialisation[] = {
    {2, fnTwo(19, 0.8, 21, 0.2)},  {1, fnTwo(20, 0.8, 21, 0.2)},
    {3, fnTwo(20, 0.7, 19, 0.3)},  {20, fnTwo(20, 0.3, 19, 0.7)},
    {7, fnTwo(20, 0.9, 19, 0.1)},  {0, fnThree(20, 0.4, 21, 0.2, 19, 0.4)},
};

// Type 21 on cobbles: 18 with a probability by his country, else 17.
struct SCountryProbability
{
    int m_iCountry;
    double m_dProbability;
};
// Country 5 needs its own line with 0.0, or it would fall to the closing line and get 18 in three
// cases out of ten.
constexpr SCountryProbability g_aoCobbledHillsProbability[] = {{2, 0.8}, {3, 1.0}, {5, 0.0}, {0, 0.3}};
constexpr float g_fHillsCobbleBound = 69.0f;
constexpr SCountryChoice g_aoHillsSpecialisation[] = {
    {2, fnOnly(16)}, {3, fnOnly(15)}, {0, fnThree(14, 0.45, 15, 0.45, 16, 0.1)}};

// Types 25 and 26 draw one of twelve specialisations from their first.
constexpr int g_iTeamLeaderFirst = 25;
// Follows directly on the range of type 25: 25 plus the offsets 0 to 11 ends at 36, and this range
// runs from 37 to 48. Raising the number of specialisations without moving this value would make
// the two overlap.
constexpr int g_iTeamRiderFirst = 37;
constexpr int g_iNumTeamSpecialisations = 12;

// The leader types that have no specialisation to give (besides 0, none).
constexpr int g_aiTypesWithoutSpecialisation[] = {15, 16, 17, 20, 28, 29, 30, 31, 32, 33};

// The tests overlap, so their order counts. With a time trial of 80 and an endurance of 73.5 both
// the second and the third test hold, and the second gives 13. A time trial of 75.5 with an
// endurance of 80 passes neither and, unless the first test holds, is left to the even draw.
int fnPuncheurSpecialisation(CRandom& _roRandom, const GM2_SSpecialisationRider& _roRider)
{
    if (_roRider.m_fMountain >= 75.0f && _roRider.m_fRecuperation >= 75.0f)
        return 11;
    if (_roRider.m_fTimeTrial >= 75.0f && _roRider.m_fEndurance <= 74.0f)
        return 13;
    if (_roRider.m_fTimeTrial >= 76.0f && _roRider.m_fEndurance >= 73.0f)
        return 12;
    return fnChoose(_roRandom, fnTwo(13, 0.5, 12, 0.5));
}

// Above the cobble bound the country sets the odds between 18 and 17; at 69 or below it picks
// among 14, 15 and 16 instead. A rider of country 2 with a cobble value of 70 gets 18 with
// probability 0.8, but 16 without a draw at 69.
int fnHillsSpecialisation(CRandom& _roRandom, const GM2_SSpecialisationRider& _roRider)
{
    if (_roRider.m_fCobble > g_fHillsCobbleBound)
    {
        double dProbability = 0.0;
        for (const SCountryProbability& roEntry : g_aoCobbledHillsProbability)
            if (roEntry.m_iCountry == _roRider.m_iCountry || roEntry.m_iCountry == g_iOtherCountry)
            {
                dProbability = roEntry.m_dProbability;
                break;
            }
        return GM2_CGameProcess_FindLeaderSpecialisation::m_fn_iChooseAmongTwo(_roRandom, 18, dProbability, 17,
                                                                             1.0 - dProbability);
    }
    return fnChoose(_roRandom, fnChoiceOfCountry(g_aoHillsSpecialisation, _roRider.m_iCountry));
}

int fnSprinterSpecialisation(CRandom& _roRandom, const GM2_SSpecialisationRider& _roRider)
{
    if (_roRider.m_fCobble > g_fAlwaysCobbles)
        return g_iCobblesSpecialisation;
    float fProbability = g_fNeverCobbles;
    for (const SCobbleBand& roBand : g_aoCobbleBands)
        if (_roRider.m_fCobble > roBand.m_fAbove)
        {
            fProbability = roBand.m_fProbability;
            break;
        }
    return GM2_CGameProcess_FindLeaderSpecialisation::m_fn_iDrawSpecialisationByNationality(_roRandom, fProbability,
                                                                                          _roRider.m_iCountry);
}

// An exact comparison with 1 would fail on sums that binary rounding leaves slightly off.
bool fnProbabilitiesSumToOne(double _dSum)
{
    return std::fabs(_dSum - 1.0) <= g_dProbabilitySlack;
}

} // namespace

int GM2_CGameProcess_FindLeaderSpecialisation::m_fn_iChooseAmongThree(CRandom& _roRandom, int _iA, double _dPA,
                                                                      int _iB, double _dPB, int _iC, double _dPC)
{
    // One draw serves both comparisons below. A second draw for the later test would change the
    // odds.
    const double dDraw = _roRandom.m_fn_fGetFloat();
    if (!fnProbabilitiesSumToOne(_dPA + _dPB + _dPC))
        VZ_REPORT("_fProba1+_fProba2+_fProba3 == 1", "Somme des probabilit\xe9s != 1");
    if (dDraw < _dPA)
        return _iA;
    // The third value takes all that lies above the first two, so _dPC counts in the check of the
    // sum but not in the choice. With 0.33, 0.33 and 0.34, a draw of 0.5 gives the second value
    // and 0.7 the third; a draw equal to the sum of the first two gives the second.
    if (dDraw > _dPA + _dPB)
        return _iC;
    return _iB;
}

int GM2_CGameProcess_FindLeaderSpecialisation::m_fn_iChooseAmongTwo(CRandom& _roRandom, int _iA, double _dPA, int _iB,
                                                                    double _dPB)
{
    const double dDraw = _roRandom.m_fn_fGetFloat();
    // The sum is checked in single precision, whose rounding stays far below the slack of 1e-4.
    // The choice itself compares the draw with the unrounded _dPA.
    const float fPA = static_cast<float>(_dPA);
    const float fPB = static_cast<float>(_dPB);
    if (!fnProbabilitiesSumToOne(static_cast<double>(fPA + fPB)))
        VZ_REPORT("((f32x) _fProba1)+((f32x)_fProba2) == 1",
                  Basic_fnFormat("Somme des probabilit\xe9s != 1 (%f+%f)", _dPA, _dPB));
    return dDraw < _dPA ? _iA : _iB;
}

int GM2_CGameProcess_FindLeaderSpecialisation::m_fn_iDrawSpecialisationByNationality(CRandom& _roRandom,
                                                                                     float _fProbability, int _iCountry)
{
    // This draw is made even when the probability is negative and cannot succeed. The country's
    // choice, when reached, makes a second, independent draw, so its odds apply to what the first
    // one left.
    if (_roRandom.m_fn_fGetFloat() < _fProbability)
        return g_iCobblesSpecialisation;
    return fnChoose(_roRandom, fnChoiceOfCountry(g_aoNationalitySpecialisation, _iCountry));
}

void GM2_CGameProcess_FindLeaderSpecialisation::m_fn_vSpecialiseOneGrandTourLeader(CRandom& _roRandom,
                                                                                  GrandTourLeaderRecord& _roRecord,
                                                                                  int _iTeamCountry)
{
    const SOneLeaderRule* poRule = fnRuleOfType(g_aoOneLeader, _roRecord.m_iTypeLeader);
    if (poRule == nullptr)
        return;
    // The lists are shared in form but not in meaning: the same key is a team's country for types
    // 15 and 17 and the rider's own for type 16.
    const int iCountry = poRule->m_bByTeamCountry ? _iTeamCountry : _roRecord.m_iCountry;
    _roRecord.m_iSpecialisation = fnChoose(_roRandom, fnChoiceOfCountry(poRule->m_aoChoices, iCountry));
}

// Expects both records to be of type 15, 16 or 17; with any other type no line fits and both stay
// unchanged. The order of the two arguments matters only when types and totals are both equal.
void GM2_CGameProcess_FindLeaderSpecialisation::m_fn_vSpecialiseTwoGrandTourLeaders(CRandom& _roRandom,
                                                                                   GrandTourLeaderRecord& _roA,
                                                                                   GrandTourLeaderRecord& _roB)
{
    for (const STwoLeaderRule& roRule : g_aoTwoLeaders)
    {
        GrandTourLeaderRecord* poFirst = nullptr;
        GrandTourLeaderRecord* poSecond = nullptr;
        if (_roA.m_iTypeLeader == roRule.m_iFirstType && _roB.m_iTypeLeader == roRule.m_iSecondType)
        {
            poFirst = &_roA;
            poSecond = &_roB;
        }
        else if (_roB.m_iTypeLeader == roRule.m_iFirstType && _roA.m_iTypeLeader == roRule.m_iSecondType)
        {
            poFirst = &_roB;
            poSecond = &_roA;
        }
        else
            continue;
        // Two leaders of one type: the stronger decides first, the first met on a tie.
        if (roRule.m_iFirstType == roRule.m_iSecondType)
        {
            // Replaces the roles set above, which for equal types simply follow the order of the
            // arguments. The strict comparison keeps _roA first on equal totals.
            poFirst = _roB.m_fTotalCarac > _roA.m_fTotalCarac ? &_roB : &_roA;
            poSecond = poFirst == &_roA ? &_roB : &_roA;
        }
        // Must come before the loop below, which looks up the value just drawn to find the second
        // leader's odds.
        poFirst->m_iSpecialisation = fnChoose(_roRandom, fnChoiceOfCountry(roRule.m_aoFirst, poFirst->m_iCountry));
        for (const SFollowChoice& roFollow : roRule.m_aoSecond)
            if (roFollow.m_iFirst == poFirst->m_iSpecialisation)
                poSecond->m_iSpecialisation = fnChoose(_roRandom, roFollow.m_oChoice);
        return;
    }
}

void GM2_CGameProcess_FindLeaderSpecialisation::m_fn_vSpecialiseGrandTourLeaders(CRandom& _roRandom,
                                                                               GrandTourLeaderRecord* _aoRecords,
                                                                               int _iCount)
{
    // Stays -1 for an empty list or when no total is above 0; every leader then draws from the
    // odds of the others. On equal totals the strict comparison keeps the first one met.
    int iBest = -1;
    float fBest = 0.0f;
    for (int i = 0; i < _iCount; ++i)
        if (_aoRecords[i].m_fTotalCarac > fBest)
        {
            fBest = _aoRecords[i].m_fTotalCarac;
            iBest = i;
        }
    for (int i = 0; i < _iCount; ++i)
    {
        // The rule follows each rider's own type, and the index of the best only selects the
        // column. With totals of 350, 360 and 340, the second rider draws from m_oBest of his type
        // and the other two from m_oOther of theirs.
        const SManyLeadersRule* poRule = fnRuleOfType(g_aoManyLeaders, _aoRecords[i].m_iTypeLeader);
        if (poRule != nullptr)
            _aoRecords[i].m_iSpecialisation = fnChoose(_roRandom, i == iBest ? poRule->m_oBest : poRule->m_oOther);
    }
}

int GM2_CGameProcess_FindLeaderSpecialisation::m_fn_iGetTypeSpecialisation(CRandom& _roRandom,
                                                                          const GM2_SSpecialisationRider& _roRider)
{
    switch (_roRider.m_iTypeLeader)
    {
    case 0:
        // A rider without a leader type keeps what he has, which is 0 after the handlers' reset.
        return _roRider.m_iSpecialisation;
    case 14:
        return fnPuncheurSpecialisation(_roRandom, _roRider);
    case 18:
        return fnChoose(_roRandom, fnTwo(23, 0.5, 24, 0.5));
    case 19:
        return fnChoose(_roRandom, fnThree(50, 0.4, 51, 0.3, 52, 0.3));
    case 21:
        return fnHillsSpecialisation(_roRandom, _roRider);
    case 22:
        return fnChoose(_roRandom, fnTwo(54, 0.1, 53, 0.9));
    case 23:
        return fnSprinterSpecialisation(_roRandom, _roRider);
    case 25:
        return g_iTeamLeaderFirst + _roRandom.m_fn_iGetIntRange(0, g_iNumTeamSpecialisations - 1);
    case 26:
        return g_iTeamRiderFirst + _roRandom.m_fn_iGetIntRange(0, g_iNumTeamSpecialisations - 1);
    default:
        break;
    }
    // The list includes 15, 16 and 17 because the grand-tour leaders also pass through here after
    // their joint choice. Without them each such leader would be reported as unknown, though he
    // would still keep his specialisation.
    bool bKnown = false;
    for (const int iType : g_aiTypesWithoutSpecialisation)
        bKnown = bKnown || iType == _roRider.m_iTypeLeader;
    VZ_CHECK(bKnown, Basic_fnFormat("cyclist %d has an unknown leader type %d: no specialisation", _roRider.m_iCyclist,
                                    _roRider.m_iTypeLeader));
    // Hands back the value the rider came with, so that the caller can write the result without
    // checking whether a rule applied.
    return _roRider.m_iSpecialisation;
}

GM2_CGameProcess_FindLeaderSpecialisation::GM2_CGameProcess_FindLeaderSpecialisation()
{
    m_fn_vSetName("Find Leader Specialisation");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

void GM2_CGameProcess_FindLeaderSpecialisation::m_fn_vOnInit()
{
    // Clears the whole column, including the riders of the teams the assignment skips. Types
    // without a rule return the stored value, so without this reset they would carry over a
    // specialisation from an earlier leader type.
    if (DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase())
        DBS_CAccessor(poDatabase, DYN_cyclist_fkIDspecialisation).iSetAllRows(0);
    m_fn_vAssignSpecialisations();
}

void GM2_CGameProcess_FindLeaderSpecialisation::m_fn_vOnInterSeason()
{
    m_fn_vOnInit();
}

// Reads the leader types from the database, so they must have been written before it runs: a rider
// still at type 0 gets nothing new. It clears nothing itself; the handlers do that first.
void GM2_CGameProcess_FindLeaderSpecialisation::m_fn_vAssignSpecialisations()
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to give the specialisations in"))
        return;
    // One generator serves all teams, so the outcome for a rider depends on the order of teams and
    // riders and on the number of draws made before him.
    CRandom& roRandom = *fn_poGetRandom();
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oTeamCountry(poDatabase, DYN_team_fkIDcountry);
    DBS_CAccessor oKey(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oType(poDatabase, DYN_cyclist_fkIDtype_leader);
    DBS_CAccessor oCountry(poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oTotal(poDatabase, DYN_cyclist_gene_f_total_carac);
    DBS_CAccessor oSpecialisation(poDatabase, DYN_cyclist_fkIDspecialisation);
    DBS_CAccessor oMountain(poDatabase, DYN_cyclist_charac_f_mountain);
    DBS_CAccessor oRecuperation(poDatabase, DYN_cyclist_charac_f_recuperation);
    DBS_CAccessor oTimeTrial(poDatabase, DYN_cyclist_charac_f_timetrial);
    DBS_CAccessor oEndurance(poDatabase, DYN_cyclist_charac_f_endurance);
    DBS_CAccessor oCobble(poDatabase, DYN_cyclist_charac_f_cobble);

    const int iNumTeams = oTeamKey.GetNumRows();
    const int iNumCyclists = oKey.GetNumRows();
    // Holds row indices of the cyclist table, not keys. Both vectors are emptied for each team and
    // keep their memory.
    std::vector<int> aiRiders;
    std::vector<GrandTourLeaderRecord> aoLeaders;
    for (int iTeamRow = 0; iTeamRow < iNumTeams; ++iTeamRow)
    {
        const int iTeam = oTeamKey.GetRow(iTeamRow, EROW_Index, EROW_Key);
        if (iTeam == g_iYoungFreeRiders || iTeam == g_iLooserTeam)
            continue;
        const int iTeamCountry = oTeamCountry.iGet(EROW_Index, iTeamRow);
        aiRiders.clear();
        // Goes through the whole cyclist table for each team. Riders whose team has no row in the
        // team table are not reached.
        for (int i = 0; i < iNumCyclists; ++i)
            if (oTeam.iGet(EROW_Index, i) == iTeam)
                aiRiders.push_back(i);

        // The grand-tour leaders, specialised together.
        aoLeaders.clear();
        // Records are collected in table order, which is what settles equal totals in the rules
        // for two and for more leaders. Their specialisation starts at 0.
        for (const int iRow : aiRiders)
        {
            const int iType = oType.iGet(EROW_Index, iRow);
            if (iType == 15 || iType == 16 || iType == 17)
                aoLeaders.push_back({oKey.GetRow(iRow, EROW_Index, EROW_Key), iType, oCountry.iGet(EROW_Index, iRow),
                                     oTotal.fGet(EROW_Index, iRow), 0});
        }
        // The number of leaders in the team picks the rule; a team without any skips all three.
        if (aoLeaders.size() == 1)
            m_fn_vSpecialiseOneGrandTourLeader(roRandom, aoLeaders[0], iTeamCountry);
        else if (aoLeaders.size() == 2)
            m_fn_vSpecialiseTwoGrandTourLeaders(roRandom, aoLeaders[0], aoLeaders[1]);
        else if (!aoLeaders.empty())
            m_fn_vSpecialiseGrandTourLeaders(roRandom, aoLeaders.data(), static_cast<int>(aoLeaders.size()));
        // Must be done before the pass over all riders below: that pass reads the column again for
        // each rider, grand-tour leaders included, and writes back what it finds for them. Written
        // later, their choice would not be seen there.
        for (const GrandTourLeaderRecord& roLeader : aoLeaders)
            oSpecialisation.iSet(EROW_Key, roLeader.m_iCyclist, roLeader.m_iSpecialisation);

        // Every other type, by its own rule.
        for (const int iRow : aiRiders)
        {
            GM2_SSpecialisationRider oRider;
            oRider.m_iCyclist = oKey.GetRow(iRow, EROW_Index, EROW_Key);
            oRider.m_iTypeLeader = oType.iGet(EROW_Index, iRow);
            oRider.m_iCountry = oCountry.iGet(EROW_Index, iRow);
            // For types 15, 16 and 17 this is the value just stored by the joint choice, for the
            // others the one from before this run, 0 when a handler started it.
            oRider.m_iSpecialisation = oSpecialisation.iGet(EROW_Index, iRow);
            oRider.m_fMountain = oMountain.fGet(EROW_Index, iRow);
            oRider.m_fRecuperation = oRecuperation.fGet(EROW_Index, iRow);
            oRider.m_fTimeTrial = oTimeTrial.fGet(EROW_Index, iRow);
            oRider.m_fEndurance = oEndurance.fGet(EROW_Index, iRow);
            oRider.m_fCobble = oCobble.fGet(EROW_Index, iRow);
            // Written for every rider of the team, also when the rule only returned the value he
            // already had.
            oSpecialisation.iSet(EROW_Index, iRow, m_fn_iGetTypeSpecialisation(roRandom, oRider));
        }
    }
    m_fn_vLogEnd();
}
