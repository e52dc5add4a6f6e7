// The stage description file: the profile and its marks, the top view, landscape, forests,
// buildings and global settings read; the stage written back with its profile as it stood.
#include "stage/Landscape.h"
#include "stage/StageData.h"

#include "StageDescription.h"
#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the reading and writing of stage files, from short XML fragments for single rules up to
// three full sample stages. Fragments are wrapped into a stage and loaded; the result is compared
// with values worked out by hand. For writing, a stage is saved, and the file is then either
// looked at directly, as printed elements and as the order of the root's children, or loaded again
// and compared through fnDescribeStage. Loading and saving both return true on failure, and
// problems inside a file are found in the reports instead.
const char* const g_aszFixtures[] = {"Douai_Roubaix.xml", "Grenoble_AlpeDHuez.xml", "Nantes_ChronoIndividuel.xml"};

// Wraps the marks in a stage that has nothing but a profile, so waypoints, roads and landscape
// stay at their defaults.
Scene_TPointer<CStageData> fnLoadProfile(const std::string& _strProfile)
{
    return fnLoadStageText("<stage><profile>" + _strProfile + "</profile></stage>");
}

// The printed form of the first element of that name below the root of a file.
std::string fnPrintedElement(const std::string& _strFile, const char* _szElement)
{
    // The element is copied into an empty document before printing. The result then holds that
    // element alone, and two files can be compared without their other parts.
    TiXmlDocument oFile;
    EXPECT_TRUE(oFile.LoadFile(_strFile.c_str())) << _strFile;
    TiXmlDocument oCopy;
    oCopy.InsertEndChild(oFile.RootElement().FirstChildElement(_szElement));
    return oCopy.m_fn_strPrint();
}

// Returns the element names in file order, so a comparison checks the order of the parts as well
// as their presence.
std::vector<std::string> fnRootChildren(const std::string& _strFile)
{
    TiXmlDocument oFile;
    EXPECT_TRUE(oFile.LoadFile(_strFile.c_str())) << _strFile;
    std::vector<std::string> vecNames;
    // A handle that refers to no element converts to false, which ends the walk after the last
    // child.
    for (TiXmlElement oChild = oFile.RootElement().FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
        vecNames.emplace_back(oChild.Value());
    return vecNames;
}

} // namespace

TEST(StageFile, SectionsAdvanceTheProfileAtTwiceTheirSlope)
{
    struct SCase
    {
        const char* m_szSlope;
        float m_fClimb;
        float m_fAltitude;
    };
    // A length of 1 is 100 units and 1000 m, so 5 % climbs 50 m. The drawn height uses twice the
    // slope: 100 * 0.1 / sqrt(1 + 0.1 * 0.1) = 9.950372. For 30 % the same formula with 0.6 gives
    // 51.449576.
    const SCase aoCases[] = {
        {"5", 50.0f, 9.950372f},
        {"30", 300.0f, 51.449576f},
        {"40", 300.0f, 51.449576f}, // read as 30 %
        {"-4", 0.0f, -7.974522f},   // descents climb nothing and are not limited
        {"-45", 0.0f, -66.896473f},
    };
    for (const SCase& roCase : aoCases)
    {
        const auto spStage = fnLoadProfile(std::string("<section length=\"1\" slope=\"") + roCase.m_szSlope + "\"/>");
        // The length is measured along the slope and stays 100 however steep the section is.
        EXPECT_FLOAT_EQ(spStage->GetProfileLength(), 100.0f) << roCase.m_szSlope;
        EXPECT_FLOAT_EQ(spStage->fnGetTotalClimb(), roCase.m_fClimb) << roCase.m_szSlope;
        ASSERT_EQ(spStage->fnGetNumProfilePoints(), 2);
        EXPECT_EQ(spStage->fnGetProfilePoints()[0], Scene_CPoint3());
        EXPECT_NEAR(spStage->fnGetProfilePoints()[1].z, roCase.m_fAltitude, 1e-4f) << roCase.m_szSlope;
    }
    const auto spStage = fnLoadProfile(R"(<section length="1" slope="5"/>)");
    // The horizontal part is 100 / sqrt(1.01) = 99.50372, shorter than the length of the section.
    EXPECT_NEAR(spStage->fnGetProfilePoints()[1].y, 99.50372f, 1e-4f);
}

TEST(StageFile, TheStartAltitudeShiftsTheWholeProfile)
{
    const auto spFirst = fnLoadProfile(R"(<start altitude="500"/><section length="1" slope="5"/>)");
    // Altitudes are drawn at a fifth of their metres: 500 * 0.2 = 100.
    EXPECT_FLOAT_EQ(spFirst->fnGetProfilePoints()[0].z, 100.0f);
    EXPECT_NEAR(spFirst->fnGetProfilePoints()[1].z, 109.950372f, 1e-4f);
    EXPECT_FALSE(spFirst->fnIsIndividualTimeTrial());
    // After a section the start altitude is that of the point where it stands.
    const auto spLater = fnLoadProfile(R"(<section length="1" slope="5"/><start altitude="500" itt="1"/><section length="1" slope="0"/>)");
    EXPECT_NEAR(spLater->fnGetProfilePoints()[1].z, 100.0f, 1e-4f);
    // The point reached after the section is put at 100, so the start before it lies 9.950372
    // lower, at 90.049628.
    EXPECT_NEAR(spLater->fnGetProfilePoints()[0].z, 90.049628f, 1e-4f);
    EXPECT_TRUE(spLater->fnIsIndividualTimeTrial());
}

TEST(StageFile, ACircuitRepeatsItsSprintsCobblesAndCamerasEveryLap)
{
    // Along one lap the cobbles run from 10 to 20, the sprint stands at 50, the camera at 60 and
    // the finish at 100.
    const auto spStage = fnLoadProfile(
        R"(<circuit loop="3"/><section length="0.1" slope="2"/><pavement_begin/><section length="0.1" slope="0"/>)"
        R"(<pavement_end/><section length="0.3" slope="1"/><sprint type="sprint_bonif" name="Prime"/><checkpoint/>)"
        R"(<section length="0.1" slope="-1"/><camera/><section length="0.4" slope="-1"/><sprint type="finish_classic" name="Arrivée"/>)");
    EXPECT_TRUE(spStage->fnIsCircuit());
    ASSERT_EQ(spStage->fnGetNumSprint(), 4);
    // The sprint at 50 comes once a lap, the finish only once, at the end of the third lap: 3 *
    // 100 = 300.
    const float afRace[] = {50.0f, 150.0f, 250.0f, 300.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(spStage->fnGetSprint(i)->fnGetProfileDistance(), afRace[i], 1e-3f) << i;
    EXPECT_EQ(spStage->fnGetSprint(3)->fnGetName(), "Arrivée");
    EXPECT_EQ(spStage->fnGetSprint(2)->fnGetType(), "sprint_bonif");
    ASSERT_EQ(spStage->fnGetNumProfileSprint(), 2);
    // In the list for one lap the same finish stands at 100.
    EXPECT_NEAR(spStage->fnGetProfileSprints()[1]->fnGetProfileDistance(), 100.0f, 1e-3f);
    ASSERT_EQ(spStage->fnGetPavementSections().size(), 3u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(spStage->fnGetPavementSections()[static_cast<std::size_t>(k)].first, 10.0f + 100.0f * static_cast<float>(k), 1e-3f);
        EXPECT_NEAR(spStage->fnGetPavementSections()[static_cast<std::size_t>(k)].second, 20.0f + 100.0f * static_cast<float>(k), 1e-3f);
    }
    ASSERT_EQ(spStage->fnGetProfileCameras().size(), 3u);
    // The camera of the third lap: 60 + 2 * 100.
    EXPECT_NEAR(spStage->fnGetProfileCameras()[2], 260.0f, 1e-3f);
    // Checkpoints stay as read; the lap ends where it began.
    EXPECT_EQ(spStage->fnGetCheckpoints().size(), 1u);
    // The slopes alone do not close the lap: the way up adds 0.99956 and the way down takes
    // 0.9998. The exact equality holds only because the last point is set to the height of the
    // first.
    EXPECT_EQ(spStage->fnGetProfilePoints().back().z, spStage->fnGetProfilePoints().front().z);
}

TEST(StageFile, AProfileWithoutSprintFinishesTwoHundredMetresBeforeItsEnd)
{
    const auto spStage = fnLoadProfile(R"(<section length="1" slope="0"/><section length="0.5" slope="3"/>)");
    // Both lists, the one for the race and the one for a single lap, get the default finish.
    for (const auto* pvecSprints : {&spStage->fnGetSprints(), &spStage->fnGetProfileSprints()})
    {
        ASSERT_EQ(pvecSprints->size(), 1u);
        EXPECT_EQ(pvecSprints->front()->fnGetType(), "finish_classic");
        EXPECT_EQ(pvecSprints->front()->fnGetName(), "default sprint");
        // The profile is 100 + 50 = 150 long, and 200 m are 20 units, which gives 130.
        EXPECT_FLOAT_EQ(pvecSprints->front()->fnGetProfileDistance(), 130.0f);
        EXPECT_EQ(pvecSprints->front()->fnGetSplineDistance(), -1.0f);
    }
}

TEST(StageFile, UnmatchedMarksAreReportedAndIgnored)
{
    CReports oReports;
    const auto spStage = fnLoadProfile(
        R"(<pavement_end/><pavement_begin/><section length="0.1" slope="0"/><pavement_begin/><pavement_end/>)"
        R"(<place_end/><place_begin name="Liège" info_averageslope="2.5"/><place_begin name="Ans"/><section length="0.2" slope="0"/>)"
        R"(<place_end/><place_begin name="Open"/><pavement_begin/><section length="0.1" slope="0"/>)"
        R"(<sprint type="downhill" name="Côte"/><sound type="crowd"/><sprint name="no type"/><unknown/>)");
    EXPECT_TRUE(oReports.m_fn_bRaised("pavement_begin missing"));
    // Raised twice: once by the second pavement_begin, while the first is still open, and once for
    // the section left open when the profile ends.
    EXPECT_EQ(oReports.m_fn_uiCount("pavement_end missing"), 2u);
    EXPECT_TRUE(oReports.m_fn_bRaised("place_begin missing"));
    EXPECT_TRUE(oReports.m_fn_bRaised("place_end missing"));
    EXPECT_TRUE(oReports.m_fn_bRaised("Incorrect sprint type downhill"));
    EXPECT_TRUE(oReports.m_fn_bRaised("missing attribute file in element sound"));
    EXPECT_TRUE(oReports.m_fn_bRaised("missing attribute type in element sprint"));
    ASSERT_EQ(spStage->fnGetPavementSections().size(), 1u);
    // The second pavement_begin stood at 10 but did not move the start, so the section still
    // begins at 0.
    EXPECT_EQ(spStage->fnGetPavementSections()[0], CStageSection(0.0f, 10.0f));
    ASSERT_EQ(spStage->fnGetPlaceSections().size(), 1u);
    EXPECT_EQ(spStage->fnGetPlaceNames()[0], "Liège");
    // Liège opens at 10 and closes at 30. The mark for Ans, met while Liège is open, is dropped,
    // and the place_end goes to Liège.
    EXPECT_EQ(spStage->fnGetPlaceSections()[0], CStageSection(10.0f, 30.0f));
    // One slope per opened place, the one left open included.
    EXPECT_EQ(spStage->fnGetPlaceSlopes(), (std::vector<float>{2.5f, 0.0f}));
    // The sprint of an unknown type stays; nothing is added for it.
    ASSERT_EQ(spStage->fnGetNumSprint(), 1);
    EXPECT_EQ(spStage->fnGetSprint(0)->fnGetType(), "downhill");
    // A sound without a file is skipped as a whole, unlike the sprint of an unknown type.
    EXPECT_TRUE(spStage->fnGetSounds().empty());
}

TEST(StageFile, MissingRequiredAttributesSkipTheirElement)
{
    CReports oReports;
    // Each element here lacks one attribute that it needs, except the second section and the
    // second point, which must survive among the others.
    const auto spStage = fnLoadStageText(
        R"(<stage><version/><profile><circuit/><section length="1"/><section length="2" slope="1"/>)"
        R"(<last_section_monument/><place_begin/><place_end/></profile>)"
        R"(<top><point x="1"/><point x="3" y="4"/></top>)"
        R"(<landscape><landscape_textures CLIMAT_LAND="a.tga"/><constraint x="1" y="2"/></landscape>)"
        R"(<forests><constraint y="1"/></forests><isolated_buildings><isolated file="a.nif" x="1" y="2" z="3"/></isolated_buildings>)"
        R"(<other><forest/></other></stage>)");
    for (const char* szMessage : {"missing attribute name in element version", "missing attribute loop in element circuit",
                                  "missing attribute slope in element section", "missing attribute length in element last_section_monument",
                                  "missing attribute name in element place_begin", "missing attribute y in element point",
                                  "missing attribute CLIMAT_SAND in element landscape_textures",
                                  "missing attribute z in element constraint", "missing attribute x in element constraint",
                                  "missing attribute angle in element isolated", "missing attribute density in element forest",
                                  "place_begin missing"})
        EXPECT_TRUE(oReports.m_fn_bRaised(szMessage)) << szMessage;
    EXPECT_FALSE(spStage->fnIsCircuit());
    // The section without a slope adds no length; only the one of length 2 counts.
    EXPECT_FLOAT_EQ(spStage->GetProfileLength(), 200.0f);
    EXPECT_EQ(spStage->fnGetLastSectionMonumentEnd(), 0.0f);
    ASSERT_EQ(spStage->fnGetNumWaypoints(), 1);
    // The incomplete point takes up no index, so the second one becomes waypoint 0.
    EXPECT_EQ(spStage->fnGetWaypoint(0)->fnGetPosition(), Scene_CPoint3(3.0f, 4.0f, 0.0f));
    // The texture element is taken whole or not at all: CLIMAT_LAND was given, but with
    // CLIMAT_SAND missing it is not stored.
    EXPECT_EQ(spStage->fnGetLandscapeSettings().fnGetTexture(CLandscape_eTexture_Land), "");
    EXPECT_EQ(spStage->fnGetNumLandscapeConstraints(), 0);
    EXPECT_EQ(spStage->fnGetNumForestConstraints(), 0);
    EXPECT_EQ(spStage->fnGetNumIsolatedBuildings(), 0);
    EXPECT_EQ(spStage->fnGetForestDensity(), -1);
    EXPECT_EQ(spStage->fnGetVersion(), 1.0f);
}

TEST(StageFile, WaypointsAreNumberedAndAnyCheckpointAttributeMarksOne)
{
    // Points without a number are counted on their own: the first, second and fourth are 1, 2 and
    // 3. The 7 of the third does not advance that count, so the road reaches the last point as
    // waypoint 3.
    const auto spStage = fnLoadStageText(
        R"(<stage><top><point x="0" y="0"/><point x="10" y="0" checkpoint="0"/><point x="20" y="0" waypoint="7" checkpoint="1"/>)"
        R"(<point x="30" y="0"/></top><roads><road><point x="0" y="0" ID="1" waypoint="1"/><point x="10" y="0" ID="2" waypoint="2"/>)"
        R"(<point x="20" y="0" ID="3" waypoint="7"/><point x="30" y="0" ID="4" waypoint="3"/></road></roads></stage>)");
    // The presence of the checkpoint attribute decides and not its value: the second point says 0
    // and is a checkpoint all the same.
    const bool abCheckpoint[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(spStage->fnGetWaypoint(i)->fnIsCheckpoint(), abCheckpoint[i]) << i;
        // The road names each waypoint by the number of the file.
        EXPECT_EQ(spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(i)->fnGetWaypointID(), spStage->fnGetWaypoint(i)->fnGetID()) << i;
    }
}

TEST(StageFile, LandscapeForestsBuildingsAndSettingsAreRead)
{
    const auto spStage = fnLoadStageText(
        R"(<stage><landscape><landscape_datas snow_height="1500" terrain_noise_num_octaves="5"/>)"
        R"(<landscape_textures CLIMAT_FIELD1="f.tga" CLIMAT_SAND="s.tga" CLIMAT_LAND="maps/land.tga" CLIMAT_SLOPE="sl.tga")"
        R"( CLIMAT_SLOPEHIGH="high" CLIMAT_BEFORESNOW="abc" CLIMAT_SNOW="snow.jpeg"/>)"
        R"(<constraint x="1" y="2" z="3" radius="12" radius_m="50" sea="1"/><constraint x="4" y="5" z="6" radius="12"/></landscape>)"
        R"(<forests><constraint x="7" y="8" radius="3" treetype="2"/><other/></forests>)"
        R"(<podium><podiumname name="P.nif"/><kit name="Vendée"/><audience density="low"/><forest density="12"/></podium></stage>)");
    const CLandscapeSettings& roLandscape = spStage->fnGetLandscapeSettings();
    EXPECT_EQ(roLandscape.m_fSnowHeight, 1500.0f);
    // Attributes missing from landscape_datas keep their defaults, here 400 and 0.5, while those
    // present are replaced.
    EXPECT_EQ(roLandscape.m_fFieldHeightMax, 400.0f);
    EXPECT_EQ(roLandscape.m_iTerrainNoiseNumOctaves, 5);
    EXPECT_EQ(roLandscape.m_fTerrainNoisePersistance, 0.5f);
    // The last four characters are exchanged for .dds without looking at them: high becomes .dds,
    // snow.jpeg becomes snow..dds, and abc is too short and stays. The specular name gets its _s
    // before the first dot, as in maps/land_s.dds, and is empty when nothing stands before that
    // dot.
    const std::pair<int, const char*> aoTextures[] = {
        {CLandscape_eTexture_Field1, "f.dds"},           {CLandscape_eTexture_Field2, ""},
        {CLandscape_eTexture_Sand, "s.dds"},             {CLandscape_eTexture_Land, "maps/land.dds"},
        {CLandscape_eTexture_SlopeHigh, ".dds"},         {CLandscape_eTexture_BeforeSnow, "abc"},
        {CLandscape_eTexture_Snow, "snow..dds"},        {CLandscape_eTexture_LandSpecular, "specular/maps/land_s.dds"},
        {CLandscape_eTexture_SlopeHighSpecular, ""},     {CLandscape_eTexture_SnowSpecular, "specular/snow_s..dds"},
    };
    for (const auto& [iSlot, szFile] : aoTextures)
        EXPECT_EQ(roLandscape.fnGetTexture(iSlot), szFile) << iSlot;
    ASSERT_EQ(spStage->fnGetNumLandscapeConstraints(), 2);
    // When both are given, radius_m wins and is used as it is. A plain radius is multiplied by
    // ten, so 12 gives 120 for the second constraint.
    EXPECT_EQ(spStage->fnGetLandscapeConstraint(0)->fnGetRadius(), 50.0f);
    EXPECT_EQ(spStage->fnGetLandscapeConstraint(0)->fnGetSea(), 1);
    EXPECT_EQ(spStage->fnGetLandscapeConstraint(1)->fnGetRadius(), 120.0f);
    EXPECT_EQ(spStage->fnGetLandscapeConstraint(1)->fnGetPosition(), Scene_CPoint3(4.0f, 5.0f, 6.0f));
    EXPECT_NE(spStage->fnGetLandscapeConstraint(0)->fnGetID(), spStage->fnGetLandscapeConstraint(1)->fnGetID());
    // The unknown element among the forests is passed over and does not become a constraint.
    ASSERT_EQ(spStage->fnGetNumForestConstraints(), 1);
    // The plain radius of a forest follows the same rule: 3 * 10 = 30.
    EXPECT_EQ(spStage->fnGetForestConstraint(0)->fnGetRadius(), 30.0f);
    EXPECT_EQ(spStage->fnGetForestConstraint(0)->fnGetTreeType(), 2);
    EXPECT_EQ(spStage->fnGetPodium(), "P.nif");
    EXPECT_EQ(spStage->fnGetKit(), "Vendée");
    // The word low is stored as 3; without an audience element the value is 1.
    EXPECT_EQ(spStage->fnGetAudienceDensity(), 3);
    EXPECT_EQ(spStage->fnGetForestDensity(), 12);

    // Defaults where the file says nothing.
    const auto spEmpty = fnLoadStageText("<anything/>");
    EXPECT_EQ(spEmpty->fnGetKit(), "Center");
    EXPECT_EQ(spEmpty->fnGetPodium(), "Podium_Commun_Small.nif");
    EXPECT_EQ(spEmpty->fnGetAudienceDensity(), 1);
    EXPECT_EQ(spEmpty->fnGetNumLaps(), 1);
    EXPECT_EQ(spEmpty->GetProfileLength(), 0.0f);
}

TEST(StageFile, APodiumElementAndTgaTexturesAreWrittenAsOtherAndDds)
{
    const auto spStage = fnLoadStageText(
        R"(<stage><landscape><landscape_textures CLIMAT_SAND="s.tga" CLIMAT_LAND="l.tga" CLIMAT_SLOPE="p.tga")"
        R"( CLIMAT_SLOPEHIGH="h.tga" CLIMAT_BEFORESNOW="b.tga" CLIMAT_SNOW="n.tga"/></landscape>)"
        R"(<podium><kit name="Alps"/></podium></stage>)");
    ASSERT_FALSE(spStage->fnSaveXml("written.xml"));
    const std::string strWritten = fnReadTextFile("written.xml");
    // The settings are read from a podium element but written under other, so a saved file never
    // carries both.
    EXPECT_EQ(strWritten.find("<podium>"), std::string::npos);
    EXPECT_NE(strWritten.find("<other>"), std::string::npos);
    EXPECT_NE(strWritten.find("<kit name=\"Alps\"/>"), std::string::npos);
    // The names were already changed to .dds on reading, so saving writes what the stage holds.
    EXPECT_NE(strWritten.find("CLIMAT_LAND=\"l.dds\""), std::string::npos) << strWritten;
    EXPECT_EQ(strWritten.find(".tga"), std::string::npos);
    // The parts come in a fixed order and are written even when empty. Only the profile is absent,
    // because this stage had none.
    EXPECT_EQ(fnRootChildren("written.xml"), (std::vector<std::string>{"version", "top", "landscape", "forests", "roads", "rivers",
                                                                        "mountain_ridges", "isolated_buildings", "other"}));
}

TEST(StageFile, TheProfileComesBackAsItWasRead)
{
    for (const char* szFixture : g_aszFixtures)
    {
        CStageData oStage;
        ASSERT_FALSE(oStage.fnLoadXml(fnFixturePath(szFixture).c_str()));
        ASSERT_FALSE(oStage.fnSaveXml("written.xml"));
        // The printed elements are compared as text, so attributes and marks must return unchanged
        // and in their order, not merely with the same meaning.
        EXPECT_EQ(fnPrintedElement("written.xml", "profile"), fnPrintedElement(fnFixturePath(szFixture), "profile")) << szFixture;
        // When there is a profile it comes second, right after the version.
        EXPECT_EQ(fnRootChildren("written.xml").at(1), "profile");
        // Saved once more from the document it now keeps.
        ASSERT_FALSE(oStage.fnSaveXml("again.xml"));
        // Equal text shows that saving settles at once: a second save neither repeats nor loses
        // anything.
        EXPECT_EQ(fnReadTextFile("again.xml"), fnReadTextFile("written.xml"));
    }
}

TEST(StageFile, SamplesLoadWithoutReportAndReadBackTheSame)
{
    for (const char* szFixture : g_aszFixtures)
    {
        // Set up before loading, so that reports from reading count as well as those from the
        // checks.
        CReports oReports;
        CStageData oStage;
        ASSERT_FALSE(oStage.fnLoadXml(fnFixturePath(szFixture).c_str()));
        oStage.fnCheckAll();
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << szFixture << "\n" << oReports.m_fn_strText();
        ASSERT_FALSE(oStage.fnSaveXml("written.xml"));
        CStageData oAgain;
        ASSERT_FALSE(oAgain.fnLoadXml("written.xml"));
        // Both stages are alive here and their ids differ, which the description hides by naming
        // places.
        EXPECT_EQ(fnDescribeStage(oAgain), fnDescribeStage(oStage)) << szFixture;
    }
}

TEST(StageFile, SamplesHoldWhatTheirStagesAre)
{
    CStageData oFlat;
    oFlat.fnLoadXml(fnFixturePath("Douai_Roubaix.xml").c_str());
    EXPECT_TRUE(oFlat.fnHasPavement());
    EXPECT_EQ(oFlat.fnGetPavementSections().size(), 4u);
    ASSERT_EQ(oFlat.fnGetNumSprint(), 2);
    EXPECT_EQ(oFlat.fnGetSprint(0)->fnGetType(), "sprint_bonif");
    EXPECT_EQ(oFlat.fnGetSprint(1)->fnGetType(), "finish_flatstage");
    EXPECT_LT(oFlat.fnGetTotalClimb(), 300.0f);

    CStageData oMountain;
    oMountain.fnLoadXml(fnFixturePath("Grenoble_AlpeDHuez.xml").c_str());
    EXPECT_FALSE(oMountain.fnHasPavement());
    EXPECT_EQ(oMountain.fnGetSprints().back()->fnGetType(), "finish_mountain_hc");
    EXPECT_GT(oMountain.fnGetTotalClimb(), 3000.0f);
    // The altitude query gives its results through the last two arguments; the horizontal one is
    // not used here.
    float fHorizontal = 0.0f, fStart = 0.0f, fFinish = 0.0f;
    oMountain.fnGetProfileAltitude(0.0f, fHorizontal, fStart);
    oMountain.fnGetProfileAltitude(oMountain.GetProfileLength(), fHorizontal, fFinish);
    // The start lies at 215 m and is drawn at a fifth of that, 43 units.
    EXPECT_NEAR(fStart, 215.0f * 0.2f, 1e-3f);
    // From 215 m to the ski station at 1865 m; the drawn profile, whose slopes are doubled,
    // lies a little lower than the metres on steep sections.
    EXPECT_NEAR(fFinish, 1865.0f * 0.2f, 8.0f);

    CStageData oTimeTrial;
    oTimeTrial.fnLoadXml(fnFixturePath("Nantes_ChronoIndividuel.xml").c_str());
    EXPECT_TRUE(oTimeTrial.fnIsIndividualTimeTrial());
    EXPECT_EQ(oTimeTrial.fnGetSprints().back()->fnGetType(), "finish_itt");
    EXPECT_TRUE(oTimeTrial.fnGetWaypoint(1)->fnIsCheckpoint());
}

TEST(StageFile, AStageNeverLoadedIsSavedWithoutProfile)
{
    CStageData oStage;
    oStage.fnSetKit("Pyrenees");
    ASSERT_FALSE(oStage.fnSaveXml("new.xml"));
    // Without a loaded document there is no profile to hand back, and top follows directly after
    // version.
    EXPECT_EQ(fnRootChildren("new.xml"), (std::vector<std::string>{"version", "top", "landscape", "forests", "roads", "rivers",
                                                                    "mountain_ridges", "isolated_buildings", "other"}));
    CStageData oAgain;
    ASSERT_FALSE(oAgain.fnLoadXml("new.xml"));
    EXPECT_EQ(oAgain.fnGetKit(), "Pyrenees");
    EXPECT_EQ(oAgain.fnGetVersion(), 1.0f);
}

TEST(StageFile, AFileThatDoesNotLoadIsReportedAndNamed)
{
    CReports oReports;
    fnWriteTextFile("broken.xml", "<stage><profile></stage>");
    for (const char* szFile : {"missing.xml", "broken.xml"})
    {
        // A new stage for each file, so that nothing from the first failure can help the second.
        CStageData oStage;
        EXPECT_TRUE(oStage.fnLoadXml(szFile));
        EXPECT_TRUE(oReports.m_fn_bRaised(std::string("Failed to load stage xml file ") + szFile));
        // The name is kept although the load failed, so the stage can still say which file was
        // meant.
        EXPECT_EQ(oStage.fnGetFileName(), szFile);
        // No default finish is added after a failed load, unlike for a profile that was read and
        // names no sprint.
        EXPECT_EQ(oStage.fnGetNumSprint(), 0);
    }
}

TEST(StageFile, NonAsciiPlaceNamesRoundTrip)
{
    // UTF-8 and Windows-1252 bytes alike come back as they were.
    const std::string strNames[] = {"Trou\xc3\xa9" "e d'Arenberg", "Col du Galibier \xe9t\xe9", "Sant\xc3\xa9 - \xd6tztal"};
    // Each name opens a place that is closed after one section, since a place left open would not
    // give a complete entry.
    std::string strProfile;
    for (const std::string& strName : strNames)
        strProfile += "<place_begin name=\"" + strName + "\"/><section length=\"1\" slope=\"1\"/><place_end/>";
    const auto spStage = fnLoadProfile(strProfile);
    // The count comes first, because the loop below indexes three names.
    ASSERT_EQ(spStage->fnGetPlaceNames().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(spStage->fnGetPlaceNames()[i], strNames[i]);
    ASSERT_FALSE(spStage->fnSaveXml("written.xml"));
    CStageData oAgain;
    ASSERT_FALSE(oAgain.fnLoadXml("written.xml"));
    // Compared with the names in memory, which the loop above has already matched to the original
    // bytes; saving and reading must not convert them either.
    EXPECT_EQ(oAgain.fnGetPlaceNames(), spStage->fnGetPlaceNames());
}
