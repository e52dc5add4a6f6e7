// The stage builder's settings (options file, data path, cache key, textures, release) and the
// walks over a built scene.
#include "stage/Landscape.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "stage/StageServices.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The options are global and outlive a test, so a test that needs a known state sets them all
// first.
void fnSetAllGenerateOptions(int _iValue)
{
    for (int i = 0; i < StageBuilder_eNumGenerateOptions; ++i)
        StageBuilder_SetGenerateOption(i, _iValue);
}

// A placeholder with an "instance" text, at a place.
Scene_CObject* fnPlaceholder(const char* _szInstance, float _fX)
{
    Scene_CObject* poObject = new Scene_CObject();
    poObject->AddExtraData(new Scene_CStringExtraData("instance", _szInstance));
    // This tag is there to be stripped: the walk over the tree placeholders removes it in mode 1
    // and leaves it in mode 0.
    poObject->AddExtraData(new Scene_CExtraData("NiOptimizeKeep"));
    poObject->SetTranslate({_fX, 0.0f, 0.0f});
    return poObject;
}

} // namespace

TEST(StageBuilder, TheOptionsFileFillsBothArrays)
{
    // Set before the first reading, as this option has to survive every later one, failed readings
    // included.
    StageBuilder_SetDebugOption(StageBuilder_eDebug_KeptByTheBuild, 7);
    fnWriteTextFile("Config/StageBuilder.xml",
                    R"(<options><generate landscape="1" border="2" city="x" audience="3" forests="2"/>)"
                    R"(<debug save_as_nif="1" no_preload="0" debug_podium="4" weather="fog" debug_boolean="1"/></options>)");
    StageBuilder_SetOptionsFile(StageBuilder_GetOptionsFileBelow("."));
    EXPECT_EQ(StageBuilder_GetOptionsFile(), "./Config/StageBuilder.xml");
    CReports oReports;
    // Fatal, since the values below mean nothing if the file was not read.
    ASSERT_TRUE(StageBuilder_ReadOptions());
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Landscape), 1);
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Border), 2);
    // A text that is no number reads 0.
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_City), 0);
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests), 2);
    // Saved to a file, a scene carries no spectators; preloading is always off.
    EXPECT_EQ(StageBuilder_GetDebugOption(StageBuilder_eDebug_SaveAsNif), 1);
    // The file asks for audience 3, but save_as_nif is 1 and forces it to 0. The debug element
    // comes after the generate one, so the value already read has to be overridden.
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience), 0);
    // The file says 0 here and is overruled.
    EXPECT_EQ(StageBuilder_GetDebugOption(StageBuilder_eDebug_NoPreload), 1);
    EXPECT_EQ(StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugPodium), 4);
    EXPECT_EQ(StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugBoolean), 1);
    EXPECT_EQ(StageBuilder_GetDebugOption(StageBuilder_eDebug_KeptByTheBuild), 7);
    EXPECT_EQ(StageBuilder_GetForcedWeather(), "fog");

    // Elements in file order: a later one overwrites only what it names. The weather stays
    // from the earlier reading, and the audience is not clamped here.
    fnWriteTextFile("Config/StageBuilder.xml",
                    R"(<options><generate landscape="1" border="1" audience="9"/><other city="1"/>)"
                    R"(<debug wireframe="1"/><generate border="0" sky=" 2.7"/></options>)");
    ASSERT_TRUE(StageBuilder_ReadOptions());
    // Still 1 from the first generate element, because the second one names only border and sky.
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Landscape), 1);
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Border), 0);
    // The text " 2.7" is read as a whole number: the leading space is skipped and reading stops at
    // the point.
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Sky), 2);
    // The city attribute stands in an element that is neither generate nor debug, so it is
    // ignored.
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_City), 0);
    EXPECT_EQ(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience), 9);
    // It was 1 after the first reading and is not named in this file, so each reading clears the
    // arrays first. This is also why audience 9 passes untouched.
    EXPECT_EQ(StageBuilder_GetDebugOption(StageBuilder_eDebug_SaveAsNif), 0);
    EXPECT_EQ(StageBuilder_GetDebugOption(StageBuilder_eDebug_Wireframe), 1);
    EXPECT_EQ(StageBuilder_GetForcedWeather(), "fog");

    // A broken or missing file leaves every option 0, the kept one and no_preload apart, and
    // says nothing.
    for (const char* szText : {"<options><generate landscape=\"1\">", ""})
    {
        if (*szText != 0)
            fnWriteTextFile("Config/StageBuilder.xml", szText);
        else
            std::filesystem::remove("Config/StageBuilder.xml");
        EXPECT_FALSE(StageBuilder_ReadOptions());
        // Landscape was 1 after the last good reading, so a failed reading must clear the options
        // rather than leave the old ones in force.
        for (int i = 0; i < StageBuilder_eNumGenerateOptions; ++i)
            EXPECT_EQ(StageBuilder_GetGenerateOption(i), 0) << i;
        for (int i = 0; i < StageBuilder_eNumDebugOptions; ++i)
            EXPECT_EQ(StageBuilder_GetDebugOption(i),
                      i == StageBuilder_eDebug_KeptByTheBuild ? 7 : (i == StageBuilder_eDebug_NoPreload ? 1 : 0)) << i;
    }
    // The collector was created before the first reading, so this covers the good readings as well
    // as the failed ones.
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

    // Indices outside the arrays are reported and touch nothing.
    StageBuilder_SetGenerateOption(10, 5);
    // Reading outside the array yields 0, the same as an option that is off; only the report tells
    // them apart.
    EXPECT_EQ(StageBuilder_GetDebugOption(-1), 0);
    EXPECT_TRUE(oReports.m_fn_bRaised("generate option 10"));
    EXPECT_TRUE(oReports.m_fn_bRaised("debug option -1"));
    // No reading clears this option, so the test has to do it for the ones that follow.
    StageBuilder_SetDebugOption(StageBuilder_eDebug_KeptByTheBuild, 0);
}

// The key is joined text. In the first case a leading 126 is followed by audience 3, then 20 for
// the pixel shader and 20 for the vertex shader, each version written as its major and minor
// digit.
TEST(StageBuilder, TheCacheKeyNamesWhatTheBuildMade)
{
    StageRenderHooks& roContext = StageRenderHooks_fnGet();
    fnSetAllGenerateOptions(1);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 3);
    roContext.m_bRendererWithShaderLibrary = true;
    roContext.m_uiPixelShaderVersion = 0x0200;
    roContext.m_uiVertexShaderVersion = 0x0200;
    EXPECT_EQ(StageBuilder_BuildCacheKey(), "12632020");
    // Returns the key last built, without building it again.
    EXPECT_EQ(StageBuilder_GetCacheKey(), "12632020");

    fnSetAllGenerateOptions(0);
    // Without the shader library the version digits are left out, although both versions are still
    // set; the key then ends with the audience's 0.
    roContext.m_bRendererWithShaderLibrary = false;
    EXPECT_EQ(StageBuilder_BuildCacheKey(), "640");

    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_City, 1);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Isolated, 1);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 1);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 5);
    roContext.m_bRendererWithShaderLibrary = true;
    // Two different versions show the order: 0x0301 gives 31 for the pixel shader, which comes
    // before the vertex shader's 13. The audience's 5 stands in front of both.
    roContext.m_uiPixelShaderVersion = 0x0301;
    roContext.m_uiVertexShaderVersion = 0x0103;
    EXPECT_EQ(StageBuilder_BuildCacheKey(), "98531" "13");
    // The hooks and options are global, so the library flag and the options go back to off for the
    // tests that follow.
    roContext.m_bRendererWithShaderLibrary = false;
    fnSetAllGenerateOptions(0);
}

TEST(StageBuilder, DataPathTexturesBatchLogAndRelease)
{
    // Backslashes turn into slashes and one closing slash is added only where it is missing, so
    // that file names can be appended directly.
    const std::pair<const char*, const char*> aoPaths[] = {{"Data", "Data/"}, {"Data/", "Data/"}, {"Data\\", "Data/"},
                                                           {"Game\\Data", "Game/Data/"}, {"", ""}};
    for (const auto& [szIn, szOut] : aoPaths)
    {
        StageBuilder_SetDataPath(szIn);
        EXPECT_EQ(StageBuilder_GetDataPath(), szOut) << szIn;
    }

    StageBuilder_SetDataPath("Data");
    const Scene_TPointer<Scene_CSourceTexture> spTexture = StageBuilder_LoadTexture("Textures/road.dds");
    EXPECT_EQ(spTexture->GetFile(), "Data/Textures/road.dds");
    // The second load must return the same object, not an equal copy; the count of 1 confirms that
    // one entry serves both.
    EXPECT_EQ(StageBuilder_LoadTexture("Textures/road.dds"), spTexture);
    EXPECT_EQ(StageBuilder_GetNumCachedTextures(), 1);

    // The log is written below the data path, so the directory has to exist before logging is
    // turned on.
    std::filesystem::create_directories("Data");
    StageBuilder_BatchLog("not written");
    StageBuilder_SetBatchLog(true);
    EXPECT_TRUE(StageBuilder_IsBatchLog());
    StageBuilder_BatchLog("Grenoble_AlpeDHuez.xml built");
    StageBuilder_BatchLog("Douai_Roubaix.xml built");
    StageBuilder_SetBatchLog(false);
    // Each message ends with a newline, and the one sent before the log was turned on is missing.
    EXPECT_EQ(fnReadTextFile("Data/batch.log"), "Grenoble_AlpeDHuez.xml built\nDouai_Roubaix.xml built\n");

    // The stage holds the cache without knowing its class: a stand-in object and its deleter.
    static int s_iNumCacheDeletes = 0;
    static int s_iCacheStandIn = 0;
    s_iNumCacheDeletes = 0;
    // Only the address of the int serves as the cache. The deleter counts its call and frees
    // nothing, as the object is static.
    GFHardDriveCache_fnSet(reinterpret_cast<GFHardDriveCache*>(&s_iCacheStandIn), [](GFHardDriveCache*) { ++s_iNumCacheDeletes; });
    // This counter is shared by the whole process, so the test compares the difference and not the
    // absolute value.
    const int iCacheReleases = StageRenderHooks_fnGet().m_iNumCacheReleases;
    // The audience's release hook runs once.
    static int s_iNumAudienceReleases = 0;
    StageAudienceHooks_fnGet().m_pfnRelease = [] { ++s_iNumAudienceReleases; };
    StageBuilder_Release();
    EXPECT_EQ(StageBuilder_GetNumCachedTextures(), 0);
    EXPECT_EQ(GFHardDriveCache_fnGet(), nullptr);
    EXPECT_EQ(s_iNumCacheDeletes, 1);
    EXPECT_EQ(StageRenderHooks_fnGet().m_iNumCacheReleases, iCacheReleases + 1);
    EXPECT_EQ(s_iNumAudienceReleases, 1);
    // The hook would otherwise stay set and run at every later release.
    StageAudienceHooks_fnGet().m_pfnRelease = nullptr;
    // The texture outlives the release: the cache has given up its reference, and the one held
    // here is the last.
    EXPECT_EQ(spTexture->GetRefCount(), 1u);

    // The border's random generator has a release of its own, checked here apart from
    // StageBuilder_Release.
    EXPECT_NE(RoadBorderBuilder_InitRandom(), nullptr);
    StageBuilder_ReleaseBorderRandom();
    EXPECT_EQ(RoadBorderBuilder_fnGetRandom(), nullptr);
    // The data path is global too and is put back for later tests.
    StageBuilder_SetDataPath("");
    EXPECT_EQ(FormatStdString("%d/%d", 3, 12), "3/12");
}

TEST(StageScene, TreePlaceholdersGoToTheirKitsLists)
{
    CStageData oStage;
    CLandscapeSettings& roLandscape = oStage.fnGetLandscapeSettings();
    // Kits by name: "Alps" (pine) is kit 0, "Coast" (olive, oak) kit 1.
    ASSERT_TRUE(roLandscape.fnGetForestDesc().LoadXmlText(R"(<Forests>
        <Trees><Tree Name="oak" Radius="1" Shadow="1"/><Tree Name="olive" Radius="1" Shadow="1"/>
               <Tree Name="pine" Radius="1" Shadow="1"/></Trees>
        <Kits><Kit Name="Coast"><KitClimat><Tree Name="olive" Proportion="1"/><Tree Name="oak" Proportion="1"/></KitClimat></Kit>
              <Kit Name="Alps"><KitClimat><Tree Name="pine"/></KitClimat></Kit></Kits></Forests>)"));
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->AttachChild(fnPlaceholder("tree::oak", 5.0f));
    spRoot->AttachChild(fnPlaceholder("tree::oak", 6.0f));
    spRoot->AttachChild(fnPlaceholder("tree::pine", 7.0f));
    // This tree is in no kit, so it can only be reported. The next placeholder has no tree prefix
    // and belongs to no list.
    spRoot->AttachChild(fnPlaceholder("tree::baobab", 8.0f));
    spRoot->AttachChild(fnPlaceholder("spectator", 9.0f));
    spRoot->Update();

    // Mode 0 collects nothing and leaves the tags in place.
    StageScene_fnApplyToNodesC(spRoot.get(), 0, roLandscape);
    EXPECT_TRUE(roLandscape.fnGetTreeLists().empty());
    EXPECT_NE(spRoot->GetAt(0)->GetExtraData("NiOptimizeKeep"), nullptr);

    CReports oReports;
    // Mode 1 fills the positions only. It strips the tag from every child, including the unknown
    // tree and the one that is no tree.
    StageScene_fnApplyToNodesC(spRoot.get(), 1, roLandscape);
    EXPECT_TRUE(oReports.m_fn_bRaised("tree baobab of no forest kit"));
    const CForestTreeLists& roOaks = roLandscape.fnGetTreeLists()[{1, 1}];
    EXPECT_EQ(roOaks.m_vecPositions, (std::vector<Scene_CPoint3>{{5.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 0.0f}}));
    EXPECT_TRUE(roOaks.m_vecValues.empty());
    for (int i = 0; i < spRoot->GetChildCount(); ++i)
        EXPECT_EQ(spRoot->GetAt(i)->GetExtraData("NiOptimizeKeep"), nullptr) << i;

    // Mode 2 also fills the two further position lists and one value of -1 per tree.
    StageScene_fnApplyToNodesC(spRoot.get(), 2, roLandscape);
    const CForestTreeLists& roPines = roLandscape.fnGetTreeLists()[{0, 0}];
    // One entry, although the walk in mode 1 had already met the same pine: a new walk does not
    // add to the lists of the one before.
    EXPECT_EQ(roPines.m_vecPositions.size(), 1u);
    EXPECT_EQ(roPines.m_vecPositions1.size(), 1u);
    EXPECT_EQ(roPines.m_vecPositions2.size(), 1u);
    EXPECT_EQ(roPines.m_vecValues, std::vector<float>{-1.0f});
}

TEST(StageScene, AnimatedNodesAreCollectedWithoutTheirChildrenAndTheWalksCountAndPrecache)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CNode* poFlag = new Scene_CNode();
    Scene_TPointer<Scene_CTimeController> spWave = new Scene_CTimeController();
    poFlag->AddController(spWave.get());
    Scene_CObject* poInside = new Scene_CObject();
    Scene_TPointer<Scene_CTimeController> spInner = new Scene_CTimeController();
    poInside->AddController(spInner.get());
    poFlag->AttachChild(poInside);
    spRoot->AttachChild(poFlag);
    // This geometry has no controller; it is the second constructor argument that gets it
    // collected. The next one lacks both and is passed over.
    Scene_CGeometry* poSmoke = new Scene_CGeometry(64, true);
    spRoot->AttachChild(poSmoke);
    spRoot->AttachChild(new Scene_CGeometry(300));

    // The list starts with an entry to show that the walk appends to it. poInside has a controller
    // too but is not added again, because the walk does not go below a node it has collected.
    std::vector<Scene_CObject*> vecAnimated{poInside};
    StageScene_fnCollectAnimatedNodes(spRoot.get(), vecAnimated);
    EXPECT_EQ(vecAnimated, (std::vector<Scene_CObject*>{poInside, poFlag, poSmoke}));

    StageBuilder_CVertexCountVisitor oCount;
    StageScene_fnWalk(spRoot.get(), oCount);
    // 64 + 300 = 364: only the two geometries have vertices, and nodes and plain objects add
    // nothing.
    EXPECT_EQ(oCount.m_iNumVertices, 364);
    const int iPrecached = StageRenderHooks_fnGet().m_iNumPrecached;
    StageBuilder_CPrecacheVisitor oPrecache;
    StageScene_fnWalk(spRoot.get(), oPrecache);
    // One call for each geometry, measured as a difference because the counter is shared by the
    // whole process.
    EXPECT_EQ(StageRenderHooks_fnGet().m_iNumPrecached, iPrecached + 2);
    EXPECT_TRUE(StageBuilder_AlwaysTrue(poSmoke));
}

TEST(StageScene, LightsExtraDataAndVisitedChildren)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CNode* poLamps = new Scene_CNode();
    Scene_CLight* poLamp = new Scene_CLight(Scene_CLight::ePoint);
    Scene_CGeometry* poBulb = new Scene_CGeometry(12);
    poLamps->AttachChild(poLamp);
    poLamps->AttachChild(poBulb);
    spRoot->AttachChild(poLamps);
    Scene_TPointer<Scene_CNode> spLit = new Scene_CNode();
    // The light sits one level below the node given, so it is found only by descending. The lit
    // node is not part of that tree; it is just entered in the light's list.
    StageScene_fnAttachLightRecursive(spRoot.get(), spLit.get());
    EXPECT_EQ(poLamp->GetAffectedNodes(), std::vector<Scene_CNode*>{spLit.get()});
    StageScene_fnDetachLightRecursive(spRoot.get(), spLit.get());
    EXPECT_TRUE(poLamp->GetAffectedNodes().empty());

    // Authoring tags leave geometry only.
    for (const char* szTag : {"AO_Root", "width", "instance", "kept"})
    {
        poBulb->AddExtraData(new Scene_CExtraData(szTag));
        poLamps->AddExtraData(new Scene_CExtraData(szTag));
    }
    StageScene_fnApplyToNodesB(spRoot.get());
    // Of the four tags only the one not meant for authoring is left on the geometry, while the
    // node keeps all of its own.
    EXPECT_EQ(poBulb->GetExtraDataSize(), 1);
    EXPECT_NE(poBulb->GetExtraData("kept"), nullptr);
    EXPECT_EQ(poLamps->GetExtraDataSize(), 4);

    // The plain entry named "kept" gives way to the text on the bulb and its parent. The root had
    // no such entry and receives one, so this adds as well as replaces.
    StageBuilder_ReplaceExtraDataTree(spRoot.get(), new Scene_CStringExtraData("kept", "new"));
    EXPECT_EQ(*poBulb->GetStringExtraData("kept"), "new");
    EXPECT_EQ(*poLamps->GetStringExtraData("kept"), "new");
    EXPECT_EQ(*spRoot->GetStringExtraData("kept"), "new");

    // Children placed by their parent's placement.
    class CCounter : public StageBuilder_CVisitor
    {
    public:
        // Counts the call and returns true, since the count is above 0 after the increment.
        bool Visit(Scene_CObject*) override { return ++m_iVisits > 0; }
        int m_iVisits = 0;
    } oCounter;
    poLamps->SetTranslate({10.0f, 0.0f, 0.0f});
    poBulb->SetTranslate({0.0f, 1.0f, 0.0f});
    // The result is the number of children visited: the lamp and the bulb.
    EXPECT_EQ(StageBuilder_VisitChildren(oCounter, poLamps), 2);
    EXPECT_EQ(oCounter.m_iVisits, 2);
    // The visit writes the combined placement into the child itself: (0, 1, 0) moved by its
    // parent's (10, 0, 0) gives (10, 1, 0).
    EXPECT_EQ(poBulb->GetTranslate(), Scene_CPoint3(10.0f, 1.0f, 0.0f));
    // An object that is not a node has no children and is visited itself, hence 1.
    EXPECT_EQ(StageBuilder_VisitChildren(oCounter, poBulb), 1);
    Scene_TPointer<Scene_CNode> spEmpty = new Scene_CNode();
    // An empty node is not visited in place of its children.
    EXPECT_EQ(StageBuilder_VisitChildren(oCounter, spEmpty.get()), 0);
}
