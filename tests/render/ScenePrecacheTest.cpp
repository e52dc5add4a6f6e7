// Precaching a scene: which geometry is static or mutable, the flags its data gets, and that an
// application-culled part is left alone.
#include "render/ScenePrecache.h"

#include "scene/Node.h"
#include "scene/Particles.h"
#include "scene/TriShape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs GFScene::PrecacheScene over a small hand-built tree and checks which geometry reaches the
// renderer, in what order, and how its data is marked afterwards. The recording renderer keeps the
// pointers it is handed and answers with the flags given to its constructor, so the same test can
// play a renderer that keeps static geometry and one that does not. The controller class does
// nothing except answer yes to MorphsGeometry, which is what turns an ordinary shape into a
// mutable one.
class CPrecacheRecorder : public Render_CPrecacheRenderer
{
public:
    explicit CPrecacheRecorder(std::uint32_t _uiFlags) : m_uiFlags(_uiFlags) {}
    std::uint32_t GetFlags() const override { return m_uiFlags; }
    void PrecacheGeometry(Scene_CGeometry& _roGeometry) override { m_vecPrecached.push_back(&_roGeometry); }

    std::uint32_t m_uiFlags;
    // Bare pointers in call order; they stay valid while the scene tree that holds the geometry
    // lives.
    std::vector<Scene_CGeometry*> m_vecPrecached;
};

class CMorpher : public Scene_CTimeController
{
public:
    bool MorphsGeometry() const override { return true; }
};

Scene_CTriShape* fnShape()
{
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    poData->SetTriangles({{0, 1, 2}});
    return new Scene_CTriShape(poData);
}

} // namespace

TEST(ScenePrecache, PlainShapesGoStaticParticlesAndMorphedShapesMutableAndCulledPartsUntouched)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CTriShape* poPlain = fnShape();
    auto* poParticles = new Scene_CParticles(new Scene_CParticlesData());
    Scene_CTriShape* poMorphed = fnShape();
    poMorphed->AddController(new CMorpher());
    auto* poCulled = new Scene_CNode();
    poCulled->SetAppCulled(true);
    Scene_CTriShape* poHidden = fnShape();
    // Set beforehand to a value the pass gives to none of the visible shapes, so a change to the
    // culled data would show.
    poHidden->GetModelData()->m_eConsistency = Scene_CGeometryData::eVolatile;
    poCulled->AttachChild(poHidden);
    spRoot->AttachChild(poPlain);
    spRoot->AttachChild(poParticles);
    spRoot->AttachChild(poMorphed);
    spRoot->AttachChild(poCulled);

    CPrecacheRecorder oRenderer(Render_CPrecacheRenderer::s_uiStaticGeometryFlag);
    // The 6 comes back as the keep flags checked below.
    GFScene::PrecacheScene(spRoot.get(), 6, oRenderer);
    // The comparison covers order too: geometry arrives in the order it was attached.
    EXPECT_EQ(oRenderer.m_vecPrecached, (std::vector<Scene_CGeometry*>{poPlain, poParticles, poMorphed}));
    EXPECT_EQ(poPlain->GetModelData()->m_eConsistency, Scene_CGeometryData::eStatic);
    EXPECT_EQ(poParticles->GetModelData()->m_eConsistency, Scene_CGeometryData::eMutable);
    EXPECT_EQ(poMorphed->GetModelData()->m_eConsistency, Scene_CGeometryData::eMutable);
    EXPECT_EQ(poPlain->GetModelData()->m_uiCompressFlags, 31u);
    EXPECT_EQ(poPlain->GetModelData()->m_uiKeepFlags, 6u);
    // The culled part: not precached, its data as it was.
    const Scene_CGeometryData& roHidden = *poHidden->GetModelData();
    EXPECT_EQ(roHidden.m_eConsistency, Scene_CGeometryData::eVolatile);
    EXPECT_EQ(roHidden.m_uiCompressFlags, 0u);
    EXPECT_EQ(roHidden.m_uiKeepFlags, 0u);

    // A renderer that cannot keep static geometry gets every shape mutable.
    CPrecacheRecorder oPlainRenderer(0);
    // The shape is passed as the root itself and is already static from the first pass, so this
    // also shows that a later pass overwrites the earlier choice.
    GFScene::PrecacheScene(poPlain, 0, oPlainRenderer);
    EXPECT_EQ(poPlain->GetModelData()->m_eConsistency, Scene_CGeometryData::eMutable);
}
