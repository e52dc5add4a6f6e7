// The scenery tool (vzscenery): its descriptions, the typed attributes it writes (a value of the
// wrong type left out and reported), the scenes it saves and the run folder's libraries made
// byte for byte again.
#include "GroundTextures.h"
#include "SceneryDescription.h"
#include "TreeContent.h"

#include "picture/DdsPicture.h"
#include "picture/DxtCodec.h"
#include "scene/Stream.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads the whole file as raw bytes; binary mode keeps line ends from being translated, which a
// byte for byte comparison depends on. A file that cannot be opened gives an empty string and no
// error, so a missing counterpart shows up as a difference against a file that has content.
std::string fnBytes(const std::filesystem::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    std::stringstream oBytes;
    oBytes << oFile.rdbuf();
    return oBytes.str();
}

// The first library of a description, built; null (and a failure) when the text is refused.
Scene_TPointer<Scene_CNode> fnBuildFirstLibrary(const std::string& _strText)
{
    Vzscn_SDescription oDescription;
    std::string strError;
    // Text that parses but declares no library counts as a failure too, since index 0 is read
    // below. Warnings are not looked at here, so a test that cares about them parses the text
    // itself.
    if (!Vzscn_fnParseDescription(_strText, "t.bloc", &oDescription, &strError) || oDescription.m_vecLibraries.empty())
    {
        // ADD_FAILURE records the failure and goes on, because gtest's ASSERT macros cannot be
        // used in a function that returns a value. The caller stops on the null with its own
        // ASSERT_NE.
        ADD_FAILURE() << strError;
        return nullptr;
    }
    return Vzscn_fnBuildLibrary(oDescription.m_vecLibraries[0]);
}

TEST(SceneryTool, DescriptionBuildsBlocsShapesAndTypedAttributes)
{
    const std::string strText = "# a library\n"
                                "library Blocs/Test/lib.nif prepared\n"
                                "bloc Nationale at 1 2 3\n"
                                "  attr priority 4\n"
                                "  attr width 2.5\n"
                                "  attr priority high\n"
                                "  attr building\n"
                                "  node main\n"
                                "    strip N_route N_asphalte Blocs/Textures/road.tga 10 7\n"
                                "    shapeattr instance spectator\n"
                                "    box post M_post - 0 0 1 1 1 2\n"
                                "  end\n"
                                "  quad Vazuvav_Ad_14_Banner M_pub - 0 0 0 1 0 0 1 0 1 0 0 1\n"
                                "end\n";
    Vzscn_SDescription oDescription;
    std::string strError;
    ASSERT_TRUE(Vzscn_fnParseDescription(strText, "test.bloc", &oDescription, &strError)) << strError;
    // A value of the wrong type does not refuse the description: parsing still succeeds, and the
    // line is dropped with one warning that gives file and line.
    ASSERT_EQ(oDescription.m_vecWarnings.size(), 1u);
    EXPECT_EQ(oDescription.m_vecWarnings[0], "test.bloc:6: attribute priority takes an integer, left out");
    ASSERT_EQ(oDescription.m_vecLibraries.size(), 1u);

    Scene_TPointer<Scene_CNode> spRoot = Vzscn_fnBuildLibrary(oDescription.m_vecLibraries[0]);
    ASSERT_NE(spRoot->GetExtraData("PreProcess"), nullptr);
    auto* poBloc = spRoot->GetAt(0)->AsNode();
    ASSERT_NE(poBloc, nullptr);
    EXPECT_EQ(poBloc->GetName(), "Nationale");
    EXPECT_EQ(poBloc->GetTranslate(), Scene_CPoint3(1, 2, 3));
    auto* poPriority = dynamic_cast<Scene_CIntegerExtraData*>(poBloc->GetExtraData("priority"));
    ASSERT_NE(poPriority, nullptr);
    EXPECT_EQ(poPriority->GetValue(), 4);
    // Four attr lines, three extra data: priority, width and building. The building attribute has
    // no value and is still kept, while the refused priority adds nothing.
    EXPECT_EQ(poBloc->GetExtraDataSize(), 3);
    auto* poWidth = dynamic_cast<Scene_CFloatExtraData*>(poBloc->GetExtraData("width"));
    ASSERT_NE(poWidth, nullptr);
    EXPECT_EQ(poWidth->GetValue(), 2.5f);

    // Looked up from the root although the strip hangs under node main inside the bloc, so the
    // search goes down through the nested nodes.
    Scene_CObject* poRoad = spRoot->GetObjectByName("N_route");
    ASSERT_NE(poRoad, nullptr);
    ASSERT_NE(poRoad->AsGeometry(), nullptr);
    EXPECT_EQ(poRoad->AsGeometry()->GetMaterialName(), "N_asphalte");
    // A strip given only a length and a width is a single quad, hence 4 corners.
    EXPECT_EQ(poRoad->AsGeometry()->GetVertexCount(), 4);
    // The shapeattr line belongs to the shape written just before it, here the strip, and not to
    // the node around it or to the box that follows.
    ASSERT_NE(poRoad->GetStringExtraData("instance"), nullptr);
    EXPECT_EQ(*poRoad->GetStringExtraData("instance"), "spectator");
    // 6 faces of 4 corners each make 24: corners are not shared between faces, so that each face
    // can keep its own normal and texture coordinates.
    EXPECT_EQ(spRoot->GetObjectByName("post")->AsGeometry()->GetVertexCount(), 24);
    // A dash in the texture's place means no texture, so the shape gets no texturing property at
    // all.
    EXPECT_EQ(spRoot->GetObjectByName("post")->GetProperty(Scene_CProperty::eTexturing), nullptr);
    EXPECT_EQ(spRoot->GetObjectByName("Vazuvav_Ad_14_Banner")->AsGeometry()->GetVertexCount(), 4);

    // Saved and read back through the scene stream.
    ASSERT_TRUE(Vzscn_fnSaveScene(spRoot.get(), "out/lib.nif", &strError)) << strError;
    // The check goes through a fresh stream rather than the tree in memory, so it proves that the
    // names and the nesting survived the file.
    Scene_CStream oStream;
    ASSERT_TRUE(oStream.Load("out/lib.nif"));
    ASSERT_NE(oStream.GetObjectAt(0), nullptr);
    EXPECT_NE(oStream.GetObjectAt(0)->GetObjectByName("N_route"), nullptr);
}

TEST(SceneryTool, NodesTurnOrLookAtAPoint)
{
    const std::string strText = "library a.nif\n"
                                "bloc x\n"
                                "  node camera at 5 0 2 looking 0 0 2\n"
                                "  end\n"
                                "  node high at 0 4 3 looking 0 0 0\n"
                                "  end\n"
                                "  node place at 0 0 1 turn 90\n"
                                "  end\n"
                                "end\n";
    const Scene_TPointer<Scene_CNode> spRoot = fnBuildFirstLibrary(strText);
    ASSERT_NE(spRoot, nullptr);
    // Points are compared by distance, because the rotations come out of normalised vectors and
    // would not match to the last bit.
    const auto fnNear = [](const Scene_CPoint3& _roA, const Scene_CPoint3& _roB) { return (_roA - _roB).Length() < 1e-5f; };
    // A looking node's -z goes to the point, its x stays level.
    const Scene_CMatrix3& roCamera = spRoot->GetObjectByName("camera")->GetRotate();
    // From (5, 0, 2) to (0, 0, 2) the view runs along (-1, 0, 0). The node's -z takes that
    // direction, so its z column is the opposite, (1, 0, 0), and with a level view its y column
    // points straight up.
    EXPECT_TRUE(fnNear(roCamera.GetColumn(2), {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(fnNear(roCamera.GetColumn(1), {0.0f, 0.0f, 1.0f}));
    const Scene_CMatrix3& roHigh = spRoot->GetObjectByName("high")->GetRotate();
    // The direction from (0, 4, 3) to the origin is (0, -4, -3), of length 5; reversed and
    // normalised it gives (0, 0.8, 0.6).
    EXPECT_TRUE(fnNear(roHigh.GetColumn(2), Scene_CPoint3(0.0f, 0.8f, 0.6f)));
    EXPECT_NEAR(roHigh.GetColumn(0).z, 0.0f, 1e-6f);
    // A level x alone would also allow the node to hang upside down; the y column's positive z
    // rules that out.
    EXPECT_GT(roHigh.GetColumn(1).z, 0.0f);
    // A turn is counter-clockwise seen from above.
    EXPECT_TRUE(fnNear(spRoot->GetObjectByName("place")->GetRotate() * Scene_CPoint3(1.0f, 0.0f, 0.0f), {0.0f, 1.0f, 0.0f}));
    // The turn is about the node's own origin: the position given by at stays as written.
    EXPECT_EQ(spRoot->GetObjectByName("place")->GetTranslate(), Scene_CPoint3(0.0f, 0.0f, 1.0f));
}

TEST(SceneryTool, AStripCutInSegmentsStartsWhereItIsToldAndRepeatsItsTextureByItsWidth)
{
    // The same strip twice, 40 long and 8 wide. The second one adds two optional numbers, the
    // count of segments (4) and the y where it starts (-20).
    const std::string strText = "library a.nif\n"
                                "bloc x\n"
                                "  strip whole m - 40 8\n"
                                "  strip cut m - 40 8 4 -20\n"
                                "end\n";
    const Scene_TPointer<Scene_CNode> spRoot = fnBuildFirstLibrary(strText);
    ASSERT_NE(spRoot, nullptr);
    const Scene_CGeometryData* poWhole = spRoot->GetObjectByName("whole")->AsGeometry()->GetModelData();
    const Scene_CGeometryData* poCut = spRoot->GetObjectByName("cut")->AsGeometry()->GetModelData();
    ASSERT_EQ(poWhole->m_vecPositions.size(), 4u);
    // 4 segments of 4 corners: neighbouring segments repeat their common corners instead of
    // sharing them.
    ASSERT_EQ(poCut->m_vecPositions.size(), 16u);
    float fMinY = 1e9f;
    float fMaxY = -1e9f;
    for (const Scene_CPoint3& roPosition : poCut->m_vecPositions)
    {
        fMinY = std::min(fMinY, roPosition.y);
        fMaxY = std::max(fMaxY, roPosition.y);
        // The width is centred on x 0, so a strip 8 wide has all its corners at x -4 or 4.
        EXPECT_FLOAT_EQ(std::abs(roPosition.x), 4.0f);
    }
    EXPECT_FLOAT_EQ(fMinY, -20.0f);
    EXPECT_FLOAT_EQ(fMaxY, 20.0f);
    // Both lay the texture 5 times along the 40: once every 8.
    float fWholeV = 0.0f;
    for (const Scene_CTexCoord& roUV : poWhole->m_vecUVSets[0])
        fWholeV = std::max(fWholeV, roUV.v);
    // The texture has to run on from one segment to the next. If v began again at 0 in each 10
    // long segment, its highest value would be 10 / 8 = 1.25 instead of 5.
    float fCutV = 0.0f;
    for (const Scene_CTexCoord& roUV : poCut->m_vecUVSets[0])
        fCutV = std::max(fCutV, roUV.v);
    EXPECT_FLOAT_EQ(fWholeV, 5.0f);
    EXPECT_FLOAT_EQ(fCutV, 5.0f);
}

// A banked oval of two straights and two half bends, laid as a path and as a route: the path
// closes on its start, its edges stand the width apart and the bank raises the right edge as
// the steps ramp it; a wall closes under the raised edge; the route is not drawn, and its curve
// file, read back, holds its two edges in the library's frame (the bloc's position added).
TEST(SceneryTool, APathFollowsItsBankedStepsAndARouteWritesItsEdgesAsACurveFile)
{
    // A step ends with the bank it reaches, ramped from the one before: the first arc goes from 1
    // to 4, the second back to 1. Starting at (27, 0) with heading 0, which runs along +y, the
    // steps pass (27, 40), (0, 67), (-27, 40), (-27, 0) and (0, -27) before they return to the
    // start.
    const std::string strSteps = "  line 40 1\n"
                                 "  arc 27 90 4\n"
                                 "  arc 27 90 1\n"
                                 "  line 40 1\n"
                                 "  arc 27 90 4\n"
                                 "  arc 27 90 1\n";
    const std::string strText = "library a.nif\n"
                                "bloc x at 10 20 0\n"
                                "  path track m - 7 27 0 0.5 0 1\n" +
                                strSteps + "  route Blocs/r.xml 7 27 0 0.5 0 1\n" + strSteps + "end\n";
    Vzscn_SDescription oDescription;
    std::string strError;
    ASSERT_TRUE(Vzscn_fnParseDescription(strText, "t.bloc", &oDescription, &strError)) << strError;
    const Vzscn_SNode& roBloc = oDescription.m_vecLibraries[0].m_oRoot.m_vecNodes[0];
    // The line and arc steps are gathered into the path or route above them, so twelve step lines
    // still leave two shapes: the path at index 0 and the route at index 1.
    ASSERT_EQ(roBloc.m_vecShapes.size(), 2u);
    // Each entry is one cross-section of the path, the left edge at index 0 and the right edge at
    // index 1, in the bloc's own frame. The checks below, and those on the mesh and the curve
    // file, are all measured against this list.
    const std::vector<std::array<Scene_CPoint3, 2>> vecEdges = Vzscn_fnPathEdges(roBloc.m_vecShapes[0]);
    // The loop is about 250 long, cut into steps of 2 at most, so well over 100 sections are
    // expected; this also keeps the loop below from passing on an almost empty list.
    ASSERT_GT(vecEdges.size(), 100u);
    // The middle line's length: the straights and a circle of 27 (about 2 apart a step).
    float fLength = 0.0f;
    float fHighest = 0.0f;
    for (std::size_t i = 0; i < vecEdges.size(); ++i)
    {
        const std::array<Scene_CPoint3, 2>& roPair = vecEdges[i];
        // The width is measured on the ground, without z: banking lifts the right edge but must
        // not draw the two edges together.
        EXPECT_NEAR(std::hypot(roPair[1].x - roPair[0].x, roPair[1].y - roPair[0].y), 7.0f, 1e-3f) << i;
        // Counter-clockwise, the centre on the left: the right edge is the outer, raised one.
        EXPECT_FLOAT_EQ(roPair[0].z, 0.5f) << i;
        // The bank is the height of the right edge over the left. It never drops below 1 on this
        // track, so the right edge stays at 0.5 + 1 = 1.5 or higher.
        EXPECT_GE(roPair[1].z, 1.5f - 1e-4f) << i;
        fHighest = std::max(fHighest, roPair[1].z);
        if (i > 0)
        {
            // The step between the middles of two successive sections. Its first pass is skipped
            // because section 0 has no predecessor.
            const Scene_CPoint3 oStep = (roPair[0] + roPair[1]) * 0.5f - (vecEdges[i - 1][0] + vecEdges[i - 1][1]) * 0.5f;
            EXPECT_LE(std::hypot(oStep.x, oStep.y), 2.0f + 1e-3f) << i;
            fLength += std::hypot(oStep.x, oStep.y);
        }
    }
    // 80 + 169.6 = 249.6. The sum is of chords, which are a little shorter than the arcs they cut,
    // hence the tolerance of half a metre.
    EXPECT_NEAR(fLength, 80.0f + 2.0f * 3.14159265f * 27.0f, 0.5f);
    // The highest point is the foot plus the largest bank: 0.5 + 4.
    EXPECT_NEAR(fHighest, 4.5f, 1e-4f);
    // The top of the first bend (its step's end) is at (0, 67), 27 above the bend's centre.
    const std::size_t uiTop = 20 + 22;
    EXPECT_NEAR((vecEdges[uiTop][0].x + vecEdges[uiTop][1].x) * 0.5f, 0.0f, 1e-3f);
    EXPECT_NEAR((vecEdges[uiTop][0].y + vecEdges[uiTop][1].y) * 0.5f, 67.0f, 1e-3f);
    EXPECT_NEAR(vecEdges[uiTop][1].z, 4.5f, 1e-4f);
    // Closed: back where it started, as banked.
    for (std::size_t e = 0; e < 2; ++e)
    {
        EXPECT_NEAR(vecEdges.back()[e].x, vecEdges.front()[e].x, 1e-3f);
        EXPECT_NEAR(vecEdges.back()[e].y, vecEdges.front()[e].y, 1e-3f);
        // The height closes as well because the last arc comes back to bank 1, the bank written on
        // the path line.
        EXPECT_NEAR(vecEdges.back()[e].z, vecEdges.front()[e].z, 1e-4f);
    }

    // Drawn: its surface and the wall under its outer edge, each step a quad of 4 corners, the
    // wall down to half a metre below the foot; the route is no shape of the scene.
    const Scene_TPointer<Scene_CNode> spRoot = Vzscn_fnBuildLibrary(oDescription.m_vecLibraries[0]);
    Scene_CObject* poTrack = spRoot->GetObjectByName("track");
    ASSERT_NE(poTrack, nullptr);
    const Scene_CGeometryData* poData = poTrack->AsGeometry()->GetModelData();
    // Sections make one step fewer than their count, and a step has 4 corners for the surface and
    // 4 for the wall, not shared with the next step.
    EXPECT_EQ(poData->m_vecPositions.size(), (vecEdges.size() - 1) * 8u);
    float fLowest = 1e9f;
    for (const Scene_CPoint3& roPosition : poData->m_vecPositions)
        fLowest = std::min(fLowest, roPosition.z);
    // The foot is at z 0.5 and the wall goes 0.5 below it, which ends at exactly 0.
    EXPECT_FLOAT_EQ(fLowest, 0.0f);
    // The bloc holds the track alone: the route adds no child, although it is in the same list of
    // shapes.
    EXPECT_EQ(spRoot->GetObjectByName("x")->AsNode()->GetChildCount(), 1);

    // The curve file as the stage build reads it: two curves of as many points, shifted by the
    // bloc's position.
    const std::string strCurves = Vzscn_fnCurveText(roBloc.m_vecShapes[1], roBloc.m_afAt);
    std::vector<std::vector<std::array<float, 3>>> vecCurves;
    std::istringstream oLines(strCurves);
    for (std::string strLine; std::getline(oLines, strLine);)
    {
        if (strLine.find("<curve>") != std::string::npos)
            vecCurves.emplace_back();
        std::array<float, 3> afPoint{};
        // The result 3 means that all three numbers were read, so lines of other elements are
        // passed over. This reading expects one element a line; the leading blank in the format
        // accepts any indentation.
        if (std::sscanf(strLine.c_str(), " <point x=\"%f\" y=\"%f\" z=\"%f\"/>", &afPoint[0], &afPoint[1], &afPoint[2]) == 3)
        {
            // A point before any curve would make back() run on an empty vector, so the test stops
            // here first.
            ASSERT_FALSE(vecCurves.empty());
            vecCurves.back().push_back(afPoint);
        }
    }
    ASSERT_EQ(vecCurves.size(), 2u) << strCurves.substr(0, 300);
    ASSERT_EQ(vecCurves[0].size(), vecEdges.size());
    ASSERT_EQ(vecCurves[1].size(), vecEdges.size());
    // Every 17th section is enough, since the sizes were already found equal. The first curve is
    // the left edge and the second the right one.
    for (std::size_t i = 0; i < vecEdges.size(); i += 17)
        for (std::size_t e = 0; e < 2; ++e)
        {
            // The bloc stands at 10 20 0, so x and y are shifted and z is not. The tolerance is
            // wider than for the edges themselves because the numbers have been through decimal
            // text.
            EXPECT_NEAR(vecCurves[e][i][0], vecEdges[i][e].x + 10.0f, 2e-3f);
            EXPECT_NEAR(vecCurves[e][i][1], vecEdges[i][e].y + 20.0f, 2e-3f);
            EXPECT_NEAR(vecCurves[e][i][2], vecEdges[i][e].z, 2e-3f);
        }
}

TEST(SceneryTool, APitchedRoofAndItsGablesCloseTheHouseAndTiledPicturesRepeatWhole)
{
    // A 6 x 8 house 5 high, its roof 6.8 x 8.8 with 0.4 of eaves, the ridge 2.5 up over x 1.
    const std::string strText = "library a.nif\n"
                                "bloc x\n"
                                "  box walls m - 1 0 2.5 6 8 5 3\n"
                                "  gable ends m - 1 0 5 6 8 2.2 3\n"
                                "  roof tiles m - 1 0 5 6.8 8.8 2.5 2\n"
                                "  box plain m - 0 0 0 6 8 5\n"
                                "end\n";
    const Scene_TPointer<Scene_CNode> spRoot = fnBuildFirstLibrary(strText);
    ASSERT_NE(spRoot, nullptr);
    const Scene_CGeometryData* poRoof = spRoot->GetObjectByName("tiles")->AsGeometry()->GetModelData();
    // Two slopes, each with an upper side and an underside of its own: 4 quads, so 16 corners and
    // 8 triangles.
    ASSERT_EQ(poRoof->m_vecPositions.size(), 16u);
    ASSERT_EQ(static_cast<const Scene_CTriShapeData*>(poRoof)->GetTriangleCount(), 8);
    float fTop = -1e9f;
    int iUp = 0;
    int iDown = 0;
    for (std::size_t i = 0; i < poRoof->m_vecPositions.size(); ++i)
    {
        const Scene_CPoint3& roAt = poRoof->m_vecPositions[i];
        const Scene_CPoint3& roNormal = poRoof->m_vecNormals[i];
        fTop = std::max(fTop, roAt.z);
        // Each slope faces away from the ridge, the eaves' side up; its underside is lit as a
        // level face (its normal laid level, towards the walls), never as one turned to the ground.
        if (roNormal.z > 0.0f)
        {
            ++iUp;
            // An outward normal has the same sign in x as the corner's offset from the ridge at x
            // 1. On the ridge itself that offset is 0 and the product says nothing, so 1 is added
            // there to let those corners pass.
            EXPECT_GT(roNormal.x * (roAt.x - 1.0f) + (roAt.x == 1.0f ? 1.0f : 0.0f), 0.0f) << i;
        }
        else
        {
            ++iDown;
            EXPECT_EQ(roNormal.z, 0.0f) << i;
            EXPECT_NEAR(roNormal.Length(), 1.0f, 1e-5f) << i;
        }
        // The roof's 8.8 length is centred on y 0, so its corners lie at y -4.4 and 4.4, 0.4
        // beyond the house's ends at 4.
        EXPECT_NEAR(std::abs(roAt.y), 4.4f, 1e-5f);
    }
    // The ridge stands at the eaves' height plus the rise: 5 + 2.5.
    EXPECT_FLOAT_EQ(fTop, 7.5f);
    EXPECT_EQ(iUp, 8);
    EXPECT_EQ(iDown, 8);
    // The slope is 4.1 long: a picture of 2 metres repeats twice across it, 4 times along 8.8.
    float fMaxU = 0.0f;
    float fMaxV = 0.0f;
    for (const Scene_CTexCoord& roUV : poRoof->m_vecUVSets[0])
    {
        fMaxU = std::max(fMaxU, roUV.u);
        fMaxV = std::max(fMaxV, roUV.v);
    }
    // Repeats are rounded to whole pictures: 8.8 / 2 = 4.4 becomes 4, so no tile is cut off at the
    // roof's end.
    EXPECT_FLOAT_EQ(fMaxU, 4.0f);
    EXPECT_FLOAT_EQ(fMaxV, 2.0f);
    // The gables: one triangle at each end, facing out along y, their peak over the ridge.
    const Scene_CGeometryData* poGables = spRoot->GetObjectByName("ends")->AsGeometry()->GetModelData();
    ASSERT_EQ(static_cast<const Scene_CTriShapeData*>(poGables)->GetTriangleCount(), 2);
    for (std::size_t i = 0; i < poGables->m_vecPositions.size(); ++i)
    {
        const Scene_CPoint3& roAt = poGables->m_vecPositions[i];
        // With a unit normal along y, the product is 4 only when the corner lies at y -4 or 4 and
        // its normal points the same way. A gable turned inwards would give -4.
        EXPECT_NEAR(poGables->m_vecNormals[i].y * roAt.y, 4.0f, 1e-5f) << i;
        // The two lower corners sit on the walls at z 5 and the peak at 5 + 2.2 = 7.2 over the
        // ridge line, below the roof's own top at 7.5.
        EXPECT_TRUE(roAt.z == 5.0f || (roAt.z == 7.2f && roAt.x == 1.0f)) << roAt.x << " " << roAt.z;
    }
    // A wall of 8 x 5 tiled by 3: 3 windows along, 2 storeys up; untiled, the picture once a face.
    float fWallU = 0.0f;
    float fWallV = 0.0f;
    // The maxima are taken over all faces of the box. A side 5 high gives 5 / 3, rounded to 2, so
    // the 3 in v has to come from a face whose 8 metre side runs along v, as the level top and
    // bottom can.
    for (const Scene_CTexCoord& roUV : spRoot->GetObjectByName("walls")->AsGeometry()->GetModelData()->m_vecUVSets[0])
    {
        fWallU = std::max(fWallU, roUV.u);
        fWallV = std::max(fWallV, roUV.v);
    }
    EXPECT_FLOAT_EQ(fWallU, 3.0f);
    EXPECT_FLOAT_EQ(fWallV, 3.0f);
    for (const Scene_CTexCoord& roUV : spRoot->GetObjectByName("plain")->AsGeometry()->GetModelData()->m_vecUVSets[0])
        EXPECT_LE(std::max(roUV.u, roUV.v), 1.0f);
}

// Textures keep their top row first (v 0): a face standing up takes v 0 at its top, so that its
// picture stands upright, a quad's first two corners at the picture's bottom, a wall's windows
// with their sills under them and a gable's peak at the picture's top (v counted from the foot
// drew every such picture upside down).
TEST(SceneryTool, AStandingFaceShowsItsPictureUpright)
{
    // One shape of each kind that stands up or slopes. The sign's corners are written bottom edge
    // first, at z 1, then the top edge at z 2.
    const std::string strText = "library a.nif\n"
                                "bloc x\n"
                                "  quad sign m - -4 0 1 4 0 1 4 0 2 -4 0 2\n"
                                "  box wall m - 0 0 3 6 1 6 3\n"
                                "  gable ends m - 0 0 6 6 1 2 2\n"
                                "  roof tiles m - 0 0 6 6 1 2 2\n"
                                "end\n";
    const Scene_TPointer<Scene_CNode> spRoot = fnBuildFirstLibrary(strText);
    ASSERT_NE(spRoot, nullptr);
    struct SCase
    {
        const char* m_szShape;
        float m_fFootV; // v at the face's lowest corners
    };
    // The wall is 6 high tiled by 3: its picture twice up; the gable 2 high tiled by 2: once.
    const SCase aoCases[] = {{"sign", 1.0f}, {"wall", 2.0f}, {"ends", 1.0f}, {"tiles", 2.0f}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szShape);
        const Scene_CGeometryData* poData = spRoot->GetObjectByName(roCase.m_szShape)->AsGeometry()->GetModelData();
        const std::vector<Scene_CTexCoord>& rvecUV = poData->m_vecUVSets.at(0);
        // Texture coordinates, positions and normals are read with the same index below, so their
        // counts have to agree first.
        ASSERT_EQ(rvecUV.size(), poData->m_vecPositions.size());
        std::size_t uiStanding = 0;
        for (std::size_t i = 0; i < rvecUV.size(); ++i)
        {
            // Level faces (a box's top and bottom) have no up.
            if (std::abs(poData->m_vecNormals[i].z) > 0.99f)
                continue;
            ++uiStanding;
            const float fZ = poData->m_vecPositions[i].z;
            float fLow = fZ;
            float fHigh = fZ;
            // The face's own corners: those sharing its normal.
            for (std::size_t j = 0; j < rvecUV.size(); ++j)
                if ((poData->m_vecNormals[j] - poData->m_vecNormals[i]).Length() < 1e-4f)
                {
                    fLow = std::min(fLow, poData->m_vecPositions[j].z);
                    fHigh = std::max(fHigh, poData->m_vecPositions[j].z);
                }
            // Exact comparison works here, since the lowest and highest values were copied from
            // these same positions. A corner between the two heights is not checked.
            if (fZ == fLow)
            {
                EXPECT_FLOAT_EQ(rvecUV[i].v, roCase.m_fFootV) << i;
            }
            else if (fZ == fHigh)
            {
                EXPECT_FLOAT_EQ(rvecUV[i].v, 0.0f) << i;
            }
        }
        // Without this, a shape whose faces were all taken for level ones would pass with nothing
        // checked.
        EXPECT_GT(uiStanding, 0u);
    }
    // The quad's picture runs left to right from its first corner to its second.
    const std::vector<Scene_CTexCoord>& rvecSign = spRoot->GetObjectByName("sign")->AsGeometry()->GetModelData()->m_vecUVSets.at(0);
    EXPECT_EQ(rvecSign[0].u, 0.0f);
    EXPECT_EQ(rvecSign[1].u, 1.0f);
}

TEST(SceneryTool, ACrossingHoldsEveryJunctionVariantWithTheOtherRoadTurnedToItsDirection)
{
    // This road, A, is 9 wide, and the other one, B, 5. The two materials differ so that the
    // pieces of a variant can be told apart by material.
    const std::string strText = "library a.nif\n"
                                "bloc intersection_a_b\n"
                                "  crossings A_c A_asphalte - 9 B_c B_asphalte t.tga 5\n"
                                "end\n";
    const Scene_TPointer<Scene_CNode> spRoot = fnBuildFirstLibrary(strText);
    ASSERT_NE(spRoot, nullptr);
    Scene_CObject* poBloc = spRoot->GetObjectByName("intersection_a_b");
    ASSERT_NE(poBloc, nullptr);
    // The span of a variant's piece in the bloc's frame, its material's.
    struct SSpan
    {
        // The limits start inside out, so the first point sets both. If no piece has the material
        // they stay that way, and the comparisons below fail instead of passing on an empty span.
        Scene_CPoint3 m_oLow{1e9f, 1e9f, 1e9f};
        Scene_CPoint3 m_oHigh{-1e9f, -1e9f, -1e9f};
    };
    auto fnSpan = [](Scene_CObject& _roVariant, const std::string& _strMaterial) {
        SSpan oSpan;
        // The update comes before the world transforms are read below. The other road is turned to
        // its direction by those transforms, so the raw model positions would not show where it
        // goes.
        _roVariant.AsNode()->Update(0.0f);
        _roVariant.Walk([&](Scene_CObject& _roObject) {
            if (const Scene_CGeometry* poShape = _roObject.AsGeometry(); poShape != nullptr && poShape->GetMaterialName() == _strMaterial)
                for (const Scene_CPoint3& roModel : poShape->GetModelData()->m_vecPositions)
                {
                    const Scene_CPoint3 oAt = poShape->GetWorldTransform() * roModel;
                    oSpan.m_oLow = {std::min(oSpan.m_oLow.x, oAt.x), std::min(oSpan.m_oLow.y, oAt.y), std::min(oSpan.m_oLow.z, oAt.z)};
                    oSpan.m_oHigh = {std::max(oSpan.m_oHigh.x, oAt.x), std::max(oSpan.m_oHigh.y, oAt.y), std::max(oSpan.m_oHigh.z, oAt.z)};
                }
            return true;
        });
        return oSpan;
    };
    // Two kinds of junction in seven directions, 14 names in all.
    for (const char* szType : {"X_", "T_"})
        for (const char* szDirection : {"SW", "W", "NW", "N", "NE", "E", "SE"})
            EXPECT_NE(poBloc->GetObjectByName(std::string(szType) + szDirection), nullptr) << szType << szDirection;
    // The other road's direction, its length through an X or from the centre for a T, and this
    // road over it, 40 along y and as wide as told.
    struct SCase
    {
        const char* m_szVariant;
        Scene_CPoint3 m_oLow;
        Scene_CPoint3 m_oHigh;
    };
    // W is towards -x and N towards +y. The other road is 5 wide, so it reaches 2.5 to either
    // side; it spans -20 to 20 through an X, and starts from 0 in a T. The RondPoint variant is
    // held to the same spans as the plain X_W.
    const SCase aoCases[] = {
        {"X_W", {-20.0f, -2.5f, 0.0f}, {20.0f, 2.5f, 0.0f}},
        {"X_W_RondPoint_A", {-20.0f, -2.5f, 0.0f}, {20.0f, 2.5f, 0.0f}},
        {"T_W", {-20.0f, -2.5f, 0.0f}, {0.0f, 2.5f, 0.0f}},
        {"T_E", {0.0f, -2.5f, 0.0f}, {20.0f, 2.5f, 0.0f}},
        {"T_N", {-2.5f, 0.0f, 0.0f}, {2.5f, 20.0f, 0.0f}},
        {"X_N", {-2.5f, -20.0f, 0.0f}, {2.5f, 20.0f, 0.0f}},
    };
    const auto fnNear = [](const Scene_CPoint3& _roA, const Scene_CPoint3& _roB) { return (_roA - _roB).Length() < 1e-4f; };
    for (const SCase& roCase : aoCases)
    {
        Scene_CObject* poVariant = poBloc->GetObjectByName(roCase.m_szVariant);
        ASSERT_NE(poVariant, nullptr) << roCase.m_szVariant;
        const SSpan oOther = fnSpan(*poVariant, "B_asphalte");
        EXPECT_TRUE(fnNear(oOther.m_oLow, roCase.m_oLow) && fnNear(oOther.m_oHigh, roCase.m_oHigh)) << roCase.m_szVariant;
        const SSpan oThis = fnSpan(*poVariant, "A_asphalte");
        // This road keeps its place in all the variants: 9 wide, so x -4.5 to 4.5, and 0.02 higher
        // than the other road, which keeps the overlapping surfaces out of one plane.
        EXPECT_TRUE(fnNear(oThis.m_oLow, {-4.5f, -20.0f, 0.02f}) && fnNear(oThis.m_oHigh, {4.5f, 20.0f, 0.02f})) << roCase.m_szVariant;
    }
    // A diagonal: the other road leaves towards the front left.
    const SSpan oDiagonal = fnSpan(*poBloc->GetObjectByName("T_NW"), "B_asphalte");
    // At 45 degrees the middle of the road's far end is at 20 x 0.707 = 14.1 on both axes, and its
    // corners reach further. A road turned to W or N instead would stay within 2.5 on one of the
    // two axes and fail.
    EXPECT_LT(oDiagonal.m_oLow.x, -12.0f);
    EXPECT_GT(oDiagonal.m_oHigh.y, 12.0f);
}

TEST(SceneryTool, FaultyLinesAreNamedWithTheirFileAndLine)
{
    // Most texts leave out their closing end, because parsing stops at the first fault and never
    // gets to miss it. Where the missing end is itself the fault, the line named is the one that
    // opened the bloc. An unknown attribute refuses the text, unlike a known one with a wrong
    // value. A view straight up or down is refused as it leaves no single level x, and an arc of
    // radius 3 for a width of 8 because half the width, 4, would carry its inner edge past the
    // centre.
    const std::pair<const char*, const char*> aoCases[] = {
        {"bloc x\nend\n", "t.bloc:1: 'bloc' before any library"},
        {"library a.nif\nbloc x\n", "t.bloc:2: 'x' is not closed by 'end'"},
        {"library a.nif\nbloc x\nbloc y\n", "t.bloc:3: a bloc inside a bloc (use node)"},
        {"library a.nif\nnode x\n", "t.bloc:2: a node outside a bloc"},
        {"library a.nif\nbloc x\nquad q m - 0 0 0\n", "t.bloc:3: quad <name> <material> <texture|-> and 12 numbers"},
        {"library a.nif\nbloc x\nstrip s m - 10 wide\n", "t.bloc:3: not a number: wide"},
        {"library a.nif\nbloc x\nstrip s m - 10 7 4 -20 1\n", "t.bloc:3: strip <name> <material> <texture|-> and 2 numbers"},
        {"library a.nif\nbloc x\nattr colour red\n", "t.bloc:3: unknown attribute colour"},
        {"library a.nif\nbloc x\nroof r m - 0 0 5 6 8\n", "t.bloc:3: roof <name> <material> <texture|-> and 6 numbers"},
        {"library a.nif\nbloc x\nroof r m - 0 0 5 6 8 0\n", "t.bloc:3: roof: its sizes and its rise above 0"},
        {"library a.nif\nbloc x\ngable g m - 0 0 5 -6 8 2\n", "t.bloc:3: gable: its sizes and its rise above 0"},
        {"library a.nif\nbloc x\nbox b m - 0 0 0 1 1 1 3 4\n", "t.bloc:3: box <name> <material> <texture|-> and 6 numbers"},
        {"library a.nif\nend\n", "t.bloc:2: 'end' without a bloc or node to close"},
        {"library a.nif\nbloc x\ncone c m - 1\n", "t.bloc:3: unknown statement 'cone'"},
        {"library a.nif\nbloc x\nnode c at 1 2 3 turn left\n", "t.bloc:3: not a number: left"},
        {"library a.nif\nbloc x\nnode c at 1 2 3 looking 1 2 9\n", "t.bloc:3: a node looking straight up or down, or at itself"},
        {"library a.nif\nbloc x at 0 0 0 turn 90\n", "t.bloc:2: bloc <name> [at <x> <y> <z>]"},
        {"library a.nif\nbloc x\ncrossings a m - 9 b m -\n",
         "t.bloc:3: crossings <name> <material> <texture|-> <width> <other name> <other material> <other texture|-> <other width>"},
        {"library a.nif\nbloc x\ncrossings a m - 9 b m - 0\n", "t.bloc:3: not a width: 0"},
        {"library a.nif\ncrossings a m - 9 b m - 5\n", "t.bloc:2: crossings outside a bloc"},
        {"library a.nif\nbloc x\nnode c at 1 2 3 facing 4\n",
         "t.bloc:3: node <name> [at <x> <y> <z> [looking <x> <y> <z> | turn <degrees>]]"},
        {"library a.nif\nbloc x\nline 10\n", "t.bloc:3: line without a path or route before it in the node"},
        {"library a.nif\nbloc x\nbox b m - 0 0 0 1 1 1\narc 10 90\n", "t.bloc:4: arc without a path or route before it in the node"},
        {"library a.nif\nbloc x\npath p m - 8 0 0 0\n",
         "t.bloc:3: path <name> <material> <texture|-> <width> <x> <y> <z> <heading> [<bank>]"},
        {"library a.nif\nbloc x\nroute r.xml 0 0 0 0 0\n", "t.bloc:3: route: its width above 0"},
        {"library a.nif\nbloc x\nnode n\nroute r.xml 7 0 0 0 0\n", "t.bloc:4: a route outside a bloc or inside a node of it"},
        {"library a.nif\nbloc x\nroute r.xml 8 0 0 0 0\narc 3 90\n",
         "t.bloc:4: arc: a radius above half the path's width, and a turn of 360 degrees at most, not 0"},
        {"library a.nif\nbloc x\nroute r.xml 8 0 0 0 0\narc 30 0\n",
         "t.bloc:4: arc: a radius above half the path's width, and a turn of 360 degrees at most, not 0"},
        {"library a.nif\nbloc x\nroute r.xml 8 0 0 0 0\nline -5\n", "t.bloc:4: line: its length above 0"},
        {"library a.nif\nbloc x\nroute r.xml 8 0 0 0 0\nline 5 1 2\n", "t.bloc:4: line <length> [<bank>]"},
    };
    for (const auto& [szText, szError] : aoCases)
    {
        Vzscn_SDescription oDescription;
        std::string strError;
        // EXPECT rather than ASSERT, so that one wrong message does not hide the cases after it.
        // The description and the error are new for each case, and nothing is carried over.
        EXPECT_FALSE(Vzscn_fnParseDescription(szText, "t.bloc", &oDescription, &strError)) << szText;
        EXPECT_EQ(strError, szError);
    }
}

TEST(SceneryTool, TreeDescriptionsGiveTheirSpeciesAndFaultsAreNamedWithTheirLine)
{
    const std::string strGood = "# a test tree\nspecies Test\nheight 10 2\ntrunk 0.5 0.3 6 4 2\n"
                                "branches 6 1 50 0.4 0.5 0.1 5 3\nbranches 3 0.5 40 0.2 0.5 0 3 2\n"
                                "crown Cone 0.4\nleaves 4 1.5 0.5\nfronds 0 0\nbark 100 90 80\nleaf 60 110 40\nlod 20 100 3 2 2\n";
    // The temporary stream is destroyed at the end of this statement, which closes the file and
    // writes it out before the reader opens it.
    std::ofstream("good.tree") << strGood;
    TreeKit_SSpecies oSpecies;
    std::string strError;
    ASSERT_TRUE(Vzscn_fnReadTreeDescription("good.tree", &oSpecies, &strError)) << strError;
    EXPECT_EQ(oSpecies.m_strName, "Test");
    // Each branches line adds a level, so this statement may be repeated, whereas a second height
    // is refused below.
    EXPECT_EQ(oSpecies.m_vecBranchLevels.size(), 2u);
    EXPECT_EQ(oSpecies.m_eCrown, TreeKit_ECrown::eCone);
    // The text gives a leaf colour and no frond colour: the fronds then take the leaf's.
    EXPECT_EQ(oSpecies.m_oFrondColor, oSpecies.m_oLeafColor);
    EXPECT_EQ(oSpecies.m_vecBranchMaterial.size(), 17u);
    EXPECT_EQ(oSpecies.m_iLeafLods, 2);

    const std::pair<std::string, const char*> aoCases[] = {
        {strGood + "height 12 1\n", "bad.tree:13: \"height\" given twice"},
        {strGood + "roots 3\n", "bad.tree:13: unknown statement \"roots\""},
        {"species A\ntrunk 0.5 0.3 6\n", "bad.tree:2: trunk <length> <radius> <sides> <segments> <lean>"},
        {"species A\ncrown Egg 1\n", "bad.tree:2: unknown crown shape Egg"},
        {"height 10 2\n", "bad.tree: no species name"},
        {"species A\nheight -10 2\n", "bad.tree: <TreeSpecies> line 1: Height out of range"},
    };
    for (const auto& [rstrText, szError] : aoCases)
    {
        std::ofstream("bad.tree", std::ios::trunc) << rstrText;
        // The species and the error text are reused from case to case, so each refusal has to
        // write its own message over the last one.
        EXPECT_FALSE(Vzscn_fnReadTreeDescription("bad.tree", &oSpecies, &strError)) << szError;
        EXPECT_EQ(strError, szError);
    }
}

TEST(SceneryTool, RunFolderLibrariesAreMadeAgainByteForByte)
{
    // The paths are put in single quotes so that the shell keeps one with spaces in a single
    // argument. The tool is given its source folder and the folder to write to, run, relative to
    // the current directory.
    const SCommandRun oRun = fnRunCommand(std::string("'") + VZSCENERY_PATH + "' '" + VZSCENERY_SOURCE_DIR + "' run");
    // It has to stop here on a failure: the directory iterator below throws when the run folder
    // does not exist.
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    int iFiles = 0;
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::recursive_directory_iterator("run"))
    {
        if (!roEntry.is_regular_file())
            continue;
        ++iFiles;
        const std::filesystem::path oRelative = std::filesystem::relative(roEntry.path(), "run");
        // The path relative to the run folder names the counterpart in the game's folder. The walk
        // starts from what the tool made, so files that exist in the game's folder alone are not
        // compared.
        EXPECT_EQ(fnBytes(roEntry.path()), fnBytes(std::filesystem::path(VZSCENERY_GAME_DIR) / oRelative)) << oRelative;
    }
    // Guards against a tool that reports success and writes next to nothing, which would leave the
    // loop with little to compare.
    EXPECT_GT(iFiles, 6);
    // A single argument is not enough for the tool, which answers with exit code 2.
    EXPECT_EQ(fnRunCommand(std::string("'") + VZSCENERY_PATH + "' only-one").m_iExitCode, 2);
}

TEST(SceneryTool, GroundPicturesGoToTheStageKitsFolders)
{
    // The name alone decides the folder: an _s ending goes to the specular folder, the detail
    // picture to the stage editor's, and the extension turns from tga to dds.
    const std::pair<const char*, const char*> aoCases[] = {
        {"Default_Sand.tga", "TQ_Stages/textures/Default_Sand.dds"},
        {"Default_Land_Grass.tga", "TQ_Stages/textures/Default_Land_Grass.dds"},
        {"Default_SlopeHigh_s.tga", "TQ_Stages/textures/specular/Default_SlopeHigh_s.dds"},
        {"detail1024.tga", "StageEditor/detail1024.dds"},
    };
    for (const auto& [szName, szPath] : aoCases)
        EXPECT_EQ(Vzscn_fnGroundTexturePath(szName), szPath);
}

TEST(SceneryTool, GroundTexturesAreGrainedAlikeAndStoredAsDxt1WithEveryLevel)
{
    // A picture of two flat halves.
    std::vector<std::uint32_t> vecPixels(64 * 32);
    for (std::size_t i = 0; i < vecPixels.size(); ++i)
        vecPixels[i] = (i % 64) < 32 ? 0xFF5F7F3Au : 0xFFC9B48Au;
    std::vector<std::uint32_t> vecGrained = vecPixels;
    Vzscn_fnGrain(vecGrained, 64, 32);
    std::vector<std::uint32_t> vecAgain = vecPixels;
    Vzscn_fnGrain(vecAgain, 64, 32);
    // The grain must not depend on a varying seed: the same picture has to give the same pixels
    // each time, or the files made from it would differ from run to run.
    EXPECT_EQ(vecGrained, vecAgain);
    int iChanged = 0;
    for (std::size_t i = 0; i < vecPixels.size(); ++i)
    {
        iChanged += vecGrained[i] != vecPixels[i];
        // The three colour bytes are checked one by one, as int, since a difference of unsigned
        // values would wrap around when the grain darkens a pixel.
        for (int iShift : {0, 8, 16})
            ASSERT_LE(std::abs(static_cast<int>(vecGrained[i] >> iShift & 0xFF) - static_cast<int>(vecPixels[i] >> iShift & 0xFF)), 10);
        // The grain leaves the alpha byte as it was, fully opaque.
        ASSERT_EQ(vecGrained[i] >> 24, 0xFFu);
    }
    // Out of 2048 pixels, so about three quarters have to change; a grain that did nothing would
    // otherwise meet all the limits above.
    EXPECT_GT(iChanged, 1500);

    const std::vector<std::uint8_t> vecBytes = Vzscn_fnEncodeGroundTexture(vecPixels, 64, 32);
    Pic_CDdsImage oImage;
    ASSERT_EQ(Pic_fnDecodeDDSImage(vecBytes.data(), vecBytes.size(), "ground.dds", oImage), Pic_eDds_OK);
    EXPECT_EQ(oImage.m_oHeader.m_eFormat, Pic_EDdsFormat::DXT1);
    EXPECT_EQ(oImage.m_oHeader.m_uiWidth, 64u);
    EXPECT_EQ(oImage.m_oHeader.m_uiHeight, 32u);
    // Halved down to a single pixel: 64 x 32, 32 x 16, 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1 make
    // 7 levels.
    EXPECT_EQ(oImage.m_oHeader.m_uiLevels, 7u);
    std::vector<std::uint32_t> vecDecoded(64 * 32);
    Pic_fnDecodeDxt(Pic_EDxt::DXT1, oImage.m_fn_rvecLevel(0, 0).data(), 64, 32, vecDecoded.data());
    for (std::size_t i = 0; i < vecPixels.size(); ++i)
        for (int iShift : {0, 8, 16})
            ASSERT_LE(std::abs(static_cast<int>(vecDecoded[i] >> iShift & 0xFF) - static_cast<int>(vecPixels[i] >> iShift & 0xFF)), 8) << i;
    // The last level is the mean of both halves.
    std::uint32_t uiLast = 0;
    // Level 6 is the 1 x 1 one. Even so it is stored as a full 4 x 4 block, and the size passed
    // here limits the output to the one pixel that uiLast has room for.
    Pic_fnDecodeDxt(Pic_EDxt::DXT1, oImage.m_fn_rvecLevel(0, 6).data(), 1, 1, &uiLast);
    // The green byte is compared: (127 + 180) / 2 gives 153 in whole numbers, with a margin for
    // the rounding over six halvings and the colour's 6 bits.
    EXPECT_NEAR(static_cast<int>(uiLast >> 8 & 0xFF), (0x7F + 0xB4) / 2, 6);
}

} // namespace
