// GameWorld: the 3D world of the game. It owns the root of the scene ("VazuvavRoot") that the
// race and the stage hang their nodes under, the two cameras of the 3D view, and draws the
// world through a camera. It answers the framework's camera query and the race's journal
// pictures, takes the screenshots the scripts ask for ("ORV0001.bmp" and on, in the profile's
// screenshot folder), and draws stage profiles into the menus' textures.
//
// The world is drawn by the main render pass, set up on the scene renderer with the program's
// graphic configuration; without a scene renderer drawing the world clears its target.
//
// It is the race client's host: the client race object asks it for its root and gives it the
// followed rider's place and the race's camera manager, which it keeps for its views.
#pragma once

#include "core/signal/Slot.h"
#include "framework/GFCamera.h"
#include "raceclient/race/GameWorld.h"
#include "render/RenderingProcess.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Point3.h"
#include "scene/RefObject.h"
#include "world/scenery/BuiltStage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CRaceSpline;
class Gui_CGameDevice;
class Plat_CGpuDevice;
struct Gui_SDeviceTexture;

class GameWorld : public IRC2_CGameWorld
{
public:
    static constexpr int s_iNumDebugObjects = 11;
    static constexpr int s_iJournalSide = 512;
    static constexpr float s_fMaxFarNearRatio = 50000.0f;
    // The frame rate told when a frame took less than a millisecond.
    static constexpr float s_fFastestFrameRate = 240.0f;

    // Connects the world's answers to the debug signals and the framework's debug mode.
    GameWorld();
    ~GameWorld() override;
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // The root, the two cameras on the renderer's screen and the world's answers; false,
    // reported, without a renderer.
    bool m_fn_bCreateScene(Plat_CGpuDevice* _poRenderer);
    // The camera's controller (the framework camera over the main camera) follows the
    // framework's second frame signal and answers the camera query, and the key-up handler
    // toggles the debug objects. Debug mode switched on takes the controller off its frame.
    void m_fn_vConnectCameraControllers();
    bool m_fn_bIsCameraControllerConnected() const;

    Scene_TPointer<Scene_CNode> m_fn_spGetRoot() const { return m_spRoot; }
    // IRC2_CGameWorld: the root exists once the scene is created; the followed rider's place
    // (zero while no race is shown) and the race's camera manager (null while none) are kept.
    bool m_fn_bHasRoot() const override { return static_cast<bool>(m_spRoot); }
    Scene_CNode* m_fn_poGetRoot() const override { return m_spRoot.get(); }
    // 1 while the race shows its podium.
    void m_fn_vSetPodiumFlag(int _bShown) override { m_bPodiumShown = _bShown; }
    int m_fn_bIsPodiumShown() const { return m_bPodiumShown; }
    void m_fn_vSetRiderPosition(const Scene_CPoint3& _roPosition) override { m_oRiderPosition = _roPosition; }
    void m_fn_vSetCameraManager(IRC2_CCameraManager* _poManager) override { m_poCameraManager = _poManager; }
    const Scene_CPoint3& m_fn_roGetRiderPosition() const { return m_oRiderPosition; }
    IRC2_CCameraManager* m_fn_poGetCameraManager() const { return m_poCameraManager; }
    const GFRenderingProcess& m_fn_roGetRenderingProcess() const { return m_oRenderingProcess; }
    // Index 1 the second camera, any other the main one.
    Scene_CCamera* m_fn_poGetCamera(int _iIndex) const;
    float m_fn_fGetMaxFarNearRatio() const { return m_fMaxFarNearRatio; }
    const Scene_CFrustum& m_fn_roGetSavedFrustum() const { return m_oSavedFrustum; }

    // Draws the world through a camera into the renderer's current target (nothing while the
    // world is disabled).
    void m_fn_vRender(Scene_CCamera* _poCamera);
    void m_fn_vSetEnabled(bool _bEnabled) { m_bEnabled = _bEnabled; }

    // The screenshot: asked for by the scripts, taken after the next frame's menus.
    void m_fn_vRequestScreenshot() { m_bScreenshotRequested = true; }
    bool m_fn_bIsScreenshotRequested() const { return m_bScreenshotRequested; }
    // Saves the frame drawn so far as the next "ORV%04d.bmp" of the screenshot folder (none
    // set: the profile's, folder kind 14) when one was asked for.
    void m_fn_vTakeScreenshot();
    void m_fn_vSetScreenshotFolder(const std::string& _strFolder) { m_strScreenshotFolder = _strFolder; }
    // The number the last screenshot of the run was given (0 before the first).
    static int s_fn_iGetScreenshotCounter();
    static void s_fn_vResetScreenshotCounter();

    // A 512 x 512 picture through the camera saved as a TGA file; false with "-nojournal", or
    // when it could not be saved (reported).
    bool m_fn_bTakeJournalPicture(Scene_CCamera* _poCamera, const char* _szFileName);
    int m_fn_iGetNumJournalPictures() const { return m_iNumJournalPictures; }
    void m_fn_vResetNumJournalPictures() { m_iNumJournalPictures = 0; }
    void m_fn_vSetNoJournal(bool _bNoJournal) { m_bNoJournal = _bNoJournal; }

    // The named stage's profile into the device's texture of that id; 0.
    int m_fn_iDrawStageProfile(Gui_CGameDevice* _poDevice, const char* _szStageFile, std::int32_t _iTexture);
    // The current race's profile into the device's texture of that id.
    void m_fn_vDrawRaceProfile(Gui_CGameDevice* _poDevice, std::int32_t _iTexture);
    // The race whose profile m_fn_vDrawRaceProfile draws (null: none loaded). Not held.
    void m_fn_vSetRaceSpline(const CRaceSpline* _poSpline) { m_poSpline = _poSpline; }
    // What the view keeps of the stage built under the root (the stage build fills it afresh
    // for every stage it builds; the game empties it before the stage goes).
    World_SBuiltStage& m_fn_roGetBuiltStage() { return m_oBuiltStage; }
    // IRC2_CGameWorld: the built stage's spectators.
    RoadBorderAudienceControler* m_fn_poGetAudience() const override;

    // The frames a second the last frame ran at: 1000 over the milliseconds since the frame
    // before (240 under one), measured at each frame from the clock.
    float m_fn_fGetFrameRate() const { return m_fFrameRate; }
    void m_fn_vMeasureFrame(std::uint32_t _uiNowMs);
    // Whether a debug object is culled (hidden).
    bool m_fn_bIsDebugObjectCulled(int _iIndex) const;
    // The key that toggles a debug object (0: none).
    void m_fn_vSetDebugObjectKey(int _iIndex, unsigned _uiKey);

private:
    struct SDebugObject
    {
        unsigned m_uiKey = 0;
        bool m_bCulled = false;
        bool m_bPresent = false;
    };

    Scene_CCamera* m_fn_poOnGetCamera(int _iIndex) { return m_fn_poGetCamera(_iIndex); }
    int m_fn_iOnJournalPicture(Scene_CCamera* _poCamera, const char* _szFileName);
    int m_fn_iOnClearDebugObjects();
    int m_fn_iOnToggleDebugObject(int _iIndex);
    int m_fn_iOnWorldDebugHook(int, const void*, int, int) { return 0; }
    int m_fn_iOnDebugMode(int _iDebug);
    int m_fn_iOnFixedStep(float) { return 0; }
    int m_fn_iOnFrame(float _fDt);
    int m_fn_iOnKeyUp(unsigned _uiKey);

    Plat_CGpuDevice* m_poRenderer = nullptr;
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    Scene_TPointer<Scene_CCamera> m_spSecondCamera;
    GFCamera m_oCameraController;
    GFRenderingProcess m_oRenderingProcess;
    Scene_CFrustum m_oSavedFrustum;
    float m_fMaxFarNearRatio = 0.0f;
    bool m_bEnabled = true;
    bool m_bScreenshotRequested = false;
    std::string m_strScreenshotFolder;
    int m_iNumJournalPictures = 0;
    bool m_bNoJournal = false;
    const CRaceSpline* m_poSpline = nullptr;
    World_SBuiltStage m_oBuiltStage;
    float m_fFrameRate = 0.0f;
    std::uint32_t m_uiLastFrameMs = 0;
    bool m_bHasLastFrame = false;
    std::array<SDebugObject, s_iNumDebugObjects> m_aoDebugObjects{};
    Scene_CPoint3 m_oRiderPosition;
    IRC2_CCameraManager* m_poCameraManager = nullptr;
    int m_bPodiumShown = 0;

    Reg_CSlot<Scene_CCamera*(int)> m_oCameraQuerySlot;
    Reg_CSlot<int(Scene_CCamera*, const char*)> m_oJournalSlot;
    Reg_CSlot<int()> m_oClearDebugSlot;
    Reg_CSlot<int(int)> m_oToggleDebugSlot;
    Reg_CSlot<int(int, const void*, int, int)> m_oDebugHookSlot;
    Reg_CSlot<int(int)> m_oDebugModeSlot;
    Reg_CSlot<int(float)> m_oFixedStepSlot;
    Reg_CSlot<int(float)> m_oFrameSlot;
    Reg_CSlot<int(unsigned)> m_oKeyUpSlot;
};

// A profile picture drawn into a 32-bit texture, one column per texel across: column i stands
// for the distance i x (length / width); _fnSample gives its altitude and whether it is marked
// (cobbles). The columns fill from the bottom in proportion to the altitude between -200 and
// 2800, grey to white up to _fTopFraction of the height (marked ones dark grey), their top
// rows outlined by the slope, the rest transparent. A 16-bit texture is reported and left as it
// is, any other size of texel too.
using App_tdfnProfileSample = std::function<void(int _iColumn, float _fDistance, float& _rfAltitude, bool& _rbMarked)>;
void App_fnDrawProfile(Gui_SDeviceTexture& _roTexture, float _fLength, const App_tdfnProfileSample& _fnSample, float _fTopFraction);
