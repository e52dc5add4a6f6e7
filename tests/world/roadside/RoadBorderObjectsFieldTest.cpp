// The objects field: rows of a strip, the staggered spots of a slice and the order they come in,
// the density that keeps them, the line zone of a finish and slices that do not lie on the border.
#include "BorderRoadFixture.h"

#include "world/roadside/RoadBorderObjectsField.h"

#include <cmath>

namespace {

// A spot a field yielded, with the row it stood in.
struct FieldSpot
{
    unsigned m_uiRow;
    Scene_CPoint3 m_oPosition;
    float m_fParameter;
    float m_fLateralOffset;
};

// Every spot the field yields from where it stands, the line zone given as fractions.
std::vector<FieldSpot> fnFieldSpots(RoadBorderObjectsField& _roField, float _fZoneStart = 0.0f, float _fZoneEnd = 0.0f)
{
    std::vector<FieldSpot> vecSpots;
    FieldSpot oSpot{};
    Scene_CMatrix3 oRotation;
    while (_roField.GetNextCoord(oSpot.m_oPosition, oRotation, oSpot.m_fParameter, oSpot.m_fLateralOffset, _fZoneStart, _fZoneEnd))
    {
        oSpot.m_uiRow = _roField.GetRow();
        vecSpots.push_back(oSpot);
    }
    return vecSpots;
}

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
    const std::vector<FieldSpot> vecSpots = fnFieldSpots(oField);
    for (const FieldSpot& roSpot : vecSpots)
    {
        // Row 0 stands at the row offset, row 1 a row spacing further, shaken by at most the
        // noise radius (the object's space: 0 here); left of a road along +x is +y.
        const float fLateral = 1.0f + static_cast<float>(roSpot.m_uiRow) * oField.GetRowSpacing();
        EXPECT_NEAR(roSpot.m_oPosition.y, BorderTestRoad::s_fHalfWidth + fLateral, 1e-3f);
        EXPECT_NEAR(roSpot.m_fLateralOffset, fLateral, 1e-4f);
    }
    ASSERT_EQ(vecSpots.size(), 4u);
    const unsigned auiRows[] = {0, 0, 1, 1};
    const float afAlong[] = {23.0f, 26.0f, 21.5f, 24.5f};
    for (std::size_t i = 0; i < vecSpots.size(); ++i)
    {
        EXPECT_EQ(vecSpots[i].m_uiRow, auiRows[i]) << i;
        EXPECT_NEAR(fnAlong(vecSpots[i].m_fParameter), afAlong[i], 0.05f) << i;
    }
}

TEST_F(RoadBorderObjectsFieldTest, WithoutDensityOnlyADrawOfZeroKeepsASpot)
{
    RoadBorderObjectsField oField;
    m_oData.m_fDensityFactor = 0.0f;
    ASSERT_TRUE(m_fn_bInit(oField, 1.0f, 5.0f, 3.0f));
    ASSERT_TRUE(oField.PreCompute(0.0f, 50.0f));
    oField.PrepareRows();
    EXPECT_EQ(oField.ComputeDensity(), 0.0f);
    EXPECT_TRUE(fnFieldSpots(oField).empty());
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
        int iInside = 0;
        for (const FieldSpot& roSpot : fnFieldSpots(oField, 0.4f, 0.6f))
        {
            const bool bInside = roSpot.m_fParameter > 0.4f && roSpot.m_fParameter < 0.6f;
            iInside += bInside ? 1 : 0;
            EXPECT_NEAR(roSpot.m_fLateralOffset, (bInside ? 0.5f : 1.0f) + static_cast<float>(roSpot.m_uiRow) * oField.GetRowSpacing(), 1e-4f);
            // Away from the road on the field's side: +y on side 1, -y on side 2.
            EXPECT_GT(iSide == 1 ? roSpot.m_oPosition.y : -roSpot.m_oPosition.y, BorderTestRoad::s_fHalfWidth);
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
    EXPECT_TRUE(fnFieldSpots(oUnprepared).empty());
    EXPECT_EQ(oLog.m_fn_uiCount("PreCompute() must be called before"), 4u);
}

TEST_F(RoadBorderObjectsFieldTest, AnIntersectionFieldStandsAtTheCrossingsHeight)
{
    RoadBorderObjectsField oField;
    m_oData.m_fDensityFactor = 100.0f;
    m_oObject = fnBorderTestObject("crowd", RoadBorderObject::ePlacement_Audience, 4.0f, 2.0f);
    m_oObject.m_fDensity = 100.0f;
    ASSERT_TRUE(oField.InitForIntersection(&m_oData, m_oObject, 100.0f, m_oRoad.m_poLeft.get(), 12.5f, 1));
    ASSERT_TRUE(oField.PreCompute(0.0f, 25.0f));
    oField.PrepareRows();
    const std::vector<FieldSpot> vecSpots = fnFieldSpots(oField);
    for (const FieldSpot& roSpot : vecSpots)
    {
        EXPECT_FLOAT_EQ(roSpot.m_oPosition.z, 12.5f);
        EXPECT_LT(roSpot.m_fParameter, 0.25f + 1e-3f);
    }
    // Two rows: 12 spots less the first of row 0, and 11 in row 1.
    EXPECT_EQ(vecSpots.size(), 11u + 11u);
}
