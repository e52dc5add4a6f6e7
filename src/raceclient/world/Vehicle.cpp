// The race vehicles' models: chosen by kind, police livery and weather, stood on the road every
// frame with their wheels turning with the distance covered.
#include "raceclient/world/Vehicle.h"

#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "raceclient/world/RoadPlacement.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "signals/FrameworkSignals.h"
#include "world/scenery/BlocManager.h"

namespace
{

// Any livery outside 1 to 3, 0 included, takes the CO pair, so an unknown country still gets a
// model file.
const char* fnPoliceModel(int _iPoliceLivery, bool _bDry)
{
    switch (_iPoliceLivery)
    {
    case 1:
        return _bDry ? "./TQ_Meshes/Motos/Police/moto_police_ES_GW.nif" : "./TQ_Meshes/Motos/Police/moto_police_ES_BW.nif";
    case 2:
        return _bDry ? "./TQ_Meshes/Motos/Police/moto_police_IT_GW.nif" : "./TQ_Meshes/Motos/Police/moto_police_IT_BW.nif";
    case 3:
        return _bDry ? "./TQ_Meshes/Motos/Police/moto_police_FR_GW.nif" : "./TQ_Meshes/Motos/Police/moto_police_FR_BW.nif";
    default:
        return _bDry ? "./TQ_Meshes/Motos/Police/moto_police_CO_GW.nif" : "./TQ_Meshes/Motos/Police/moto_police_CO_BW.nif";
    }
}

// The game's directional sun, or null.
Scene_CLight* fnSun(Scene_CNode* _poGameRoot)
{
    // The name alone is not enough: an object called Sun that is not a light, or not a directional
    // one, gives null, and callers then skip the lighting.
    Scene_CObject* poSun = _poGameRoot != nullptr ? _poGameRoot->GetObjectByName("Sun") : nullptr;
    Scene_CLight* poLight = poSun != nullptr ? poSun->AsLight() : nullptr;
    return poLight != nullptr && poLight->GetType() == Scene_CLight::eDirectional ? poLight : nullptr;
}

} // namespace

// Livery and weather matter for the police motorbike alone. Kinds 4 and 5, and any value outside
// the enum, share the default help car.
std::string IRC2_CVehicle::s_fn_strGetModelFile(int _iKind, int _iPoliceLivery, int _iWeather)
{
    switch (_iKind)
    {
    case eKind_PressMotorbike:
        return "./TQ_Meshes/Motos/TV/moto_press.nif";
    case eKind_PoliceMotorbike:
        // Weather other than 1 or 2 counts as wet, so 0 selects the wet model too.
        return fnPoliceModel(_iPoliceLivery, _iWeather == 1 || _iWeather == 2);
    case eKind_DirectorCar:
        return "./TQ_Meshes/Cars/Director/car_director.nif";
    case eKind_FirstHelpCar:
        return "./TQ_Meshes/Cars/Help/car_help01.nif";
    default:
        return "./TQ_Meshes/Cars/Help/car_help02.nif";
    }
}

void IRC2_CVehicle::m_fn_vReleaseModel(Scene_CNode* _poGameRoot)
{
    if (!m_spModel)
        return;
    // The light and the parent are left while m_spModel still holds the model, because both calls
    // need its pointer.
    if (Scene_CLight* poSun = fnSun(_poGameRoot))
        poSun->DetachAffectedNode(m_spModel.get());
    if (Scene_CNode* poParent = m_spModel->GetParent())
        poParent->DetachChild(m_spModel.get());
    // The wheels are plain pointers into the model's tree, so they are cleared together with the
    // reference that keeps it alive.
    m_apoWheels.fill(nullptr);
    m_spModel = nullptr;
}

void IRC2_CVehicle::m_fn_vLoadModel(int _iKind, int _iPoliceLivery, int _iWeather, Scene_CNode* _poGameRoot)
{
    // The old model goes before the root is checked, so a reload under a hidden root leaves the
    // vehicle without a model, though with its new kind stored.
    m_fn_vReleaseModel(_poGameRoot);
    m_iVehicleKind = _iKind;
    Scene_CNode* poRoot = m_poVehiclesRoot;
    if (poRoot == nullptr || poRoot->GetAppCulled())
        return;
    const std::string strFile = s_fn_strGetModelFile(_iKind, _iPoliceLivery, _iWeather);
    GFObjectRef spObject;
    RegFire2(GFGetObject(), &spObject, strFile.c_str());
    // A missing file and a file that holds something other than a scene object both end as null
    // here, and the vehicle stays without a model.
    auto* poObject = dynamic_cast<Scene_CObject*>(spObject.get());
    Scene_CNode* poModel = poObject != nullptr ? poObject->AsNode() : nullptr;
    if (poModel == nullptr)
        return;
    poModel->SetName("vehicle");
    CBlocManager::AttachFixedFunctionShaders(poModel);
    CBlocManager::ApplyShaderMaps(poModel);
    poModel->SetSelectiveUpdate(true);
    m_spModel = poModel;
    // The file's own pose is kept because m_fn_vPlaceModel builds each frame's pose from it rather
    // than from the previous frame's.
    m_oBaseRotation = poModel->GetRotate();
    m_oBaseTranslation = poModel->GetTranslate();
    for (int i = 0; i < s_iNumWheels; ++i)
    {
        // The index is shifted by one: wheel 0 is the node "wheel01", wheel 3 is "wheel04". A
        // wheel that is not found stays null and is skipped when the wheels turn.
        Scene_CObject* poWheel = poModel->GetObjectByName(Basic_fnFormat("wheel0%d", i + 1));
        m_apoWheels[static_cast<std::size_t>(i)] = poWheel != nullptr ? poWheel->AsNode() : nullptr;
        if (poWheel == nullptr)
            continue;
        m_aoWheelRotations[static_cast<std::size_t>(i)] = poWheel->GetRotate();
        m_aoWheelTranslations[static_cast<std::size_t>(i)] = poWheel->GetTranslate();
    }
    if (Scene_CLight* poSun = fnSun(_poGameRoot))
        poSun->AttachAffectedNode(poModel);
    poRoot->AttachChild(poModel);
    poModel->UpdateProperties();
    poModel->Update(0.0f);
    // Hidden until m_fn_vPlaceModel has stood it on the road, so it is not drawn at the place
    // stored in its file.
    poModel->SetAppCulled(true);
}

bool IRC2_CVehicle::m_fn_bHasShownModel() const
{
    return m_poVehiclesRoot != nullptr && !m_poVehiclesRoot->GetAppCulled() && m_spModel;
}

void IRC2_CVehicle::m_fn_vUpdate(const IRC2_SSmoothingStep& _roStep, float _fUpdateTime)
{
    // The place follows the packets even without a model: the cameras ride the vehicles.
    m_fn_vSmooth(_roStep);
    m_fn_vPlaceModel(_fUpdateTime);
}

void IRC2_CVehicle::m_fn_vPlaceModel(float _fUpdateTime)
{
    // Without a model, or with the vehicles' root hidden, the frame ends here; m_fn_vUpdate has
    // already moved the displayed place.
    if (!m_fn_bHasShownModel())
        return;
    const float fDistance = m_fn_fGetDisplayedPosition();
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    IRC2_fn_vPlaceOnRoad(oPosition, oRotation, fDistance, m_fn_fGetDisplayedLine(), s_fHeightOverRoad, 0.0f, this, false);
    m_spModel->SetTranslate(m_oBaseTranslation + oPosition);
    m_spModel->SetRotate(m_oBaseRotation * IRC2_fn_oKitModelOnRoad(oRotation));
    // The pose is set for a hidden vehicle too. Its wheels are left alone, which loses nothing
    // since their angle comes from the distance.
    if (m_bHidden != 0)
        m_spModel->SetAppCulled(true);
    else
    {
        m_spModel->SetAppCulled(false);
        // The angle is absolute, not a step per frame: at distance 10 it is 40 radians. Equal
        // places thus give equal wheel angles at any frame rate, and a standing vehicle's wheels
        // stand still.
        const Scene_CMatrix3 oSpin = Scene_CMatrix3::s_fn_oRotation(fDistance * s_fWheelSpin, Scene_CPoint3(1.0f, 0.0f, 0.0f));
        for (int i = 0; i < s_iNumWheels; ++i)
            if (Scene_CNode* poWheel = m_apoWheels[static_cast<std::size_t>(i)])
                poWheel->SetRotate(m_aoWheelRotations[static_cast<std::size_t>(i)] * oSpin);
    }
    // Runs last, so that it takes in the new pose, the wheels and the visibility.
    m_spModel->Update(_fUpdateTime, false);
}
