// The vehicles' seated figures, made from the kit's rider.
#include "VehicleFigures.h"

#include "scene/Geometry.h"
#include "scene/GeometryData.h"
#include "scene/LODNode.h"
#include "scene/TexturingProperty.h"

#include <limits>

namespace {

// The level of the rider's body a figure keeps, and what of his bicycle and kit it leaves out.
constexpr const char* s_szBodyLevel = "cycliste_LOD2";
constexpr const char* s_szBody = "LODGroup01";
constexpr const char* s_szHelmet = "Casque_LOD1";
constexpr const char* s_aszLeftOut[] = {"cadre_LOD_1", "cadre_LOD_2", "cadre_LOD_3", "Dummy_Velo", "Pedalier", "BidonDummy01",
                                        "RourAvDummy", "RoueArDummy", "Casque_LOD2", "casqueCLM_LOD1", "casqueCLM_LOD2"};
// The rider's hip over his model's ground, and how far behind its origin it sits.
constexpr float s_fHipHeight = 0.98f;
constexpr float s_fHipBack = 0.24f;
// The hip sits this far over the bottom of the box it replaces.
constexpr float s_fHipOverSeat = 0.1f;
// The legs' pose (radians about the rider's x, the calf's from the thigh's): a motorbike's rider
// (a figure in a helmet) with his feet back on the footrests, a driver seated, knees bent.
constexpr float s_afRidingLegs[2] = {1.05f, -1.6f};
constexpr float s_afSeatedLegs[2] = {1.48f, -1.48f};
// The back raised from the racing rider's (radians about x): a motorbike's rider sits up a
// little, a driver upright.
constexpr float s_fRidingBack = 0.5f;
constexpr float s_fSeatedBack = 0.8f;
constexpr const char* s_aszThighs[2] = {"Bip01 L Thigh", "Bip01 R Thigh"};
constexpr const char* s_aszCalves[2] = {"Bip01 L Calf", "Bip01 R Calf"};

// Takes a shape out of its bloc; its texturing property, kept.
Scene_TPointer<Scene_CProperty> fnTakeShape(Scene_CNode& _roBloc, const std::string& _strName)
{
    Scene_CObject* poShape = _roBloc.GetObjectByName(_strName);
    if (poShape == nullptr || poShape->GetParent() == nullptr)
        return nullptr;
    Scene_TPointer<Scene_CProperty> spTexturing = poShape->GetProperty(Scene_CProperty::eTexturing);
    poShape->GetParent()->DetachChild(poShape);
    return spTexturing;
}

Scene_TPointer<Scene_CObject> fnFigure(const Scene_CActorManager& _roRider, Scene_CProperty* _poBody, Scene_CProperty* _poHelmet)
{
    Scene_TPointer<Scene_CActorManager> spCopy = _roRider.Clone();
    Scene_TPointer<Scene_CObject> spFigure = spCopy->GetModelRoot();
    spFigure->SetName(Vzrk_szFigure);
    for (const char* szName : s_aszLeftOut)
        if (Scene_CObject* poPiece = spFigure->GetObjectByName(szName); poPiece != nullptr && poPiece->GetParent() != nullptr)
            poPiece->GetParent()->DetachChild(poPiece);
    if (Scene_CObject* poBody = spFigure->GetObjectByName(s_szBody); poBody != nullptr && poBody->AsNode() != nullptr)
    {
        Scene_CNode& roLevels = *poBody->AsNode();
        for (int i = roLevels.GetChildCount() - 1; i >= 0; --i)
            if (roLevels.GetAt(i) != nullptr && roLevels.GetAt(i)->GetName() != s_szBodyLevel)
                roLevels.DetachChildAt(i);
        // The one level kept is drawn at every distance.
        roLevels.CompactChildren();
        if (auto* poSwitch = dynamic_cast<Scene_CLODNode*>(&roLevels))
            poSwitch->SetRange(0, 0.0f, std::numeric_limits<float>::max());
        if (_poBody != nullptr)
            roLevels.AttachProperty(_poBody);
    }
    const float* pfLegs = _poHelmet != nullptr ? s_afRidingLegs : s_afSeatedLegs;
    if (Scene_CObject* poSpine = spFigure->GetObjectByName("Bip01 Spine"))
        poSpine->SetRotate(Scene_CMatrix3::s_fn_oRotation(_poHelmet != nullptr ? s_fRidingBack : s_fSeatedBack, {1.0f, 0.0f, 0.0f}));
    for (int i = 0; i < 2; ++i)
    {
        if (Scene_CObject* poThigh = spFigure->GetObjectByName(s_aszThighs[i]))
            poThigh->SetRotate(Scene_CMatrix3::s_fn_oRotation(pfLegs[0], {1.0f, 0.0f, 0.0f}));
        if (Scene_CObject* poCalf = spFigure->GetObjectByName(s_aszCalves[i]))
            poCalf->SetRotate(Scene_CMatrix3::s_fn_oRotation(pfLegs[1], {1.0f, 0.0f, 0.0f}));
    }
    // A driver takes his helmet off.
    Scene_CObject* poHelmet = spFigure->GetObjectByName(s_szHelmet);
    if (poHelmet != nullptr && _poHelmet == nullptr && poHelmet->GetParent() != nullptr)
        poHelmet->GetParent()->DetachChild(poHelmet);
    if (poHelmet != nullptr && _poHelmet != nullptr)
        poHelmet->Walk([_poHelmet](Scene_CObject& _roObject) {
            if (_roObject.AsGeometry() == nullptr)
                return true;
            if (Scene_CProperty* poOld = _roObject.GetProperty(Scene_CProperty::eTexturing))
                _roObject.DetachProperty(poOld);
            _roObject.AttachProperty(_poHelmet);
            return true;
        });
    return spFigure;
}

} // namespace

int Vzrk_fnSeatFigures(const Vzscn_SLibrary& _roLibrary, Scene_CNode& _roModel, const Scene_CActorManager& _roRider)
{
    int iSeated = 0;
    for (const Vzscn_SNode& roBloc : _roLibrary.m_oRoot.m_vecNodes)
        for (const Vzscn_SShape& roShape : roBloc.m_vecShapes)
        {
            if (roShape.m_strName != "rider" || roShape.m_eKind != Vzscn_EShape::Box || roShape.m_vecNumbers.size() != 6)
                continue;
            Scene_CObject* poBloc = _roModel.GetObjectByName(roBloc.m_strName);
            if (poBloc == nullptr || poBloc->AsNode() == nullptr)
                continue;
            Scene_TPointer<Scene_CProperty> spBody = fnTakeShape(*poBloc->AsNode(), "rider");
            Scene_TPointer<Scene_CProperty> spHelmet = fnTakeShape(*poBloc->AsNode(), "helmet");
            Scene_TPointer<Scene_CObject> spFigure = fnFigure(_roRider, spBody.get(), spHelmet.get());
            const std::vector<float>& v = roShape.m_vecNumbers;
            spFigure->SetTranslate(Scene_CPoint3(v[0], v[1] + s_fHipBack, v[2] - 0.5f * v[5] + s_fHipOverSeat - s_fHipHeight));
            poBloc->AsNode()->AttachChild(spFigure.get());
            ++iSeated;
        }
    return iSeated;
}
