// The modellers' base: the data accessor's domain and its refusals, the grid buffers and the
// conversions between world and grid coordinates.
#include "../LandscapeTestSupport.h"
#include "world/landscape/Modeller/LandscapeModeller.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The smallest modeller that can be run: it leaves the heights alone and counts the runs that got
// past CheckData, so a test can tell a refused Model() from one that went through.
class FlatModeller : public LandscapeModeller
{
public:
    void Model() override
    {
        if (!CheckData())
            return;
        // Clearing comes after the check, since it works on the state buffer that SetData makes.
        ClearComputeStates();
        ++m_iRuns;
    }
    int m_iRuns = 0;
};

struct Grid
{
    std::vector<float> m_vecHeights;
    std::vector<int> m_vecStates;
    // The states take their size from m_vecHeights, which works because members are initialised in
    // the order they are declared. Keep the heights first.
    Grid(int _iX, int _iY) : m_vecHeights(static_cast<std::size_t>(_iX * _iY), 0.0f), m_vecStates(m_vecHeights.size(), LCS_NONE) {}
};

} // namespace

TEST(DataAccessor, ReadsAndWritesTheDomainRelativeToItsOriginInTheGridLayout)
{
    Grid oGrid(5, 4);
    DataAccessor oAccessor(oGrid.m_vecHeights.data(), oGrid.m_vecStates.data(), 5, 4);
    EXPECT_EQ(oAccessor.GetSizeX(), 5);
    EXPECT_EQ(oAccessor.GetSizeY(), 4);
    // The domain ends exactly on the grid's far edges, 2 + 3 = 5 and 1 + 3 = 4, the largest one
    // allowed from this origin.
    ASSERT_TRUE(oAccessor.SetDomain(2, 1, 3, 3));
    oAccessor.SetHeight(1, 2, 7.0f);
    oAccessor.AddHeight(1, 2, 0.5f);
    // (1 + 2) x 4 + 1 + 2.
    EXPECT_EQ(oGrid.m_vecHeights[15], 7.5f);
    EXPECT_EQ(oAccessor.GetHeight(1, 2), 7.5f);

    oAccessor.SetComputeState(1, 2, LCS_DONE);
    EXPECT_EQ(oGrid.m_vecStates[15], LCS_DONE);
    // The vertex is LCS_DONE, so the write is dropped and 7.5 stays.
    oAccessor.SetHeightIfNotComputed(1, 2, 1.0f);
    EXPECT_EQ(oAccessor.GetHeight(1, 2), 7.5f);
    // The write goes through but does not mark the vertex as computed; a caller who wants it kept
    // has to set the state as well.
    oAccessor.SetHeightIfNotComputed(0, 0, 3.0f);
    EXPECT_EQ(oAccessor.GetHeight(0, 0), 3.0f);
    EXPECT_EQ(oAccessor.GetComputeState(0, 0), LCS_NONE);
}

TEST(DataAccessor, CoordinatesOutsideTheDomainChangeNothingAndReadZero)
{
    Grid oGrid(4, 4);
    DataAccessor oAccessor(oGrid.m_vecHeights.data(), oGrid.m_vecStates.data(), 4, 4);
    const struct
    {
        int m_iX;
        int m_iY;
    } aoCases[] = {{4, 0}, {0, -1}, {-1, 2}, {2, 4}};
    for (const auto& roCase : aoCases)
    {
        // A new collector for each case, so that a message raised by an earlier one cannot satisfy
        // this check.
        LandscapeReports oReports;
        oAccessor.SetHeight(roCase.m_iX, roCase.m_iY, 5.0f);
        oAccessor.AddHeight(roCase.m_iX, roCase.m_iY, 5.0f);
        oAccessor.SetComputeState(roCase.m_iX, roCase.m_iY, LCS_DONE);
        oAccessor.SetHeightIfNotComputed(roCase.m_iX, roCase.m_iY, 5.0f);
        EXPECT_EQ(oAccessor.GetHeight(roCase.m_iX, roCase.m_iY), 0.0f);
        // The literal is split after \xe9 because a hex escape takes in as many hex digits as
        // follow, and the next letter, e, is one.
        EXPECT_TRUE(oReports.m_fn_bRaised("Mauvaises coordonn\xe9" "es de heightmap")) << roCase.m_iX << "," << roCase.m_iY;
    }
    for (float fHeight : oGrid.m_vecHeights)
        EXPECT_EQ(fHeight, 0.0f);
    for (int iState : oGrid.m_vecStates)
        EXPECT_EQ(iState, LCS_NONE);
}

TEST(DataAccessor, ADomainReachingOutOfTheGridIsRefusedAndTheOldOneKept)
{
    Grid oGrid(4, 4);
    DataAccessor oAccessor(oGrid.m_vecHeights.data(), oGrid.m_vecStates.data(), 4, 4);
    ASSERT_TRUE(oAccessor.SetDomain(1, 1, 2, 2));
    // In turn: too far along x (3 + 2 > 4), too far along y (2 + 3 > 4), a negative origin, and a
    // negative size.
    const int aaiBad[][4] = {{3, 0, 2, 1}, {0, 2, 1, 3}, {-1, 0, 2, 2}, {0, 0, -1, 2}};
    for (const auto& raiDomain : aaiBad)
    {
        LandscapeReports oReports;
        EXPECT_FALSE(oAccessor.SetDomain(raiDomain[0], raiDomain[1], raiDomain[2], raiDomain[3]));
        EXPECT_TRUE(oReports.m_fn_bRaised("Mauvais domaine d'acc\xe8s dans le data accessor"));
        // A refusal must leave the domain whole: had the offset been stored before the size was
        // checked, it would show here.
        EXPECT_EQ(oAccessor.GetOffsetX(), 1);
        EXPECT_EQ(oAccessor.GetOffsetY(), 1);
        EXPECT_EQ(oAccessor.GetSizeX(), 2);
        EXPECT_EQ(oAccessor.GetSizeY(), 2);
    }
    LandscapeReports oReports;
    // The full grid is the upper limit and is accepted without a report, which also shows that a
    // refusal does not block later changes.
    EXPECT_TRUE(oAccessor.SetDomain(0, 0, 4, 4));
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST(LandscapeModeller, WithoutDataItIsReportedAndModelsNothing)
{
    {
        FlatModeller oUnfed;
        LandscapeReports oReports;
        oUnfed.Model();
        EXPECT_EQ(oUnfed.m_iRuns, 0);
        EXPECT_TRUE(oReports.m_fn_bRaised("Modeller : Mauvaises datas"));
    }
    LandscapeReports oReports;
    FlatModeller oModeller;
    // Null data is reported by SetData itself, with a message of its own, and Model() still
    // refuses to run afterwards.
    oModeller.SetData(nullptr, 3, 3);
    EXPECT_TRUE(oReports.m_fn_bRaised("Data NULL pass\xe9" "es en parametres du landscape modeller"));
    oModeller.Model();
    EXPECT_EQ(oModeller.m_iRuns, 0);

    std::vector<float> vecHeights(1, 0.0f);
    // The pointer is valid here and the size along x is 0, so the size has to be checked too.
    oModeller.SetData(vecHeights.data(), 0, 1);
    oModeller.Model();
    EXPECT_EQ(oModeller.m_iRuns, 0);
}

TEST(LandscapeModeller, SetDataMakesOneClearedStatePerVertexAndTheAccessorSpansTheGrid)
{
    std::vector<float> vecHeights(12, 1.0f);
    FlatModeller oModeller;
    EXPECT_EQ(oModeller.GetScale(), 1.0f);
    EXPECT_EQ(oModeller.GetAverageHeight(), 0.0f);
    oModeller.SetData(vecHeights.data(), 3, 4);
    ASSERT_EQ(oModeller.GetComputeStates().size(), 12u);
    // The accessor writes through to the caller's heights and the modeller's own states: vertex
    // (2, 3) is element 2 x 4 + 3 = 11 in both.
    DataAccessor oAccessor = oModeller.GetDataAccessor();
    oAccessor.SetComputeState(2, 3, LCS_DONE);
    oAccessor.SetHeight(2, 3, 9.0f);
    EXPECT_EQ(vecHeights[11], 9.0f);
    EXPECT_EQ(oModeller.GetComputeStates()[11], LCS_DONE);
    oModeller.Model();
    EXPECT_EQ(oModeller.m_iRuns, 1);
    // Model() clears the states of the previous run, so marks set from outside before the call do
    // not survive it.
    EXPECT_EQ(oModeller.GetComputeStates()[11], LCS_NONE);
}

TEST(LandscapeModeller, WorldAndGridCoordinatesConvertBothWaysAndOutsidePointsLandOnTheBorder)
{
    std::vector<float> vecHeights(11 * 21, 0.0f);
    FlatModeller oModeller;
    oModeller.SetData(vecHeights.data(), 11, 21);
    // 10 cells over 200 units and 20 cells over 400 both give cells of 20 units. For example x =
    // 50 is 150 from the minimum, which is 7.5 cells.
    oModeller.SetBoundingBox({-100.0f, 0.0f, 0.0f}, {100.0f, 400.0f, 0.0f});
    oModeller.SetScale(0.2f);

    const struct
    {
        float m_fX, m_fY, m_fGX, m_fGY;
    } aoCases[] = {
        {-100.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 200.0f, 5.0f, 10.0f},   {100.0f, 400.0f, 10.0f, 20.0f},
        {-500.0f, 900.0f, 0.0f, 20.0f}, {1e6f, -1e6f, 10.0f, 0.0f}, {50.0f, 100.0f, 7.5f, 5.0f},
    };
    for (const auto& roCase : aoCases)
    {
        // Starts at a value no case expects, so an output that was not written shows up.
        float fGX = -1.0f;
        float fGY = -1.0f;
        oModeller.WorldToGrid(roCase.m_fX, roCase.m_fY, fGX, fGY);
        EXPECT_FLOAT_EQ(fGX, roCase.m_fGX) << roCase.m_fX;
        EXPECT_FLOAT_EQ(fGY, roCase.m_fGY) << roCase.m_fY;
    }
    const Scene_CPoint3 oGrid = oModeller.WorldToGrid3({0.0f, 200.0f, 800.0f});
    EXPECT_FLOAT_EQ(oGrid.x, 5.0f);
    EXPECT_FLOAT_EQ(oGrid.y, 10.0f);
    // The height is only scaled, 800 x 0.2 = 160. It is not held to the box, whose z range here is
    // 0 to 0.
    EXPECT_FLOAT_EQ(oGrid.z, 160.0f);

    // The reverse mapping: -100 + 5 x 20 = 0 and 0 + 20 x 20 = 400. The last index lands exactly
    // on the box's maximum.
    const Scene_CPoint3 oWorld = oModeller.GridToWorld(5, 20);
    EXPECT_FLOAT_EQ(oWorld.x, 0.0f);
    EXPECT_FLOAT_EQ(oWorld.y, 400.0f);
    const Scene_CPoint3 oCorner = oModeller.GridToWorld(0, 0);
    EXPECT_FLOAT_EQ(oCorner.x, -100.0f);
    EXPECT_FLOAT_EQ(oCorner.y, 0.0f);
}
