// The tactics' property store: unset slots warn once and read zero, the three kinds of a
// property are set apart, and the race-wide leader bit fields.
#include "RaceHarness.h"

#include "race/server/field/PropertyManager.h"

#include <gtest/gtest.h>

TEST(PropertyManager, AnUnsetSlotWarnsOnceAndReadsZero)
{
    CRaceReports oReports;
    IRS2_CPropertyManager oStore;
    EXPECT_EQ(oStore.m_fn_fGetProperty(ePropertyType_InactionTime), 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("value was not initialized"), 1u);
    EXPECT_EQ(oStore.m_fn_fGetProperty(ePropertyType_InactionTime), 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("value was not initialized"), 1u);
    EXPECT_EQ(oStore.m_fn_uiGetSetFlags(ePropertyType_InactionTime), IRS2_CPropertyManager::s_uiFloatSet);

    EXPECT_EQ(oStore.m_fn_iGetProperty(ePropertyType_DontFollow), 0);
    EXPECT_EQ(oStore.m_fn_poGetCyclistProperty(ePropertyType_Pilote), nullptr);
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("value was not initialized"), 3u);
}

TEST(PropertyManager, EachKindHasItsOwnSlotAndFlag)
{
    CRaceReports oReports;
    IRS2_CPropertyManager oStore;
    oStore.m_fn_vSetProperty(ePropertyType_BorduringTeam, 7);
    EXPECT_EQ(oStore.m_fn_uiGetSetFlags(ePropertyType_BorduringTeam), IRS2_CPropertyManager::s_uiIntSet);
    EXPECT_EQ(oStore.m_fn_iGetProperty(ePropertyType_BorduringTeam), 7);
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("value was not initialized"), 0u);
    // The float of the same property was never written.
    EXPECT_EQ(oStore.m_fn_fGetProperty(ePropertyType_BorduringTeam), 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("value was not initialized"), 1u);

    oStore.m_fn_vSetProperty(ePropertyType_GroupPercentageLock, -1.0f);
    EXPECT_EQ(oStore.m_fn_fGetProperty(ePropertyType_GroupPercentageLock), -1.0f);
    // None is a valid rider value: it reads back without a report.
    oStore.m_fn_vSetProperty(ePropertyType_ProtectedCyclist, nullptr);
    EXPECT_EQ(oStore.m_fn_poGetCyclistProperty(ePropertyType_ProtectedCyclist), nullptr);
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("value was not initialized"), 1u);
}

TEST(PropertyManager, LeaderBitsAreSharedWithTheRidersMask)
{
    IRS2_CPropertyManager oRace;
    oRace.m_fn_vSetProperty(ePropertyType_LeadersBitField, 9); // leader types 0 and 3
    const int iLeaders = oRace.m_fn_iGetProperty(ePropertyType_LeadersBitField);
    EXPECT_NE(iLeaders & 8, 0);
    EXPECT_EQ(iLeaders & 1024, 0);
}

TEST(PropertyManager, ATypeOutsideTheStoreIsRefused)
{
    CRaceReports oReports;
    IRS2_CPropertyManager oStore;
    oStore.m_fn_vSetProperty(static_cast<ePropertyType>(25), 4);
    EXPECT_EQ(oStore.m_fn_iGetProperty(static_cast<ePropertyType>(-1)), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("property type"), 2u);
}
