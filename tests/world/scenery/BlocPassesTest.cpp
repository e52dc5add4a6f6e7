// The material passes over loaded blocs, prelighting, the number snaps and the shader library's
// start without its folder.
#include "SceneryTestSupport.h"

#include "scene/SphericalHarmonics.h"
#include "scene/VertexColorProperty.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BlocPasses.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

namespace {

// A textured, blended triangle of a material name.
Scene_CTriShape* fnRoadShape(const std::string& _strMaterial)
{
    // The shape carries both properties that the road pass acts on, so a test can look them up
    // again afterwards. It comes back as a raw pointer without an owner until the caller attaches
    // it to a tree.
    Scene_CTriShape* poShape = fnTriangle("road");
    poShape->SetMaterialName(_strMaterial);
    poShape->AttachProperty(new Scene_CMaterialProperty());
    auto* poAlpha = new Scene_CAlphaProperty();
    poAlpha->m_bBlending = true;
    poShape->AttachProperty(poAlpha);
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oBase;
    oBase.m_spTexture = new Scene_CSourceTexture("asphalt.tga");
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oBase);
    poShape->AttachProperty(poTexturing);
    return poShape;
}

// Gives null when the shape has no texturing property. The tests dereference the result directly,
// which works because fnRoadShape attaches one. They call this again after each pass, so that a
// property swapped for another is seen as well.
const Scene_CTexturingProperty* fnTexturing(const Scene_CObject& _roObject)
{
    return dynamic_cast<const Scene_CTexturingProperty*>(_roObject.GetProperty(Scene_CProperty::eTexturing));
}

// Each row gives a material, a mode and the expected outcome. The suffix matters: N_asphalte
// reacts only to eAsphalt, while N_asphalte_m reacts only to eBank, where it loses its alpha but
// gains no glow map.
TEST(BlocPasses, AsphaltGlowsOpaqueAndBanksLoseAlphaOnlyInBankMode)
{
    struct SCase
    {
        const char* m_szMaterial;
        FixRoadMaterials::EMode m_eMode;
        bool m_bLosesAlpha;
        bool m_bGlows;
    };
    const SCase aoCases[] = {
        {"N_asphalte", FixRoadMaterials::eAsphalt, true, true},
        {"N_asphalte_m", FixRoadMaterials::eAsphalt, false, false},
        {"N_asphalte_m", FixRoadMaterials::eBank, true, false},
        {"D_berge_gauche", FixRoadMaterials::eBank, true, false},
        {"N_asphalte", FixRoadMaterials::eBank, false, false},
        {"N_trottoir", FixRoadMaterials::eAsphalt, false, false},
    };
    for (const SCase& roCase : aoCases)
    {
        // The pass alters the shape it visits, so each row gets a new tree.
        Scene_TPointer<Scene_CNode> spTree = new Scene_CNode();
        Scene_CTriShape* poShape = fnRoadShape(roCase.m_szMaterial);
        spTree->AttachChild(poShape);
        const Scene_CTexturingProperty* poBefore = fnTexturing(*poShape);
        // Holding a counted reference keeps the original base texture alive, even if the pass
        // replaces the property that held it. The address comparison below then cannot match a
        // recycled object.
        const Scene_TPointer<Scene_CTexture> spBase = poBefore->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture;
        FixRoadMaterialsTree(spTree.get(), roCase.m_eMode);
        SCOPED_TRACE(roCase.m_szMaterial);
        EXPECT_EQ(poShape->GetProperty(Scene_CProperty::eAlpha) == nullptr, roCase.m_bLosesAlpha);
        const Scene_CTextureMap* poGlow = fnTexturing(*poShape)->GetMap(Scene_CTexturingProperty::eGlow);
        EXPECT_EQ(poGlow != nullptr, roCase.m_bGlows);
        if (poGlow != nullptr)
        {
            // The glow map must share the very texture object of the base map; an equal copy would
            // fail here.
            EXPECT_EQ(poGlow->m_spTexture.get(), spBase.get());
            EXPECT_EQ(poGlow->m_eClamp, Scene_CTextureMap::eClampST);
            EXPECT_EQ(poGlow->m_eFilter, Scene_CTextureMap::eTrilinear);
            EXPECT_FALSE(poGlow->m_bHasTransform);
        }
    }
}

TEST(BlocPasses, ShaderMapsKeepSlotTwentyAndRunTwiceUnchanged)
{
    Scene_TPointer<Scene_CNode> spTree = new Scene_CNode();
    Scene_CTriShape* poPlain = fnRoadShape("N_trottoir");
    Scene_CTriShape* poShadowed = fnRoadShape("N_bord");
    // The shadowed shape gets a changed clone of its texturing property, attached in place of the
    // one it had. The static cast is valid because the clone comes from the eTexturing property.
    auto* poOwn = static_cast<Scene_CTexturingProperty*>(poShadowed->GetProperty(Scene_CProperty::eTexturing)->CreateClone());
    Scene_CTextureMap oShadow;
    oShadow.m_spTexture = new Scene_CSourceTexture("shadow.tga");
    // UV set 5 differs from the 20 expected of the placeholder, so a pass that overwrote the
    // existing shadow map would fail the comparison below.
    oShadow.m_uiUVSet = 5;
    poOwn->SetShaderMap(StageBuilder_iShadowMapSlot, oShadow);
    poShadowed->AttachProperty(poOwn);
    spTree->AttachChild(poPlain);
    spTree->AttachChild(poShadowed);

    CBlocManager::ApplyShaderMaps(spTree.get());
    // A shape without a shadow map receives an entry that has no texture but has its UV set and
    // filter filled in. Only the texture is missing from it.
    const Scene_CTextureMap* poPlaceholder = fnTexturing(*poPlain)->GetShaderMap(StageBuilder_iShadowMapSlot);
    ASSERT_NE(poPlaceholder, nullptr);
    EXPECT_FALSE(poPlaceholder->m_spTexture);
    EXPECT_EQ(poPlaceholder->m_uiUVSet, 20u);
    EXPECT_EQ(poPlaceholder->m_eFilter, Scene_CTextureMap::eBilinear);
    EXPECT_EQ(*fnTexturing(*poShadowed)->GetShaderMap(StageBuilder_iShadowMapSlot), oShadow);

    // This snapshot is taken after ApplyShaderMaps. Running the setter without the cube map must
    // then change nothing, since the placeholder is already there.
    Scene_TPointer<Scene_CProperty> spFirst = poPlain->GetProperty(Scene_CProperty::eTexturing)->CreateClone();
    // The first round checks the repeat without a cube map. The second adds the cube map, and the
    // third runs over a shape that already has it.
    for (bool bCubeMap : {false, true, true})
    {
        ShaderMapSetter oPass{bCubeMap};
        VisitNodes(spTree.get(), oPass);
        if (!bCubeMap)
        {
            EXPECT_TRUE(spFirst->IsEqual(*poPlain->GetProperty(Scene_CProperty::eTexturing)));
        }
    }
    const Scene_CTextureMap* poCube = fnTexturing(*poPlain)->GetShaderMap(StageBuilder_iCubeMapSlot);
    ASSERT_NE(poCube, nullptr);
    EXPECT_EQ(poCube->m_uiUVSet, 2u);
    EXPECT_EQ(poCube->m_eClamp, Scene_CTextureMap::eClampST);
    // The count is read after two cube map rounds, so a pass that appended a new slot at each run
    // would exceed 21.
    EXPECT_EQ(fnTexturing(*poPlain)->GetShaderMapCount(), 21);
}

// Both passes fill gaps only: a shape with a shader name keeps it, and a shape with vertex colours
// keeps those.
TEST(BlocPasses, FixedFunctionAndWhiteColoursOnlyWhereMissing)
{
    Scene_TPointer<Scene_CNode> spTree = new Scene_CNode();
    Scene_CTriShape* poBare = fnTriangle("bare");
    Scene_CTriShape* poShaded = fnTriangle("shaded");
    // The name and the half grey are markers that differ from what the passes would write, so an
    // overwrite shows.
    poShaded->SetShaderName("Water");
    poShaded->GetModelData()->m_vecColors.assign(3, Scene_CColor{0.5f, 0.5f, 0.5f, 1.0f});
    spTree->AttachChild(poBare);
    spTree->AttachChild(poShaded);
    CBlocManager::AttachFixedFunctionShaders(spTree.get());
    CBlocManager::CorrectVertexColors(spTree.get());
    EXPECT_EQ(poBare->GetShaderName(), "FixedFunction");
    EXPECT_EQ(poShaded->GetShaderName(), "Water");
    // One default colour is expected for each of the triangle's three vertices.
    EXPECT_EQ(poBare->GetModelData()->m_vecColors, std::vector<Scene_CColor>(3, Scene_CColor{}));
    EXPECT_EQ(poShaded->GetModelData()->m_vecColors[0].r, 0.5f);
}

// The colour of a vertex is ambient + diffuse * max(0, n . -d), with d the direction in which the
// sunlight travels. Here d points down, so a normal pointing up gets the full diffuse share.
TEST(BlocPasses, PrelightKeepsTheAmbientShareOfVerticesFacingAway)
{
    Scene_TPointer<Scene_CNode> spTree = new Scene_CNode();
    Scene_CTriShape* poShape = fnTriangle("lit");
    // Up, down and sideways normals.
    poShape->GetModelData()->m_vecNormals = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}};
    // Clearing the normals covers geometry that has none. The pass must still write a colour for
    // each vertex, without reading the empty normal array.
    Scene_CTriShape* poFlat = fnTriangle("no normals");
    poFlat->GetModelData()->m_vecNormals.clear();
    spTree->AttachChild(poShape);
    spTree->AttachChild(poFlat);
    StageBuilder_SSun oSun;
    oSun.m_oDirection = {0, 0, -1};
    oSun.m_oAmbient = {0.25f, 0.25f, 0.25f};
    oSun.m_oDiffuse = {0.5f, 0.5f, 0.5f};
    StageBuilder_PrelightNode(spTree.get(), oSun);
    const std::vector<Scene_CColor>& rvecColors = poShape->GetModelData()->m_vecColors;
    // Up gives 0.25 + 0.5 * 1 = 0.75. Down has a dot product of -1, which is clamped to 0 and
    // leaves 0.25 instead of -0.25. Sideways has a dot product of 0 and also keeps 0.25.
    EXPECT_FLOAT_EQ(rvecColors[0].r, 0.75f);
    EXPECT_FLOAT_EQ(rvecColors[1].r, 0.25f);
    EXPECT_FLOAT_EQ(rvecColors[2].g, 0.25f);
    EXPECT_FLOAT_EQ(poFlat->GetModelData()->m_vecColors[1].b, 0.75f) << "lit as if facing up";
    const auto* poVertexColor = dynamic_cast<const Scene_CVertexColorProperty*>(poShape->GetProperty(Scene_CProperty::eVertexColor));
    ASSERT_NE(poVertexColor, nullptr);
    // The computed colours serve as the emissive term, so the property has to select emissive for
    // both source and lighting; otherwise the light baked into the vertices would not be what is
    // displayed.
    EXPECT_EQ(poVertexColor->m_eLighting, Scene_CVertexColorProperty::eLightingEmissive);
    EXPECT_EQ(poVertexColor->m_eSource, Scene_CVertexColorProperty::eSourceEmissive);
}

TEST(BlocPasses, PrelightWithTheSkysIrradianceLightsEachVertexAsTheSkyDoesAtItsNormal)
{
    // A sky of one light shining from +x, the sun straight down: the vertex facing +x takes the
    // sky's light, the ones facing -x and up little of it; none is lit by m_oAmbient.
    Scene_TPointer<Scene_CNode> spTree = new Scene_CNode();
    Scene_CTriShape* poShape = fnTriangle("lit");
    poShape->GetModelData()->m_vecNormals = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}};
    spTree->AttachChild(poShape);
    // All three channels receive the same light, so the checks below can read r, g and b in turn
    // and still expect comparable values.
    float aafChannels[3][Scene_iSHCoefficients];
    for (int c = 0; c < 3; ++c)
        Scene_fnEvalDirectionalLightSH({1.0f, 0.0f, 0.0f}, 0.4f, Scene_fSHUnitLightScale, aafChannels[c]);
    StageBuilder_SSun oSun;
    oSun.m_oDirection = {0, 0, -1};
    // The ambient is deliberately far above the sky's 0.4: if it were still added while
    // m_bSkyIrradiance is set, the checks near 0.4 and 0.0 would fail.
    oSun.m_oAmbient = {0.9f, 0.9f, 0.9f};
    oSun.m_oDiffuse = {0.5f, 0.5f, 0.5f};
    oSun.m_bSkyIrradiance = true;
    Scene_fnPackIrradianceSH(aafChannels, oSun.m_aafSky);
    StageBuilder_PrelightNode(spTree.get(), oSun);
    const std::vector<Scene_CColor>& rvecColors = poShape->GetModelData()->m_vecColors;
    // The sun adds nothing at this vertex because +x is perpendicular to its direction, so the
    // colour must equal the evaluated irradiance alone.
    EXPECT_NEAR(rvecColors[0].r, Scene_fnEvalIrradianceSH(oSun.m_aafSky, 0, {1.0f, 0.0f, 0.0f}), 1e-5f);
    EXPECT_NEAR(rvecColors[0].r, 0.4f, 0.05f) << "about the sky's light along its own direction";
    EXPECT_NEAR(rvecColors[1].g, 0.0f, 0.03f) << "no sky light on the face turned from it";
    // Channel 2 is evaluated because the vertex is checked through its blue component. This normal
    // faces the sun fully, hence the whole 0.5 on top.
    const float fUp = Scene_fnEvalIrradianceSH(oSun.m_aafSky, 2, {0.0f, 0.0f, 1.0f});
    EXPECT_LT(fUp, 0.1f) << "a face across the light takes little of it";
    EXPECT_NEAR(rvecColors[2].b, fUp + 0.5f, 1e-5f) << "the sky's share and the sun";
}

TEST(BlocPasses, PathsShowAndAlphaReference)
{
    Scene_TPointer<Scene_CNode> spTree = new Scene_CNode();
    spTree->SetName("root");
    auto* poGroup = new Scene_CNode();
    Scene_CTriShape* poShape = fnRoadShape("N_x");
    poShape->SetAppCulled(true);
    poGroup->AttachChild(poShape);
    spTree->AttachChild(poGroup);
    // The path runs from the root down to the object, joined by slashes. The group was given no
    // name and appears as a question mark, so the depth stays readable.
    EXPECT_EQ(StageBuilder_GetObjectPath(poShape), "root/?/road");
    StageBuilder_ShowAll(spTree.get());
    EXPECT_FALSE(poShape->GetAppCulled());
    // The reference is written to the alpha property that fnRoadShape attached; the cast below
    // relies on that property being present.
    StageBuilder_SetAlphaTestRef(spTree.get(), 128);
    EXPECT_EQ(static_cast<const Scene_CAlphaProperty*>(poShape->GetProperty(Scene_CProperty::eAlpha))->m_ucReference, 128);
}

TEST(BlocPasses, NumberSnapsAndConversions)
{
    EXPECT_FLOAT_EQ(StageBuilder_fnFloor(1.0024f), 1.0f);
    // Despite its name the function goes to the nearest multiple of 0.005: 1.0024 / 0.005 = 200.48
    // gives 200, thus 1.0, while 1.0026 / 0.005 = 200.52 gives 201, thus 1.005.
    EXPECT_FLOAT_EQ(StageBuilder_fnFloor(1.0026f), 1.005f);
    EXPECT_FLOAT_EQ(StageBuilder_SnapToTenth(2.349f), 2.3f);
    // Negative values also go to the nearest tenth: -0.6 tenths becomes -1, not 0.
    EXPECT_FLOAT_EQ(StageBuilder_SnapToTenth(-0.06f), -0.1f);
    // Asking for more characters than there are returns the whole string. Mid takes the count
    // first and the zero-based start second, and a start beyond the end yields an empty string.
    EXPECT_EQ(ConvertDetails::Right(3, "ab"), "ab");
    EXPECT_EQ(ConvertDetails::Mid(2, 1, "abcd"), "bc");
    EXPECT_EQ(ConvertDetails::Mid(2, 7, "abcd"), "");
    EXPECT_FLOAT_EQ(ConvertDetails::ToFloat("2.5"), 2.5f);
    // The comparison is exact on purpose: the text must hold enough digits to read back the same
    // float.
    EXPECT_EQ(ConvertDetails::ToFloat(ConvertDetails::ToString(0.1f)), 0.1f);
}

TEST(ShaderLibrary, WithoutItsFolderIsReportedAndRefused)
{
    SceneryReports oReports;
    EXPECT_FALSE(TQ_ShaderLib_Init("nowhere/"));
    EXPECT_TRUE(oReports.m_fn_bRaised("Impossible de charger la bibliotheque de shader sur nowhere/Shaders/!"));
    // A failed start still leaves the library marked as initialised, with the root as it was
    // passed in. The return value is therefore the only one of these results that tells failure,
    // and Release is needed even after a refusal.
    EXPECT_TRUE(TQ_ShaderLib_IsInitialized());
    EXPECT_EQ(TQ_ShaderLib_GetRoot(), "nowhere/");
    TQ_ShaderLib_Release();
    EXPECT_FALSE(TQ_ShaderLib_IsInitialized());
}

} // namespace
