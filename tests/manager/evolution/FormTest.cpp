// The form rules (a stage's wear, the daily recovery) and the recuperation state.
#include "manager/results/Process_ComputeRecup.h"
#include "manager/results/Process_FormeRaceSeason.h"

#include <gtest/gtest.h>

TEST(FormeRaceSeason, AStageWearsTheFormByItsEffort)
{
    const struct
    {
        float m_fForm;
        float m_fEffort;
        float m_fAfter;
    } aCases[] = {
        {80.0f, 0.0f, 80.0f},  {80.0f, -5.0f, 80.0f}, {80.0f, 10.0f, 77.8f}, {80.0f, 20.0f, 77.8f},
        {80.0f, 60.0f, 76.8f}, {80.0f, 100.0f, 75.8f}, {80.0f, 300.0f, 75.8f}, {1.0f, 100.0f, 0.0f},
    };
    for (const auto& roCase : aCases)
        EXPECT_NEAR(GM2_fnFormAfterStage(roCase.m_fForm, roCase.m_fEffort), roCase.m_fAfter, 1e-4f)
            << roCase.m_fForm << " " << roCase.m_fEffort;
}

TEST(FormeRaceSeason, TheFormReturnsDayByDayAtASpeedOfTheReserve)
{
    const struct
    {
        float m_fForm;
        float m_fReserve;
        int m_iDays;
        float m_fAfter;
    } aCases[] = {
        {10.0f, 50.0f, 1, 11.0f}, {15.0f, 40.0f, 1, 16.0f}, {100.0f, 50.0f, 1, 100.0f}, {99.9f, 50.0f, 1, 100.0f},
        {10.0f, 0.0f, 1, 10.2f},  {10.0f, 20.0f, 1, 10.6f}, {10.0f, 50.0f, 3, 13.0f},   {10.0f, -10.0f, 1, 10.2f},
    };
    for (const auto& roCase : aCases)
        EXPECT_NEAR(GM2_fnFormAfterDays(roCase.m_fForm, roCase.m_fReserve, roCase.m_iDays), roCase.m_fAfter, 1e-4f)
            << roCase.m_fForm << " " << roCase.m_fReserve << " " << roCase.m_iDays;
    // At form 100 the recovery is 0.3 a day: seen just below the cap.
    EXPECT_NEAR(GM2_fnFormAfterDays(99.0f, 50.0f, 1) - 99.0f, 1.0f - 0.7f * 84.0f / 85.0f, 1e-4f);
}

TEST(ComputeRecup, TheEffortSumAndTheFormGiveTheState)
{
    const struct
    {
        float m_fScore;
        float m_fForm;
        int m_iStage;
        float m_fLast;
        float m_fPrevious;
        float m_fAccumulated;
        int m_iState;
    } aCases[] = {
        // No accumulated effort: the sum is 0, only the form counts.
        {50.0f, 10.0f, 3, 90.0f, 90.0f, 0.0f, 4},
        {50.0f, 20.0f, 3, 90.0f, 90.0f, 0.0f, 7},
        {50.0f, 50.0f, 3, 90.0f, 90.0f, 0.0f, 2},
        {50.0f, 60.0f, 3, 90.0f, 90.0f, 0.0f, 1},
        {50.0f, 95.0f, 3, 90.0f, 90.0f, 0.0f, 1},
        // 450 accumulated: sum 4.5 stays in the first band; above it the second.
        {50.0f, 70.0f, -1, 0.0f, 0.0f, 450.0f, 1},
        {50.0f, 70.0f, -1, 0.0f, 0.0f, 460.0f, 2},
        // The first stage adds 0.57 at a score of 50 and less, 0.19 from 90.
        {50.0f, 70.0f, 1, 0.0f, 0.0f, 400.0f, 2},
        {90.0f, 70.0f, 1, 0.0f, 0.0f, 400.0f, 1},
        // Last and previous efforts: 100 / 100 + 60 / 15 + 60 / 30 = 7, the second band.
        {50.0f, 70.0f, 0, 60.0f, 60.0f, 100.0f, 2},
        // A heavy sum reaches the last bands; the form moves it further, within the table.
        {50.0f, 70.0f, 0, 0.0f, 0.0f, 3000.0f, 6},
        {50.0f, 70.0f, 0, 0.0f, 0.0f, 50000.0f, 6},
        {50.0f, 95.0f, 0, 0.0f, 0.0f, 3000.0f, 5},
    };
    for (const auto& roCase : aCases)
        EXPECT_EQ(GM2_CGameProcess_ComputeRecup::m_fn_iRecupState(roCase.m_fScore, roCase.m_fForm, roCase.m_iStage,
                                                                   roCase.m_fLast, roCase.m_fPrevious,
                                                                   roCase.m_fAccumulated),
                  roCase.m_iState)
            << roCase.m_fScore << " " << roCase.m_fForm << " " << roCase.m_iStage << " " << roCase.m_fAccumulated;
}
