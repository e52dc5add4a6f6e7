// The dome light of the stage's light preset hung into a built scene, or summed into the built
// stage's lights where the renderer draws no dome lights.
#include "scene/Light.h"
#include "scene/Node.h"
#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "support/DomeLightScene.h"
#include "support/StageDataFolder.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/StageDomeLight.h"

#include <gtest/gtest.h>

#include <vector>

TEST(StageDomeLight, TheDomeLightHangsInTheSceneOrLightsTheBuiltStagesSun)
{
    // The preset of the weather: a dome of two lights, the sun among them.
    fnUseWorkingFolderAsData();
    ASSERT_TRUE(fnWriteDomeLight("bad.nif", {{"MainLight", {1.0f, 0.9f, 0.7f}, {0.0f, 0.6f, -0.8f}}, {"Sky", {0.3f, 0.3f, 0.4f}, {0, 0, -1}}}));
    fnWriteDataFile("GamePlay/StageBuilder/lights.xml", "<lights><light weather='bad'><domelight file='bad.nif'/>"
                                                        "<shadow r='0.5' b='-1'/></light><light weather='good'/></lights>");

    CStageData oStage;
    World_SBuiltStage oBuilt;
    ASSERT_TRUE(oStage.fnGetLightSet().ReadXml());
    oStage.fnSetWeather("bad");
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spOldDome = new Scene_CNode();
    spOldDome->SetName("DomeLight");
    Scene_TPointer<Scene_CLight> spOldLight = new Scene_CLight();
    spOldDome->AttachChild(spOldLight.get());
    spOldLight->AttachAffectedNode(spRoot.get());
    spRoot->AttachChild(spOldDome.get());

    StageRenderHooks_fnGet().m_bDomeLightSupport = true;
    const int iResets = StageRenderHooks_fnGet().m_iNumMainLightResets;
    World_fnAttachDomeLight(oStage, oBuilt, spRoot.get());
    ASSERT_NE(oStage.fnGetDomeLight(), nullptr);
    Scene_CNode* poDomeNode = oStage.fnGetDomeLight()->m_spLights.get();
    ASSERT_NE(poDomeNode, nullptr);
    EXPECT_EQ(spRoot->GetChildCount(), 1);
    EXPECT_EQ(spRoot->GetAt(0), poDomeNode);
    EXPECT_EQ(poDomeNode->GetName(), "DomeLight");
    EXPECT_TRUE(spOldLight->GetAffectedNodes().empty());
    EXPECT_EQ(oStage.fnGetDomeLight()->m_spMainLight->GetAffectedNodes(), std::vector<Scene_CNode*>{spRoot.get()});
    EXPECT_EQ(spRoot->GetNumEffectUpdates(), 1);
    EXPECT_EQ(StageRenderHooks_fnGet().m_iNumMainLightResets, iResets + 1);
    EXPECT_EQ(StageRenderHooks_fnGet().m_afShadowData[0], 0.5f);
    EXPECT_EQ(StageRenderHooks_fnGet().m_afShadowData[2], -1.0f);

    // Without dome lights the preset lights the built stage's sun and ambient light.
    StageRenderHooks_fnGet().m_bDomeLightSupport = false;
    oBuilt.m_spSunLight = new Scene_CLight();
    oBuilt.m_spAmbientLight = new Scene_CLight(Scene_CLight::eAmbient);
    Scene_TPointer<Scene_CNode> spOtherRoot = new Scene_CNode();
    World_fnAttachDomeLight(oStage, oBuilt, spOtherRoot.get());
    EXPECT_EQ(spOtherRoot->GetChildCount(), 0);
    EXPECT_EQ(oBuilt.m_spSunLight->GetWorldRotate() * oBuilt.m_spSunLight->GetDirection(), Scene_CPoint3(0.0f, 0.6f, -0.8f));
    EXPECT_EQ(oBuilt.m_spSunLight->GetDimmer(), 2.5f);
    EXPECT_EQ(oBuilt.m_spAmbientLight->GetColor(), Scene_CPoint3(0.3f, 0.3f, 0.4f));

    // A weather without preset leaves none current.
    oStage.fnSetWeather("fog");
    World_fnAttachDomeLight(oStage, oBuilt, spOtherRoot.get());
    EXPECT_EQ(oStage.fnGetLightPreset(), nullptr);
    EXPECT_EQ(oStage.fnGetDomeLight(), nullptr);
}
