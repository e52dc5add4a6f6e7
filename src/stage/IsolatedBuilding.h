// CIsolatedBuilding: a single building placed by hand on the stage map, with its model, ground
// normal and heading, and the scene node the stage build makes for it. Buildings whose folder
// is listed as "not_vertical" lean with the ground; all others stand upright.
#pragma once

#include "scene/Node.h"
#include "scene/RefObject.h"
#include "stage/Movable.h"
#include "stage/RoadItem.h"

#include <map>
#include <string>

class CIsolatedBuilding : public Scene_CRefObject, public CRoadItem, public IMovable
{
public:
    CIsolatedBuilding() : CRoadItem(CIDManager_eIsolatedBuildings) {}
    STAGE_DECLARE_RTTI

    const std::string& fnGetFile() const { return m_strFile; }
    // Sets the model path; the upright flag follows from the model's folder.
    void fnSetFile(const std::string& _strFile);
    bool fnIsUpright() const { return m_bUpright; }
    const Scene_CPoint3& fnGetNormal() const { return m_oNormal; }
    void fnSetNormal(const Scene_CPoint3& _roNormal) { m_oNormal = _roNormal; }
    float fnGetAngle() const { return m_fAngle; }
    // Sets the heading (radians about the vertical) and places the node again.
    void fnSetAngle(float _fAngle);

    Scene_CNode* fnGetNode() const { return m_spNode.get(); }
    void fnSetNode(Scene_CNode* _poNode) { m_spNode = _poNode; }
    // Places the node: at the position, turned by the heading, and, for a building that is
    // not upright, tilted so that its vertical follows the ground normal.
    void fnComputeOrientation();

    // A copy with a fresh id; the scene node stays shared.
    CIsolatedBuilding* fnClone() const;

private:
    std::string m_strFile;
    bool m_bUpright = true;
    Scene_CPoint3 m_oNormal{0.0f, 0.0f, 1.0f};
    float m_fAngle = 0.0f;
    Scene_TPointer<Scene_CNode> m_spNode;
};

// False when the building folder (lower case, no trailing separator) is listed under
// "not_vertical" in "Blocs/IsolatedBuildings/IsolatedConfig.xml", true otherwise. The list is
// read on first use from the data folder; an unreadable file is reported and lists nothing.
bool StageBuilder_IsVerticalBuilding(const std::string& _strFolder);
// Forgets the list (read again on the next use).
void StageBuilder_ReleaseIsolatedConfig();
