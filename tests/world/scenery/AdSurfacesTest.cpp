// Advertising surfaces over a test kit that serves content from memory: registration of a built
// stage's banners and podium, one file per content, the cells' measure, what the camera sees and
// reports, the view limits, unregistration, and a kit that fails or is absent.
#include "SceneryTestSupport.h"

#include "scene/Camera.h"
#include "scene/SourceTexture.h"
#include "scene/ValueExtraData.h"
#include "stage/StageData.h"
#include "world/scenery/RAD_CStageBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Serves content of a few bytes per cell (id 700 + the cell's last digits) and records the
// tracking calls.
class TestAdKit : public RAD_CAdKit
{
public:
    // One TrackCell call as the kit received it. The second 32-bit half of the content id is
    // dropped, since GetCellContent never sets more than a small id. TrackCell fills this by
    // position, so the order of the fields must stay that of its braces.
    struct STrack
    {
        std::int32_t m_iCellId;
        std::uint32_t m_uiContentLow;
        float m_fSize;
        float m_fAngle;
    };
    // Zero means started. The folder is noted before the answer, so a test can check which folder
    // the builder passed on.
    int Start(const RAD_SKitSettings& _roSettings) override
    {
        m_strFolder = _roSettings.m_strContentFolder;
        return m_bStarts ? 0 : 1;
    }
    void Stop(const RAD_SKitSettings&) override { ++m_iNumStops; }
    // Answers two kinds of call. With no buffer it gives only the id and the size of 4; with a
    // buffer it also writes the bytes 'A', 'B', 'C', 'D'. Cell 5209426 ends in 26 and so gets
    // content 726. The return value is 0 even on a short fill, so the caller can only notice that
    // from the size.
    int GetCellContent(const RAD_SKitSettings&, std::int32_t _iCellId, RAD_SContent& _roContent) override
    {
        ++m_iNumRequests;
        _roContent.m_uiId = 700u + static_cast<std::uint32_t>(_iCellId % 100);
        _roContent.m_uiSize = 4;
        if (_roContent.m_pucData != nullptr)
        {
            // The size shrinks only once a buffer is given: the size query still announces 4, then
            // 2 bytes arrive. That mismatch is what the short-fill test needs.
            if (m_bShortFill)
                _roContent.m_uiSize = 2;
            for (std::uint32_t i = 0; i < _roContent.m_uiSize; ++i)
                _roContent.m_pucData[i] = static_cast<std::uint8_t>('A' + i);
        }
        return 0;
    }
    int TrackCell(const RAD_SKitSettings&, std::int32_t _iCellId, std::uint32_t _uiLow, std::uint32_t, float _fSize, float _fAngle) override
    {
        m_vecTracks.push_back({_iCellId, _uiLow, _fSize, _fAngle});
        return 1;
    }

    bool m_bStarts = true;
    bool m_bShortFill = false;
    std::string m_strFolder;
    int m_iNumStops = 0;
    // Counts size queries and fills alike, so one content fetched whole adds 2.
    int m_iNumRequests = 0;
    std::vector<STrack> m_vecTracks;
};

// A quad facing -y, 2 wide, centred on _roAt (with a second quad first when _bTwoQuads).
Scene_CTriShape* fnBoard(const std::string& _strName, const Scene_CPoint3& _roAt, bool _bTwoQuads = false)
{
    std::vector<Scene_CPoint3> vecPositions;
    if (_bTwoQuads)
        vecPositions = {{-1, 5, -1}, {1, 5, -1}, {1, 5, 1}, {-1, 5, 1}};
    // This quad goes in last, so on a two-quad board it holds vertices 4 to 7 at y = 0, while
    // vertices 0 to 3 lie at y = 5. A measure taken from the wrong quad shows up as a centre 5 too
    // far along y.
    for (const Scene_CPoint3& roCorner : std::vector<Scene_CPoint3>{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}})
        vecPositions.push_back(roCorner);
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices(vecPositions);
    // The winding makes the normal point to -y: edges (2, 0, 0) and (2, 0, 2) have the cross
    // product (0, -4, 0). The indices stop at 3 even with two quads, so the second quad is present
    // as vertices only.
    poData->SetTriangles({{0, 1, 2}, {0, 2, 3}});
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName(_strName + "_shape");
    poShape->SetTranslate(_roAt);
    // The property starts without a base map being set, so one found on the board later was put
    // there by registration.
    poShape->AttachProperty(new Scene_CTexturingProperty());
    return poShape;
}

// A banner node holding a named object with the board under it.
Scene_CNode* fnBanner(const std::string& _strNode, const std::string& _strTexture, Scene_CTriShape* _poBoard)
{
    auto* poNode = new Scene_CNode();
    poNode->SetName(_strNode);
    auto* poTexture = new Scene_CNode();
    poTexture->SetName(_strTexture);
    poTexture->AttachChild(_poBoard);
    poNode->AttachChild(poTexture);
    return poNode;
}

// Builds a camera with z up at one point looking at another. The far plane at 200 lies well beyond
// the distances used here, so a board missed at 61 is missed because of the builder's own limit
// and not the frustum. The first Update brings the world position up to date before the camera is
// aimed, the second does the same for the new rotation.
Scene_TPointer<Scene_CCamera> fnCamera(const Scene_CPoint3& _roAt, const Scene_CPoint3& _roLookAt)
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 0.5f;
    oFrustum.m_fFar = 200.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate(_roAt);
    spCamera->Update();
    spCamera->LookAtWorldPoint(_roLookAt, {0.0f, 0.0f, 1.0f});
    spCamera->Update();
    return spCamera;
}

// Each test starts with a running builder and a stage of four banners, of which three count.
// Nothing is registered yet: a test calls fnRegisterScene itself, so it can first change how the
// kit behaves.
class AdSurfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strFolder = (std::filesystem::current_path() / "RAD").string();
        std::filesystem::create_directories(m_strFolder);
        auto poKit = std::make_unique<TestAdKit>();
        // The plain pointer has to be taken before the move hands the kit to the builder. It is
        // good only until TearDown destroys that builder.
        m_poKit = poKit.get();
        RAD_CStageBuilder_Create(m_strFolder, true, std::move(poKit));
        m_poBuilder = RAD_CStageBuilder::GetInstance();
        m_spRoot = new Scene_CNode();
        m_poBoardA = fnBoard("a", {0.0f, 0.0f, 0.0f});
        m_poBoardB = fnBoard("b", {50.0f, 0.0f, 0.0f});
        // The podium is the one board with two quads, for the check on which quad is measured.
        m_poPodium = fnBoard("podium", {-50.0f, 0.0f, 0.0f}, true);
        auto* poStage = new Scene_CNode();
        poStage->AttachChild(fnBanner("Depart_a", "Vazuvav_Ad_14_Banner", m_poBoardA));
        poStage->AttachChild(fnBanner("Depart_b", "Vazuvav_Ad_13_Banner", m_poBoardB));
        poStage->AttachChild(fnBanner("Podium_Commun_Small", "Vazuvav_Ad_IGA", m_poPodium));
        // A banner's name below an object of another node's table does not count.
        poStage->AttachChild(fnBanner("Depart_c", "Vazuvav_Ad_14_Banner", fnBoard("c", {})));
        // From here the root keeps the whole tree alive, and with it the boards the fixture holds
        // by plain pointer.
        m_spRoot->AttachChild(poStage);
    }
    // Runs before the fixture's members go, so the builder is destroyed while the registered
    // boards and the report collector still exist.
    void TearDown() override { RAD_CStageBuilder_Destroy(); }

    // Counts whatever lies in the folder, so the expected numbers assume it was empty before
    // registration. The folder must exist, since the iterator throws otherwise; SetUp creates it.
    std::size_t m_fn_uiNumFiles() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_strFolder), std::filesystem::directory_iterator()));
    }

    SceneryReports m_oReports;
    std::string m_strFolder;
    TestAdKit* m_poKit = nullptr;
    RAD_CStageBuilder* m_poBuilder = nullptr;
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_CTriShape* m_poBoardA = nullptr;
    Scene_CTriShape* m_poBoardB = nullptr;
    Scene_CTriShape* m_poPodium = nullptr;
};

} // namespace

TEST_F(AdSurfaces, ABuiltStagesSurfacesBecomeCellsSharingOneFilePerContent)
{
    ASSERT_TRUE(m_poBuilder->IsRunning());
    EXPECT_EQ(m_poKit->m_strFolder, m_strFolder);
    m_poBuilder->fnRegisterScene(m_spRoot.get());
    // Three of four: Depart_c carries an object name that counts under Depart_a but not under
    // itself. The log line says 3/3, so the fourth is not even counted as a failed attempt.
    ASSERT_EQ(m_poBuilder->fnGetNumCells(), 3);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("fnRegisterScene: 3/3 added\n"));

    // Depart_a's 14 and Depart_b's 13 are one cell: one file, asked for once.
    std::int32_t aiIds[3] = {};
    // Starting from 1 shows that the 0 expected below was really written by fnGetCellInfo: no
    // camera has seen the cells yet.
    float fSize = 1.0f;
    float fAngle = 1.0f;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_poBuilder->fnGetCellInfo(i, aiIds[i], fSize, fAngle));
    EXPECT_EQ(aiIds[0], 5209426);
    EXPECT_EQ(aiIds[1], 5209426);
    EXPECT_EQ(aiIds[2], 5209435);
    EXPECT_EQ(fSize, 0.0f);
    EXPECT_EQ(m_fn_uiNumFiles(), 2u);
    // Two contents, each asked once for its size and once for its bytes. Board B shares board A's
    // cell id and adds no request.
    EXPECT_EQ(m_poKit->m_iNumRequests, 4);
    const std::string strFile = (std::filesystem::path(m_strFolder) / "RadVazuvavContent726.dds").string();
    std::ifstream oFile(strFile, std::ios::binary);
    std::string strBytes((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(strBytes, "ABCD");
    for (Scene_CTriShape* poBoard : {m_poBoardA, m_poBoardB})
    {
        const auto* poTexturing = static_cast<const Scene_CTexturingProperty*>(poBoard->GetProperty(Scene_CProperty::eTexturing));
        const Scene_CTextureMap* poBase = poTexturing->GetMap(Scene_CTexturingProperty::eBase);
        ASSERT_NE(poBase, nullptr);
        EXPECT_EQ(static_cast<const Scene_CSourceTexture*>(poBase->m_spTexture.get())->GetFile(), strFile);
        EXPECT_EQ(poBase->m_eClamp, Scene_CTextureMap::eClampST);
        EXPECT_EQ(poBase->m_eFilter, Scene_CTextureMap::eTrilinear);
        // fnBoard attaches neither of these marks, so both come from registration.
        EXPECT_NE(poBoard->GetExtraData("NiOptimizeKeep"), nullptr);
        EXPECT_NE(poBoard->GetExtraData("RAD"), nullptr);
    }
    // Three boards but two textures: A and B share the one for content 726, the podium has its
    // own.
    EXPECT_EQ(m_poBuilder->GetTexturePalette().GetTextureCount(), 2);

    // The podium of 8 vertices is measured on its second quad.
    Scene_CPoint3 oCenter, oNormal;
    // Cells keep the order of registration, so index 2 is the podium. Its first quad would have
    // given a centre at y = 5.
    ASSERT_TRUE(m_poBuilder->fnGotoCell(2, oCenter, oNormal));
    EXPECT_EQ(oCenter, Scene_CPoint3(-50.0f, 0.0f, 0.0f));
    EXPECT_EQ(oNormal, Scene_CPoint3(0.0f, -1.0f, 0.0f));

    // With three cells the valid indices are 0 to 2. Both one past the end and a negative index
    // are refused, and the report names index and count.
    EXPECT_FALSE(m_poBuilder->fnGetCellInfo(3, aiIds[0], fSize, fAngle));
    EXPECT_FALSE(m_poBuilder->fnGotoCell(-1, oCenter, oNormal));
    EXPECT_TRUE(m_oReports.m_fn_bRaised("wrong cell index:3/3"));

    // Registration switched off adds nothing.
    m_poBuilder->SetRegistrationDisabled(true);
    m_poBuilder->fnRegisterScene(m_spRoot.get());
    EXPECT_EQ(m_poBuilder->fnGetNumCells(), 3);
}

TEST_F(AdSurfaces, CellsSeenCloseAndFacingAreTrackedAndLeavingIsReportedOnce)
{
    m_poBuilder->fnRegisterScene(m_spRoot.get());
    m_poKit->m_vecTracks.clear();
    // The order of the frames matters, because the builder remembers whether a cell was in sight.
    // The fourth frame is silent only because the third already reported the leaving. Boards B and
    // the podium stay out of it: from y = -59 they are about 77 away, and from y = -20 they lie
    // some 68 degrees off the view axis.
    const struct
    {
        Scene_CPoint3 oCamera;
        std::size_t uiTracks;
        // Only tells nothing from something: 1 stands for any size above zero and is never
        // compared as a value.
        float fSize;
    } aFrames[] = {
        {{0.0f, -61.0f, 0.0f}, 0, 0.0f},  // too far
        {{0.0f, -59.0f, 0.0f}, 1, 1.0f},  // close enough, facing
        {{0.0f, 30.0f, 0.0f}, 1, 0.0f},   // from behind: one report of nothing
        {{0.0f, 31.0f, 0.0f}, 0, 0.0f},   // then silence
        {{0.0f, -20.0f, 0.0f}, 1, 1.0f},  // in sight again
    };
    for (const auto& roFrame : aFrames)
    {
        SCOPED_TRACE(roFrame.oCamera.y);
        m_poKit->m_vecTracks.clear();
        Scene_TPointer<Scene_CCamera> spCamera = fnCamera(roFrame.oCamera, {0.0f, 0.0f, 0.0f});
        m_poBuilder->UpdateVisibility(*spCamera);
        ASSERT_EQ(m_poKit->m_vecTracks.size(), roFrame.uiTracks);
        if (roFrame.uiTracks == 0)
            continue;
        const TestAdKit::STrack& roTrack = m_poKit->m_vecTracks[0];
        EXPECT_EQ(roTrack.m_iCellId, 5209426);
        EXPECT_EQ(roTrack.m_uiContentLow, 726u);
        std::int32_t iId = 0;
        float fSize = 0.0f;
        float fAngle = 0.0f;
        ASSERT_TRUE(m_poBuilder->fnGetCellInfo(0, iId, fSize, fAngle));
        if (roFrame.fSize == 0.0f)
        {
            EXPECT_EQ(roTrack.m_fSize, 0.0f);
            EXPECT_EQ(roTrack.m_fAngle, 0.0f);
            EXPECT_EQ(fSize, 0.0f);
        }
        else
        {
            EXPECT_GT(fSize, 0.0f);
            // The kit gets the cell's size times 100: 0.02 in fnGetCellInfo is sent as 2.
            EXPECT_FLOAT_EQ(roTrack.m_fSize, fSize * 100.0f);
            // The camera stands on the board's own axis, so the angle to its normal is nearly
            // zero.
            EXPECT_NEAR(roTrack.m_fAngle, 0.0f, 0.1f);
        }
    }
}

// Finds where the board's leftmost corner falls on screen, then moves the left limit around it.
// The cell counts while 1.1 times the limit does not pass that corner. With a corner at 0.33 the
// switch is at 0.3: 0.299 is tracked and 0.301 is not. The last case, about 0.314, is refused too
// although the corner still lies to its right.
TEST_F(AdSurfaces, TheViewsLeftEdgeNeedsATenthMore)
{
    m_poBuilder->fnRegisterScene(m_spRoot.get());
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera({0.0f, -6.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    float fMinX = 1.0f;
    for (const Scene_CPoint3& roCorner : m_poBuilder->GetObjects()[0]->m_aoCorners)
    {
        float fX = 0.0f;
        float fY = 0.0f;
        ASSERT_TRUE(spCamera->WorldPtToScreenPt(roCorner, fX, fY));
        fMinX = std::min(fMinX, fX);
    }
    // The cases need this room. At 0.05 the last one, 0.0476, still lies beyond the third, 0.0465,
    // and the second stays above zero.
    ASSERT_GT(fMinX, 0.05f);
    const struct
    {
        float fLeft;
        bool bTracked;
    } aCases[] = {{0.0f, true}, {fMinX / 1.1f - 0.001f, true}, {fMinX / 1.1f + 0.001f, false}, {fMinX / 1.05f, false}};
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.fLeft);
        m_poBuilder->SetViewParameters(roCase.fLeft, 1.0f, 0.0f, 1.0f);
        m_poKit->m_vecTracks.clear();
        m_poBuilder->UpdateVisibility(*spCamera);
        // Only sizes above zero are counted, because a cell that has just dropped out sends one
        // call of size zero, as in the third case.
        std::size_t uiSeen = 0;
        for (const TestAdKit::STrack& roTrack : m_poKit->m_vecTracks)
            uiSeen += roTrack.m_fSize > 0.0f ? 1u : 0u;
        EXPECT_EQ(uiSeen, roCase.bTracked ? 1u : 0u);
    }
}

TEST_F(AdSurfaces, UnregisteringReportsALastExposureOfNothing)
{
    m_poBuilder->fnRegisterScene(m_spRoot.get());
    m_poKit->m_vecTracks.clear();
    m_poBuilder->fnUnRegisterObject(m_poBoardB);
    EXPECT_EQ(m_poBuilder->fnGetNumCells(), 2);
    // The closing report comes although no camera ever saw the board.
    ASSERT_EQ(m_poKit->m_vecTracks.size(), 1u);
    EXPECT_EQ(m_poKit->m_vecTracks[0].m_fSize, 0.0f);
    // Removing the same board again is a reported failure and sends the kit nothing.
    m_poBuilder->fnUnRegisterObject(m_poBoardB);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("fnUnRegisterObject object failed"));

    CStageData oStage;
    World_fnUnRegisterAdObjects(m_spRoot.get());
    EXPECT_EQ(m_poBuilder->fnGetNumCells(), 0);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("fnUnRegisterObjects: 2/2 deleted"));
    // The list was not cleared in between: one call for board B and one for each of the two cells
    // removed here.
    EXPECT_EQ(m_poKit->m_vecTracks.size(), 3u);
}

TEST_F(AdSurfaces, ContentTheKitCannotFillIsReportedAndNotWritten)
{
    // Has to be set before registration, since that is when the content is fetched.
    m_poKit->m_bShortFill = true;
    m_poBuilder->fnRegisterScene(m_spRoot.get());
    // The boards still become cells; only their content is missing.
    EXPECT_EQ(m_poBuilder->fnGetNumCells(), 3);
    EXPECT_EQ(m_fn_uiNumFiles(), 0u);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("content of cell 5209426 not given whole (4 bytes)"));
    EXPECT_EQ(m_poBuilder->fnLoadTexture(5209426), "");
    // Cells without content are not tracked.
    m_poKit->m_vecTracks.clear();
    // At 10 in front of board A distance and angle would allow tracking, so the silence is due to
    // the missing content. The camera is a temporary that lives until the call has ended.
    m_poBuilder->UpdateVisibility(*fnCamera({0.0f, -10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(m_poKit->m_vecTracks.empty());
}

// Does without the fixture, whose SetUp would supply a working kit. The instance exists but is not
// running, and the calls below must then change nothing.
TEST(AdSurfacesWithoutKit, TheNullKitLeavesTheInstanceInert)
{
    SceneryReports oReports;
    RAD_CStageBuilder_Create("RAD", true);
    RAD_CStageBuilder* poBuilder = RAD_CStageBuilder::GetInstance();
    ASSERT_NE(poBuilder, nullptr);
    EXPECT_FALSE(poBuilder->IsRunning());
    // This pair of names registers under a running kit, so the count of zero comes from the kit's
    // absence and not from the names.
    Scene_TPointer<Scene_CNode> spRoot = fnBanner("Depart_a", "Vazuvav_Ad_14_Banner", fnBoard("a", {}));
    poBuilder->fnRegisterScene(spRoot.get());
    EXPECT_EQ(poBuilder->fnGetNumCells(), 0);
    EXPECT_EQ(poBuilder->fnLoadTexture(5209426), "");
    EXPECT_EQ(poBuilder->fnTrackCell(5209426, 1.0f, 0.0f), 0);
    EXPECT_FALSE(oReports.m_fn_bLogged("fnRegisterScene"));
    RAD_CStageBuilder_Destroy();
    EXPECT_EQ(RAD_CStageBuilder::GetInstance(), nullptr);

    // A kit that is not enabled is not started.
    RAD_CStageBuilder oBuilder("RAD", false, std::make_unique<TestAdKit>());
    // The kit would answer 0 to Start, so it is the false flag that keeps this builder from
    // running. It is a local object, apart from the shared instance.
    EXPECT_FALSE(oBuilder.IsRunning());
}
