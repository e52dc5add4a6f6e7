// The podium's scene steps: its node, its camera points and the race camera placed on them, and
// the honoured rider's shirt and helmets.
#include "raceclient/cameras/Podium.h"

#include "core/basic/Format.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/TexturingProperty.h"

#include <algorithm>

namespace
{

// The aim point lies 1.2 above the podium node's origin and the camera 1.7 above that, so it
// stands 2.9 up and 7 out, looking down at about 14 degrees.
constexpr float s_fTargetHeight = 1.2f;
constexpr float s_fCameraDistance = 7.0f;
constexpr float s_fCameraRise = 1.7f;
const Scene_CPoint3 s_oWorldUp(0.0f, 0.0f, 1.0f);
// The ceremony's light in the podium's frame: where it shines along (from the front, a quarter
// a tenth from the rider's right, 20 degrees up), its colour and its strength beside the weather's light.
const Scene_CPoint3 s_oCeremonyDirection(-0.93f, -0.17f, -0.33f);
const Scene_CPoint3 s_oCeremonyColour(1.0f, 0.97f, 0.92f);
constexpr float s_fCeremonyDimmer = 0.85f;

// Finds a directional light by name. A null tree, a missing name, an object that is no light and a
// light of another type all give null, so callers test one result only.
Scene_CLight* fnDirectionalNamed(Scene_CNode* _poTree, const char* _szName)
{
    Scene_CObject* poObject = _poTree != nullptr ? _poTree->GetObjectByName(_szName) : nullptr;
    Scene_CLight* poLight = poObject != nullptr ? poObject->AsLight() : nullptr;
    return poLight != nullptr && poLight->GetType() == Scene_CLight::eDirectional ? poLight : nullptr;
}

// The first Update carries the new place into the camera's world transform before the look-at
// turns it, and the second carries the turn. Both run with time 0, so that the camera is ready at
// once and not only after the next scene update.
void fnLookAt(Scene_CCamera& _roCamera, const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roAt)
{
    _roCamera.SetTranslate(_roFrom);
    _roCamera.Update(0.0f);
    _roCamera.LookAtWorldPoint(_roAt, s_oWorldUp);
    _roCamera.Update(0.0f);
}

// The index counts from 0 but the names count from 1: index 0 looks for "PodiumCamera1" and index
// 5 for "PodiumCamera6".
Scene_CObject* fnCameraPoint(Scene_CNode& _roPodium, int _iIndex)
{
    return _roPodium.GetObjectByName(Basic_fnFormat(IRC2_SPodiumNames::s_szCameraFormat, _iIndex + 1));
}

// The first geometry of a tree (the tree itself when it is one).
Scene_CGeometry* fnFirstGeometry(Scene_CObject* _poTree)
{
    Scene_CGeometry* poFound = nullptr;
    if (_poTree != nullptr)
        _poTree->Walk([&poFound](Scene_CObject& _roObject) {
            // Each visit overwrites poFound, so the walk has to stop at the first hit; going on to
            // an object that is no geometry would put null back.
            poFound = _roObject.AsGeometry();
            return poFound == nullptr;
        });
    return poFound;
}

void fnReplaceTexturing(Scene_CObject& _roObject, Scene_CTexturingProperty* _poTexturing)
{
    // Giving an object the property it already holds changes nothing. Otherwise the old texturing
    // is detached before the new one is attached, so that the two do not stand side by side.
    if (Scene_CProperty* poOld = _roObject.GetProperty(Scene_CProperty::eTexturing); poOld != _poTexturing)
    {
        if (poOld != nullptr)
            _roObject.DetachProperty(poOld);
        _roObject.AttachProperty(_poTexturing);
    }
}

} // namespace

Scene_CNode* IRC2_fn_poFindPodium(Scene_CNode* _poGameRoot)
{
    Scene_CObject* poPodium = _poGameRoot != nullptr ? _poGameRoot->GetObjectByName(IRC2_SPodiumNames::s_szPodium) : nullptr;
    return poPodium != nullptr ? poPodium->AsNode() : nullptr;
}

Scene_CObject* IRC2_fn_poNextPodiumCamera(Scene_CNode& _roPodium, int& _riIndex)
{
    // From the initial -1 this gives 0, and from 5 it wraps to 0. The remainder keeps the sign in
    // C++, so an index of -3 gives -2, which the test below brings to 0.
    _riIndex = (_riIndex + 1) % IRC2_SPodiumNames::s_iNumCameras;
    if (_riIndex < 0)
        _riIndex = 0;
    if (Scene_CObject* poPoint = fnCameraPoint(_roPodium, _riIndex))
        return poPoint;
    // The caller's index goes back too, so the round starts again from point 1. With
    // "PodiumCamera4" missing the sequence is 1, 2, 3, 1, and points 5 and 6 are not reached.
    _riIndex = 0;
    return fnCameraPoint(_roPodium, 0);
}

void IRC2_fn_vPlaceCameraOnPoint(Scene_CCamera& _roCamera, const Scene_CObject& _roPoint)
{
    const Scene_CPoint3 oPosition = _roPoint.GetWorldTranslate();
    // Column 2 of the rotation is the point's z axis, which points backwards from the view;
    // subtracting it from the position further down gives a place one unit ahead.
    Scene_CPoint3 oBack = _roPoint.GetWorldRotate().GetColumn(2);
    oBack.Unitize();
    // A point that is a plain object has no frustum to give, so the camera then keeps its own and
    // only moves.
    if (const auto* poPointCamera = dynamic_cast<const Scene_CCamera*>(&_roPoint))
    {
        // The point's view, held whole in a view of the shape the camera is drawn in (its frustum
        // before, which follows the window's frame): widened on the longer side.
        Scene_CFrustum oFrustum = _roCamera.GetViewFrustum();
        // The size of the present view is taken before the sides are overwritten below, because
        // its aspect is needed afterwards.
        const float fViewWidth = oFrustum.m_fRight - oFrustum.m_fLeft;
        const float fViewHeight = oFrustum.m_fTop - oFrustum.m_fBottom;
        const Scene_CFrustum& roSides = poPointCamera->GetViewFrustum();
        oFrustum.m_fLeft = roSides.m_fLeft;
        oFrustum.m_fRight = roSides.m_fRight;
        oFrustum.m_fTop = roSides.m_fTop;
        oFrustum.m_fBottom = roSides.m_fBottom;
        const float fPointWidth = roSides.m_fRight - roSides.m_fLeft;
        const float fPointHeight = roSides.m_fTop - roSides.m_fBottom;
        // Keeps the divisions below away from zero or negative sizes. When a size is not positive
        // the point's sides are used unscaled.
        if (fViewWidth > 0.0f && fViewHeight > 0.0f && fPointWidth > 0.0f && fPointHeight > 0.0f)
        {
            const float fViewAspect = fViewWidth / fViewHeight;
            const float fPointAspect = fPointWidth / fPointHeight;
            // The two ratios are reciprocal, so at most one scale exceeds 1. For a 16:9 view and a
            // 4:3 point, X grows by 1.778 / 1.333 = 1.333 and Y stays at 1; for the reverse, Y
            // grows by 1.333. The result has the view's aspect again, so going from point to point
            // does not drift away from the window's shape.
            const float fScaleX = std::max(1.0f, fViewAspect / fPointAspect);
            const float fScaleY = std::max(1.0f, fPointAspect / fViewAspect);
            oFrustum.m_fLeft *= fScaleX;
            oFrustum.m_fRight *= fScaleX;
            oFrustum.m_fTop *= fScaleY;
            oFrustum.m_fBottom *= fScaleY;
        }
        _roCamera.SetViewFrustum(oFrustum);
    }
    fnLookAt(_roCamera, oPosition, oPosition - oBack);
}

void IRC2_fn_vPlaceCameraBeforePodium(Scene_CCamera& _roCamera, const Scene_CNode& _roPodium)
{
    const Scene_CPoint3 oTarget = _roPodium.GetWorldTranslate() + Scene_CPoint3(0.0f, 0.0f, s_fTargetHeight);
    // Column 0 of the rotation is the podium's x axis in the world, so the camera follows whatever
    // way the podium is turned.
    Scene_CPoint3 oAlong = _roPodium.GetWorldRotate().GetColumn(0);
    oAlong.Unitize();
    // For an unturned podium at the origin the camera goes to (7, 0, 2.9) and looks at (0, 0,
    // 1.2).
    fnLookAt(_roCamera, oTarget + oAlong * s_fCameraDistance + Scene_CPoint3(0.0f, 0.0f, s_fCameraRise), oTarget);
}

void IRC2_fn_vDressPodiumRider(Scene_CObject& _roModel, Scene_CTexture* _poShirt, Scene_CTexturingProperty* _poRiderTexturing,
                               bool _bTimeTrial)
{
    // The first two are the road helmets.
    for (int h = 0; h < 4; ++h)
        if (Scene_CObject* poHelmet = _roModel.GetObjectByName(IRC2_SPodiumNames::s_aszHelmets[h]))
            poHelmet->SetAppCulled((h < 2) == _bTimeTrial);
    // The helmets above are already switched at this point, so a missing shirt leaves only the
    // texturing undone.
    if (_poShirt == nullptr)
        return;
    Scene_CObject* poBody = _roModel.GetObjectByName(IRC2_SPodiumNames::s_szBody);
    Scene_CNode* poBodyNode = poBody != nullptr ? poBody->AsNode() : nullptr;
    if (poBodyNode == nullptr)
        return;
    bool bFirst = true;
    // Only direct children of the body node are dressed; a child that is itself a node is skipped
    // along with its subtree.
    for (int i = 0; i < poBodyNode->GetChildCount(); ++i)
    {
        Scene_CObject* poChild = poBodyNode->GetAt(i);
        Scene_CGeometry* poGeometry = poChild != nullptr ? poChild->AsGeometry() : nullptr;
        if (poGeometry == nullptr)
            continue;
        // A body made without texturing (the riders in the race take theirs from their node)
        // takes a plain one.
        auto* poOwn = dynamic_cast<Scene_CTexturingProperty*>(poGeometry->GetProperty(Scene_CProperty::eTexturing));
        const Scene_CTexturingProperty oPlain;
        // The source is chosen in order: the rider's property, the geometry's own, the plain one.
        // This is a reference, so oPlain has to live as long as roFrom is read.
        const Scene_CTexturingProperty& roFrom = _poRiderTexturing != nullptr ? *_poRiderTexturing : poOwn != nullptr ? *poOwn : oPlain;
        // The whole base map is copied and only its texture exchanged, so its other settings stay
        // as the source had them. A source without a base map starts from a default one.
        Scene_CTextureMap oBase;
        if (const Scene_CTextureMap* poBase = roFrom.GetMap(Scene_CTexturingProperty::eBase))
            oBase = *poBase;
        oBase.m_spTexture = _poShirt;
        // A copy: the rider's property is shared with his team mates in the race.
        Scene_TPointer<Scene_CTexturingProperty> spTexturing = new Scene_CTexturingProperty(roFrom);
        spTexturing->SetMap(Scene_CTexturingProperty::eBase, oBase);
        // The shader is named only when the texturing comes from the rider, and a geometry that
        // already names a shader keeps it.
        if (_poRiderTexturing != nullptr && poGeometry->GetShaderName().empty())
            poGeometry->SetShaderName(IRC2_SPodiumNames::s_szShader);
        // This may detach the very property roFrom refers to, so the copy has to be complete
        // before it.
        fnReplaceTexturing(*poGeometry, spTexturing.get());
        // The first geometry found, not the first child, supplies the helmets. All four share that
        // one property object, the hidden ones included, so a later change to it shows on the body
        // and the helmets together.
        if (bFirst)
        {
            bFirst = false;
            for (const char* szHelmet : IRC2_SPodiumNames::s_aszHelmets)
                if (Scene_CGeometry* poHelmetShape = fnFirstGeometry(_roModel.GetObjectByName(szHelmet)))
                    fnReplaceTexturing(*poHelmetShape, spTexturing.get());
        }
        // The geometry takes up its exchanged property here, without waiting for an update of the
        // whole model.
        poGeometry->UpdateProperties();
        poGeometry->SetAppCulled(false);
    }
}

Scene_CLight* IRC2_fn_poLightCeremony(Scene_CNode* _poGameRoot, Scene_CNode& _roPodium, const std::array<Scene_CObject*, 3>& _raoModels)
{
    // A light left by an earlier call is found by its name and used again, so repeated calls do
    // not stack lights on the podium.
    Scene_CLight* poCeremony = fnDirectionalNamed(&_roPodium, IRC2_SPodiumNames::s_szCeremonyLight);
    if (poCeremony == nullptr)
    {
        Scene_TPointer<Scene_CLight> spLight = new Scene_CLight(Scene_CLight::eDirectional);
        spLight->SetName(IRC2_SPodiumNames::s_szCeremonyLight);
        spLight->SetDirection(s_oCeremonyDirection.UnitVector());
        spLight->SetColor(s_oCeremonyColour);
        spLight->SetDimmer(s_fCeremonyDimmer);
        // The podium holds the light from here on, which keeps the plain pointer returned below
        // valid after spLight goes out of scope.
        _roPodium.AttachChild(spLight.get());
        spLight->Update(0.0f);
        poCeremony = spLight.get();
    }
    Scene_CLight* poSun = fnDirectionalNamed(_poGameRoot, IRC2_SPodiumNames::s_szSun);
    for (Scene_CObject* poModel : _raoModels)
        if (Scene_CNode* poNode = poModel != nullptr ? poModel->AsNode() : nullptr)
        {
            poCeremony->AttachAffectedNode(poNode);
            if (poSun != nullptr)
                poSun->AttachAffectedNode(poNode);
        }
    return poCeremony;
}

void IRC2_fn_vUnlightCeremony(Scene_CNode* _poGameRoot, Scene_CNode* _poPodium, const std::array<Scene_CObject*, 3>& _raoModels)
{
    // Either light may be missing, and the podium or the root may be null; what exists is still
    // detached.
    for (Scene_CLight* poLight : {fnDirectionalNamed(_poGameRoot, IRC2_SPodiumNames::s_szSun),
                                  fnDirectionalNamed(_poPodium, IRC2_SPodiumNames::s_szCeremonyLight)})
        if (poLight != nullptr)
            for (Scene_CObject* poModel : _raoModels)
                if (Scene_CNode* poNode = poModel != nullptr ? poModel->AsNode() : nullptr)
                    poLight->DetachAffectedNode(poNode);
}
