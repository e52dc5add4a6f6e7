// Lattices: a lattice on its own box changes nothing, box units map onto the points, points
// beyond the box extrapolate, and what cannot be deformed is reported and left alone.
#include "MeshTestSupport.h"

#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Lattice.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"

#include "core/basic/Log.h"

#include <array>
#include <string>

namespace {

using LatticeTest = MeshFixture;

// The corners of the box [min, max] as the points of an X × Y × Z lattice, spread evenly.
void fnFillBoxLattice(Msh_CLattice& _roLattice, int _iX, int _iY, int _iZ, std::array<float, 3> _afMin,
                      std::array<float, 3> _afMax)
{
    // Init gives the grid its size, so it has to come before any SetPoint with an index into that
    // grid.
    _roLattice.Init(_iX, _iY, _iZ);
    for (int k = 0; k < _iZ; ++k)
        for (int j = 0; j < _iY; ++j)
            for (int i = 0; i < _iX; ++i)
            {
                // Maps an index to its share of the edge, index / (count - 1), so the first and
                // last points land on the box corners: with 3 points the shares are 0, 0.5 and 1.
                // A count of 1 would divide by zero, so the single point goes to the minimum side
                // instead.
                const auto fnAt = [](int _iIndex, int _iCount) {
                    return _iCount > 1 ? static_cast<float>(_iIndex) / static_cast<float>(_iCount - 1) : 0.0f;
                };
                const float afAt[3] = {fnAt(i, _iX), fnAt(j, _iY), fnAt(k, _iZ)};
                const Basic_CVector oPoint(_afMin[0] + afAt[0] * (_afMax[0] - _afMin[0]),
                                           _afMin[1] + afAt[1] * (_afMax[1] - _afMin[1]),
                                           _afMin[2] + afAt[2] * (_afMax[2] - _afMin[2]));
                _roLattice.SetPoint(i, j, k, &oPoint);
            }
    // Points and box share the same corners here, which makes the lattice an identity. A test that
    // wants a real deformation calls SetBoundingBox again afterwards, which leaves the points
    // where they are and only changes which region maps onto them.
    _roLattice.SetBoundingBox(_afMin.data(), _afMax.data());
    _roLattice.ComputeAxes();
}

// A level of one MESH module of _iNumFrames frames, each one element of format 7 with the
// positions given and normals along x, y, z in turn.
Msh_CAnimationLod* fnAddLatticeLevel(Msh_Scene& _roScene, const std::vector<std::array<float, 3>>& _vecPositions,
                                     int _iNumFrames = 1)
{
    // Each Add call returns an index that the matching Get call turns into a pointer. The level is
    // reached through the scene, so the returned pointer is only good while _roScene lives.
    Msh_CAnimation* poAnimation = _roScene.GetAnimation(_roScene.AddAnimation("bent"));
    Msh_CAnimationLod* poLod = poAnimation->GetLod(poAnimation->AddLod(0));
    Msh_CModule* poModule = poLod->GetModule(poLod->AddModule("bent"));
    poModule->SetFrameType(Msh_EFrameType_MESH);
    // Every frame gets the same geometry. The level's own frame count is raised once per added
    // frame, so it agrees with the number of frames in the module.
    for (int f = 0; f < _iNumFrames; ++f)
    {
        Msh_Mesh oMesh(&_roScene);
        Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
        poElement->SetWedgeFormat(7);
        poElement->SetNumWedges(static_cast<int>(_vecPositions.size()));
        for (std::size_t i = 0; i < _vecPositions.size(); ++i)
        {
            Msh_CWedge oWedge;
            std::copy(_vecPositions[i].begin(), _vecPositions[i].end(), oWedge.m_afPosition);
            // Wedge 0 points along x, 1 along y, 2 along z and 3 along x again. The tests expect
            // the other two components to be 0, so this relies on a new wedge starting with a zero
            // normal.
            oWedge.m_afNormal[i % 3] = 1.0f;
            poElement->SetWedge(static_cast<int>(i), oWedge);
        }
        // The face names wedges 0 to 2, so callers must pass at least three positions.
        poElement->AddFace(0, 1, 2);
        poModule->AddFrame(oMesh, nullptr);
        poLod->IncrementNumFrames();
    }
    return poLod;
}

// Reads three floats of one component from frame 0, element 0. The step of 36 bytes is the size of
// a format 7 wedge, so this helper only fits modules built by fnAddLatticeLevel and not the
// 24-byte wedges of format 3.
std::array<float, 3> fnWedgeFloats(Msh_CModule& _roModule, int _iWedge, int _iComponent)
{
    std::array<float, 3> afValues{};
    Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(_roModule.GetElementWedges(0, 0) + _iWedge * 36, 7, _iComponent),
                         afValues.data(), 3);
    return afValues;
}

// The matrix moves each wedge by (1, 0.5, 0) before the lattice sees it, and the result is stored
// in placed coordinates: (0, 1, 3) becomes (1, 1.5, 3). All four placed positions lie inside the
// box from (0, 0, 2) to (4, 4, 6), where the lattice adds nothing.
TEST_F(LatticeTest, ALatticeOnItsOwnBoxLeavesPlacedPositionsAndUnitNormalsAlone)
{
    Msh_Scene oScene(&m_oBlock);
    const std::vector<std::array<float, 3>> vecPositions = {{0, 1, 3}, {2, 3, 4}, {-1, 0, 2.5f}, {1.5f, 0.5f, 5}};
    Msh_CAnimationLod* poLod = fnAddLatticeLevel(oScene, vecPositions);
    Msh_CLattice oLattice(&oScene);
    fnFillBoxLattice(oLattice, 2, 2, 2, {0, 0, 2}, {4, 4, 6});
    const float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0.5f, 0, 1};
    oLattice.DeformLod(poLod, afMatrix);
    Msh_CModule& roModule = *poLod->GetModule(0);
    for (std::size_t i = 0; i < vecPositions.size(); ++i)
    {
        const std::array<float, 3> afPosition = fnWedgeFloats(roModule, static_cast<int>(i), MSH_WEDGE_POSITION);
        EXPECT_NEAR(afPosition[0], vecPositions[i][0] + 1.0f, 1e-5f) << i;
        EXPECT_NEAR(afPosition[1], vecPositions[i][1] + 0.5f, 1e-5f) << i;
        EXPECT_NEAR(afPosition[2], vecPositions[i][2], 1e-5f) << i;
        // Wedge i was given the axis i % 3 as its normal. A translation and an identity lattice
        // must both leave that direction and its length unchanged.
        const std::array<float, 3> afNormal = fnWedgeFloats(roModule, static_cast<int>(i), MSH_WEDGE_COMPONENT_NORMAL);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(afNormal[k], k == static_cast<int>(i % 3) ? 1.0f : 0.0f, 1e-6f) << i << " " << k;
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(LatticeTest, BoxUnitsMapOntoThePointsAndBeyondTheBoxExtrapolate)
{
    Msh_Scene oScene(&m_oBlock);
    // Three points along x at 0, 2 and 5; y and z are the unit box.
    Msh_CLattice oLattice(&oScene);
    // No bounding box is set, because Evaluate is called directly with box units, where 0 and 1
    // are the first and last points on an axis.
    oLattice.Init(3, 2, 2);
    const float afX[3] = {0.0f, 2.0f, 5.0f};
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
            {
                const Basic_CVector oPoint(afX[i], static_cast<float>(j), static_cast<float>(k) * 10.0f);
                oLattice.SetPoint(i, j, k, &oPoint);
            }
    oLattice.ComputeAxes();
    struct SCase
    {
        Basic_CVector m_oUnits;
        Basic_CVector m_oExpected;
    };
    // On x, units are multiplied by the 2 cells to find the cell and the fraction in it. 0.75
    // gives 1.5, so halfway through the cell from 2 to 5: 3.5. 1.5 gives 3, which stays in the
    // last cell with fraction 2: 2 + 2 * 3 = 8. -0.5 gives -1, so the first cell is followed
    // backwards to -2. The z points are 10 apart, so 0.5 there becomes 5.
    const SCase aoCases[] = {
        {{1.0f, 1.0f, 1.0f}, {5.0f, 1.0f, 10.0f}},   // the last points, with a fraction of 1
        {{0.5f, 0.0f, 0.5f}, {2.0f, 0.0f, 5.0f}},    // a point of the grid
        {{0.75f, 0.5f, 0.0f}, {3.5f, 0.5f, 0.0f}},   // inside the last cell
        {{1.5f, 2.0f, 0.0f}, {8.0f, 2.0f, 0.0f}},    // beyond: the last cell goes on
        {{-0.5f, -1.0f, -0.5f}, {-2.0f, -1.0f, -5.0f}}, // below: the first cell goes on
    };
    for (const SCase& roCase : aoCases)
    {
        Basic_CVector oPoint = roCase.m_oUnits;
        // Evaluate overwrites the point it is given, so it works on a copy and the case keeps its
        // units for the failure message. The normal is optional and is left out here.
        oLattice.Evaluate(&oPoint, nullptr);
        EXPECT_NEAR(oPoint.x, roCase.m_oExpected.x, 1e-5f) << roCase.m_oUnits.x;
        EXPECT_NEAR(oPoint.y, roCase.m_oExpected.y, 1e-5f) << roCase.m_oUnits.y;
        EXPECT_NEAR(oPoint.z, roCase.m_oExpected.z, 1e-5f) << roCase.m_oUnits.z;
    }
    // A normal along the grid's axes stays a unit normal along them.
    Basic_CVector oPoint(0.3f, 0.3f, 0.3f);
    // The length of 3 is deliberate: the result must have length 1, which shows that Evaluate
    // normalizes what it returns.
    Basic_CVector oNormal(0.0f, 0.0f, 3.0f);
    oLattice.Evaluate(&oPoint, &oNormal);
    EXPECT_NEAR(oNormal.z, 1.0f, 1e-6f);

    // A copy has the same points and box.
    Msh_CLattice oCopy(&oScene);
    oCopy.Copy(oLattice);
    int aiDivisions[3];
    oCopy.GetDivisions(&aiDivisions[0], &aiDivisions[1], &aiDivisions[2]);
    EXPECT_EQ((std::array<int, 3>{aiDivisions[0], aiDivisions[1], aiDivisions[2]}), (std::array<int, 3>{3, 2, 2}));
    EXPECT_EQ(oCopy.GetPoint(2, 1, 1), Basic_CVector(5.0f, 1.0f, 10.0f));
    // The report count has to be checked before the next line, which asks for x index 3 in a grid
    // of 3 points and so causes a report on purpose. That call still returns a default vector.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    EXPECT_EQ(oCopy.GetPoint(3, 0, 0), Basic_CVector());
    EXPECT_TRUE(m_oReports.m_fn_bSaw("internal lattice error"));
}

// Each case breaks one condition: a level of two frames, a lattice with a single point on x and
// therefore no cell, and a module whose wedges are packed. The report alone is not enough, so the
// wedge bytes are compared before and after as well.
TEST_F(LatticeTest, WhatCannotBeDeformedIsReportedAndLeftAsItWas)
{
    const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<std::array<float, 3>> vecPositions = {{0, 1, 3}, {2, 3, 4}, {1, 0, 2.5f}};
    struct SCase
    {
        const char* m_szReport;
        int m_iNumFrames;
        int m_iPointsOnX;
        bool m_bCompressed;
    };
    for (const SCase& roCase : {SCase{"not a rigid body", 2, 2, false}, SCase{"has no cell to deform with", 1, 1, false},
                                SCase{"packed wedges cannot be bent by a lattice", 1, 2, true}})
    {
        SCOPED_TRACE(roCase.m_szReport);
        // Without clearing, a report left by an earlier case could be taken for one of this case.
        m_oReports.m_fn_vClear();
        Msh_Scene oScene(&m_oBlock);
        Msh_CAnimationLod* poLod = fnAddLatticeLevel(oScene, vecPositions, roCase.m_iNumFrames);
        Msh_CModule& roModule = *poLod->GetModule(0);
        if (roCase.m_bCompressed)
        {
            roModule.Compress(10, 8, 4);
            ASSERT_TRUE(roModule.IsCompressed());
        }
        // Takes a copy of the bytes rather than a pointer, since a deformation writes to the
        // module's own data. The packed buffer is used when there is one, and the length is chosen
        // to match it.
        const std::vector<std::uint8_t> vecBefore(roModule.GetCompressedWedges() != nullptr ? roModule.GetCompressedWedges()
                                                                                            : roModule.GetWedges(),
                                                  (roModule.GetCompressedWedges() != nullptr ? roModule.GetCompressedWedges()
                                                                                             : roModule.GetWedges()) +
                                                      (roCase.m_bCompressed ? roModule.GetCompressedSize()
                                                                            : roModule.GetWedgeBytes(0)));
        Msh_CLattice oLattice(&oScene);
        // Shifted by 10 on x: anything deformed would move.
        fnFillBoxLattice(oLattice, roCase.m_iPointsOnX, 2, 2, {10, 0, 0}, {15, 5, 5});
        // Replaces the box at 10 to 15 with one at 0 to 5, while the points stay put. In the cases
        // with two points on x, a wedge at x = 1 would have unit 0.2 and land at 11 if it were
        // deformed.
        oLattice.SetBoundingBox(std::array<float, 3>{0, 0, 0}.data(), std::array<float, 3>{5, 5, 5}.data());
        oLattice.DeformLod(poLod, afIdentity);
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << m_oReports.m_fn_strAll();
        // The buffer is looked up again, so the comparison reads what the module holds after the
        // call.
        const std::uint8_t* pAfter = roCase.m_bCompressed ? roModule.GetCompressedWedges() : roModule.GetWedges();
        EXPECT_EQ(std::vector<std::uint8_t>(pAfter, pAfter + vecBefore.size()), vecBefore);
    }
}

// DeformAnimation takes no matrix and uses the one set on the animation. Wedge 1 at (1, 1, 1) is
// placed at (1, 1, 2), the far corner of the box, and maps to (2, 2, 2). Wedge 2 is placed at
// (0.5, 0.5, 1.5), the middle, and maps to (1, 1, 1). Ignoring the matrix would put wedge 1 at
// unit 0 on z.
TEST_F(LatticeTest, AnAnimationIsBentThroughItsPlacementMatrix)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CAnimationLod* poLod = fnAddLatticeLevel(oScene, {{0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}});
    Msh_CAnimation* poAnimation = oScene.GetAnimation(0);
    const float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
    poAnimation->SetMatrix(afMatrix);
    // The unit box at z 1 to 2 mapped onto a box twice as wide.
    Msh_CLattice oLattice(&oScene);
    fnFillBoxLattice(oLattice, 2, 2, 2, {0, 0, 0}, {2, 2, 2});
    oLattice.SetBoundingBox(std::array<float, 3>{0, 0, 1}.data(), std::array<float, 3>{1, 1, 2}.data());
    oLattice.DeformAnimation(poAnimation);
    const std::array<float, 3> afLast = fnWedgeFloats(*poLod->GetModule(0), 1, MSH_WEDGE_POSITION);
    EXPECT_EQ(afLast, (std::array<float, 3>{2, 2, 2}));
    const std::array<float, 3> afMiddle = fnWedgeFloats(*poLod->GetModule(0), 2, MSH_WEDGE_POSITION);
    EXPECT_EQ(afMiddle, (std::array<float, 3>{1, 1, 1}));
}

// Keeps everything written to the run log.
class CLatticeLog : public Log_CHook
{
public:
    // Appends, so text that arrives in several calls is kept in the order it was written.
    void m_fn_vFilter(std::string_view _oText) override { m_strText += _oText; }
    bool m_fn_bConsumed() const override { return false; }
    std::string m_strText;
};

TEST_F(LatticeTest, PrintWritesThePointsRowByRowAndPlaneByPlane)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CLattice oLattice(&oScene);
    oLattice.Init(2, 2, 1);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
        {
            const Basic_CVector oPoint(static_cast<float>(i), static_cast<float>(j), 0.125f);
            oLattice.SetPoint(i, j, 0, &oPoint);
        }
    CLatticeLog oLog;
    // oLog is a local object, so the previous hook has to be put back before the test returns, or
    // the log would keep a pointer to a dead object.
    Log_CHook* poPrevious = Log_fnSetHook(&oLog);
    oLattice.Print();
    Log_fnSetHook(poPrevious);
    // x changes slowest: each line is one y row, and "-- " closes the plane of one x. The lattice
    // has a single point on z, so each row holds just one point.
    EXPECT_EQ(oLog.m_strText, "(0,0,0.125):\n(0,1,0.125):\n-- \n(1,0,0.125):\n(1,1,0.125):\n-- \n");
}

} // namespace
