// The module chain of a section's surface: module counts, the bend test and the pavement ranges.
#include "RouteTestSupport.h"

#include <gtest/gtest.h>

// Lays out the modules of small test sections and checks the chain that comes back. The builders
// are set up through fnSection or field by field, and their methods are then called directly.
// fnLayoutModules returns the modules and also rewrites the builder's m_vecPavementFractions, so
// ranges have to be set before the call and read after it. Positions are fractions from 0 to 1
// along the section, not lengths.
TEST(RoadModulesTest, ModulesAreAbout40Long)
{
    // The count is the length over 40, rounded, and at least 1: 100 gives 2.5 and so 3 modules,
    // 410 gives 10.25 and so 10, 10 gives 0.25 and is raised to 1.
    for (const auto& [fLength, uiModules] : {std::pair{30.0f, 1u}, std::pair{100.0f, 3u}, std::pair{10.0f, 1u}, std::pair{410.0f, 10u}})
    {
        SCOPED_TRACE(fLength);
        Scene_TPointer<RoadBuilder> spBuilder = fnSection(0, {}, fnProfile(fLength));
        const std::vector<RoadBuilder_SModule> vecModules = spBuilder->fnLayoutModules();
        ASSERT_EQ(vecModules.size(), uiModules);
        EXPECT_EQ(vecModules.front().m_fStartParameter, 0.0f);
        EXPECT_NEAR(vecModules.back().m_fEndParameter, 1.0f, 1e-4f);
        for (std::size_t i = 1; i < vecModules.size(); ++i)
            EXPECT_EQ(vecModules[i].m_fStartParameter, vecModules[i - 1].m_fEndParameter);
        for (const RoadBuilder_SModule& roModule : vecModules)
            EXPECT_FALSE(roModule.m_bBend);
    }
}

TEST(RoadModulesTest, AModuleTurning60DegreesIsABend)
{
    // 40 units of arc turning 60 degrees: one module.
    const float fRadius = 40.0f / (std::numbers::pi_v<float> / 3.0f);
    Scene_TPointer<RoadBuilder> spBuilder = new RoadBuilder();
    spBuilder->m_iRoadType = 0;
    spBuilder->m_apSplines[RoadBuilder::eSpline_Centre] = std::make_shared<TQ_Spline>(3, 0.5f, fnArc(fRadius, 60.0f, 13));
    spBuilder->m_fCentreLength = spBuilder->GetSpline(RoadBuilder::eSpline_Centre).GetLength(0.0f, 1.0f);
    const std::vector<RoadBuilder_SModule> vecModules = spBuilder->fnLayoutModules();
    ASSERT_EQ(vecModules.size(), 1u);
    EXPECT_TRUE(vecModules[0].m_bBend);
}

TEST(RoadModulesTest, PavementRangesFollowTheModules)
{
    // A length of 400 gives ten modules of 0.1 each. The range left behind ends one module past
    // the last cobbled one: 0.3 to 0.5 cobbles modules 3 and 4 and becomes 0.3 to 0.6.
    struct
    {
        const char* m_szCase;
        int m_iRoadType;
        std::vector<RoadBuilder_tdRange> m_vecRanges;
        std::vector<RoadBuilder_tdRange> m_vecExpected;
        std::vector<bool> m_vecCobbled;
    } aCases[] = {
        {"Locale: modules 3 and 4 of 10", 2, {{0.3f, 0.5f}}, {{0.3f, 0.6f}},
         {false, false, false, true, true, false, false, false, false, false}},
        {"Locale: a range inside module 2 grows to its start", 2, {{0.22f, 0.28f}}, {{0.2f, 0.4f}},
         {false, false, true, false, false, false, false, false, false, false}},
        {"Nationale: every range ends empty", 0, {{0.3f, 0.5f}, {0.72f, 0.85f}}, {}, std::vector<bool>(10, false)},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        Scene_TPointer<RoadBuilder> spBuilder = fnSection(roCase.m_iRoadType, {}, fnProfile(400.0f));
        spBuilder->m_vecPavementFractions = roCase.m_vecRanges;
        const std::vector<RoadBuilder_SModule> vecModules = spBuilder->fnLayoutModules();
        ASSERT_EQ(vecModules.size(), 10u);
        for (std::size_t i = 0; i < vecModules.size(); ++i)
            EXPECT_EQ(vecModules[i].m_bCobbled, roCase.m_vecCobbled[i]) << i;
        std::vector<RoadBuilder_tdRange> vecLeft;
        // An emptied range may still be in the vector, so only those with a start below their end
        // are compared.
        for (const RoadBuilder_tdRange& roRange : spBuilder->m_vecPavementFractions)
            if (roRange.first < roRange.second)
                vecLeft.push_back(roRange);
        ASSERT_EQ(vecLeft.size(), roCase.m_vecExpected.size());
        for (std::size_t i = 0; i < vecLeft.size(); ++i)
        {
            EXPECT_NEAR(vecLeft[i].first, roCase.m_vecExpected[i].first, 1e-5f);
            EXPECT_NEAR(vecLeft[i].second, roCase.m_vecExpected[i].second, 1e-5f);
        }
    }
}

TEST(RoadModulesTest, PavementBoundsChangeTheFirstRangeHoldingTheFraction)
{
    RoadBuilder oBuilder;
    oBuilder.m_vecPavementFractions = {{0.1f, 0.3f}, {0.2f, 0.6f}};
    // A range includes its start but not its end: 0.1 is in, 0.6 is out, and 0.3 is in only
    // through the second range.
    const struct
    {
        float m_fFraction;
        bool m_bIn;
    } aCases[] = {{0.1f, true}, {0.25f, true}, {0.3f, true}, {0.6f, false}, {0.05f, false}, {0.7f, false}};
    for (const auto& roCase : aCases)
        EXPECT_EQ(oBuilder.fnIsInPavement(roCase.m_fFraction), roCase.m_bIn) << roCase.m_fFraction;

    // The last argument picks the bound, 1 for the start and 0 for the end. Both ranges hold 0.25,
    // so only the first changes; 0.4 is held by the second alone; 0.9 is in neither and changes
    // nothing.
    oBuilder.fnSetPavementBound(0.25f, 0.15f, 1);
    oBuilder.fnSetPavementBound(0.4f, 0.5f, 0);
    oBuilder.fnSetPavementBound(0.9f, 0.0f, 1);
    const std::vector<RoadBuilder_tdRange> vecExpected = {{0.15f, 0.3f}, {0.2f, 0.5f}};
    EXPECT_EQ(oBuilder.m_vecPavementFractions, vecExpected);
}
