// The podium ceremony of the client race: the scripts show the podium once, then place each rider
// or team honoured in turn; the rider stands on the podium in his shirt, with the leader's jersey
// of the classification he leads, between two hostesses who move out of step, while the camera
// moves round the podium's camera points.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/riders/WorldRiderNodes.h"
#include "raceclient/riders/TextureComposer.h"
#include "raceclient/sound/Sound.h"
#include "render/GFContext.h"
#include "scene/Camera.h"
#include "signals/FrameworkSignals.h"

namespace
{

// With this kind the key passed to m_fn_vPodiumSetCyclist is a team's ID; with any other kind it
// is a rider's ID.
constexpr int s_iKindTeam = 5;
// The rider's two podium animations, drawn at random.
constexpr int s_iAnimationEven = 56;
constexpr int s_iAnimationOdd = 57;
// The second hostess moves this much after the first.
constexpr float s_fHostessLag = 0.5f;
constexpr int s_iPixelProfileWithCubeMap = 2;
constexpr int s_iGameModeClassic = 3;
constexpr int s_iStageTypeRoad = 1;

// The classifications whose leader's jersey the podium rider wears: kind of the call, jersey kind
// and the log's line.
struct SPodiumJersey
{
    // The kinds follow the classification numbers, where the mountain is 2 and the points 3, while
    // the jersey kinds put the points before the mountain. Kind 3 therefore gives jersey 2 and
    // kind 2 gives jersey 3, so the two numbers must not be swapped for one another.
    int m_iKind;
    int m_iJersey;
    const char* m_szLog;
};
constexpr SPodiumJersey s_aoJerseys[] = {
    {1, 1, "Podium: %s porte le maillot g\xe9n\xe9ral au temps\n"},
    {3, 2, "Podium: %s porte le maillot g\xe9n\xe9ral aux points\n"},
    {2, 3, "Podium: %s porte le maillot g\xe9n\xe9ral de la montagne\n"},
    {4, 4, "Podium: %s porte le maillot g\xe9n\xe9ral de jeunes\n"},
};

// Hangs a model under a dummy node of the podium and poses it at the given time. A model already
// under that dummy is not attached again, so a repeated call only refreshes the pose. The caller
// must hold its own reference to the model, because detaching it can drop the old parent's.
void fnHang(Scene_CNode& _roDummy, Scene_CObject& _roModel, float _fTime, Scene_CActorManager& _roActor)
{
    if (_roModel.GetParent() != &_roDummy)
    {
        if (Scene_CNode* poParent = _roModel.GetParent())
            poParent->DetachChild(&_roModel);
        _roDummy.AttachChild(&_roModel);
    }
    // The actor sets the pose first; the model's own update then carries it through the nodes
    // below, at their new place under the dummy.
    _roActor.Update(_fTime);
    _roModel.UpdateProperties();
    _roModel.Update(_fTime);
}

} // namespace

// Only shows the podium and sets the camera before it; the rider and the hostesses come with
// m_fn_vPodiumSetCyclist. The frustum and the zoom are reset even when no podium is found, but the
// shown flag, the sound and the game world's flag are left alone in that case.
void IRC2_CRace_Abstract::m_fn_vShowPodium()
{
    Log_fnPrintf("ShowPodium \n");
    Scene_CNode* poGameRoot = m_poGameWorld && m_poGameWorld->m_fn_bHasRoot() ? m_poGameWorld->m_fn_poGetRoot() : nullptr;
    Scene_CNode* poPodium = IRC2_fn_poFindPodium(poGameRoot);
    m_oCameraManager.m_fn_vRestoreBaseFrustum();
    m_oCameraManager.m_fn_vSetZoom(1.0f);
    if (poPodium == nullptr)
        return;
    m_bPodiumShown = 1;
    if (m_poSound)
        m_poSound->m_fn_vStartPodiumSound();
    m_poGameWorld->m_fn_vSetPodiumFlag(1);
    poPodium->SetAppCulled(false);
    if (Scene_CCamera* poCamera = m_oCameraManager.m_fn_poGetCamera())
    {
        poCamera->SetViewPort(Scene_CViewport());
        IRC2_fn_vPlaceCameraBeforePodium(*poCamera, *poPodium);
    }
    // The markers the race floats over its riders do not stand over the ceremony.
    m_fn_vHideMarkers();
}

// Culls the podium but keeps the models and actors in m_oPodium, so a later ceremony can use them
// again; m_fn_vReleasePodium is what drops them. Both flags are cleared even if the podium node is
// not found.
void IRC2_CRace_Abstract::m_fn_vHidePodium()
{
    Log_fnPrintf("HidePodium \n");
    Scene_CNode* poGameRoot = m_poGameWorld && m_poGameWorld->m_fn_bHasRoot() ? m_poGameWorld->m_fn_poGetRoot() : nullptr;
    if (Scene_CNode* poPodium = IRC2_fn_poFindPodium(poGameRoot))
        poPodium->SetAppCulled(true);
    m_bPodiumShown = 0;
    if (m_poGameWorld)
        m_poGameWorld->m_fn_vSetPodiumFlag(0);
}

void IRC2_CRace_Abstract::m_fn_vReleasePodium()
{
    // The lights keep plain pointers to what they light: the models leave them before they go.
    Scene_CNode* poGameRoot = m_poGameWorld && m_poGameWorld->m_fn_bHasRoot() ? m_poGameWorld->m_fn_poGetRoot() : nullptr;
    // Plain pointers, valid only while m_oPodium still holds the models, which is why it is
    // emptied last. Entries are null for models that were never loaded.
    const std::array<Scene_CObject*, 3> aoModels = {m_oPodium.m_spCyclistModel.get(), m_oPodium.m_aspHostessModels[0].get(),
                                                    m_oPodium.m_aspHostessModels[1].get()};
    IRC2_fn_vUnlightCeremony(poGameRoot, m_oPodium.m_spPodium.get(), aoModels);
    for (Scene_CObject* poModel : aoModels)
        if (poModel != nullptr && poModel->GetParent() != nullptr)
            poModel->GetParent()->DetachChild(poModel);
    // A fresh structure drops the references, the found nodes and the placed flag together, so the
    // next m_fn_vPodiumSetCyclist loads and places everything anew.
    m_oPodium = IRC2_SPodium();
}

// Moves the ceremony to the display clock: the actors first, then their models, then the whole
// game root and the camera. Each pointer is tested, so the call does no harm before the models are
// loaded.
void IRC2_CRace_Abstract::m_fn_vUpdatePodium()
{
    const auto fnAnimate = [](Scene_CActorManager* _poActor, Scene_CObject* _poModel, float _fTime) {
        if (_poActor != nullptr)
            _poActor->Update(_fTime);
        if (_poModel != nullptr)
            _poModel->Update(_fTime);
    };
    fnAnimate(m_oPodium.m_spCyclistActor.get(), m_oPodium.m_spCyclistModel.get(), m_fDisplayClock);
    // Hostess 0 runs at the clock and hostess 1 half a second ahead of it: at clock 10.0 they are
    // posed at 10.0 and 10.5. The placing in m_fn_vPodiumSetCyclist uses the same offset, so that
    // neither jumps at the first update.
    for (std::size_t i = 0; i < m_oPodium.m_aspHostesses.size(); ++i)
        fnAnimate(m_oPodium.m_aspHostesses[i].get(), m_oPodium.m_aspHostessModels[i].get(),
                  m_fDisplayClock + static_cast<float>(i) * s_fHostessLag);
    if (Scene_CNode* poGameRoot = m_poGameWorld && m_poGameWorld->m_fn_bHasRoot() ? m_poGameWorld->m_fn_poGetRoot() : nullptr)
        poGameRoot->Update(m_fDisplayClock);
    if (Scene_CCamera* poCamera = m_oCameraManager.m_fn_poGetCamera())
        poCamera->Update(0.0f);
}

// Called for each rider or team honoured. Models, podium node and dummies are kept in m_oPodium
// from one call to the next, while the rider, his animation, his shirt and the camera point are
// chosen again each time. A missing file or node ends the call early, and what was not obtained is
// tried again at the next one.
void IRC2_CRace_Abstract::m_fn_vPodiumSetCyclist(int _iKey, int _iKind)
{
    IRC2_SPodium& roPodium = m_oPodium;
    // 1-2. The rider's and the hostesses' models, made once.
    if (!roPodium.m_spCyclistActor)
    {
        roPodium.m_spCyclistActor = Scene_CActorManager::Create(IRC2_SPodiumNames::s_szCyclistFile);
        if (!roPodium.m_spCyclistActor || roPodium.m_spCyclistActor->GetModelRoot() == nullptr)
        {
            // An actor without a model root is dropped too, so that a set actor always comes with
            // a model; step 6 dereferences the model on that ground.
            roPodium.m_spCyclistActor = nullptr;
            VZ_REPORT("falsex", "missing cyclist file");
            return;
        }
        roPodium.m_spCyclistModel = roPodium.m_spCyclistActor->GetModelRoot();
        roPodium.m_spCyclistModel->UpdateProperties();
        roPodium.m_spCyclistModel->Update(0.0f);
        // The rider stands on the podium, so the bike that comes with his model is hidden once, at
        // loading.
        if (Scene_CObject* poBike = roPodium.m_spCyclistModel->GetObjectByName(IRC2_SPodiumNames::s_szBike))
            poBike->SetAppCulled(true);
    }
    // Both hostesses are made again if either is missing. When the second fails to load, the first
    // stays stored, and the next call replaces it as the loop starts over from 0.
    if (!roPodium.m_aspHostesses[0] || !roPodium.m_aspHostesses[1])
    {
        for (int i = 0; i < 2; ++i)
        {
            Scene_TPointer<Scene_CActorManager> spHostess = Scene_CActorManager::Create(IRC2_SPodiumNames::s_szHostessFile);
            if (!spHostess)
            {
                VZ_REPORT("falsex", "missing hotesses file");
                return;
            }
            if (spHostess->GetModelRoot() == nullptr)
            {
                VZ_REPORT("falsex", "hotesse not found");
                return;
            }
            spHostess->Reset();
            spHostess->SetTargetAnimation(0);
            roPodium.m_aspHostesses[static_cast<std::size_t>(i)] = spHostess;
            roPodium.m_aspHostessModels[static_cast<std::size_t>(i)] = spHostess->GetModelRoot();
        }
        const GFContext* poContext = RegFire0(GFGetContext());
        const bool bCubeMap = poContext != nullptr && poContext->m_iPixelShaderProfile == s_iPixelProfileWithCubeMap;
        Log_fnPrintf("UseNormalizationCubeMap %d\n", bCubeMap ? 1 : 0);
        // Done inside the loading block, so each pair of models gets the cube map once and not at
        // every rider honoured.
        if (bCubeMap)
            for (const Scene_TPointer<Scene_CObject>& rspModel : roPodium.m_aspHostessModels)
                IRC2_fn_vApplyNormalizationCubeMap(rspModel.get());
    }

    // 3. The podium node, found once.
    Scene_CNode* poGameRoot = m_poGameWorld && m_poGameWorld->m_fn_bHasRoot() ? m_poGameWorld->m_fn_poGetRoot() : nullptr;
    if (!roPodium.m_spPodium)
        roPodium.m_spPodium = IRC2_fn_poFindPodium(poGameRoot);
    if (!roPodium.m_spPodium)
        return;

    // 4. The rider honoured: the last of the key's team or the key's rider.
    roPodium.m_poCyclist = nullptr;
    // The loop does not stop at a match, so the last one wins: for a team whose riders stand at
    // places 8 to 15 of the list, the rider at 15 is shown. Without a match the pointer stays null
    // and step 6 hides the model.
    for (const std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
    {
        const bool bMatch = _iKind == s_iKindTeam ? rspCyclist->m_fn_poGetTeam() != nullptr && rspCyclist->m_fn_poGetTeam()->m_fn_iGetID() == _iKey
                                                  : rspCyclist->m_fn_iGetID() == _iKey;
        if (bMatch)
            roPodium.m_poCyclist = rspCyclist.get();
    }

    // 5. The camera's next point.
    Scene_CCamera* poCamera = m_oCameraManager.m_fn_poGetCamera();
    // The index lives in m_oPodium, so the choice of point carries on from one call to the next.
    // This comes before the rider is tested, so the camera is placed even when nobody matches the
    // key.
    if (Scene_CObject* poPoint = IRC2_fn_poNextPodiumCamera(*roPodium.m_spPodium, roPodium.m_iCameraIndex); poPoint && poCamera)
        IRC2_fn_vPlaceCameraOnPoint(*poCamera, *poPoint);

    // 6. The rider on his place, or nobody.
    if (!roPodium.m_spCyclistDummy)
    {
        Scene_CObject* poDummy = roPodium.m_spPodium->GetObjectByName(IRC2_SPodiumNames::s_szCyclistDummy);
        roPodium.m_spCyclistDummy = poDummy != nullptr ? poDummy->AsNode() : nullptr;
    }
    if (!roPodium.m_spCyclistDummy)
        return;
    Scene_CObject& roCyclistModel = *roPodium.m_spCyclistModel;
    if (roPodium.m_poCyclist != nullptr)
    {
        // The same actor serves each rider honoured, so it is reset before its new animation is
        // chosen.
        roPodium.m_spCyclistActor->Reset();
        roPodium.m_spCyclistActor->SetTargetAnimation(fn_poGetRandom()->m_fn_iGetInt(2) % 2 == 0 ? s_iAnimationEven : s_iAnimationOdd);
        roCyclistModel.SetAppCulled(false);
        fnHang(*roPodium.m_spCyclistDummy, roCyclistModel, m_fDisplayClock, *roPodium.m_spCyclistActor);
        m_fn_vSetPodiumTexts(*roPodium.m_poCyclist, _iKind);
        // Dressing the model changes its texturing after fnHang has already updated it, so its
        // properties are updated a second time.
        roCyclistModel.UpdateProperties();
        roCyclistModel.Update(m_fDisplayClock);
    }
    else
        roCyclistModel.SetAppCulled(true);

    // 7. The hostesses beside him, placed once, out of step.
    if (!roPodium.m_bHostessesPlaced)
        for (int i = 0; i < 2; ++i)
        {
            Scene_CObject* poDummy = roPodium.m_spPodium->GetObjectByName(IRC2_SPodiumNames::s_aszHostessDummies[i]);
            Scene_CNode* poDummyNode = poDummy != nullptr ? poDummy->AsNode() : nullptr;
            Scene_CObject* poModel = roPodium.m_aspHostessModels[static_cast<std::size_t>(i)].get();
            if (poDummyNode == nullptr || poModel == nullptr)
                break;
            fnHang(*poDummyNode, *poModel, m_fDisplayClock + static_cast<float>(i) * s_fHostessLag,
                   *roPodium.m_aspHostesses[static_cast<std::size_t>(i)]);
            // True only once the second hostess hangs. If a dummy or model is missing, the flag
            // stays false and the next call tries both again; fnHang does not attach twice one
            // that already hangs in place.
            roPodium.m_bHostessesPlaced = i == 1;
        }

    // 8. The ceremony's light and the sun light them.
    IRC2_fn_poLightCeremony(poGameRoot, *roPodium.m_spPodium,
                            {roPodium.m_spCyclistModel.get(), roPodium.m_aspHostessModels[0].get(), roPodium.m_aspHostessModels[1].get()});
}

// Chooses the jersey, composes the shirt and dresses the podium model in it. The jersey kind is
// set on the rider before the composer is given him, so this order must be kept. Clearing it to 0
// first leaves no jersey from an earlier call when the kind is not in the table, as with a team.
void IRC2_CRace_Abstract::m_fn_vSetPodiumTexts(IRC2_CCyclist& _roCyclist, int _iKind)
{
    // 1-2. The leader's jersey of a stage race's classification.
    _roCyclist.m_fn_vSetJerseyKind(0);
    DBS_CDatabaseData* poDatabase = IRC2_fnGetClientDatabase();
    const int iRace = IRC2_fnGetIntByKey(poDatabase, STA_stage_fkIDrace, m_iStageID);
    const int iFirstStage = IRC2_fnGetIntByKey(poDatabase, STA_race_fkIDfirst_stage, iRace);
    const int iLastStage = IRC2_fnGetIntByKey(poDatabase, STA_race_fkIDlast_stage, iRace);
    const int iGameMode = IRC2_fnGetFirstRowInt(poDatabase, GAM_config_gene_i_game_mode);
    // A race whose first and last stages are the same has a single stage, and so no leader's
    // jersey to wear: first 12 and last 12 gives none, first 12 and last 15 may give one.
    if (iFirstStage != iLastStage && iGameMode != s_iGameModeClassic)
        for (const SPodiumJersey& roJersey : s_aoJerseys)
            if (roJersey.m_iKind == _iKind)
            {
                Log_fnPrintf(roJersey.m_szLog, _roCyclist.m_fn_roGetName().c_str());
                _roCyclist.m_fn_vSetJerseyKind(roJersey.m_iJersey);
            }

    // 3. His shirt, composed as before the race (the one he wears without a composition).
    Scene_TPointer<Scene_CTexture> spShirt = _roCyclist.m_fn_rspGetTexture();
    if (m_poTextureComposer)
    {
        const IRC2_CTeam* poTeam = _roCyclist.m_fn_poGetTeam();
        // With one texture per rider, or for a rider without a team, the number is his race
        // number; otherwise it is his team's number.
        const int iNumber = IRC2_fnIsTexturePerRider() || poTeam == nullptr
                                ? _roCyclist.m_fn_iGetRaceNumber()
                                : IRC2_fnGetIntByKey(poDatabase, DYN_team_prerace_i_team, poTeam->m_fn_iGetID());
        // A null result keeps the shirt he already wears.
        if (Scene_TPointer<Scene_CTexture> spComposed = m_poTextureComposer->m_fn_spComposeCyclistTexture(
                IRC2_szShirtBase, _roCyclist, iNumber, iRace, _roCyclist.m_fn_iGetShirtVariant()))
            spShirt = spComposed;
    }

    // 4. The podium model wears it, with the helmets of the stage.
    const int iStageType = IRC2_fnHasColumn(poDatabase, STA_stage_fkIDstage_type)
                               ? IRC2_fnGetIntByKey(poDatabase, STA_stage_fkIDstage_type, m_iStageID)
                               : m_iStageType;
    // The race rider's own texturing is handed on with the shirt; it is null when he has no node
    // or no such property.
    Scene_TPointer<Scene_CNode> spRiderNode = _roCyclist.m_fn_spGetNode();
    auto* poRiderTexturing =
        spRiderNode ? dynamic_cast<Scene_CTexturingProperty*>(spRiderNode->GetProperty(Scene_CProperty::eTexturing)) : nullptr;
    // Any stage type other than the road one sets the last argument, which makes the choice of
    // helmet.
    if (m_oPodium.m_spCyclistModel)
        IRC2_fn_vDressPodiumRider(*m_oPodium.m_spCyclistModel, spShirt.get(), poRiderTexturing, iStageType != s_iStageTypeRoad);
}
