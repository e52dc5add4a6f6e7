// AppTestkit_CProgramHarness: the whole program, started as a player starts it, played by a list of
// steps. Linked by tests and benchmarks only.
//
// The run: the program's entry (App_fnRunProgram) on an installation made in the test's folder
// (a copy of the caller's, its "UserHome" fresh from it, the profile kept inside it with
// "-localdata"), a seed, and the devices of the caller's display:
// real ones on SDL's offscreen driver, or the null twins. The renderer is wrapped in a frame tap
// and the sound output kept, so that each frame can be looked at and each frame's sound heard.
//
// The steps run from the framework's frame signal (GFOnFrameEnd), one after the other, a step
// taking one frame or, for the waits, as many as it needs up to its frame cap:
// - click (a control's id, found by the scripts' "UiTest_Find"): the mouse moved to its centre,
//   pressed and released there;
// - type (characters), key (a virtual key), wheel (notches over a control);
// - close: the desktop's request to end the program, as the display gives it to the window;
// - wait for a state of the game's state machine or for a screen ("UiTest_CurrentScreen");
// - a check: a function of the harness that answers "" or what is wrong.
// Every step's frame is saved as "NN-step.tga" in the artefacts folder (when one is given and
// the display draws). The first step that fails ends the steps: its failure names it, and the
// program is asked to quit. Steps left when the program ends fail too. When every step is done
// the run goes on until the program ends by itself, at most a frame cap more, then it is asked
// to quit.
#pragma once

#include "app/Program.h"
#include "devices/gl/DisplayProbe.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AppTestkit_CFrameTap;
class Gui_CComponent;
class Plat_CGpuDevice;
class Plat_CSoundOutput;
using Plat_HWindow = struct Plat_SWindow*;

// The display a harness run uses: a video device, the renderer on its windows and the sound
// output (only executables link the implementations: the tests make them).
class AppTestkit_IHarnessDisplay
{
public:
    virtual ~AppTestkit_IHarnessDisplay() = default;
    virtual void m_fn_vOpen() = 0;
    virtual void m_fn_vClose() = 0;
    // The renderer of a window of the frame's size; null when it cannot be made.
    virtual std::unique_ptr<Plat_CGpuDevice> m_fn_poCreateRenderer(Plat_HWindow _hWindow, int _iWidth, int _iHeight) = 0;
    // A sound output that renders into memory when asked (m_fn_bRender), or a silent one.
    virtual std::unique_ptr<Plat_CSoundOutput> m_fn_poCreateSoundOutput() = 0;
    // Whether frames are drawn for real and sound is rendered: the pixel and sound checks need it.
    virtual bool m_fn_bIsReal() const = 0;
    // What the display and its driver say of themselves before the window is made (nothing
    // without a real display).
    virtual Plat_SDisplayProbe m_fn_oProbe() { return {}; }
    // The desktop's request to end the program, as the display gives it to the program's main
    // window (SDL's quit event on a real display; a close of the window on the null one).
    virtual void m_fn_vPushClose(Plat_HWindow _hMainWindow) = 0;
};

struct AppTestkit_SHarnessSetup
{
    // The installation the run's own is made from, and the script project's folder.
    std::string m_strInstallFolder;
    std::string m_strScriptsFolder;
    // Where the run's own installation is made (inside the test's scratch folder).
    std::string m_strRunFolder = "run";
    // Where the steps' frames are saved ("": not saved).
    std::string m_strArtefactsFolder;
    std::uint32_t m_uiSeed = 1;
    // Arguments after "-localdata" and the seed.
    std::vector<std::string> m_astrArguments;
    // Files put into the run's installation before the start: a file's path, and where it goes
    // inside the installation ("UserHome/MyDoc/Database/Solo/S1.cdb").
    std::vector<std::pair<std::string, std::string>> m_aoInstallFiles;
    // Frames a run may last in all, and after its last step, before it is asked to quit.
    int m_iMaxFrames = 3000;
    int m_iFramesAfterSteps = 120;
    // The game clock: 0, the machine's; above 0, a clock that moves on by exactly this many
    // seconds a frame, so that each frame runs the same fixed steps from one run to the next and
    // an event posted on a frame reaches the game at the same game time.
    double m_dFixedFrameSeconds = 0.0;
};

// The run starts on a save: the file put into the profile's saves as "<name>.cdb", loaded at the
// start ("-loadsave <name>").
void AppTestkit_fnStartOnSave(AppTestkit_SHarnessSetup& _roSetup, const std::string& _strSaveFile, const std::string& _strName);

// A rectangle of the frame in pixels from its top left.
struct AppTestkit_SFrameRect
{
    int m_iX = 0;
    int m_iY = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
};

class AppTestkit_CProgramHarness
{
public:
    using FCheck = std::function<std::string(AppTestkit_CProgramHarness&)>;

    AppTestkit_CProgramHarness(AppTestkit_SHarnessSetup _oSetup, AppTestkit_IHarnessDisplay& _roDisplay);
    ~AppTestkit_CProgramHarness();
    AppTestkit_CProgramHarness(const AppTestkit_CProgramHarness&) = delete;
    AppTestkit_CProgramHarness& operator=(const AppTestkit_CProgramHarness&) = delete;

    // ---- The steps, in the order they run ----
    void m_fn_vClick(const std::string& _strStep, const std::string& _strControl);
    // A click on a control the function names on the step's frame, from what the screen shows
    // then (a row of a list, the button the game's state calls for); with a check, the step then
    // waits until it passes (from the second frame after the click, up to the frame cap). A
    // function that names nothing ("") ends the step at once, no frame kept.
    void m_fn_vClickOn(const std::string& _strStep, std::function<std::string(AppTestkit_CProgramHarness&)> _fnControl,
                       FCheck _fnThenWait = {}, int _iMaxFrames = 120);
    void m_fn_vType(const std::string& _strStep, const std::string& _strText);
    void m_fn_vKey(const std::string& _strStep, int _iVirtualKey);
    void m_fn_vWheel(const std::string& _strStep, const std::string& _strControl, int _iNotches);
    // A press on a control, the pointer moved with the button held down to the height of
    // another's centre (a thumb dragged along its track) and the release there.
    void m_fn_vDrag(const std::string& _strStep, const std::string& _strControl, const std::string& _strTo);
    // The window closed by the desktop (its close button, the session's end).
    void m_fn_vCloseWindow(const std::string& _strStep);
    void m_fn_vWaitForState(const std::string& _strStep, int _iState, int _iMaxFrames = 120);
    void m_fn_vWaitForScreen(const std::string& _strStep, const std::string& _strScreen, int _iMaxFrames = 120);
    // Lets frames go by.
    void m_fn_vWaitFrames(const std::string& _strStep, int _iFrames);
    // A check on the frame the step runs in.
    void m_fn_vCheck(const std::string& _strStep, FCheck _fnCheck);
    // Waits until a check passes; past the frame cap its last answer is the failure.
    void m_fn_vWaitUntil(const std::string& _strStep, FCheck _fnCheck, int _iMaxFrames = 120);
    // A function of the harness run once on the step's frame (never fails). Frames it draws
    // itself (a script's loading loop) reach the frame watcher, never the steps.
    void m_fn_vDo(const std::string& _strStep, std::function<void(AppTestkit_CProgramHarness&)> _fnDo);
    // Waits until a control of that id is on the screen, or is gone from it.
    void m_fn_vWaitForControl(const std::string& _strStep, const std::string& _strControl, bool _bPresent = true,
                              int _iMaxFrames = 120);
    // Called at the end of every frame, those a step draws included (null: none).
    void m_fn_vSetFrameWatcher(std::function<void(AppTestkit_CProgramHarness&)> _fnWatcher) { m_fnWatcher = std::move(_fnWatcher); }

    // Runs the program with the steps; its exit status.
    int m_fn_iRun();

    // ---- After the run ----
    // The failures, each naming its step ("03-options: ..."); empty when every step passed.
    const std::vector<std::string>& m_fn_rastrGetFailures() const { return m_astrFailures; }
    std::string m_fn_strGetFailures() const;
    // The state the game's state machine was in when its main loop ended (0: none ran).
    int m_fn_iGetFinalState() const { return m_iFinalState; }
    int m_fn_iGetFrames() const { return m_iFrames; }
    // The program's standard output is not kept; its run log is read from the installation.
    std::string m_fn_strGetRunLog() const;
    const std::string& m_fn_strGetInstallFolder() const { return m_strInstall; }

    // ---- During the run, from checks ----
    bool m_fn_bIsReal() const { return m_roDisplay.m_fn_bIsReal(); }
    const App_SProgramParts& m_fn_roGetParts() const { return m_oParts; }
    int m_fn_iGetState() const;
    // Calls an exported script function with integer or text arguments; its result as an
    // integer or a text.
    int m_fn_iCallScript(const char* _szFunction, const std::vector<std::string>& _astrTexts = {});
    std::string m_fn_strCallScript(const char* _szFunction, const std::vector<std::string>& _astrTexts = {});
    float m_fn_fCallScript(const char* _szFunction);
    // The same with integer arguments, the result ignored.
    void m_fn_vCallScriptInts(const char* _szFunction, const std::vector<int>& _aiValues);
    // The control of an id ("UiTest_Find"), null when there is none; its rectangle in frame pixels.
    Gui_CComponent* m_fn_poFindControl(const std::string& _strControl);
    bool m_fn_bControlRect(const std::string& _strControl, AppTestkit_SFrameRect* _poRect);
    std::string m_fn_strControlText(const std::string& _strControl);
    std::string m_fn_strCurrentScreen();
    // The frame of this step (0xAARRGGBB, bottom row first as read back) and its size.
    int m_fn_iGetWidth() const;
    int m_fn_iGetHeight() const;
    const std::vector<std::uint32_t>& m_fn_rauiGetFrame() const;
    // A pixel from the top left (0 outside).
    std::uint32_t m_fn_uiGetPixel(int _iX, int _iY) const;
    // The pixels of a rectangle, rows from its top.
    std::vector<std::uint32_t> m_fn_auiGetRegion(const AppTestkit_SFrameRect& _roRect) const;
    // The pixels of a rectangle that differ from its most frequent colour by more than _iTolerance
    // in a channel: what a text or a picture lights on a plain background.
    int m_fn_iLitPixels(const AppTestkit_SFrameRect& _roRect, int _iTolerance = 24) const;
    // The columns of a rectangle holding lit pixels: the first and the last (-1 when none).
    void m_fn_vLitColumns(const AppTestkit_SFrameRect& _roRect, int* _piFirst, int* _piLast, int _iTolerance = 24) const;
    // The rectangle's mean colour, 0xRRGGBB.
    std::uint32_t m_fn_uiMeanColour(const AppTestkit_SFrameRect& _roRect) const;
    // The loudest sample the sound output rendered during the last frames (0 to 32767), per
    // frame, the latest last; empty without a real output.
    const std::vector<int>& m_fn_raiGetSoundPeaks() const { return m_aiSoundPeaks; }
    // The local database as the scripts read it: a table's row count, a cell by its path
    // ("STA_language.gene_sz_name") and row index.
    int m_fn_iLocalRows(const std::string& _strTable) const;
    int m_fn_iLocalInt(const std::string& _strPath, int _iRow) const;
    std::string m_fn_strLocalText(const std::string& _strPath, int _iRow) const;
    // Writes a number into the cell of a row by its key ("GAM_option.gene_f_value", 27).
    void m_fn_vSetLocalFloat(const std::string& _strPath, int _iKey, float _fValue);

private:
    enum EStep
    {
        eStep_Click,
        eStep_ClickOn,
        eStep_Type,
        eStep_Key,
        eStep_Wheel,
        eStep_Drag,
        eStep_Close,
        eStep_WaitState,
        eStep_WaitScreen,
        eStep_WaitControl,
        eStep_WaitFrames,
        eStep_Check,
        eStep_WaitCheck,
        eStep_Do,
    };
    struct SStep
    {
        std::string m_strName{};
        EStep m_eKind = eStep_Check;
        std::string m_strText{};
        int m_iValue = 0;
        int m_iMaxFrames = 1;
        FCheck m_fnCheck{};
        std::function<void(AppTestkit_CProgramHarness&)> m_fnDo{};
        std::function<std::string(AppTestkit_CProgramHarness&)> m_fnControl{};
    };
    class CDevices;
    friend class CDevices;
    class CFixedClock;

    void m_fn_vAdd(SStep _oStep);
    void m_fn_vMakeInstall();
    void m_fn_vObserve(const App_SProgramParts* _poParts);
    int m_fn_iOnFrameEnd();
    // Runs the current step on this frame: true when it is over (passed or failed).
    bool m_fn_bRunStep(SStep& _roStep, int _iFramesInStep);
    void m_fn_vFail(const std::string& _strWhat);
    std::string m_fn_strStepLabel(std::size_t _uiIndex) const;
    void m_fn_vSaveFrame(std::size_t _uiIndex);
    void m_fn_vListenToSound();
    void m_fn_vRequestExit();
    // Moves the pointer onto a control's centre (given back), or clicks it there; false (the
    // step failed) when it is not on the screen.
    bool m_fn_bPointAt(const std::string& _strControl, int* _piX, int* _piY);
    bool m_fn_bPostClick(const std::string& _strControl);
    void m_fn_vPostMouse(unsigned _uiMessage, int _iX, int _iY, std::intptr_t _iWParam = 0);
    Plat_HWindow m_fn_hGetInputWindow() const;

    AppTestkit_SHarnessSetup m_oSetup;
    AppTestkit_IHarnessDisplay& m_roDisplay;
    std::unique_ptr<CDevices> m_poDevices;
    std::string m_strInstall;
    std::string m_strScripts;
    std::vector<SStep> m_aoSteps;
    std::size_t m_uiStep = 0;
    int m_iFramesInStep = 0;
    int m_iFramesAfterSteps = 0;
    int m_iFrames = 0;
    bool m_bExitAsked = false;
    std::vector<std::string> m_astrFailures;
    App_SProgramParts m_oParts;
    bool m_bRunning = false;
    int m_iFinalState = 0;
    AppTestkit_CFrameTap* m_poTap = nullptr;
    Plat_CSoundOutput* m_poSound = nullptr;
    std::vector<int> m_aiSoundPeaks;
    double m_dSoundClock = 0.0;
    // The fixed game clock while a run is under way (null: the machine's).
    std::unique_ptr<CFixedClock> m_poFixedClock;
    int m_iMouseX = 0;
    int m_iMouseY = 0;
    std::vector<std::uint32_t> m_auiNoFrame;
    std::function<void(AppTestkit_CProgramHarness&)> m_fnWatcher;
    // Set while a step runs: the frames it draws itself run no step.
    bool m_bInStep = false;
    // Set by a step that did nothing: its frame is not kept.
    bool m_bNothingDone = false;
};
