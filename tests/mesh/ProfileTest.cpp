// The height profile: the "Profile2D" strip (its wedges, faces, heights and cobbled columns),
// its checks, its files, and the track builders the game does not call, each once on a straight
// path.
#include "MeshTestSupport.h"
#include "SplineTestSupport.h"

#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Profile.h"
#include "mesh/Texture.h"

#include <algorithm>
#include <filesystem>

namespace {

using ProfileTest = MeshFixture;

// A wedge of the profile's strip, read from module 0 of the scene's one animation.
struct SProfileWedge
{
    // Position in the unit square of the picture: x runs along the course, y is the scaled height,
    // so a course that fits keeps both within 0 .. 1.
    float m_afPosition[3];
    std::uint8_t m_acColor[4];
    float m_afUV[2];
    bool m_bZero;
};

// Takes the scene as it stands now, so it may be called only after a Build that succeeded: a
// refused Build leaves GetScene() null, and the chain would then go through a null pointer.
Msh_CModule* fnProfileModule(const Msh_Profile& _roProfile)
{
    return _roProfile.GetScene()->GetAnimation(0)->GetLod(0)->GetModule(0);
}

// Copies one wedge out of the module's packed bytes. The index is not checked here, so the caller
// keeps it below twice the number of vertices: 0 .. 1999 for 1000 samples.
SProfileWedge fnWedge(const Msh_Profile& _roProfile, int _iIndex)
{
    const int iSize = Msh_fnGetWedgeSize(MSH_WEDGE_DEFAULT_FORMAT);
    // Wedges lie end to end in a byte array, so wedge i starts at i times the size of the format.
    // The cast makes the product a std::size_t before it is added to the pointer.
    std::uint8_t* pWedge = fnProfileModule(_roProfile)->GetWedges() + static_cast<std::size_t>(_iIndex) * iSize;
    SProfileWedge oWedge{};
    // The position is read from the wedge's very start, while colour and UV are found through the
    // format.
    Msh_fnGetWedgeFloats(pWedge, oWedge.m_afPosition, 3);
    std::copy_n(Msh_fnGetWedgeComponent(pWedge, MSH_WEDGE_DEFAULT_FORMAT, MSH_WEDGE_COMPONENT_COLOR), 4, oWedge.m_acColor);
    Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(pWedge, MSH_WEDGE_DEFAULT_FORMAT, MSH_WEDGE_COMPONENT_UV), oWedge.m_afUV, 2);
    // Tells a wedge that was never filled from one that merely stands at height 0: a filled foot
    // still has colour bytes of 255, so it is not zero throughout.
    oWedge.m_bZero = std::all_of(pWedge, pWedge + iSize, [](std::uint8_t _uiByte) { return _uiByte == 0; });
    return oWedge;
}

// Each sample accounts for a top and a foot, so 1000 samples make 2000 wedges, and the 999 gaps
// between them take two triangles each, 1998 faces.
TEST_F(ProfileTest, AThousandSamplesMakeAStripOfTwoThousandWedgesInOneAnimation)
{
    Msh_Spline oSpline(nullptr);
    fnFillFlatSpline(oSpline, 101, 1000.0f, 500.0f);
    Msh_Profile oProfile(&m_oBlock);
    oProfile.SetSpline(&oSpline);
    oProfile.SetNumVertices(1000);
    oProfile.Build();
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    Msh_Scene& roScene = *oProfile.GetScene();
    EXPECT_EQ(roScene.GetNumMeshes(), 0);
    ASSERT_EQ(roScene.GetNumAnimations(), 1);
    EXPECT_STREQ(roScene.GetAnimation(0)->GetName(), "Profile2D");
    EXPECT_EQ(roScene.GetNumAnimationInstances(), 1);
    EXPECT_EQ(roScene.GetTexture(0)->GetFullPath(0), std::string("./Textures/box/profil.tga"));
    const Msh_Material& roMaterial = *roScene.GetMaterial(0);
    EXPECT_EQ(roMaterial.GetBlend(), 1);
    EXPECT_EQ(roMaterial.GetNumStages(), 1);
    EXPECT_EQ(roMaterial.GetStage(0)->GetBlend(), 4);
    EXPECT_EQ(roMaterial.GetStage(0)->GetFlag2(), 3);
    const Msh_CAnimationLod& roLod = *roScene.GetAnimation(0)->GetLod(0);
    // The level's box reaches 1 in x and y although the flat course is drawn no higher than 700 /
    // 3000: it is not shrunk to the wedges.
    EXPECT_EQ(roLod.GetMax()[0], 1.0f);
    EXPECT_EQ(roLod.GetMax()[1], 1.0f);

    Msh_CModule& roModule = *fnProfileModule(oProfile);
    ASSERT_EQ(roModule.GetWedgeBytes(0), 2000 * Msh_fnGetWedgeSize(MSH_WEDGE_DEFAULT_FORMAT));
    ASSERT_EQ(roModule.GetNumFaces(), 1998);
    const std::uint16_t* puiFaces = roModule.GetFaces();
    // Two triangles close the gap between one top and foot pair and the next: (0, 2, 1) and (1, 2,
    // 3). Later pairs add 2 to each index, so the last face, 1997, starts at wedge 1997 and ends
    // at 1999.
    EXPECT_EQ(std::vector<std::uint16_t>(puiFaces, puiFaces + 6), (std::vector<std::uint16_t>{0, 2, 1, 1, 2, 3}));
    EXPECT_EQ(std::vector<std::uint16_t>(puiFaces + 1997 * 3, puiFaces + 1998 * 3),
              (std::vector<std::uint16_t>{1997, 1998, 1999}));

    // Steps j = 0 .. 497 write wedges 0 .. 1991, a top and a foot at j / 500 and (j + 2) / 500.
    for (int j = 0; j <= 497; ++j)
    {
        // Within a step, even k is a top and odd k a foot; k / 2 picks the left or the right pair.
        for (int k = 0; k < 4; ++k)
        {
            const SProfileWedge oWedge = fnWedge(oProfile, 4 * j + k);
            // The square is 3000 high and its foot lies at -200 here, so height 500 stands at (500
            // + 200) / 3000.
            const float fY = k % 2 == 0 ? 700.0f / 3000.0f : 0.0f;
            // The integer division k / 2 gives 0, 0, 1, 1. For j = 3 the wedges stand at 3 / 500,
            // 3 / 500, 5 / 500 and 5 / 500.
            ASSERT_FLOAT_EQ(oWedge.m_afPosition[0], static_cast<float>(j + 2 * (k / 2)) / 500.0f) << j << " " << k;
            ASSERT_FLOAT_EQ(oWedge.m_afPosition[1], fY) << j << " " << k;
            ASSERT_EQ(oWedge.m_afUV[0], 0.25f);
            ASSERT_FLOAT_EQ(oWedge.m_afUV[1], fY);
            // The bitwise AND of the four bytes is 255 only if each of them is 255, so one
            // comparison covers opaque white.
            ASSERT_EQ(oWedge.m_acColor[0] & oWedge.m_acColor[1] & oWedge.m_acColor[2] & oWedge.m_acColor[3], 255);
        }
    }
    // The last step written is 497, whose fourth wedge is 4 × 497 + 3 = 1991. The eight wedges
    // after it belong to the buffer and to the faces but stay zero.
    for (int i = 1992; i < 2000; ++i)
        EXPECT_TRUE(fnWedge(oProfile, i).m_bZero) << i;
}

// The foot of the square lies 200 below the lowest exaggerated point when that point leaves the
// band -200 .. 2800, else 200 below 0.
TEST_F(ProfileTest, TheHeightOfTheStripFollowsTheLowestPointOutsideTheBand)
{
    struct SCase
    {
        float m_fHeight;
        float m_fTop;
    };
    // Both edges of the band count as inside: -200 gives (-200 + 200) / 3000 = 0 and 2800 gives
    // 3000 / 3000 = 1. For 3500 the foot moves to 3300 and for -1000 to -1200, so the line stands
    // 200 above it in both cases. A flat 500 is not multiplied, so the exaggeration acts on
    // differences of height, not on the height itself.
    const SCase aoCases[] = {
        {500.0f, 700.0f / 3000.0f},
        {-200.0f, 0.0f},
        {2800.0f, 1.0f},
        {3500.0f, 200.0f / 3000.0f},
        {-1000.0f, 200.0f / 3000.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_fHeight);
        Msh_Spline oSpline(nullptr);
        fnFillFlatSpline(oSpline, 11, 1000.0f, roCase.m_fHeight);
        Msh_Profile oProfile(&m_oBlock);
        oProfile.SetSpline(&oSpline);
        oProfile.SetNumVertices(100);
        oProfile.Build();
        EXPECT_FLOAT_EQ(fnWedge(oProfile, 0).m_afPosition[1], roCase.m_fTop);
        // With 100 samples the last step is 47, so wedge 4 × 47 + 2 is the last top written.
        // Checking it with wedge 0 shows that the foot is the same at both ends.
        EXPECT_FLOAT_EQ(fnWedge(oProfile, 4 * 47 + 2).m_afPosition[1], roCase.m_fTop);
    }

    // A climb from 0 to 300 is drawn five times as high: its top at (1500 + 200) / 3000.
    Msh_Spline oClimb(nullptr);
    // Eleven points rise by 30 each, from 0 at i = 0 to 300 at i = 10.
    fnFillStraightSpline(oClimb, 11, 1000.0f, [](int i) { return 30.0f * static_cast<float>(i); });
    Msh_Profile oProfile(&m_oBlock);
    oProfile.SetSpline(&oClimb);
    oProfile.SetNumVertices(100);
    oProfile.Build();
    // The lowest point is 0, inside the band, so the foot stays at -200 and the first top stands
    // 200 above it.
    EXPECT_FLOAT_EQ(fnWedge(oProfile, 0).m_afPosition[1], 200.0f / 3000.0f);
    // Step 47 is the last: its second top stands at x = 49 / 50.
    EXPECT_FLOAT_EQ(fnWedge(oProfile, 4 * 47 + 2).m_afPosition[1], (5.0f * 300.0f * 49.0f / 50.0f + 200.0f) / 3000.0f);
    // Neither a course outside the band nor a steep climb that still fits the square is an error.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

// The texture's columns are told apart by u alone: 0.25 for plain road, 0.75 for steps inside a
// zone of the "PAVES" layer. With 1000 samples over a length of 1000, step j stands at 2 × j.
TEST_F(ProfileTest, CobbledStretchesTakeTheSecondColumnOfTheTexture)
{
    Msh_Spline oSpline(nullptr);
    fnFillFlatSpline(oSpline, 101, 1000.0f, 0.0f);
    Msh_CSplineLayerZone* poZone = oSpline.m_fn_poAddLayer("PAVES")->AddZone("Arenberg");
    poZone->SetStart(0.0f);
    poZone->SetEnd(500.0f);
    // A zone of another layer, and one beyond the end, limited to the last step.
    oSpline.m_fn_poAddLayer("forest")->AddZone("wood")->SetEnd(1000.0f);
    // A second zone in the same layer: zones add up, and the later one must not undo the first.
    poZone = oSpline.m_fn_poFindLayer("PAVES")->AddZone("far");
    poZone->SetStart(995.0f);
    poZone->SetEnd(5000.0f);
    Msh_Profile oProfile(&m_oBlock);
    oProfile.SetSpline(&oSpline);
    oProfile.SetNumVertices(1000);
    oProfile.Build();
    for (int j = 0; j <= 497; ++j)
    {
        // The end of a zone is included: 500 is step 250, which is still cobbled. The start is
        // rounded down: 995 / 2 = 497.5 begins at step 497. Had the "forest" zone counted, steps
        // 251 .. 496 would show 0.75 as well.
        const float fU = j <= 250 || j >= 497 ? 0.75f : 0.25f;
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(fnWedge(oProfile, 4 * j + k).m_afUV[0], fU) << j;
    }
}

// A refused Build must leave no scene behind, and Save without a scene must fail before it creates
// a file.
TEST_F(ProfileTest, WhatTheProfileCannotBuildIsReportedAndBuildsNothing)
{
    Msh_Spline oSpline(nullptr);
    fnFillFlatSpline(oSpline, 11, 1000.0f, 0.0f);
    struct SCase
    {
        const Msh_Spline* m_poSpline;
        int m_iNumVertices;
        const char* m_szReport;
    };
    // The upper limit comes from the faces' 16-bit indices: 40000 samples need 80000 wedges, and
    // an index reaches no further than 65535.
    const SCase aoCases[] = {
        {nullptr, 1000, "no spline"},
        {&oSpline, 1, "number of vertices to low"},
        {&oSpline, 40000, "more wedges than 16-bit faces address"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szReport);
        // Cleared for each case, so that a report left by the case before cannot satisfy the
        // check.
        m_oReports.m_fn_vClear();
        Msh_Profile oProfile(&m_oBlock);
        oProfile.SetSpline(roCase.m_poSpline);
        oProfile.SetNumVertices(roCase.m_iNumVertices);
        oProfile.Build();
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << m_oReports.m_fn_strAll();
        EXPECT_EQ(oProfile.GetScene(), nullptr);
        EXPECT_EQ(oProfile.Save("profile.msh"), C_File_eError_OPEN);
        EXPECT_FALSE(std::filesystem::exists("profile.msh"));
    }

    // A course too high for the square is reported and drawn all the same.
    m_oReports.m_fn_vClear();
    Msh_Spline oAlps(nullptr);
    // One point of 1000 in the middle of a flat course is drawn at 5 × 1000 = 5000, far above the
    // top of the square at 2800.
    fnFillStraightSpline(oAlps, 11, 1000.0f, [](int i) { return i == 5 ? 1000.0f : 0.0f; });
    Msh_Profile oProfile(&m_oBlock);
    oProfile.SetSpline(&oAlps);
    oProfile.SetNumVertices(100);
    oProfile.Build();
    // The report carries the text of the failed condition, so rewording that condition in the
    // builder means changing this string too.
    EXPECT_TRUE(m_oReports.m_fn_bSaw("oWedge.x>=0.0f&&oWedge.x<=1.0f&&oWedge.y>=0.0f&&oWedge.y<=1.0f"));
    // Step 25 stands at x = 25 / 50, right on the peak: (5000 + 200) / 3000 is about 1.73. The
    // height is not clamped to 1.
    EXPECT_FLOAT_EQ(fnWedge(oProfile, 4 * 25).m_afPosition[1], 5200.0f / 3000.0f);
}

TEST_F(ProfileTest, TheProfileSavesAndLoadsAsOneAnimation)
{
    Msh_Spline oSpline(nullptr);
    fnFillFlatSpline(oSpline, 11, 1000.0f, 100.0f);
    Msh_Profile oProfile(&m_oBlock);
    oProfile.SetSpline(&oSpline);
    oProfile.SetNumVertices(50);
    oProfile.Build();
    // Save leaves the scene in place, and SaveAndRelease needs it and then gives it up. The other
    // order would leave the second call nothing to write.
    ASSERT_EQ(oProfile.Save("plain.msh"), C_File_eError_OK);
    ASSERT_NE(oProfile.GetScene(), nullptr);
    ASSERT_EQ(oProfile.SaveAndRelease("packed.msh"), C_File_eError_OK);
    EXPECT_EQ(oProfile.GetScene(), nullptr);
    for (const char* szFile : {"plain.msh", "packed.msh"})
    {
        SCOPED_TRACE(szFile);
        Msh_Scene oLoaded(&m_oBlock);
        ASSERT_EQ(oLoaded.Load(szFile), C_File_eError_OK);
        ASSERT_EQ(oLoaded.GetNumAnimations(), 1);
        EXPECT_STREQ(oLoaded.GetAnimation(0)->GetName(), "Profile2D");
        EXPECT_EQ(oLoaded.GetNumAnimationInstances(), 1);
        EXPECT_EQ(oLoaded.GetNumMeshes(), 0);
        // 50 samples give 2 × 49 = 98 faces, the same from both files.
        EXPECT_EQ(oLoaded.GetAnimation(0)->GetLod(0)->GetModule(0)->GetNumFaces(), 98);
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    // The scene is already released here, yet the report that must appear is the one about the
    // missing name.
    EXPECT_EQ(oProfile.Save(nullptr), C_File_eError_OPEN);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("no filename"));
}

// A marker file: one animation of one module holding a triangle.
void fnWriteMarkerFile(Mem_CBlock* _poBlock, const char* _szFileName)
{
    // The mesh is turned into an animation before saving, because the marker is taken from a
    // module; a file without one is refused with a report.
    Msh_Scene oScene(_poBlock);
    Msh_Mesh* poMesh = oScene.GetMesh(oScene.AddMesh("marker"));
    Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
    poElement->SetNumWedges(3);
    for (int i = 0; i < 3; ++i)
    {
        Msh_CWedge oWedge;
        oWedge.m_afPosition[i % 2] = 1.0f;
        poElement->SetWedge(i, oWedge);
    }
    poElement->AddFace(0, 1, 2);
    oScene.MakeAnimationsFromMeshes();
    std::filesystem::create_directories(std::filesystem::path(_szFileName).parent_path());
    // In a helper, ASSERT_EQ returns from the helper alone. The calling test runs on after a
    // failed save and then fails at its own checks.
    ASSERT_EQ(oScene.Save(_szFileName), C_File_eError_OK);
}

// The builders of the track pictures, in the order a tool calls them, on a straight road along x
// 5 units wide: the material set, two ribbons merged into one animation, the start and finish
// markers, then the ribbon seen from above.
TEST_F(ProfileTest, TheTrackBuildersMakeTheirRibbonsAndMarkers)
{
    Msh_Spline oSpline(nullptr);
    fnFillFlatSpline(oSpline, 11, 1000.0f, 0.0f);
    // The order of the locators decides their part: the first, at 100, carries the start marker
    // and the second, at 800, the finish.
    oSpline.m_fn_vAddLocator(100.0f);
    oSpline.m_fn_vAddLocator(800.0f);
    Msh_Profile oProfile(&m_oBlock);
    oProfile.SetSpline(&oSpline);
    oProfile.SetNumVertices(10);

    // Comes first because it makes the scene that the later builders add to; BuildTrack without a
    // scene only reports.
    const Msh_CLight* poLight = oProfile.BuildMaterialSet();
    Msh_Scene& roSet = *oProfile.GetScene();
    ASSERT_EQ(roSet.GetNumMaterials(), 5);
    // The name is compared byte by byte, and \xE9 is a single byte, not a UTF-8 sequence.
    EXPECT_STREQ(roSet.GetMaterial(2)->GetName(), "Piste cendr\xE9");
    EXPECT_STREQ(roSet.GetMaterial(4)->GetName(), "arrivee");
    EXPECT_EQ(roSet.GetMaterial(3)->GetStage(0)->GetTexture(), 3);
    EXPECT_STREQ(roSet.GetTexture(1)->GetName(), "piste");
    EXPECT_EQ(roSet.GetTexture(3)->GetFullPath(0), std::string("./../../../Gui/texture/depart.tga"));
    EXPECT_STREQ(poLight->GetName(), "LightEssai");
    // The ratio of two components stays the same whatever the length of the vector, so the check
    // holds whether or not the direction is normalised.
    EXPECT_FLOAT_EQ(poLight->GetDirection()[1] / poLight->GetDirection()[0], 50.0f / 30.0f);
    EXPECT_FLOAT_EQ(poLight->GetDiffuse()[0], 0.8f);

    // In both calls here the material index is one less than the argument: 2 draws with material
    // 1, and the later 1 with material 0.
    oProfile.BuildTrack(2);
    ASSERT_EQ(roSet.GetNumMeshes(), 1);
    const Msh_Mesh& roTrack = *roSet.GetMesh(0);
    EXPECT_STREQ(roTrack.GetName(), "Piste");
    EXPECT_EQ(roTrack.GetLightIndex(0), 0);
    Msh_Element& roElement = *roTrack.GetElement(0);
    EXPECT_EQ(roElement.GetMaterial(), 1);
    EXPECT_EQ(roElement.HasNormals(), 1);
    // Three wedges for each of 10 samples make 30, and four faces for each of the 9 gaps make 36.
    EXPECT_EQ(roElement.GetNumWedges(), 30);
    EXPECT_EQ(roElement.GetNumFaces(), 36);
    // Face 4 opens the second gap, so its indices start at wedge 3, the first wedge of sample 1.
    EXPECT_EQ(std::vector<std::uint16_t>(roElement.GetFace(4), roElement.GetFace(4) + 3),
              (std::vector<std::uint16_t>{3, 6, 4}));
    // Sample 3 at x = 300: the second curve, the crown raised by 0.18 × 5, the first curve.
    float afPosition[3];
    roElement.GetWedgePosition(9, afPosition);
    EXPECT_FLOAT_EQ(afPosition[0], 300.0f);
    EXPECT_FLOAT_EQ(afPosition[2], 5.0f);
    roElement.GetWedgePosition(10, afPosition);
    EXPECT_FLOAT_EQ(afPosition[1], 0.9f);
    EXPECT_FLOAT_EQ(afPosition[2], 2.5f);
    roElement.GetWedgePosition(11, afPosition);
    EXPECT_FLOAT_EQ(afPosition[0], 300.0f);
    EXPECT_FLOAT_EQ(afPosition[2], 0.0f);
    float afNormal[3];
    Msh_fnGetWedgeFloats(roElement.GetWedgeComponent(roElement.GetWedge(9), MSH_WEDGE_COMPONENT_NORMAL), afNormal, 3);
    EXPECT_FLOAT_EQ(afNormal[0], 0.0f);
    // The flank rises 0.9 over half the width, 2.5, so a unit normal to it has y = 1 / sqrt(1 +
    // 0.36 × 0.36), about 0.94.
    EXPECT_GT(afNormal[1], 0.9f);
    EXPECT_EQ(roElement.GetWedgeComponent(roElement.GetWedge(9), MSH_WEDGE_COMPONENT_COLOR)[0], 128);
    EXPECT_EQ(roTrack.GetMax()[0], 900.0f);
    // The box is 200 high although the crown reaches only 0.9, so it must not be taken for the
    // tight box of the wedges.
    EXPECT_EQ(roTrack.GetMax()[1], 200.0f);
    EXPECT_EQ(roTrack.GetMax()[2], 5.0f);

    oProfile.BuildTrack(1);
    // Merging turns the two ribbons into modules 0 and 1 of one level, in the order they were
    // built.
    oProfile.MergeTrackAnimations();
    ASSERT_EQ(roSet.GetNumAnimations(), 1);
    Msh_CAnimationLod& roLod = *roSet.GetAnimation(0)->GetLod(0);
    ASSERT_EQ(roLod.GetNumModules(), 2);
    EXPECT_STREQ(roLod.GetModule(1)->GetName(), "piste");
    EXPECT_EQ(roLod.GetModule(1)->GetMaterial(0), 0);

    // AddStartFinish is given no paths, so both files must stand at these names, relative to the
    // working folder, before the call.
    fnWriteMarkerFile(&m_oBlock, "Gui/mesh/start_spline.msh");
    fnWriteMarkerFile(&m_oBlock, "Gui/mesh/end_spline.msh");
    m_oReports.m_fn_vClear();
    oProfile.AddStartFinish(2, 0);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    // The markers are appended behind the two ribbons, so the start is module 2 and the finish
    // module 3.
    ASSERT_EQ(roLod.GetNumModules(), 4);
    Msh_CModule& roStart = *roLod.GetModule(2);
    Msh_CModule& roFinish = *roLod.GetModule(3);
    EXPECT_STREQ(roStart.GetName(), "depart");
    EXPECT_STREQ(roFinish.GetName(), "arrivee");
    EXPECT_EQ(roStart.GetFrameType(), Msh_EFrameType_MATRIX);
    EXPECT_EQ(roStart.GetMaterial(0), 3);
    EXPECT_EQ(roFinish.GetMaterial(0), 4);
    // Across the road (z), then down, then along it, turned half a turn about y; at the middle
    // of the road at 100, 10 high.
    const float* afStart = roStart.GetFrameMatrix(0);
    // Each group of four is a row, with the position in elements 12 .. 14. The tolerance absorbs
    // the rounding of the turn; the finish below has no turn and is compared exactly.
    const float afExpected[16] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, 100, 10, 2.5f, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(afStart[i], afExpected[i], 1e-6f) << i;
    const float* afFinish = roFinish.GetFrameMatrix(0);
    EXPECT_EQ(std::vector<float>(afFinish, afFinish + 16),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 800, 10, 2.5f, 1}));

    // Seen from above along the first curve: 3 % of the 900 units of extent to the side.
    float afBox[6] = {9, 9, 9, 9, 9, 9};
    float fScale = 0.0f;
    // The box comes back as minimum, then maximum. None of the expected values is 9, so the call
    // must have written all six elements. The scale is the new half width over the road's width,
    // 27 / 5 = 5.4.
    oProfile.BuildTopRibbon(1, afBox, &fScale);
    EXPECT_EQ(std::vector<float>(afBox, afBox + 6), (std::vector<float>{0, 0, -27, 900, 0, 27}));
    EXPECT_FLOAT_EQ(fScale, 27.0f / 5.0f);
    // The scene is asked for again instead of going through roSet, so the check does not depend on
    // the earlier scene outliving the call.
    EXPECT_EQ(oProfile.GetScene()->GetTexture(0)->GetFullPath(0), std::string("./Textures/profile/profil_noir.tga"));
    Msh_Scene oSaved(&m_oBlock);
    // The test never saves "test.msh" itself, so it was written by a builder. Its 18 faces are two
    // for each of 9 gaps: the ribbon has two edges and no crown.
    ASSERT_EQ(oSaved.Load("test.msh"), C_File_eError_OK);
    EXPECT_EQ(oSaved.GetNumAnimations(), 1);
    EXPECT_EQ(oSaved.GetAnimation(0)->GetLod(0)->GetModule(0)->GetNumFaces(), 18);
}

// Checks the failures one after another on the same profile: no locators, then locators but no
// marker files, then a profile with no scene.
TEST_F(ProfileTest, TheMarkersNeedTheirFilesAndTwoLocators)
{
    Msh_Spline oSpline(nullptr);
    fnFillFlatSpline(oSpline, 11, 1000.0f, 0.0f);
    Msh_Profile oProfile(&m_oBlock);
    oProfile.SetSpline(&oSpline);
    oProfile.SetNumVertices(10);
    oProfile.Build();
    oProfile.AddStartFinish(1, 0);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("first two locators"));
    m_oReports.m_fn_vClear();
    // The locators are added after SetSpline and still count in the next call, so the profile
    // reads the caller's spline rather than a copy, and the spline must outlive it.
    oSpline.m_fn_vAddLocator(100.0f);
    oSpline.m_fn_vAddLocator(800.0f);
    oProfile.AddStartFinish(1, 0);
    // Depends on a working folder without the two files that fnWriteMarkerFile makes.
    EXPECT_TRUE(m_oReports.m_fn_bSaw("marker files without a module"));
    // A failed call adds nothing: the strip's own module is still alone.
    EXPECT_EQ(oProfile.GetScene()->GetAnimation(0)->GetLod(0)->GetNumModules(), 1);
    // Without a scene, the ribbon has nothing to go into.
    m_oReports.m_fn_vClear();
    Msh_Profile oBare(&m_oBlock);
    oBare.SetSpline(&oSpline);
    oBare.SetNumVertices(10);
    oBare.BuildTrack(1);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("no scene"));
}

} // namespace
