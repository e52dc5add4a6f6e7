// The quick simulation's formula libraries ridden on the profiles world (tools/vzsimcal): every
// stage sound (each starter once at the finish or out injured, nobody twice at a checkpoint, no
// report, times and speeds in bounds), and, over many seeded stages, races that look like
// cycling: the right riders win on each terrain at believable speeds, gaps and breakaways.
// Built twice: a smoke run of a few stages in the sanitizer build, and the full run
// (SIMPLAUSIBILITY_FULL, CTest label "plausibility") in an optimised build.
#include "SimCalibration.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The two builds name their tests apart: CTest gives a label to every test of a name.
#ifdef SIMPLAUSIBILITY_FULL
constexpr int STAGES_PER_RELIEF = 300;
#define SIMPLAUSIBILITY_RELIEFS Reliefs
#else
constexpr int STAGES_PER_RELIEF = 3;
#define SIMPLAUSIBILITY_RELIEFS SmokeReliefs
#endif

// The acceptance targets of one relief, in percent, km/h and seconds; a negative bound is none.
struct STargets
{
    int m_iRelief;
    float m_fSpeedMin, m_fSpeedMax;
    float m_fBreakAwayMin, m_fBreakAwayMax;
};
const STargets g_aoTargets[] = {
    {Vzsc_eRelief_Flat, 41.0f, 47.0f, 10.0f, 30.0f},
    {Vzsc_eRelief_Hill, 38.0f, 44.0f, 20.0f, 40.0f},
    {Vzsc_eRelief_Mountain, 31.0f, 38.0f, 25.0f, 50.0f},
    {Vzsc_eRelief_CobbleFlat, 38.0f, 45.0f, 15.0f, 35.0f},
    {Vzsc_eRelief_CobbleHill, 38.0f, 45.0f, 15.0f, 35.0f},
};

// The relief's name in the test's output.
void PrintTo(const STargets& _roTargets, std::ostream* _poStream)
{
    *_poStream << g_aszCalibrationReliefs[_roTargets.m_iRelief];
}

class SimulationPlausibilityTest : public ::testing::TestWithParam<STargets>
{
public:
    static Vzsc_SSettings s_fn_oSettings()
    {
        Vzsc_SSettings oSettings;
        oSettings.m_strWorld = SIMPLAUSIBILITY_WORLD;
        oSettings.m_strContent = SIMPLAUSIBILITY_CONTENT;
        oSettings.m_strLibraries = SIMPLAUSIBILITY_LIBRARIES;
        oSettings.m_strStages = SIMPLAUSIBILITY_SEASON;
        oSettings.m_strWork = ".";
        return oSettings;
    }
};

std::string fnRelief(const ::testing::TestParamInfo<STargets>& _roInfo)
{
    std::string strName = g_aszCalibrationReliefs[_roInfo.param.m_iRelief];
    std::erase(strName, '_');
    return strName;
}

} // namespace

TEST_P(SimulationPlausibilityTest, StagesOfTheRelief)
{
    const STargets& roTargets = GetParam();
    Vzsc_CCalibration oCalibration(s_fn_oSettings());
    ASSERT_TRUE(oCalibration.m_fn_bIsReady()) << oCalibration.m_fn_strGetError();
    Vzsc_SSummary oSummary;
    for (int s = 0; s < STAGES_PER_RELIEF; ++s)
    {
        const Vzsc_SStage oStage = oCalibration.m_fn_oRunStage(roTargets.m_iRelief, 4500u + static_cast<unsigned>(s));
        oSummary.m_fn_vAdd(oStage);
        // Every stage is sound, whatever the draws.
        EXPECT_TRUE(oStage.m_vecFaults.empty()) << "seed " << 4500 + s << ": " << oStage.m_vecFaults.front();
        EXPECT_GE(oStage.m_fSpeed, 30.0f);
        EXPECT_LE(oStage.m_fSpeed, 50.0f);
        EXPECT_GE(oStage.m_fBreakAwayLead, 0.0f);
        EXPECT_LE(oStage.m_fBreakAwayLead, 900.0f);
        if (roTargets.m_iRelief == Vzsc_eRelief_Flat)
        {
            EXPECT_LE(oStage.m_fLastGap, 1200.0f) << "seed " << 4500 + s;
        }
    }
    const std::string strReport = oSummary.m_fn_strReport(g_aszCalibrationReliefs[roTargets.m_iRelief]);
    std::printf("%s", strReport.c_str());
    ASSERT_EQ(oSummary.m_iNumSimulated, STAGES_PER_RELIEF);
#ifdef SIMPLAUSIBILITY_FULL
    const double dSpeed = oSummary.m_dSpeedSum / oSummary.m_iNumSimulated;
    EXPECT_GE(dSpeed, roTargets.m_fSpeedMin) << strReport;
    EXPECT_LE(dSpeed, roTargets.m_fSpeedMax) << strReport;
    const double dBreakAway = oSummary.m_fn_dShare(oSummary.m_iBreakAwaySuccesses);
    EXPECT_GE(dBreakAway, roTargets.m_fBreakAwayMin) << strReport;
    EXPECT_LE(dBreakAway, roTargets.m_fBreakAwayMax) << strReport;
    switch (roTargets.m_iRelief)
    {
    case Vzsc_eRelief_Mountain:
        EXPECT_GE(oSummary.m_fn_dShare(oSummary.m_iTopClimberWins), 60.0) << strReport;
        EXPECT_LE(oSummary.m_fn_dShare(oSummary.m_aiWinsByType[Vzsc_eType_Sprinter]), 2.0) << strReport;
        EXPECT_GE(100.0 * oSummary.m_iTenthGapIn20sTo8min / oSummary.m_iTenthGapCounted, 90.0) << strReport;
        EXPECT_EQ(oSummary.m_iGrupettoIn15To40min, oSummary.m_iGrupettos) << strReport;
        EXPECT_GT(oSummary.m_iGrupettos, 0) << strReport;
        break;
    case Vzsc_eRelief_Flat:
        EXPECT_GE(oSummary.m_fn_dShare(oSummary.m_iTopSprinterWins), 60.0) << strReport;
        EXPECT_LE(oSummary.m_fn_dShare(oSummary.m_aiWinsByType[Vzsc_eType_Climber]), 5.0) << strReport;
        EXPECT_GE(oSummary.m_fn_dShare(oSummary.m_iWinnerGroupHalf), 60.0) << strReport;
        break;
    case Vzsc_eRelief_Hill:
        EXPECT_GE(oSummary.m_fn_dShare(oSummary.m_iTopPuncheurWins), 50.0) << strReport;
        break;
    default:
        EXPECT_GE(oSummary.m_fn_dShare(oSummary.m_iTopCobbleWins), 50.0) << strReport;
        break;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(SIMPLAUSIBILITY_RELIEFS, SimulationPlausibilityTest, ::testing::ValuesIn(g_aoTargets), fnRelief);
