// The contenders of a stage race's general classification mark each other on its hilly and
// mountain stages: whom a contender follows, when his team rides after a rival up the road, and
// when the race leader leaves the attacks to his rivals.
#include "TourAttackTestSupport.h"

#include "race/tactics/stagerace/TourRules.h"

#include <functional>

namespace {

// Rider 6 (the decider) stands third in the classification, 30 s behind the leader; rider 1 of
// the other team second, rider 0 of the other team fourth, 60 s behind. Every other rider ranks
// far down. Rider 0 rides alone 100 up the road; the others ride in one group.
struct SMarkScene
{
    float m_fPercent = 30.0f;
    int m_iDeciderRank = 3;
    bool m_bRiderOneAttacks = false;
    std::function<void(CTourAttackField&)> m_fnChange;
};

void fnSetGeneral(CTourAttackField& _roField, int _iRider, int _iRank, float _fTime)
{
    IRS2_SClassificationValues* poTime = _roField.m_fn_roRider(_iRider).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
    poTime->m_iRank = _iRank;
    poTime->m_fValue = _fTime;
}

int fnRunScene(const SMarkScene& _roScene, CTourAttackField& _roField)
{
    for (int i = 0; i < CTourAttackField::s_iNumRiders; ++i)
        fnSetGeneral(_roField, i, 40 + i, 5000.0f + 100.0f * static_cast<float>(i));
    fnSetGeneral(_roField, 1, 2, 1010.0f);
    fnSetGeneral(_roField, 0, 4, 1060.0f);
    fnSetGeneral(_roField, CTourAttackField::s_iDecider, _roScene.m_iDeciderRank, 1030.0f);
    _roField.m_fn_vPlaceAll(_roScene.m_fPercent);
    _roField.m_fn_vMove(0, 100.0f);
    _roField.m_fn_roGroup({0}, 1, 0);
    _roField.m_fn_vMove(1, 0.5f);
    if (_roScene.m_bRiderOneAttacks)
        _roField.m_fn_vGiveRole(1, eAI_Role_Attacker, eAI_Action_Attack);
    _roField.m_fn_roGroup({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 1);
    if (_roScene.m_fnChange)
        _roScene.m_fnChange(_roField);
    return _roField.m_fn_iRun(&IRS2_fnRuleTourMarkRivals);
}

} // namespace

// A contender follows a rival's attack in his group at any point of the stage, but not the
// attack of a rider he may let go; from half the stage on, a rival up the road (or one who has
// just gone) makes him and his team ride; a rider outside the first ten marks nobody, and a
// teammate up the road is nobody's rival.
TEST(TourRulesMarking, AContenderFollowsARivalsAttackAndRidesAfterARivalUpTheRoad)
{
    struct SCase
    {
        const char* m_szName;
        SMarkScene m_oScene;
        int m_eTactic;
        int m_iTarget; // -1 for none
    };
    const auto fnLetGo = [](CTourAttackField& _roField) { fnSetGeneral(_roField, 1, 9, 1030.0f + 301.0f); };
    const SCase aoCases[] = {
        {"a rival attacks beside him", {30.0f, 3, true, nullptr}, eAI_Tactic_AttackCounter, 1},
        {"a rival attacks beside him late in the stage", {80.0f, 3, true, nullptr}, eAI_Tactic_AttackCounter, 1},
        {"a rider 5 min 1 s behind him attacks", {30.0f, 3, true, fnLetGo}, TOUR_DECLINES, -1},
        {"a rider 5 min 1 s behind him attacks late, a rival up the road", {80.0f, 3, true, fnLetGo}, eAI_Tactic_Harden, -1},
        {"a rival up the road before half the stage", {30.0f, 3, false, nullptr}, TOUR_DECLINES, -1},
        {"a rival up the road after half the stage", {60.0f, 3, false, nullptr}, eAI_Tactic_Harden, -1},
        {"the rider eleventh", {60.0f, 11, true, nullptr}, TOUR_DECLINES, -1},
        {"a rival up the road is his teammate",
         {60.0f, 3, false, [](CTourAttackField& _roField) { _roField.m_fn_roRider(0).m_fn_vSetTeam(&_roField.m_fn_roTeam()); }},
         TOUR_DECLINES, -1},
    };
    for (const SCase& c : aoCases)
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, TOUR_STEEP), eAIRuleType_Stage_Mountain);
        EXPECT_EQ(fnRunScene(c.m_oScene, oField), c.m_eTactic) << c.m_szName;
        if (c.m_eTactic == TOUR_DECLINES)
            continue;
        EXPECT_FLOAT_EQ(oField.m_fEffort, 1.0f) << c.m_szName;
        EXPECT_EQ(oField.m_poTarget, c.m_iTarget < 0 ? nullptr : &oField.m_fn_roRider(c.m_iTarget)) << c.m_szName;
    }
}

// A contender whose collapse gauge stands high lets a rival's attack go early in the stage, and
// rides after him from half the stage on.
TEST(TourRulesMarking, AContenderNearCollapseRidesAfterTheRivalInsteadOfFollowingHim)
{
    for (const float fPercent : {30.0f, 80.0f})
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, TOUR_STEEP), eAIRuleType_Stage_Mountain);
        const SMarkScene oScene{fPercent, 3, true, [](CTourAttackField& _roField) {
                                    _roField.m_oField.m_fn_roPhysio(CTourAttackField::s_iDecider).m_fn_vSetCollapseGauge(80.0f, 0.0f);
                                }};
        EXPECT_EQ(fnRunScene(oScene, oField), fPercent < 50.0f ? TOUR_DECLINES : eAI_Tactic_Harden) << fPercent;
    }
}

// The race leader rides with his rivals from a lead of 3 min over the second, and races them
// with less; a rival's attack he follows whatever his lead.
TEST(TourRulesMarking, TheRaceLeaderWithASafeLeadRidesWithHisRivals)
{
    struct SCase
    {
        float m_fLead;
        bool m_bRivalAttacks;
        int m_eTactic;
    } const aoCases[] = {
        {180.0f, false, eAI_Tactic_ProtectCyclist},
        {179.0f, false, TOUR_DECLINES},
        {600.0f, true, eAI_Tactic_AttackCounter},
    };
    for (const SCase& c : aoCases)
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, TOUR_STEEP), eAIRuleType_Stage_Mountain);
        IRS2_CClassificationTable& roTable = oField.m_fn_roRace().m_fn_roGetClassificationTable();
        roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Time, 106, 1000.0f);
        roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Time, 101, 1000.0f + c.m_fLead);
        // Nobody up the road: rider 0 rides in the group too.
        const SMarkScene oScene{60.0f, 1, c.m_bRivalAttacks, [](CTourAttackField& _roField) {
                                    _roField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0);
                                }};
        EXPECT_EQ(fnRunScene(oScene, oField), c.m_eTactic) << c.m_fLead;
    }
}
