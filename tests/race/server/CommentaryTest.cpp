// The road race's commentary, trigger by trigger, on the profiles world (20 teams of 8 riders):
// the race is built, its field placed by hand on a straight 10000-unit course, and a commentary
// object run on it tick by tick, the sounds the game is sent recorded.
#include "RaceHarness.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "race/server/field/NormalCyclistManager.h"
#include "race/server/kinds/NormalRace.h"
#include "race/server/events/SoundEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr float COURSE_LENGTH = 10000.0f;

// The road race with the stage rule type a test sets.
class CCommentaryRace : public IRS2_CNormalRace
{
public:
    using IRS2_CNormalRace::IRS2_CNormalRace;
    void m_fn_vSetStageRuleType(int _iRuleType) { m_iStageRuleType = _iRuleType; }
};

class CommentaryTest : public ::testing::Test
{
protected:
    CommentaryTest() : m_oGame(RACE_FIELD_DB) {}

    // Builds the race of stage 1 with a weather, and a commentary object on it.
    void m_fn_vMake(int _iStageRuleType, int _iWeather = 1)
    {
        m_poSounds.reset();
        m_poRace.reset();
        m_oGame.m_fn_roGetDatabase().Join(STA_stage_fkIDweather)->iSet(EROW_Key, 1, _iWeather);
        m_oCourse = fnBuildCourse(fnTestRoute(COURSE_LENGTH));
        m_poRace = std::make_unique<CCommentaryRace>(fnRaceArguments(1, m_oCourse));
        m_poRace->m_fn_vSetStageRuleType(_iStageRuleType);
        m_poSounds = std::make_unique<IRS2_CSoundEvents>(m_poRace.get(), &m_fn_roManager());
    }
    IRS2_CNormalCyclistManager& m_fn_roManager() { return m_poRace->m_fn_roGetNormalCyclistManager(); }

    // The place of a race percentage, and the place K hundreds of units before the finish.
    static float s_fn_fAtPercent(float _fPercent)
    {
        const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
        return fStart + _fPercent / 100.0f * (IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - fStart);
    }
    static float s_fn_fAtK(float _fK) { return IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - 100.0f * _fK; }

    // The field in one bunch whose head rides at a place, eight abreast; the first riders of
    // the field (a breakaway) 300 units ahead of it when asked; then the groups are formed.
    void m_fn_vPlaceField(float _fHead, int _iBreakaway = 0)
    {
        IRS2_CNormalCyclistManager& roManager = m_fn_roManager();
        const int n = roManager.m_fn_iGetNumCyclists();
        for (int i = 0; i < n; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = roManager.m_fn_poGetManagedCyclist(i);
            const int iInBunch = i < _iBreakaway ? i : i - _iBreakaway;
            const float fBunchHead = i < _iBreakaway ? _fHead : _fHead - (_iBreakaway > 0 ? 300.0f : 0.0f);
            poCyclist->m_fn_vSetSplineActorPosition(fBunchHead - 1.0f * static_cast<float>(iInBunch / 8));
            poCyclist->m_fn_vSetLine(0.1f + 0.1f * static_cast<float>(iInBunch % 8));
        }
        roManager.m_fn_vSort(eSortCriterium_Position, 0);
        roManager.m_fn_iFormGroups(HARNESS_STEP);
    }
    // The sounds of a number of commentary ticks.
    std::vector<int> m_fn_vecTick(int _iNumTicks)
    {
        m_oRecorder.m_vecSounds.clear();
        for (int i = 0; i < _iNumTicks; ++i)
            m_poSounds->m_fn_vUpdate(HARNESS_STEP);
        std::vector<int> vecSounds;
        for (const auto& roSound : m_oRecorder.m_vecSounds)
            vecSounds.push_back(roSound.first);
        return vecSounds;
    }

    CFixtureGame m_oGame;
    GM2_CGameManager_Common m_oCommon;
    CTestCourse m_oCourse;
    std::unique_ptr<CCommentaryRace> m_poRace;
    std::unique_ptr<IRS2_CSoundEvents> m_poSounds;
    CSoundRecorder m_oRecorder;
};

} // namespace

// Half way, two thirds, and 1500, 1000 and 500 units out: one mark per tick at most, the
// earlier marks first, each once.
TEST_F(CommentaryTest, TheDistanceMarksComeOnePerTickInTheirOrder)
{
    const struct
    {
        const char* m_szWhere;
        float m_fPercent; // or, when 0, K
        float m_fK;
        std::vector<int> m_vecSounds;
    } aoCases[] = {
        {"before half way", 45.0f, 0.0f, {}},
        {"past half way", 55.0f, 0.0f, {71}},
        {"past two thirds", 70.0f, 0.0f, {71, 70}},
        {"1200 out", 0.0f, 12.0f, {71, 70, 69}},
        {"900 out", 0.0f, 9.0f, {71, 70, 69, 68}},
        {"400 out", 0.0f, 4.0f, {71, 70, 69, 68, 67}},
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vMake(eAIRuleType_Stage_Hill);
        m_fn_vPlaceField(roCase.m_fPercent > 0.0f ? s_fn_fAtPercent(roCase.m_fPercent) : s_fn_fAtK(roCase.m_fK));
        std::vector<int> vecSounds;
        for (int iTick = 0; iTick < 8; ++iTick)
        {
            const std::vector<int> vecTick = m_fn_vecTick(1);
            EXPECT_LE(vecTick.size(), 1u) << roCase.m_szWhere << ", tick " << iTick;
            vecSounds.insert(vecSounds.end(), vecTick.begin(), vecTick.end());
        }
        EXPECT_EQ(vecSounds, roCase.m_vecSounds) << roCase.m_szWhere;
    }
}

// On a flat stage the marks 2000 and 800 units out are told only while the main group leads
// the race; they take the place of the other gap remarks of that tick, and come once.
TEST_F(CommentaryTest, TheFlatStageMarksNeedTheMainGroupInFront)
{
    const struct
    {
        const char* m_szWhere;
        int m_iRuleType;
        float m_fK;
        int m_iBreakaway;
        std::vector<int> m_vecSounds;
    } aoCases[] = {
        {"flat, 2000 out, one bunch", eAIRuleType_Stage_Flat, 20.0f, 0, {71, 28, 70}},
        {"flat, 800 out, one bunch", eAIRuleType_Stage_Flat, 8.0f, 0, {71, 29, 70, 69, 68}},
        {"hilly, 2000 out", eAIRuleType_Stage_Hill, 20.0f, 0, {71, 70}},
        {"flat, 2000 out, a breakaway ahead", eAIRuleType_Stage_Flat, 20.0f, 4, {71, 70}},
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vMake(roCase.m_iRuleType);
        m_fn_vPlaceField(s_fn_fAtK(roCase.m_fK), roCase.m_iBreakaway);
        ASSERT_EQ(m_fn_roManager().m_fn_iGetNumGroups() > 1, roCase.m_iBreakaway > 0) << roCase.m_szWhere;
        EXPECT_EQ(m_fn_vecTick(8), roCase.m_vecSounds) << roCase.m_szWhere;
    }
}

// Rain or snow is remarked on once the head has ridden 8 % of the race, once.
TEST_F(CommentaryTest, RainOrSnowIsRemarkedOnceTheRaceIsUnderWay)
{
    const struct
    {
        int m_iWeather;
        float m_fPercent;
        std::vector<int> m_vecSounds;
    } aoCases[] = {
        {4, 9.0f, {77}},
        {5, 9.0f, {77}},
        {4, 7.0f, {}},
        {1, 9.0f, {}},
        {3, 9.0f, {}},
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vMake(eAIRuleType_Stage_Hill, roCase.m_iWeather);
        m_fn_vPlaceField(s_fn_fAtPercent(roCase.m_fPercent));
        EXPECT_EQ(m_fn_vecTick(5), roCase.m_vecSounds) << roCase.m_iWeather << " at " << roCase.m_fPercent;
    }
}

// Once the main group's last rider is over the line the finish is remarked on, once; the
// unforced remarks have stopped with the head's finish.
TEST_F(CommentaryTest, TheMainGroupsFinishIsRemarkedOnceAndAloneAfterTheLine)
{
    m_fn_vMake(eAIRuleType_Stage_Flat);
    m_fn_vPlaceField(IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() + 30.0f);
    EXPECT_EQ(m_fn_vecTick(5), std::vector<int>{94});

    // Only the head over the line: nothing at all.
    m_fn_vMake(eAIRuleType_Stage_Flat);
    m_fn_vPlaceField(IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() + 5.0f);
    EXPECT_EQ(m_fn_vecTick(5), std::vector<int>{});
}
