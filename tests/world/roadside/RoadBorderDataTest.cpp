// The border data of a stage: spectator spots and their bytes, audience model ids, the hand-over
// of the audience data, the controller's node and the run log's summary; the spots of a built
// scene's spectator placeholders.
#include "CrowdFixture.h"

#include "scene/ValueExtraData.h"
#include "stage/StageScene.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/roadside/RoadBorderData.h"

#include <cstring>

namespace {

// Follows spectator spots from creation to use: records are packed into bytes and read back,
// tagged scene nodes are turned into records, skins get model ids, and the finished data goes to a
// controller. RoadBorderData owns the audience data until it is detached or a controller node is
// created; it then starts again with an empty set, so pointers and ids taken before belong to the
// old one. Whether a controller node is created depends on the global audience option, which the
// last test sets to both cases.
class RoadBorderDataTest : public CrowdTest
{
};

// A placeholder with its tags, at x.
Scene_CObject* fnPlaceholder(const char* _szInstance, float _fX)
{
    // The node has no owner until the caller attaches it, as each call here does at once.
    auto* poNode = new Scene_CNode();
    poNode->AddExtraData(new Scene_CStringExtraData("instance", _szInstance));
    // Spectators and other placeholders both start with this tag, so the test can check that the
    // walk removes it from the spectators alone.
    poNode->AddExtraData(new Scene_CStringExtraData("NiOptimizeKeep", ""));
    poNode->SetTranslate({_fX, 0.0f, 0.0f});
    return poNode;
}

std::array<std::uint8_t, AudienceRecord::s_uiSize> fnBytes(const AudienceRecord& _roRecord)
{
    // Write is handed only a pointer and no length, so the buffer must hold a full record of
    // s_uiSize bytes.
    std::array<std::uint8_t, AudienceRecord::s_uiSize> aucBytes{};
    _roRecord.Write(aucBytes.data());
    return aucBytes;
}

} // namespace

TEST_F(RoadBorderDataTest, RecordsKeepTheirSettingsInBytes48To53)
{
    // A turn other than none, so that a rotation lost in writing or reading would show.
    Scene_CMatrix3 oTurn = Scene_CMatrix3::s_fn_oRotationZ(0.5f);
    struct SCase
    {
        int m_iSide;
        bool m_bFront;
        bool m_bCalm;
        float m_fSpace;
        std::array<std::uint8_t, 6> m_aucBytes;
    };
    // The bytes are, in order, the model id, the side, a 255, the front flag, the calm flag and
    // the space in twentieths. Space 2.5 gives 50 and 0.33 gives 6.6, cut to 6. Side 1 stores 1,
    // and side 0 stores 255.
    const SCase aoCases[] = {
        {1, true, false, 2.5f, {4, 1, 255, 1, 0, 50}},
        {2, false, true, 0.33f, {4, 0, 255, 0, 1, 6}}, // side 2 stores 0; space x 20 truncated
        {0, false, false, 0.0f, {4, 255, 255, 0, 0, 0}},
    };
    for (const SCase& roCase : aoCases)
    {
        const AudienceRecord oRecord = AudienceRecord::Make({1.0f, 2.0f, 3.0f}, oTurn, 4, roCase.m_iSide, roCase.m_bFront, roCase.m_bCalm, roCase.m_fSpace);
        const auto aucBytes = fnBytes(oRecord);
        // Only the six setting bytes are compared directly; position and rotation are checked by
        // reading the record back.
        EXPECT_EQ(std::memcmp(aucBytes.data() + 48, roCase.m_aucBytes.data(), 6), 0) << roCase.m_iSide;
        AudienceRecord oRead;
        oRead.Read(aucBytes.data());
        EXPECT_EQ(oRead.GetPosition(), Scene_CPoint3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(oRead.GetRotation(), oTurn);
    }
}

TEST_F(RoadBorderDataTest, SpectatorPlaceholdersBecomeSpotsByRunsOfTen)
{
    struct SCase
    {
        int m_iNumPlaceholders;
        int m_iDensity;
        int m_iKept;
    };
    // The counts fit a cycle of forty placeholders of which the first ten times the density are
    // kept. At density 1, 50 placeholders keep 0 to 9 and 40 to 49, which makes 20; at density 2,
    // 80 keep twice 20. Density 0 keeps none, and from 4 upwards all stay.
    const SCase aoCases[] = {{12, 1, 10}, {40, 1, 10}, {50, 1, 20}, {80, 2, 40}, {40, 0, 0}, {40, 4, 40}, {45, 5, 45}};
    for (const SCase& roCase : aoCases)
    {
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        Scene_CNode* poGroup = new Scene_CNode();
        spRoot->AttachChild(poGroup);
        // Even numbers go to the root and odd ones to the group, so the order of the walk differs
        // from the order of creation.
        for (int i = 0; i < roCase.m_iNumPlaceholders; ++i)
            (i % 2 == 0 ? spRoot.get() : poGroup)->AttachChild(fnPlaceholder("spectator", static_cast<float>(i)));
        // Another kind of placeholder, which must neither become a spot nor lose its tag.
        spRoot->AttachChild(fnPlaceholder("tree::oak", 0.0f));
        spRoot->SetTranslate({0.0f, 100.0f, 0.0f});
        // Brings the root's shift of 100 into the children's world positions; the spots are
        // expected at y = 100, not at the local 0.
        spRoot->Update();
        RoadBorderData oData;
        RoadBorderData_fnAddSceneSpectators(spRoot.get(), roCase.m_iDensity, oData);
        const auto& rvecRecords = oData.GetAudienceData()->GetRecords();
        EXPECT_EQ(static_cast<int>(rvecRecords.size()), roCase.m_iKept) << roCase.m_iNumPlaceholders << " at " << roCase.m_iDensity;
        if (!rvecRecords.empty())
        {
            // The first met: in the group, which the walk enters before the root's later children.
            EXPECT_EQ(rvecRecords[0].GetPosition(), Scene_CPoint3(1.0f, 100.0f, 0.0f));
            // No model id and no side are set yet (255 each), the spot is calm and not in front,
            // and 60 is a space of 3 in twentieths.
            const std::array<std::uint8_t, 6> aucExpected = {255, 255, 255, 0, 1, 60};
            EXPECT_EQ(std::memcmp(fnBytes(rvecRecords[0]).data() + 48, aucExpected.data(), 6), 0);
        }
        StageScene_fnWalk(spRoot.get(), [](Scene_CObject* _poObject) {
            const std::string* pstrInstance = _poObject->GetStringExtraData("instance");
            if (pstrInstance != nullptr)
            {
                // This holds at every density, so spectators that were dropped lose the tag just
                // like those that were kept.
                EXPECT_EQ(_poObject->GetExtraData("NiOptimizeKeep") == nullptr, *pstrInstance == "spectator");
            }
            return true;
        });
    }
}

TEST_F(RoadBorderDataTest, SkinNamesGetIdsInOrderAndTheDataIsHandedOver)
{
    RoadBorderData oData;
    Scene_TPointer<Scene_CNode> spFan = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spOther = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spKid = new Scene_CNode();
    EXPECT_EQ(oData.GetAudienceObjectID("fan", spFan.get()), 0u);
    EXPECT_EQ(oData.GetAudienceObjectID("kid", spKid.get()), 1u);
    EXPECT_EQ(oData.GetAudienceObjectID("fan", spOther.get()), 0u) << "one id per skin name";
    ASSERT_EQ(oData.GetAudienceData()->GetModels().size(), 2u);
    EXPECT_EQ(oData.GetAudienceData()->GetModels()[0].get(), spFan.get()) << "the first one's model";
    EXPECT_TRUE(oData.AddAudienceRecord(AudienceRecord()));

    // Detaching passes ownership to the caller, hence the unique_ptr.
    std::unique_ptr<RoadBorderAudienceData> poTaken(oData.DetachAudienceData());
    EXPECT_EQ(poTaken->GetRecords().size(), 1u);
    EXPECT_EQ(poTaken->GetModels().size(), 2u);
    EXPECT_TRUE(oData.GetAudienceData()->GetRecords().empty());
    EXPECT_EQ(oData.GetAudienceObjectID("kid", spKid.get()), 0u) << "ids start again";

    // A gap in the ids is refused.
    EXPECT_TRUE(poTaken->SetAudienceGfxObject(1, spOther.get()));
    // Setting an id that already exists replaces its model. With two models the next free id would
    // be 2, so the 3 below leaves a gap and changes nothing.
    EXPECT_EQ(poTaken->GetModels()[1].get(), spOther.get());
    EXPECT_FALSE(poTaken->SetAudienceGfxObject(3, spOther.get()));
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Border object error: audience arrays corrupted."));
    EXPECT_EQ(poTaken->GetModels().size(), 2u);
}

TEST_F(RoadBorderDataTest, TheControllerNodeGetsTheDataAndTheLogTheSummary)
{
    CStageData oStage;
    AudienceAnim oSets(&oStage); // no character folder: empty lists, reported
    Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    RoadBorderData oData;
    oData.m_uiRoadTime = 30;
    oData.m_uiIntersectionTime = 12;
    oData.AddAudienceRecord(AudienceRecord());

    // With the audience off no node is made and the data stays where it is, so the log summary
    // below still counts the one record.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 0);
    EXPECT_EQ(oData.CreateAudienceNode(spParent.get(), spCamera.get(), &oSets, &oStage), nullptr);
    EXPECT_EQ(spParent->GetChildCount(), 0);
    oData.LogInfo();
    // The total is the road time plus the crossing time: 30 + 12 = 42.
    EXPECT_TRUE(m_oReports.m_fn_bLogged("Total time to build border objects: 42 ms"));
    EXPECT_TRUE(m_oReports.m_fn_bLogged("Time to build intersection border objects: 12 ms"));
    EXPECT_TRUE(m_oReports.m_fn_bLogged("Number of Audience object: 1"));

    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 3);
    // Taken before the call, because creating the node moves this object to the controller and
    // leaves new data in oData, as the last check shows.
    RoadBorderAudienceData* poData = oData.GetAudienceData();
    RoadBorderAudienceControler* poControler = oData.CreateAudienceNode(spParent.get(), spCamera.get(), &oSets, &oStage);
    ASSERT_NE(poControler, nullptr);
    ASSERT_EQ(spParent->GetChildCount(), 1);
    EXPECT_EQ(spParent->GetAt(0)->GetName(), "AudienceControlerNode");
    EXPECT_EQ(AudienceContext_fnGet().m_spControlerNode.get(), spParent->GetAt(0));
    EXPECT_EQ(spParent->GetAt(0)->GetControllers().front().get(), poControler);
    EXPECT_EQ(poControler->GetAudienceData(), poData);
    EXPECT_EQ(poControler->GetCamera(), spCamera.get());
    EXPECT_EQ(poControler->GetBudget(), 90u);
    EXPECT_NE(oData.GetAudienceData(), poData);
}
