// The grass wind controller: its time against the global wind speed, the constants it writes
// before its mesh is drawn, its extra data on its target and its clones.
#include "framework/grass/GFWindController.h"

#include "framework/grass/GrassScene.h"

#include "devices/gl/null/GpuRecorder.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/TriShape.h"

#include "core/file/File.h"
#include "picture/TgaPicture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The wind speed is static and so shared by every controller. It is set to 2 before and after each
// test, because a test that changes it, as the first one does with 0.5, would otherwise alter the
// wind times of the next.
class GFWindControllerTest : public ::testing::Test
{
protected:
    GFWindControllerTest() : m_oDevice(64, 64), m_oRenderer(m_oDevice) { GFWindController::s_fn_vSetWindSpeed(2.0f); }
    ~GFWindControllerTest() override { GFWindController::s_fn_vSetWindSpeed(2.0f); }

    // The renderer is built on the device, so the device must be declared first: members are built
    // in this order and destroyed in reverse.
    Plat_CGpuRecorder m_oDevice;
    Render_CRenderer m_oRenderer;
    GrassScene m_oGrass;
};

} // namespace

TEST_F(GFWindControllerTest, WindTimeGrowsOnlyWithLaterTimes)
{
    EXPECT_EQ(GFWindController::s_fn_fGetWindSpeed(), 2.0f);
    GFWindController oWind(&m_oGrass);
    // Each row gives a time, the speed set before it and the wind time expected after it. Time 0.5
    // at speed 2 adds 1.0; the same time again and the earlier ones add nothing. The last row adds
    // (1.5 - 0.5) * 0.5 = 0.5. Had the earlier times moved the last time back to 0, it would add
    // 0.75 instead.
    const struct
    {
        float m_fTime;
        float m_fSpeed;
        float m_fWindTime;
    } aoSteps[] = {
        // The render pass's time 0 before anything: nothing.
        {0.0f, 2.0f, 0.0f},
        {0.5f, 2.0f, 1.0f},
        {0.5f, 2.0f, 1.0f},
        {0.25f, 2.0f, 1.0f},
        {0.0f, 2.0f, 1.0f},
        {1.5f, 0.5f, 1.5f},
    };
    for (const auto& roStep : aoSteps)
    {
        GFWindController::s_fn_vSetWindSpeed(roStep.m_fSpeed);
        oWind.Update(roStep.m_fTime, nullptr);
        EXPECT_FLOAT_EQ(oWind.GetWindTime(), roStep.m_fWindTime) << "at " << roStep.m_fTime;
    }
    EXPECT_EQ(oWind.GetLastTime(), 1.5f);
    // Just the steps to 0.5 and 1.5 count as updates; time 0, the repeat and the two earlier times
    // do not.
    EXPECT_EQ(oWind.GetNumUpdates(), 2);
}

TEST_F(GFWindControllerTest, ItsTargetCarriesTheTableAndTheFade)
{
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape();
    spShape->AddController(new GFWindController(&m_oGrass, &m_oRenderer));
    auto* poWind = static_cast<GFWindController*>(spShape->GetControllers()[0].get());
    ASSERT_NE(poWind->GetBillboardTable(), nullptr);
    // Compares pointers, not contents: the data found by name on the shape has to be the very
    // object the controller writes into.
    EXPECT_EQ(spShape->GetExtraData("u_vBillboardTable"), poWind->GetBillboardTable());
    // Sixteen floats are four for each of the four corners. Until the first display they are zero,
    // as are the two of the fade.
    EXPECT_EQ(poWind->GetBillboardTable()->GetValue(), std::vector<float>(16, 0.0f));
    EXPECT_EQ(poWind->GetLOD()->GetValue(), std::vector<float>(2, 0.0f));
    // Data already there is taken as it is.
    Scene_TPointer<Scene_CTriShape> spOther = new Scene_CTriShape();
    // Added before the controller, so that the controller finds it on being attached and keeps 7
    // and 8 and does not put zeros there.
    spOther->AddExtraData(new Scene_CFloatsExtraData("u_vLOD", {7.0f, 8.0f}));
    spOther->AddController(new GFWindController(&m_oGrass));
    EXPECT_EQ(static_cast<GFWindController*>(spOther->GetControllers()[0].get())->GetLOD()->GetValue(), (std::vector<float>{7.0f, 8.0f}));
    // The two are the fade that was already there and the table the controller added.
    EXPECT_EQ(spOther->GetExtraDataSize(), 2);

    EXPECT_TRUE(poWind->TargetIsRequiredType(spShape.get()));
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    EXPECT_FALSE(poWind->TargetIsRequiredType(spNode.get()));
    EXPECT_FALSE(poWind->TargetIsRequiredType(nullptr));
}

TEST_F(GFWindControllerTest, BeforeDisplayItWritesTheCornersTheFadeAndTheWind)
{
    m_oGrass.SetFadeDistances(100.0f, 37.5f);
    m_oGrass.SetWindDirection(0.6f, 0.8f, 0.0f);
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    // The first column, +y, is the viewing direction that the check of the first table value
    // relies on.
    spCamera->SetRotate(Scene_CMatrix3::s_fn_oFromColumns({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}));
    spCamera->Update();
    m_oGrass.SetCamera(spCamera.get());
    // The corners are worked out from the camera here, so its rotation and Update have to come
    // first.
    m_oGrass.UpdateFromCamera();
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape();
    spShape->AddController(new GFWindController(&m_oGrass, &m_oRenderer));
    auto* poWind = static_cast<GFWindController*>(spShape->GetControllers()[0].get());
    poWind->Update(0.25f, spShape.get());
    poWind->OnPreDisplay();

    const std::vector<float>& rvecTable = poWind->GetBillboardTable()->GetValue();
    const std::array<Scene_CPoint3, 4>& raoCorners = m_oGrass.GetBillboardCorners();
    // Each corner takes four floats: x and y doubled, z unchanged, then 0. Corner 2, for example,
    // starts at index 8.
    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(rvecTable[k * 4], 2.0f * raoCorners[k].x);
        EXPECT_EQ(rvecTable[k * 4 + 1], 2.0f * raoCorners[k].y);
        EXPECT_EQ(rvecTable[k * 4 + 2], raoCorners[k].z);
        EXPECT_EQ(rvecTable[k * 4 + 3], 0.0f);
    }
    // Looking along +y: the top corner 0 lies at -x, doubled.
    EXPECT_NEAR(rvecTable[0], -1.0f, 1e-6f);
    // The begin distance is written as it is and the range divided by 1.5: 37.5 / 1.5 = 25.
    EXPECT_EQ(poWind->GetLOD()->GetValue(), (std::vector<float>{100.0f, 37.5f / 1.5f}));
    const std::vector<float>* pvecWind = m_oRenderer.GetShaderLibrary().GetGlobalShaderConstant("g_vWindDirection");
    ASSERT_NE(pvecWind, nullptr);
    EXPECT_EQ(*pvecWind, (std::vector<float>{0.6f, 0.8f, 0.0f}));
    const std::vector<float>* pvecTime = m_oRenderer.GetShaderLibrary().GetGlobalShaderConstant("g_vTime");
    ASSERT_NE(pvecTime, nullptr);
    // The first value is the wind time: 0.25 at speed 2 gives 0.5.
    EXPECT_EQ(*pvecTime, (std::vector<float>{0.5f, 1.0f}));
}

TEST_F(GFWindControllerTest, AClonedShapeGetsAControllerOfItsOwnOnTheSameWind)
{
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape();
    spShape->AddController(new GFWindController(&m_oGrass, &m_oRenderer));
    // Updated before cloning, so there is a wind time of 1 * 2 = 2 for the copy to take over.
    spShape->GetControllers()[0]->Update(1.0f, spShape.get());
    Scene_TPointer<Scene_CObject> spCopy = spShape->Clone();
    ASSERT_EQ(spCopy->GetControllers().size(), 1u);
    auto* poClone = dynamic_cast<GFWindController*>(spCopy->GetControllers()[0].get());
    ASSERT_NE(poClone, nullptr);
    EXPECT_EQ(poClone->GetTarget(), spCopy.get());
    EXPECT_EQ(poClone->GetWindTime(), 2.0f);
    // It writes into the data its own target carries.
    EXPECT_EQ(poClone->GetBillboardTable(), spCopy->GetExtraData("u_vBillboardTable"));
    EXPECT_EQ(poClone->GetLOD(), spCopy->GetExtraData("u_vLOD"));
}

TEST_F(GFWindControllerTest, AShapeKeptAfterItsFieldWritesNothingMore)
{
    // Declared outside the block so that the shape and its controller outlive the GrassScene they
    // came from.
    Scene_TPointer<Scene_CTriShape> spKept;
    {
        std::vector<GrassLayer> vecBlades(1);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadConfig reads it.
        std::ofstream("grass.xml") << "<grass><settings texture=\"atlas.tga\"/></grass>";
        std::vector<std::uint32_t> vecPixels(16u, 0xFFFFFFFFu);
        Pic_CTGA oTga;
        ASSERT_EQ(oTga.m_fn_eSave("atlas.tga", C_File_eLocation_PLAIN, vecPixels.data(), 4, 4, Pic_eSaveFormat_32), Pic_eResult_OK);
        GrassScene oGrass(&m_oRenderer, nullptr, 1);
        oGrass.LoadConfig("grass.xml", "", vecBlades, 400.0f);
        ASSERT_FALSE(oGrass.GetMeshes().empty());
        spKept = oGrass.GetMeshes()[0]->m_spShape;
    }
    ASSERT_EQ(spKept->GetControllers().size(), 1u);
    auto* poWind = static_cast<GFWindController*>(spKept->GetControllers()[0].get());
    // The field is gone by now, so the controller must not reach for it. The fade still holding
    // its two starting zeros shows that nothing was written.
    poWind->OnPreDisplay();
    EXPECT_EQ(poWind->GetLOD()->GetValue(), std::vector<float>(2, 0.0f));
}
