// Isolated buildings and their orientation (the list of buildings that lean with the ground is
// the stage builder's).
#include "stage/IsolatedBuilding.h"

#include "core/tools/StringFunctions.h"
#include "stage/Intersection.h"

// Keeps a building's scene node in step with its position, heading and ground normal. fnSetFile
// derives the upright flag that fnComputeOrientation reads, but only fnSetAngle places the node by
// itself; after a new file, normal or node the caller must run fnComputeOrientation.
STAGE_IMPLEMENT_RTTI(CIsolatedBuilding)

void CIsolatedBuilding::fnSetFile(const std::string& _strFile)
{
    m_strFile = _strFile;
    const std::size_t uiSeparator = _strFile.find_last_of("/\\");
    const std::string strFolder = uiSeparator == std::string::npos ? std::string() : _strFile.substr(0, uiSeparator);
    m_bUpright = StageBuilder_IsVerticalBuilding(Basic_fnToLowerCopy(strFolder));
}

void CIsolatedBuilding::fnSetAngle(float _fAngle)
{
    m_fAngle = _fAngle;
    fnComputeOrientation();
}

void CIsolatedBuilding::fnComputeOrientation()
{
    if (!m_spNode)
        return;
    m_spNode->SetTranslate(fnGetPosition());
    Scene_CMatrix3 oRotation = Scene_CMatrix3::s_fn_oRotationZ(m_fAngle);
    const Scene_CPoint3 oUp(0.0f, 0.0f, 1.0f);
    // The axis length is the sine of the tilt for a unit normal. Near zero it has no usable
    // direction, so the tilt is skipped. Otherwise the heading applies first, then the tilt.
    const Scene_CPoint3 oAxis = m_oNormal.Cross(oUp);
    if (!m_bUpright && oAxis.Length() > 0.01f)
        // Turns the building's vertical onto the ground normal.
        oRotation = Scene_CMatrix3::s_fn_oRotation(-Road_fnClampedACos(m_oNormal.Dot(oUp)), oAxis.UnitVector()) * oRotation;
    m_spNode->SetRotate(oRotation);
    m_spNode->Update();
}

CIsolatedBuilding* CIsolatedBuilding::fnClone() const
{
    std::map<int, int> mapUnused;
    return CRoadItem_fnCloneWithNewID(*this, mapUnused);
}
