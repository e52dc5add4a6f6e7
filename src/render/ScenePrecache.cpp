// Precaching a scene for the renderer.
#include "render/ScenePrecache.h"

#include "scene/Node.h"

namespace {

// Any one of the conditions is enough for a mutable answer, and the walk over the controllers
// stops at the first that morphs. Controllers that do not morph the geometry leave it static.
bool fnIsMutable(const Scene_CGeometry& _roGeometry, const Render_CPrecacheRenderer& _roRenderer)
{
    if (_roGeometry.IsParticleSystem() || (_roRenderer.GetFlags() & Render_CPrecacheRenderer::s_uiStaticGeometryFlag) == 0)
        return true;
    for (const Scene_TPointer<Scene_CTimeController>& rspController : _roGeometry.GetControllers())
        if (rspController->MorphsGeometry())
            return true;
    return false;
}

} // namespace

void GFScene::PrecacheScene(Scene_CObject* _poObject, std::uint32_t _uiKeepFlags, Render_CPrecacheRenderer& _roRenderer)
{
    if (_poObject == nullptr || _poObject->GetAppCulled())
        return;
    if (Scene_CGeometry* poGeometry = _poObject->AsGeometry())
    {
        if (Scene_CGeometryData* poData = poGeometry->GetModelData())
        {
            // These fields are set before the geometry goes to the renderer below. If two
            // geometries share one data object, the one visited last decides its values.
            poData->m_eConsistency = fnIsMutable(*poGeometry, _roRenderer) ? Scene_CGeometryData::eMutable : Scene_CGeometryData::eStatic;
            poData->m_uiCompressFlags = s_uiPrecacheCompressFlags;
            poData->m_uiKeepFlags = _uiKeepFlags;
        }
        // Reached without model data too, so the renderer must accept such a geometry.
        _roRenderer.PrecacheGeometry(*poGeometry);
        return;
    }
    if (Scene_CNode* poNode = _poObject->AsNode())
        for (int i = 0; i < poNode->GetChildCount(); ++i)
        {
            // A child slot can be empty, hence the test before descending.
            const Scene_TPointer<Scene_CObject> spChild = poNode->GetAt(i);
            if (spChild)
                PrecacheScene(spChild.get(), _uiKeepFlags, _roRenderer);
        }
}
