// Drawn geometry.
#include "scene/Geometry.h"

#include "scene/Culler.h"

// Fits drawn geometry into the passes over the scene: bounds, properties, culling and cloning.
// Vertex data and skin are shared pointers, so giving one geometry its own means replacing the
// pointer, not editing the target.
SCENE_DEFINE_KIND(Scene_CGeometry, "Geometry", Scene_CObject);

void Scene_CGeometry::DeepCopyGeometryData()
{
    if (m_spData)
        m_spData = m_spData->CreateClone();
}

void Scene_CGeometry::m_fn_vUpdateWorldBound()
{
    // A fixed bound takes precedence over the one computed from the data.
    if (m_fn_bApplyFixedBound())
        return;
    if (m_spData)
        m_fn_vSetWorldBound(m_spData->GetBound().Transformed(GetWorldTransform()));
    else
        Scene_CObject::m_fn_vUpdateWorldBound();
}

void Scene_CGeometry::m_fn_vUpdatePropertiesDownward(const Scene_CPropertyState& _roState)
{
    // Starts from the inherited state, then lays this geometry's own properties over it; the
    // reverse order would let ancestors win.
    m_oPropertyState = _roState;
    for (const Scene_TPointer<Scene_CProperty>& rpoProperty : GetProperties())
        m_oPropertyState.Set(rpoProperty.get());
}

void Scene_CGeometry::m_fn_vOnVisible(Scene_CCuller& _roCuller)
{
    for (const Scene_TPointer<Scene_CTimeController>& rpoController : GetControllers())
        rpoController->OnPreDisplay();
    _roCuller.Append(*this);
}

void Scene_CGeometry::m_fn_vAimClone(const std::function<Scene_CObject*(Scene_CObject*)>& _rfnCopyOf)
{
    if (!m_spSkin)
        return;
    std::vector<Scene_CObject*> vecBones;
    for (Scene_CObject* poBone : m_spSkin->GetBones())
        vecBones.push_back(_rfnCopyOf(poBone));
    // A new instance is made because the copied geometry still points to the source's skin;
    // changing that one would re-aim the source as well. The skin data itself stays shared.
    m_spSkin = new Scene_CSkinInstance(m_spSkin->GetSkinData(), _rfnCopyOf(m_spSkin->GetRootParent()), std::move(vecBones));
}
