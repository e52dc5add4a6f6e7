// Fog on a scene.
#include "scene/GFFog.h"

#include "core/basic/Assert.h"
#include "scene/Node.h"

// Writes the parameters into the fog property the node already has, or into a new one attached to
// it. The result is 1 for a null node too, so it tells the caller nothing.
int GFFog::Apply(Scene_CNode* _poScene, const Scene_SFogParams& _roParams)
{
    Scene_CNode* pkScene = _poScene;
    if (!VZ_CHECK(pkScene, "Pas de noeud sur lequel parametrer un Fog!"))
        return 1;
    auto* poFog = static_cast<Scene_CFogProperty*>(pkScene->GetProperty(Scene_CProperty::eFog));
    if (poFog == nullptr)
    {
        poFog = new Scene_CFogProperty();
        // Only a new property is switched on; an existing one keeps its own m_bFog.
        poFog->m_bFog = true;
        pkScene->AttachProperty(poFog);
    }
    poFog->m_oColor = Scene_CPoint3(_roParams.m_afColor[0], _roParams.m_afColor[1], _roParams.m_afColor[2]);
    poFog->m_fDepth = _roParams.m_fDepth;
    poFog->m_eFunction = _roParams.m_eFunction;
    return 1;
}
