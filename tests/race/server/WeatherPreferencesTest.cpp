// The computer's riders' feelings of the day, drawn when the road race is built, on the
// profiles world (20 teams of 8 riders): every rider is given the same weather likes, country,
// form and fighting spirit, and the on-fire sensations the field is dealt are counted.
#include "RaceHarness.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "race/server/field/NormalCyclistManager.h"
#include "race/server/kinds/NormalRace.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int STAGE_WEATHER = 2;
constexpr int OTHER_WEATHER = 3;

// The game's answers the feelings read: one form for every rider, and each characteristic as
// the database holds it (no training yield).
class CFormAnswer
{
public:
    explicit CFormAnswer(float _fForm) : m_fForm(_fForm)
    {
        m_oFormSlot.m_fn_vSetDelegate(this, &CFormAnswer::m_fn_fAnswerForm);
        Reg_fnConnect(GetForme(), &m_oFormSlot);
        m_oCaracSlot.m_fn_vSetDelegate(this, &CFormAnswer::m_fn_fAnswerCarac);
        Reg_fnConnect(fn_poEvent_GetEffectiveCarac(), &m_oCaracSlot);
    }

private:
    float m_fn_fAnswerForm(int) { return m_fForm; }
    float m_fn_fAnswerCarac(float _fCarac, float) { return _fCarac; }
    float m_fForm;
    Reg_CSlot<float(int)> m_oFormSlot;
    Reg_CSlot<float(float, float)> m_oCaracSlot;
};

// One set of the riders' feelings about the race.
struct SFeelings
{
    const char* m_szWho;
    bool m_bLikesWeather;
    bool m_bHatesWeather;
    bool m_bHomeRace;
    float m_fForm;
    float m_fBaroudeur;
};

// What the field is dealt: the sensations of each computer rider.
struct SDeal
{
    std::vector<int> m_vecSensations;
    int m_iMost = 0;
    float m_fMean = 0.0f;
};

class WeatherPreferencesTest : public ::testing::Test
{
protected:
    WeatherPreferencesTest() : m_oGame(RACE_FIELD_DB) {}

    // Gives every rider the feelings, then builds the race of stage 1.
    SDeal m_fn_oDeal(const SFeelings& _roFeelings)
    {
        DBS_CDatabaseData& roDatabase = m_oGame.m_fn_roGetDatabase();
        roDatabase.Join(STA_stage_fkIDweather)->iSet(EROW_Key, 1, STAGE_WEATHER);
        const int iRace = roDatabase.Join(STA_stage_fkIDrace)->iGet(EROW_Key, 1);
        const int iRaceCountry = roDatabase.Join(STA_race_fkIDcountry)->iGet(EROW_Key, iRace);
        DBS_CAccessor* poRiders = roDatabase.Join(DYN_cyclist_fkIDcountry);
        for (int i = 0; i < poRiders->GetNumRows(); ++i)
        {
            const int iRider = poRiders->GetRow(i, EROW_Index, EROW_Key);
            poRiders->iSet(EROW_Key, iRider, _roFeelings.m_bHomeRace ? iRaceCountry : iRaceCountry + 1);
            roDatabase.Join(DYN_cyclist_charac_f_baroudeur)->fSet(EROW_Key, iRider, _roFeelings.m_fBaroudeur);
            const struct
            {
                int m_iColumn;
                bool m_bHolds;
            } aoLists[] = {{DYN_cyclist_gene_li_weather_liked, _roFeelings.m_bLikesWeather},
                           {DYN_cyclist_gene_li_weather_hated, _roFeelings.m_bHatesWeather}};
            for (const auto& roList : aoLists)
            {
                DBS_CAccessor* poList = roDatabase.Join(roList.m_iColumn);
                poList->SetListSize(EROW_Key, iRider, 2);
                poList->iListSet(EROW_Key, iRider, 0, OTHER_WEATHER);
                poList->iListSet(EROW_Key, iRider, 1, roList.m_bHolds ? STAGE_WEATHER : OTHER_WEATHER);
            }
            for (const int iColumn : {DYN_cyclist_gene_li_temperature_liked, DYN_cyclist_gene_li_temperature_hated})
                roDatabase.Join(iColumn)->SetListSize(EROW_Key, iRider, 0);
        }
        CFormAnswer oForm(_roFeelings.m_fForm);
        m_oCourse = fnBuildCourse(fnTestRoute(3000.0f));
        // The same draws on every run: the bounds below hold for the field's draws, not for
        // every possible field.
        fn_poGetRandom()->m_fn_vSetSeed(7);
        m_poRace = std::make_unique<IRS2_CNormalRace>(fnRaceArguments(1, m_oCourse));
        IRS2_CNormalCyclistManager& roManager = m_poRace->m_fn_roGetNormalCyclistManager();
        SDeal oDeal;
        for (int i = 0; i < roManager.m_fn_iGetNumCyclists(); ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = roManager.m_fn_poGetManagedCyclist(i);
            if (!poCyclist->m_fn_roGetOrderControllers().m_fn_bIsComputerControlled())
                continue;
            oDeal.m_vecSensations.push_back(poCyclist->m_fn_iGetNumSensations());
            oDeal.m_iMost = std::max(oDeal.m_iMost, poCyclist->m_fn_iGetNumSensations());
            oDeal.m_fMean += static_cast<float>(poCyclist->m_fn_iGetNumSensations());
        }
        if (!oDeal.m_vecSensations.empty())
            oDeal.m_fMean /= static_cast<float>(oDeal.m_vecSensations.size());
        return oDeal;
    }

    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    std::unique_ptr<IRS2_CNormalRace> m_poRace;
};

} // namespace

// The chance of the three first draws adds the home race, the weather, the form and the
// fighting spirit (up to 90 %); the second chance, drawn once for each form step past 30, 45,
// 60 and 90, grows with the fighting spirit alone (nothing at 50, 90 % from 85).
TEST_F(WeatherPreferencesTest, TheFieldIsDealtSensationsByItsFeelingsAboutTheRace)
{
    const struct
    {
        SFeelings m_oFeelings;
        int m_iMost;
        float m_fLowMean;
        float m_fHighMean;
    } aoCases[] = {
        // -20 for the weather: no chance at all, and no second chance without fighting spirit.
        {{"hates the weather, out of form", false, true, false, 10.0f, 50.0f}, 0, 0.0f, 0.0f},
        // A form past 90 gives four second draws, but at 50 they never come off; the first
        // three at 40 - 20 = 20 %.
        {{"in top form, hates the weather, no fighter", false, true, false, 95.0f, 50.0f}, 3, 0.2f, 1.2f},
        // 10 + 5 + 40 + 35 = 90 % for the first three, 90 % for the four second draws.
        {{"a fighter in top form at home in his weather", true, false, true, 95.0f, 85.0f}, 7, 5.5f, 7.0f},
        // A form of exactly 90 passes 75 but not 90: 25 % and three second draws at 90 %
        // (10 + 25 + 35 = 70 % for the first three).
        {{"a fighter in a form of 90 at home", false, false, true, 90.0f, 85.0f}, 6, 3.9f, 5.1f},
    };
    for (const auto& roCase : aoCases)
    {
        const SDeal oDeal = m_fn_oDeal(roCase.m_oFeelings);
        ASSERT_GT(oDeal.m_vecSensations.size(), 100u) << roCase.m_oFeelings.m_szWho;
        EXPECT_LE(oDeal.m_iMost, roCase.m_iMost) << roCase.m_oFeelings.m_szWho;
        EXPECT_GE(oDeal.m_fMean, roCase.m_fLowMean) << roCase.m_oFeelings.m_szWho;
        EXPECT_LE(oDeal.m_fMean, roCase.m_fHighMean) << roCase.m_oFeelings.m_szWho;
    }
}

// A rider who both likes and hates the stage's weather is reported, and counts as liking it.
TEST_F(WeatherPreferencesTest, ARiderWhoLikesAndHatesTheWeatherIsReportedAndCountsAsLikingIt)
{
    CRaceReports oReports;
    // 10, +5 for the weather, +35 for the fighting spirit: 50 % for each of three draws.
    const SDeal oDeal = m_fn_oDeal({"likes and hates the weather", true, true, false, 10.0f, 85.0f});
    EXPECT_EQ(oReports.m_fn_uiCount("invalid weathers for cyclit"), oDeal.m_vecSensations.size());
    EXPECT_LE(oDeal.m_iMost, 3);
    EXPECT_GT(oDeal.m_fMean, 1.2f);
    EXPECT_LT(oDeal.m_fMean, 1.8f);
}
