// The objects field: rows of a strip, the staggered spots of a slice and the order they come in,
// the density that keeps them, the line zone of a finish and slices that do not lie on the border.
#include "BorderRoadFixture.h"

#include "world/roadside/RoadBorderObjectsField.h"

#include <cmath>

namespace {

class RoadBorderObjectsFieldTest : public ::testing::Test
{
protected:
    void SetUp() override { RoadBorderObjectsField_InitRandom(); }
    void TearDown() override { RoadBorderObjectsField_ReleaseRandom(); }

    // A field of that spacing and depth along the left border of a straight 100 long.
    bool m_fn_bInit(RoadBorderObjectsField& _roField, float _fSpacing, float _fDepth, float _fDensity = 1.0f, int _iSide = 1)
    {
        m_oObject = fnBorderTestObject("crowd", RoadBorderObject::ePlacement_Audience, _fDepth, _fSpacing);
        m_oObject.m_fDensity = _fDensity;
        m_oObject.m_fBorderOffset = 1.0f;
        return _roField.InitForRoad(&m_oData, m_oObject, 100.0f, m_oRoad.m_poCentre.get(),
                                    (_iSide == 1 ? m_oRoad.m_poLeft : m_oRoad.m_poRight).get(), m_oRoad.m_poProfile.get(), _iSide);
    }

    BorderTestRoad m_oRoad{fnBorderTestStraight(100.0f)};
    RoadBorderData m_oData;
    RoadBorderObject m_oObject;
};

} // namespace

TEST_F(RoadBorderObjectsFieldTest, TheStripHoldsRowsOfThreeQuartersSpacing)
{
    RoadBorderObjectsField oField;
    ASSERT_TRUE(m_fn_bInit(oField, 2.0f, 10.0f));
    EXPECT_NEAR(oField.GetRowSpacing(), 1.732f, 1e-3f);
    EXPECT_EQ(oField.GetRowCount(), 5u);
}

TEST_F(RoadBorderObjectsFieldTest, ASliceStaggersItsSpotsAndSkipsTheFirstOfRowZero)
{
    RoadBorderObjectsField oField;
    // Density factor high enough that every spot is kept.
    m_oData.m_fDensityFactor = 100.0f;
    ASSERT_TRUE(m_fn_bInit(oField, 3.0f, 3.0f, 100.0f));
    ASSERT_EQ(oField.GetRowCount(), 1u);
    oField.SetRowCount(2);
    ASSERT_TRUE(oField.PreCompute(20.0f, 30.0f));
    oField.PrepareRows();
    const float fLength = oField.GetBorderLength();
    const auto fnAlong = [&](float _fParameter) { return m_oRoad.m_poLeft->GetPoint(_fParameter).x; };
    ASSERT_EQ(oField.GetFirstRow().size(), 3u);
    ASSERT_EQ(oField.GetSecondRow().size(), 2u);
    const float afFirst[] = {20.0f, 23.0f, 26.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(fnAlong(oField.GetFirstRow()[i]), afFirst[i] * 100.0f / fLength, 0.05f) << i;
    EXPECT_NEAR(fnAlong(oField.GetSecondRow()[0]), 21.5f, 0.05f);
    EXPECT_NEAR(fnAlong(oField.GetSecondRow()[1]), 24.5f, 0.05f);

    // Row 0 yields +3 and +6, row 1 its two spots and no third.
    std::vector<std::pair<unsigned, float>> vecSpots;
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    float t = 0.0f;
    float o = 0.0f;
    while (oField.GetNextCoord(oPosition, oRotation, t, o, 0.0f, 0.0f))
    {
        vecSpots.emplace_back(oField.GetRow(), fnAlong(t));
        // Row 0 stands at the row offset, row 1 a row spacing further, shaken by at most the
        // noise radius (the object's space: 0 here); left of a road along +x is +y.
        EXPECT_NEAR(oPosition.y, BorderTestRoad::s_fHalfWidth + 1.0f + static_cast<float>(oField.GetRow()) * oField.GetRowSpacing(), 1e-3f);
        EXPECT_NEAR(o, 1.0f + static_cast<float>(oField.GetRow()) * oField.GetRowSpacing(), 1e-4f);
    }
    ASSERT_EQ(vecSpots.size(), 4u);
    EXPECT_EQ(vecSpots[0].first, 0u);
    EXPECT_NEAR(vecSpots[0].second, 23.0f, 0.05f);
    EXPECT_NEAR(vecSpots[1].second, 26.0f, 0.05f);
    EXPECT_EQ(vecSpots[2].first, 1u);
    EXPECT_NEAR(vecSpots[2].second, 21.5f, 0.05f);
    EXPECT_NEAR(vecSpots[3].second, 24.5f, 0.05f);
}

TEST_F(RoadBorderObjectsFieldTest, WithoutDensityOnlyADrawOfZeroKeepsASpot)
{
    RoadBorderObjectsField oField;
    m_oData.m_fDensityFactor = 0.0f;
    ASSERT_TRUE(m_fn_bInit(oField, 1.0f, 5.0f, 3.0f));
    ASSERT_TRUE(oField.PreCompute(0.0f, 50.0f));
    oField.PrepareRows();
    EXPECT_EQ(oField.ComputeDensity(), 0.0f);
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    float t = 0.0f;
    float o = 0.0f;
    int iKept = 0;
    while (oField.GetNextCoord(oPosition, oRotation, t, o, 0.0f, 0.0f))
        ++iKept;
    EXPECT_EQ(iKept, 0);
}

TEST_F(RoadBorderObjectsFieldTest, InsideTheFinishZoneTheFirstRowStandsHalfAUnitFromTheLine)
{
    for (const int iSide : {1, 2})
    {
        RoadBorderObjectsField oField;
        m_oData.m_fDensityFactor = 100.0f;
        ASSERT_TRUE(m_fn_bInit(oField, 2.0f, 4.0f, 100.0f, iSide));
        ASSERT_TRUE(oField.PreCompute(30.0f, 70.0f));
        oField.PrepareRows();
        Scene_CPoint3 oPosition;
        Scene_CMatrix3 oRotation;
        float t = 0.0f;
        float o = 0.0f;
        int iInside = 0;
        while (oField.GetNextCoord(oPosition, oRotation, t, o, 0.4f, 0.6f))
        {
            const bool bInside = t > 0.4f && t < 0.6f;
            iInside += bInside ? 1 : 0;
            EXPECT_NEAR(o, (bInside ? 0.5f : 1.0f) + static_cast<float>(oField.GetRow()) * oField.GetRowSpacing(), 1e-4f);
            // Away from the road on the field's side: +y on side 1, -y on side 2.
            EXPECT_GT(iSide == 1 ? oPosition.y : -oPosition.y, BorderTestRoad::s_fHalfWidth);
        }
        EXPECT_GT(iInside, 5);
    }
}

TEST_F(RoadBorderObjectsFieldTest, SlicesOffTheBorderAreRefused)
{
    RoadBorderObjectsField oField;
    ASSERT_TRUE(m_fn_bInit(oField, 2.0f, 4.0f));
    const float fLength = oField.GetBorderLength();
    struct SCase
    {
        float m_fBegin;
        float m_fEnd;
        bool m_bReported;
    };
    const SCase aoCases[] = {{10.0f, 10.0f, true}, {20.0f, 10.0f, true}, {-1.0f, 10.0f, false}, {fLength, fLength + 5.0f, false},
                             {10.0f, fLength + 1.0f, false}};
    for (const SCase& roCase : aoCases)
    {
        const LogCapture oLog;
        EXPECT_FALSE(oField.PreCompute(roCase.m_fBegin, roCase.m_fEnd)) << roCase.m_fBegin;
        EXPECT_EQ(oLog.m_fn_bContains("Border object error : Unvalid section for objects field."), roCase.m_bReported) << roCase.m_fBegin;
    }
    // Spots asked before the rows are prepared are reported, once per missing list.
    RoadBorderObjectsField oUnprepared;
    ASSERT_TRUE(m_fn_bInit(oUnprepared, 2.0f, 4.0f));
    const LogCapture oLog;
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    float t = 0.0f;
    float o = 0.0f;
    EXPECT_FALSE(oUnprepared.GetNextCoord(oPosition, oRotation, t, o, 0.0f, 0.0f));
    EXPECT_EQ(oLog.m_fn_uiCount("PreCompute() must be called before"), 4u);
}
