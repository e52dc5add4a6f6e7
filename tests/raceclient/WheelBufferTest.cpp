// The riders' batched wheels: the copies of the template placed each frame, the limits of a
// buffer, its name and its texture's ".dds" twin.
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/WheelBuffer.h"
#include "scene/SourceTexture.h"
#include "scene/TexturingProperty.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A template of one triangle.
Scene_TPointer<Scene_CTriShape> fnTriangle()
{
    Scene_TPointer<Scene_CTriShapeData> spData = new Scene_CTriShapeData;
    // Only positions and texture coordinates are given; the two empty lists leave the template
    // without normals or colours, so those checked in the buffer later are not copied from here.
    spData->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {{{0, 0}, {1, 0}, {0, 1}}});
    spData->SetTriangles({{0, 1, 2}});
    return new Scene_CTriShape(spData.get());
}

// Reads the file name back from the base map of the shape's texturing property. The buffer must
// already have that property, with a source texture in its base map.
std::string fnTextureFile(const IRC2_CWheelBuffer& _roBuffer)
{
    const auto* poTexturing =
        dynamic_cast<const Scene_CTexturingProperty*>(_roBuffer.m_fn_poGetShape()->GetProperty(Scene_CProperty::eTexturing));
    const auto* poTexture = dynamic_cast<const Scene_CSourceTexture*>(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get());
    return poTexture->GetFile();
}

} // namespace

TEST(WheelBuffer, EachWheelAddsACopyOfTheTemplateAtItsPlaceUntilTheBufferIsFull)
{
    // The names expected below count from 0, so the shared client context is reset before the
    // first buffer is made.
    IRC2_fnGetClientContext().m_fn_vReset();
    const Scene_TPointer<Scene_CTriShape> spTemplate = fnTriangle();
    IRC2_CWheelBuffer oFirst(spTemplate.get(), 2, "wheel.tga");
    IRC2_CWheelBuffer oSecond(spTemplate.get(), 2, "wheel.tga");
    EXPECT_EQ(oFirst.m_fn_poGetShape()->GetName(), "objectbuffer0");
    EXPECT_EQ(oSecond.m_fn_poGetShape()->GetName(), "objectbuffer1");

    const Scene_CTriShapeData* poData = oFirst.m_fn_poGetShape()->GetTriData();
    ASSERT_EQ(poData->GetTriangleCount(), 2);
    // The second copy's indices are the template's 0, 1, 2 moved on by the 3 vertices of the first
    // copy.
    EXPECT_EQ(poData->GetTriangles()[1], (std::array<std::uint16_t, 3>{3, 4, 5}));
    // Vertex 4 is vertex 1 of the second copy (3 + 1), which is why its u below is 1.
    EXPECT_EQ(poData->m_vecNormals[4], Scene_CPoint3(0, 0, 1));
    EXPECT_EQ(poData->m_vecColors[5].r, 0.5f);
    EXPECT_EQ(poData->m_vecUVSets[0][4].u, 1.0f);
    // Room for both triangles exists from the start, but none is active until copies are added and
    // the frame is finished.
    EXPECT_EQ(poData->GetActiveTriangleCount(), 0);

    Scene_CTransform oAt;
    oAt.m_oTranslate = {10, 0, 0};
    // One add more than the buffer holds: the third is dropped, leaving 2 x 3 = 6 vertices and as
    // many indices.
    for (int i = 0; i < 3; ++i)
        oFirst.m_fn_vAdd(oAt);
    EXPECT_EQ(oFirst.m_fn_iGetNumCopies(), 2);
    EXPECT_EQ(oFirst.m_fn_iGetNumVertices(), 6);
    EXPECT_EQ(oFirst.m_fn_iGetNumIndices(), 6);
    oFirst.m_fn_vFinish(1.0f);
    EXPECT_EQ(poData->GetActiveVertexCount(), 6);
    EXPECT_EQ(poData->GetActiveTriangleCount(), 2);
    // The template's vertex (1, 0, 0) moved by (10, 0, 0).
    EXPECT_EQ(poData->m_vecPositions[4], Scene_CPoint3(11, 0, 0));

    // A new frame starts empty; a hidden buffer takes nothing.
    oFirst.m_fn_vReset();
    oFirst.m_fn_poGetShape()->SetAppCulled(true);
    oFirst.m_fn_vAdd(oAt);
    oFirst.m_fn_vFinish(2.0f);
    EXPECT_EQ(poData->GetActiveTriangleCount(), 0);

    // No template, or more copies than 16-bit indices reach: a buffer that stays in bounds.
    IRC2_CWheelBuffer oEmpty(nullptr, 10, "wheel.tga");
    oEmpty.m_fn_vAdd(oAt);
    EXPECT_EQ(oEmpty.m_fn_iGetNumCopies(), 0);
    IRC2_CWheelBuffer oHuge(spTemplate.get(), 100000, "wheel.tga");
    // 65536 / 3 gives 21845 copies, or 65535 vertices, so the highest index is 65534 and fits in
    // 16 bits.
    EXPECT_EQ(oHuge.m_fn_iGetMaxCopies(), 65536 / 3);
    IRC2_fnGetClientContext().m_fn_vReset();
}

TEST(WheelBuffer, TheTexturesDdsTwinOnDiskIsUsed)
{
    const std::filesystem::path oFolder = std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / "wheel_buffer_twin";
    // Files left by an interrupted run, such as a twin for the second name, would change the
    // choice.
    std::filesystem::remove_all(oFolder);
    std::filesystem::create_directories(oFolder);
    const std::string strTga = (oFolder / "roue.tga").string();
    const std::string strOther = (oFolder / "jante.tga").string();
    std::ofstream(strTga) << "x";
    std::ofstream(oFolder / "roue.dds") << "x";
    EXPECT_EQ(IRC2_CWheelBuffer::s_fn_strChooseTexture(strTga), (oFolder / "roue.dds").string());
    // With no twin beside it the name comes back unchanged, even though this file was never
    // written.
    EXPECT_EQ(IRC2_CWheelBuffer::s_fn_strChooseTexture(strOther), strOther);
    // The constructor makes the same choice itself, and a buffer without a template still gets its
    // texture.
    IRC2_CWheelBuffer oBuffer(nullptr, 1, strTga);
    EXPECT_EQ(fnTextureFile(oBuffer), (oFolder / "roue.dds").string());
    std::filesystem::remove_all(oFolder);
}
