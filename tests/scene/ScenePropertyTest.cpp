// Properties merged down the path into each geometry's state, and texture maps by slot.
#include "SceneFixtures.h"
#include "scene/AlphaProperty.h"
#include "scene/FogProperty.h"
#include "scene/MaterialProperty.h"
#include "scene/Node.h"
#include "scene/TexturingProperty.h"
#include "scene/ZBufferProperty.h"

#include <gtest/gtest.h>

// Two tests on small scenes built in memory. The first hangs properties at different depths of a
// tree, runs the update pass and reads each geometry's merged state, then changes the attachments
// and updates again, since a state is read here after an update and not straight after attaching.
// The second fills one texturing property slot by slot, reads it back inside and outside its
// ranges, and compares it with its clone before and after a change.
TEST(SceneProperty, StatesMergeDownThePathNearestWins)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poTexturing = new Scene_CTexturingProperty();
    auto* poOuterFog = new Scene_CFogProperty();
    spRoot->AttachProperty(poTexturing);
    spRoot->AttachProperty(poOuterFog);
    Scene_CNode* poMiddle = new Scene_CNode();
    auto* poInnerFog = new Scene_CFogProperty();
    poInnerFog->m_bFog = true;
    poMiddle->AttachProperty(poInnerFog);
    spRoot->AttachChild(poMiddle);
    Scene_CTriShape* poChild = SceneTest_fnMakeQuad(0.0f);
    auto* poAlpha = new Scene_CAlphaProperty();
    poChild->AttachProperty(poAlpha);
    poMiddle->AttachChild(poChild);
    Scene_CTriShape* poSibling = SceneTest_fnMakeQuad(0.0f);
    spRoot->AttachChild(poSibling);

    // The child takes its texturing from the root, its fog from the middle node and its alpha from
    // itself. The sibling hangs directly under the root, so neither the middle's fog nor the
    // child's alpha may reach it.
    spRoot->UpdateProperties();
    const Scene_CPropertyState& roState = poChild->GetPropertyState();
    EXPECT_EQ(roState.Get<Scene_CTexturingProperty>(), poTexturing);
    EXPECT_EQ(roState.Get<Scene_CAlphaProperty>(), poAlpha);
    EXPECT_EQ(roState.Get<Scene_CFogProperty>(), poInnerFog);
    EXPECT_EQ(roState.Get<Scene_CMaterialProperty>(), nullptr);
    EXPECT_EQ(poSibling->GetPropertyState().Get<Scene_CFogProperty>(), poOuterFog);
    EXPECT_EQ(poSibling->GetPropertyState().Get<Scene_CAlphaProperty>(), nullptr);

    // A second fog on one object replaces the first; updating from inside the tree still sees
    // what lies above.
    auto* poSecondFog = new Scene_CFogProperty();
    poMiddle->AttachProperty(poSecondFog);
    EXPECT_EQ(poMiddle->GetProperties().size(), 1u);
    poChild->UpdateProperties();
    EXPECT_EQ(poChild->GetPropertyState().Get<Scene_CFogProperty>(), poSecondFog);
    EXPECT_EQ(poChild->GetPropertyState().Get<Scene_CTexturingProperty>(), poTexturing);
    EXPECT_TRUE(poMiddle->DetachProperty(poSecondFog));
    EXPECT_FALSE(poMiddle->DetachProperty(poSecondFog));
    // The first inner fog does not come back: it was replaced, not covered. With the middle node
    // left without a fog, the child falls back to the root's.
    spRoot->UpdateProperties();
    EXPECT_EQ(poChild->GetPropertyState().Get<Scene_CFogProperty>(), poOuterFog);
}

TEST(SceneProperty, TextureMapsBySlotAndShaderMaps)
{
    Scene_TPointer<Scene_CTexturingProperty> spTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oBase;
    oBase.m_spTexture = new Scene_CSourceTexture("Blocs/Road.dds");
    oBase.m_eClamp = Scene_CTextureMap::eClampST;
    spTexturing->SetMap(Scene_CTexturingProperty::eBase, oBase);
    Scene_CTextureMap oGlow;
    oGlow.m_uiUVSet = 1;
    spTexturing->SetMap(Scene_CTexturingProperty::eGlow, oGlow);
    // Setting index 2 on an empty list makes it three long: 0 and 1 exist without a texture, and 3
    // is past the end and gives null.
    spTexturing->SetShaderMap(2, oBase);
    ASSERT_NE(spTexturing->GetMap(Scene_CTexturingProperty::eBase), nullptr);
    EXPECT_EQ(spTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_eClamp, Scene_CTextureMap::eClampST);
    EXPECT_EQ(spTexturing->GetMap(Scene_CTexturingProperty::eGlow)->m_uiUVSet, 1u);
    EXPECT_EQ(spTexturing->GetMap(Scene_CTexturingProperty::eDark), nullptr);
    // Both ends of the slot range are tried: one below the first slot and the count itself, one
    // past the last.
    EXPECT_EQ(spTexturing->GetMap(-1), nullptr);
    EXPECT_EQ(spTexturing->GetMap(Scene_CTexturingProperty::eSlotCount), nullptr);
    EXPECT_EQ(spTexturing->GetShaderMapCount(), 3);
    EXPECT_EQ(spTexturing->GetShaderMap(0)->m_spTexture, nullptr);
    EXPECT_EQ(spTexturing->GetShaderMap(3), nullptr);
    // A clone is an equal, separate property.
    Scene_TPointer<Scene_CProperty> spCopy = spTexturing->CreateClone();
    EXPECT_TRUE(*static_cast<Scene_CTexturingProperty*>(spCopy.get()) == *spTexturing);
    // The change is made to the original alone, so the two must now differ. If the clone shared
    // its maps with the original, they would still compare equal.
    spTexturing->RemoveMap(Scene_CTexturingProperty::eGlow);
    EXPECT_FALSE(*static_cast<Scene_CTexturingProperty*>(spCopy.get()) == *spTexturing);
    EXPECT_TRUE(spCopy->GetKind().IsKindOf(Scene_CProperty::s_oKind));
    EXPECT_EQ(Scene_CKind::s_fn_poFind("ZBufferProperty"), &Scene_CZBufferProperty::s_oKind);
}
