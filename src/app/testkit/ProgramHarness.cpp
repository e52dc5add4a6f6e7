// The program harness: the program's run on a test's installation and devices, and its steps
// played from the frame signal.
#include "app/testkit/ProgramHarness.h"

#include "app/GameVazuvav.h"
#include "app/testkit/FrameTap.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "core/value/NetArgument.h"
#include "core/value/MessageTarget.h"
#include "database/Database.h"
#include "database/DatabaseData.h"
#include "framework/TimeManager.h"
#include "signals/FrameworkSignals.h"
#include "gui/Component.h"
#include "picture/TgaPicture.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "devices/audio/SoundOutput.h"
#include "devices/video/Keys.h"
#include "devices/video/Messages.h"
#include "devices/video/Windows.h"
#include "script/vm/Parser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The sound rendered after each frame: a frame of a 60 Hz display.
constexpr double g_dFrameSeconds = 1.0 / 60.0;
// The sound peaks kept, the latest last.
constexpr std::size_t g_uiMaxSoundPeaks = 64;

// Takes one 8-bit channel out of a 0xAARRGGBB pixel: a shift of 16 on 0xFF336699 gives 0x33, that
// is 51.
int fnChannel(std::uint32_t _uiPixel, int _iShift)
{
    // The result is a signed int so that fnNear can subtract two channels and get a negative
    // difference.
    return static_cast<int>((_uiPixel >> _iShift) & 0xFFu);
}

// Two colours are near when no single channel differs by more than the tolerance; the differences
// are not added up. 0x102030 and 0x122232 are near with a tolerance of 2 and not with 1.
bool fnNear(std::uint32_t _uiA, std::uint32_t _uiB, int _iTolerance)
{
    // Blue, green and red; the alpha byte at shift 24 is left out, so pixels that differ in alpha
    // alone count as equal.
    for (int iShift : {0, 8, 16})
        if (std::abs(fnChannel(_uiA, iShift) - fnChannel(_uiB, iShift)) > _iTolerance)
            return false;
    return true;
}

} // namespace

// A game clock that stands still within a frame and moves on by a fixed time at its end.
class AppTestkit_CProgramHarness::CFixedClock final : public GFClock
{
public:
    // Starts where the machine's clock stands (above 0: the time manager takes a last time of 0
    // for "no frame yet"), so that the time read goes on rising.
    CFixedClock(double _dStart, double _dFrameSeconds) : m_dStart(std::max(1.0, _dStart)), m_dFrameSeconds(_dFrameSeconds) {}

    // Worked out from the count of frames and not added up, so rounding errors don't pile up over
    // a long run: a start of 5.0 with 0.02 seconds a frame reads 6.0 after 50 frames.
    double Now() override { return m_dStart + m_dFrameSeconds * static_cast<double>(m_iFrames); }
    // The waits for the card are real ones.
    void SleepMs(unsigned _uiMilliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(_uiMilliseconds)); }
    // Called from m_fn_iOnFrameEnd alone; between two calls each reading of the clock gives the
    // same time.
    void m_fn_vNextFrame() { ++m_iFrames; }

private:
    // At least 1.0, by the constructor.
    double m_dStart;
    double m_dFrameSeconds;
    std::int64_t m_iFrames = 0;
};

// The program's devices as the harness hands them: the display's, the renderer wrapped in the
// frame tap, the sound output kept to be rendered; and the program's parts watched.
class AppTestkit_CProgramHarness::CDevices final : public App_IProgramDevices
{
public:
    // Keeps a reference, so the harness must outlive it; m_fn_iRun holds the object on its stack
    // while the program runs.
    explicit CDevices(AppTestkit_CProgramHarness& _roHarness) : m_roHarness(_roHarness) {}

    void m_fn_vOpenDisplay() override { m_roHarness.m_roDisplay.m_fn_vOpen(); }
    void m_fn_vCloseDisplay() override { m_roHarness.m_roDisplay.m_fn_vClose(); }

    // Hands out callbacks that hold the harness by reference and not this object, so they work as
    // long as the harness lives. Through them the harness also learns which renderer and which
    // sound output the program really uses.
    Game_Vazuvav::SRendererServices m_fn_oGetRendererServices() override
    {
        Game_Vazuvav::SRendererServices oServices;
        AppTestkit_CProgramHarness& roHarness = m_roHarness;
        oServices.m_fnCreateRenderer = [&roHarness](const Game_Vazuvav::SRendererRequest& _roRequest) -> std::unique_ptr<Plat_CGpuDevice> {
            // A request for more than one sample gets no renderer, the same answer as when the
            // display can't make one.
            if (_roRequest.m_oSettings.m_iMultisamples > 1)
                return nullptr;
            std::unique_ptr<Plat_CGpuDevice> poDevice = roHarness.m_roDisplay.m_fn_poCreateRenderer(
                _roRequest.m_hWindow, _roRequest.m_oSettings.m_iWidth, _roRequest.m_oSettings.m_iHeight);
            if (poDevice == nullptr)
                return nullptr;
            // From here the tap owns the device, and the program, which gets the tap, owns both.
            auto poTap = std::make_unique<AppTestkit_CFrameTap>(std::move(poDevice));
            // On a display that is not real no frame is read, so the frame number stays 0 and
            // m_fn_vSaveFrame writes nothing.
            poTap->m_fn_vSetReading(roHarness.m_fn_bIsReal());
            // A plain pointer to what the program owns. A renderer made later replaces it, and
            // m_fn_iRun clears it once the program has ended.
            roHarness.m_poTap = poTap.get();
            return poTap;
        };
        oServices.m_fnProbeDisplay = [&roHarness] { return roHarness.m_roDisplay.m_fn_oProbe(); };
        oServices.m_fnCreateSoundOutput = [&roHarness]() -> std::unique_ptr<Plat_CSoundOutput> {
            std::unique_ptr<Plat_CSoundOutput> poOutput = roHarness.m_roDisplay.m_fn_poCreateSoundOutput();
            // May be null when the display has no sound output; m_fn_vListenToSound tests for
            // that. The program owns the output, the harness only looks at it.
            roHarness.m_poSound = poOutput.get();
            return poOutput;
        };
        return oServices;
    }

    // Called with the parts when the program has them and with null when they go; the harness
    // plays steps only between the two.
    void m_fn_vObserve(const App_SProgramParts* _poParts) override { m_roHarness.m_fn_vObserve(_poParts); }

private:
    AppTestkit_CProgramHarness& m_roHarness;
};

// The setup is taken by value, so later changes to the caller's copy have no effect. The display
// is held by reference and must outlive the harness.
AppTestkit_CProgramHarness::AppTestkit_CProgramHarness(AppTestkit_SHarnessSetup _oSetup, AppTestkit_IHarnessDisplay& _roDisplay)
    : m_oSetup(std::move(_oSetup)), m_roDisplay(_roDisplay)
{
    // The program works in its installation folder: the run's folders are named from where
    // the harness was made.
    std::error_code oError;
    // Relative to the folder current at this moment: "out/run" made in /work becomes /work/out/run
    // and stays that when the program changes its folder.
    m_oSetup.m_strRunFolder = fs::absolute(m_oSetup.m_strRunFolder, oError).string();
    // An empty name stays empty, as it means that no frames are to be saved; made absolute it
    // would name a real folder.
    if (!m_oSetup.m_strArtefactsFolder.empty())
        m_oSetup.m_strArtefactsFolder = fs::absolute(m_oSetup.m_strArtefactsFolder, oError).string();
}

// Defined here, where CFixedClock is a complete type, since the pointer that owns the clock needs
// that to delete it.
AppTestkit_CProgramHarness::~AppTestkit_CProgramHarness() = default;

// ---- The steps ----------------------------------------------------------------------------------

void AppTestkit_CProgramHarness::m_fn_vAdd(SStep _oStep)
{
    // Steps are played in the order they were added, one at a time, by m_fn_iOnFrameEnd.
    m_aoSteps.push_back(std::move(_oStep));
}

// The step is over on the frame that posts the click. What the click brings about needs a waiting
// step after it.
void AppTestkit_CProgramHarness::m_fn_vClick(const std::string& _strStep, const std::string& _strControl)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_Click, .m_strText = _strControl});
}

// For a control whose name is known only during the run: _fnControl is asked when the step starts,
// and an empty name skips the step. With _fnThenWait the step goes on until that check returns an
// empty text or _iMaxFrames is reached; without it the step ends with the click.
void AppTestkit_CProgramHarness::m_fn_vClickOn(const std::string& _strStep, std::function<std::string(AppTestkit_CProgramHarness&)> _fnControl,
                                        FCheck _fnThenWait, int _iMaxFrames)
{
    m_fn_vAdd({.m_strName = _strStep,
               .m_eKind = eStep_ClickOn,
               .m_iMaxFrames = _iMaxFrames,
               .m_fnCheck = std::move(_fnThenWait),
               .m_fnControl = std::move(_fnControl)});
}

// The text is UTF-8 and is turned into the program's code page only when the step is played.
void AppTestkit_CProgramHarness::m_fn_vType(const std::string& _strStep, const std::string& _strText)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_Type, .m_strText = _strText});
}

// Posts the press and the release of one key, with no character message; use m_fn_vType for text.
void AppTestkit_CProgramHarness::m_fn_vKey(const std::string& _strStep, int _iVirtualKey)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_Key, .m_iValue = _iVirtualKey});
}

// The notches are signed, the sign giving the direction; the pointer is first moved onto the
// control.
void AppTestkit_CProgramHarness::m_fn_vWheel(const std::string& _strStep, const std::string& _strControl, int _iNotches)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_Wheel, .m_strText = _strControl, .m_iValue = _iNotches});
}

// The step's text already names the control to grab, so the target's name travels in m_fnControl,
// as a function that returns its own copy. Only the height of the target counts: the pointer keeps
// its column, so this suits vertical drags.
void AppTestkit_CProgramHarness::m_fn_vDrag(const std::string& _strStep, const std::string& _strControl, const std::string& _strTo)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_Drag, .m_strText = _strControl, .m_fnControl = [_strTo](AppTestkit_CProgramHarness&) {
                   return _strTo;
               }});
}

// Asks through the display, as the user's window system would, and does not wait for the program
// to end.
void AppTestkit_CProgramHarness::m_fn_vCloseWindow(const std::string& _strStep)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_Close});
}

// The state is compared at each frame end, the first one included, so a state already reached
// costs one frame.
void AppTestkit_CProgramHarness::m_fn_vWaitForState(const std::string& _strStep, int _iState, int _iMaxFrames)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_WaitState, .m_iValue = _iState, .m_iMaxFrames = _iMaxFrames});
}

// Compares with the name that the script function UiTest_CurrentScreen returns, letter by letter.
void AppTestkit_CProgramHarness::m_fn_vWaitForScreen(const std::string& _strStep, const std::string& _strScreen, int _iMaxFrames)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_WaitScreen, .m_strText = _strScreen, .m_iMaxFrames = _iMaxFrames});
}

// With _bPresent false the step waits until the control is gone; the wish is kept as 1 or 0 in the
// step's value.
void AppTestkit_CProgramHarness::m_fn_vWaitForControl(const std::string& _strStep, const std::string& _strControl, bool _bPresent,
                                               int _iMaxFrames)
{
    m_fn_vAdd({.m_strName = _strStep,
               .m_eKind = eStep_WaitControl,
               .m_strText = _strControl,
               .m_iValue = _bPresent ? 1 : 0,
               .m_iMaxFrames = _iMaxFrames});
}

// The frame on which the step starts counts as the first, so 3 ends on the third frame end. Values
// below 1 become 1.
void AppTestkit_CProgramHarness::m_fn_vWaitFrames(const std::string& _strStep, int _iFrames)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_WaitFrames, .m_iValue = std::max(1, _iFrames)});
}

// Asked once. The check returns what is wrong, or an empty text when it is content; a text becomes
// the failure.
void AppTestkit_CProgramHarness::m_fn_vCheck(const std::string& _strStep, FCheck _fnCheck)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_Check, .m_fnCheck = std::move(_fnCheck)});
}

// Asks the check again on each frame until it returns an empty text, so the check must bear being
// called many times.
void AppTestkit_CProgramHarness::m_fn_vWaitUntil(const std::string& _strStep, FCheck _fnCheck, int _iMaxFrames)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_WaitCheck, .m_iMaxFrames = _iMaxFrames, .m_fnCheck = std::move(_fnCheck)});
}

// The function's result is not looked at; an action that can go wrong needs a check step after it.
void AppTestkit_CProgramHarness::m_fn_vDo(const std::string& _strStep, std::function<void(AppTestkit_CProgramHarness&)> _fnDo)
{
    m_fn_vAdd({.m_strName = _strStep, .m_eKind = eStep_Do, .m_fnDo = std::move(_fnDo)});
}

// Must be called before the harness is made, since the harness takes its own copy of the setup.
// The name "first" puts the file at UserHome/MyDoc/Database/Solo/first.cdb in the run's folder and
// adds the arguments "-loadsave first".
void AppTestkit_fnStartOnSave(AppTestkit_SHarnessSetup& _roSetup, const std::string& _strSaveFile, const std::string& _strName)
{
    _roSetup.m_aoInstallFiles.emplace_back(_strSaveFile, "UserHome/MyDoc/Database/Solo/" + _strName + ".cdb");
    _roSetup.m_astrArguments.push_back("-loadsave");
    _roSetup.m_astrArguments.push_back(_strName);
}

// ---- The run --------------------------------------------------------------------------------------

void AppTestkit_CProgramHarness::m_fn_vMakeInstall()
{
    // A copy of the installation of the run's own, its profile ("UserHome") fresh from the
    // installation's.
    std::error_code oError;
    const fs::path oRun = fs::absolute(m_oSetup.m_strRunFolder, oError);
    fs::create_directories(oRun, oError);
    fs::copy(m_oSetup.m_strInstallFolder, oRun, fs::copy_options::recursive | fs::copy_options::overwrite_existing, oError);
    // A failure is noted and the work goes on, so that one run lists each problem found; m_fn_iRun
    // then refuses to start.
    if (oError)
        m_astrFailures.push_back("the run's installation: " + oRun.string() + ": " + oError.message());
    m_strInstall = oRun.string();
    // Placed after the installation was copied, so a test's file wins over the installation's file
    // of the same name. Targets are named from the run's folder.
    for (const auto& [rstrSource, rstrTarget] : m_oSetup.m_aoInstallFiles)
    {
        const fs::path oTarget = oRun / rstrTarget;
        fs::create_directories(oTarget.parent_path(), oError);
        // The copy is tried only when its folder could be made; the test below reports either
        // error.
        if (!oError)
            fs::copy_file(rstrSource, oTarget, fs::copy_options::overwrite_existing, oError);
        if (oError)
            m_astrFailures.push_back("the run's file " + oTarget.string() + " from " + rstrSource + ": " + oError.message());
    }
    // The script project is compiled where the run writes: its program and compile log stay out
    // of the project's folder.
    const fs::path oScripts = oRun / "scripts";
    fs::create_directories(oScripts, oError);
    // A folder comes up before what it holds, so it is already made when its files are copied.
    for (const fs::directory_entry& roEntry : fs::recursive_directory_iterator(m_oSetup.m_strScriptsFolder, oError))
    {
        // Keeps the tree: gui/menu.cn in the project goes to scripts/gui/menu.cn in the run.
        const fs::path oRelative = fs::relative(roEntry.path(), m_oSetup.m_strScriptsFolder, oError);
        // Of the files only .cn and .cnd are taken; others in the project folder are left behind.
        if (roEntry.is_directory())
            fs::create_directories(oScripts / oRelative, oError);
        else if (roEntry.path().extension() == ".cn" || roEntry.path().extension() == ".cnd")
            fs::copy_file(roEntry.path(), oScripts / oRelative, fs::copy_options::overwrite_existing, oError);
    }
    if (oError)
        m_astrFailures.push_back("the run's scripts: " + oError.message());
    m_strScripts = oScripts.string();
}

// Runs the program once from start to end and returns its status, or -1 when the installation
// could not be made and the program was not started. Failed steps do not show in the status: they
// are in m_fn_strGetFailures. The steps themselves are played from m_fn_iOnFrameEnd while
// App_fnRunProgram is at work.
int AppTestkit_CProgramHarness::m_fn_iRun()
{
    // The folder holds this run's frames only.
    if (!m_oSetup.m_strArtefactsFolder.empty())
    {
        std::error_code oError;
        // A folder that doesn't exist is no error here, so the first run needs no special case.
        fs::remove_all(m_oSetup.m_strArtefactsFolder, oError);
    }
    m_fn_vMakeInstall();
    if (!m_astrFailures.empty())
        return -1;
    // Lives on this stack frame and is connected for the run only; it must be disconnected before
    // the method returns.
    Reg_CSlot<int()> oFrameEndSlot;
    oFrameEndSlot.m_fn_vSetDelegate(this, &AppTestkit_CProgramHarness::m_fn_iOnFrameEnd);
    Reg_fnConnect(GFOnFrameEnd(), &oFrameEndSlot);

    // The harness's own arguments come first, the test's after them: a seed of 7 gives "-localdata
    // -seed 7" and then what the setup adds.
    std::vector<std::string> astrArguments = {"-localdata", "-seed", std::to_string(m_oSetup.m_uiSeed)};
    astrArguments.insert(astrArguments.end(), m_oSetup.m_astrArguments.begin(), m_oSetup.m_astrArguments.end());
    App_SProgramSetup oSetup;
    oSetup.m_strVersion = "1.0.0";
    oSetup.m_strInstallFolder = m_strInstall;
    oSetup.m_strScriptsFolder = m_strScripts;
    // The run's folders are the harness's, whatever the environment says.
    ::unsetenv("VZV_INSTALL_DIR");
    ::unsetenv("VZV_SCRIPTS_DIR");
    // Must live until App_fnRunProgram returns, as the program calls it to open the display, to
    // make its devices and to show its parts.
    CDevices oDevices(*this);
    // With 0 or less the program runs on the real clock.
    if (m_oSetup.m_dFixedFrameSeconds > 0.0)
    {
        // The platform's time is read here, before its source is replaced below; afterwards the
        // call would give the fixed clock's own time.
        m_poFixedClock = std::make_unique<CFixedClock>(Plat_fnGetSeconds(), m_oSetup.m_dFixedFrameSeconds);
        GFTimeManager::SetClock(m_poFixedClock.get());
        // The game's other clocks (the interface's frame time, the scripts' timers, the race
        // view's packet intervals) read the same time.
        Plat_fnSetSecondsSource([](void* _poClock) { return static_cast<CFixedClock*>(_poClock)->Now(); }, m_poFixedClock.get());
    }
    // The program works in its installation folder; the caller's is given back after the run.
    std::error_code oError;
    // Empty when the folder could not be read; then nothing is given back after the run.
    const fs::path oCallerFolder = fs::current_path(oError);
    // Returns only when the program has ended; m_fn_vObserve and m_fn_iOnFrameEnd are called from
    // inside it.
    const int iStatus = App_fnRunProgram(astrArguments, oSetup, oDevices);
    if (!oCallerFolder.empty())
        fs::current_path(oCallerFolder, oError);

    // From here no frame end reaches the harness.
    oFrameEndSlot.m_fn_vDisconnectAll();
    if (m_poFixedClock != nullptr)
    {
        // Both sources hold plain pointers to the fixed clock, so they are set back before the
        // clock is destroyed.
        Plat_fnSetSecondsSource(nullptr, nullptr);
        GFTimeManager::SetClock(nullptr);
        m_poFixedClock.reset();
    }
    // The tap and the sound output belonged to the program, which is over. From here the frame's
    // size and its pixels read as 0, so a test must look at them from within its steps.
    m_poTap = nullptr;
    m_poSound = nullptr;
    // Steps left over without a failure mean that the program ended too early. With a failure
    // already noted the steps after it were bound to be left out, and a second message would only
    // hide the cause. The state is the one kept in m_fn_vObserve, as the game is gone by now.
    if (m_uiStep < m_aoSteps.size() && m_astrFailures.empty())
        m_astrFailures.push_back(m_fn_strStepLabel(m_uiStep) + ": not reached, the program ended after " +
                                 std::to_string(m_iFrames) + " frames in state " + std::to_string(m_iFinalState));
    return iStatus;
}

// Opens and closes the time in which the harness may touch the program: parts given are copied and
// steps can play, null ends it.
void AppTestkit_CProgramHarness::m_fn_vObserve(const App_SProgramParts* _poParts)
{
    if (_poParts != nullptr)
    {
        m_oParts = *_poParts;
        m_bRunning = true;
        return;
    }
    // Read before the parts are cleared; afterwards m_fn_iGetState has no game to ask and would
    // give 0.
    m_iFinalState = m_fn_iGetState();
    m_bRunning = false;
    // Empties the pointers, so that a later question gets the "no program" answer and does not
    // reach a destroyed part.
    m_oParts = App_SProgramParts();
}

// The heart of the run: called at the end of each frame, it moves the fixed clock, listens to the
// sound, calls the watcher and gives the current step one turn. A step may need many frames; it is
// asked again on each until it says it is over. After the last step the program gets some frames
// to end by itself before it is asked to.
int AppTestkit_CProgramHarness::m_fn_iOnFrameEnd()
{
    // Done before the test for the parts, so that time also passes for frames drawn while the
    // program is still starting.
    if (m_poFixedClock != nullptr)
        m_poFixedClock->m_fn_vNextFrame();
    if (!m_bRunning)
        return 0;
    // Counts only frames with the parts present; frames drawn while starting do not use up the
    // limit.
    ++m_iFrames;
    // The sound and the watcher come before the returns below, so they also get the frames drawn
    // while the program is leaving or while a step is at work.
    m_fn_vListenToSound();
    if (m_fnWatcher)
        m_fnWatcher(*this);
    // A step may itself make the program draw frames, which brings control back here from inside
    // m_fn_bRunStep. Without the m_bInStep test the same step would start a second time.
    if (m_bExitAsked || m_bInStep)
        return 0;
    // Catches a run whose steps go on too long: with a limit of 1000 the 1001st frame fails it.
    if (m_iFrames > m_oSetup.m_iMaxFrames)
    {
        m_fn_vFail("the run lasted more than " + std::to_string(m_oSetup.m_iMaxFrames) + " frames");
        return 0;
    }
    // With 30 frames allowed after the steps, the exit is asked for on the 31st.
    if (m_uiStep >= m_aoSteps.size())
    {
        // Every step done: the program ends by itself, or is asked to.
        if (++m_iFramesAfterSteps > m_oSetup.m_iFramesAfterSteps)
            m_fn_vRequestExit();
        return 0;
    }
    // Raised before the step's turn, so a step sees 1 on its first frame and can do its opening
    // work then.
    ++m_iFramesInStep;
    m_bInStep = true;
    const bool bOver = m_fn_bRunStep(m_aoSteps[m_uiStep], m_iFramesInStep);
    m_bInStep = false;
    // Not over yet: the same step gets the next frame.
    if (!bOver)
        return 0;
    // Saves the frame last read, for a failed step as well, which shows the screen at the failure.
    // A step that found nothing to click leaves no picture.
    if (!m_bNothingDone)
        m_fn_vSaveFrame(m_uiStep);
    m_bNothingDone = false;
    // The index stays on the failed step, so that later messages carry its label; the exit was
    // already asked for in m_fn_vFail.
    if (!m_astrFailures.empty())
        return 0;
    ++m_uiStep;
    m_iFramesInStep = 0;
    return 0;
}

// Gives a step one turn and returns whether it is over. A failed step is over too: the failure
// goes through m_fn_vFail and not through the result. What a step must remember between its turns
// stays in the step itself or in the last mouse position.
bool AppTestkit_CProgramHarness::m_fn_bRunStep(SStep& _roStep, int _iFramesInStep)
{
    switch (_roStep.m_eKind)
    {
    // The result can be dropped: when the control is missing, m_fn_bPointAt has already noted the
    // failure.
    case eStep_Click: m_fn_bPostClick(_roStep.m_strText); return true;
    case eStep_ClickOn:
    {
        if (_iFramesInStep == 1)
        {
            // The name is asked for once and kept in the step, so that the message below names the
            // control really clicked.
            _roStep.m_strText = _roStep.m_fnControl(*this);
            if (_roStep.m_strText.empty())
            {
                m_bNothingDone = true;
                return true;
            }
            // Over at once when the click could not be posted, which is a failure already noted,
            // or when there is no check to wait for.
            return !m_fn_bPostClick(_roStep.m_strText) || !_roStep.m_fnCheck;
        }
        // The click is taken on the frame after it.
        if (_iFramesInStep < 3)
            return false;
        // First asked on the third frame, so the check is asked at least once even when the step's
        // limit is lower than that.
        const std::string strProblem = _roStep.m_fnCheck(*this);
        if (strProblem.empty())
            return true;
        if (_iFramesInStep < _roStep.m_iMaxFrames)
            return false;
        m_fn_vFail("after the click on \"" + _roStep.m_strText + "\": " + strProblem + " after " + std::to_string(_iFramesInStep) +
                   " frames");
        return true;
    }
    case eStep_Wheel:
    {
        int iX = 0;
        int iY = 0;
        if (m_fn_bPointAt(_roStep.m_strText, &iX, &iY))
        {
            // One notch is 120 units, carried in the upper 16 bits of the message's parameter: 2
            // notches are 240, giving 0x00F00000, and -1 gives 0xFF880000. The cast to an unsigned
            // 32-bit value before the shift keeps the sign bits from running on above it.
            const std::intptr_t iDelta = static_cast<std::intptr_t>(_roStep.m_iValue) * 120;
            m_fn_vPostMouse(Plat_eWM_MouseWheel, iX, iY, static_cast<std::intptr_t>(static_cast<std::uint32_t>(iDelta) << 16));
        }
        return true;
    }
    case eStep_Drag:
    {
        // Pressed on the first frame, moved on the second in a few steps as a hand moves it,
        // released on the third.
        AppTestkit_SFrameRect oTo;
        // Grabs the control at its centre; the press also stores the position, from which the
        // later frames go on.
        if (_iFramesInStep == 1)
        {
            int iX = 0;
            int iY = 0;
            if (!m_fn_bPointAt(_roStep.m_strText, &iX, &iY))
                return true;
            m_fn_vPostMouse(Plat_eWM_LButtonDown, iX, iY);
            return false;
        }
        // Looked up anew on each frame, since the press may change the layout.
        if (!m_fn_bControlRect(_roStep.m_fnControl(*this), &oTo))
        {
            // The button is let go before the failure, so the program does not leave with a drag
            // still under way.
            m_fn_vPostMouse(Plat_eWM_LButtonUp, m_iMouseX, m_iMouseY);
            m_fn_vFail("no control \"" + _roStep.m_fnControl(*this) + "\" to drag to on the screen \"" + m_fn_strCurrentScreen() + "\"");
            return true;
        }
        const int iToY = oTo.m_iY + oTo.m_iHeight / 2;
        if (_iFramesInStep == 2)
        {
            constexpr int iMoves = 4;
            // Kept aside because each posted move overwrites m_iMouseY; measured from that, the
            // steps would no longer be even. From 100 to 200 the four moves go to 125, 150, 175
            // and 200.
            const int iFromY = m_iMouseY;
            for (int i = 1; i <= iMoves; ++i)
                m_fn_vPostMouse(Plat_eWM_MouseMove, m_iMouseX, iFromY + (iToY - iFromY) * i / iMoves, Plat_eMK_LButton);
            return false;
        }
        // Released where the last move ended, unless the target has moved since.
        m_fn_vPostMouse(Plat_eWM_LButtonUp, m_iMouseX, iToY);
        return true;
    }
    // The close goes to the game's outer window, while keys and mouse go to its render window.
    case eStep_Close:
        if (m_oParts.m_poGame == nullptr)
            m_fn_vFail("no game's window to close");
        else
            m_roDisplay.m_fn_vPushClose(m_oParts.m_poGame->m_fn_roGetWindow().GetHWnd());
        return true;
    case eStep_Key:
    case eStep_Type:
    {
        Plat_HWindow hWindow = m_fn_hGetInputWindow();
        // Pairs of a virtual key and a character. A key of 0 posts no key messages, a character of
        // '\0' posts no character message.
        std::vector<std::pair<int, char>> aoKeys;
        if (_roStep.m_eKind == eStep_Key)
            aoKeys.emplace_back(_roStep.m_iValue, '\0');
        else
            for (char c : Plat_fnUtf8ToCp1252(_roStep.m_strText))
            {
                const unsigned char uc = static_cast<unsigned char>(c);
                // Letters are typed by their capital's key: "a" gives key 65 with the character
                // "a". Characters from 0x80 up, such as an accented e, get key 0 and arrive as a
                // character message only.
                aoKeys.emplace_back(uc >= 'a' && uc <= 'z' ? uc - 'a' + 'A' : uc < 0x80 ? uc : 0, c);
            }
        for (const auto& roKey : aoKeys)
        {
            // A key missing from the table is still posted, with scan code 0.
            const Plat_SKey* poKey = roKey.first != 0 ? Plat_fnFindKeyByVirtualKey(roKey.first) : nullptr;
            const unsigned uiScanCode = poKey != nullptr ? poKey->m_uiScanCode : 0;
            const bool bExtended = poKey != nullptr && poKey->m_bExtended;
            // Down, character, up: the order in which a real key press arrives. The last two flags
            // are set for the release only, marking a key that was down and is let go.
            if (roKey.first != 0)
                Plat_fnPostInputMessage(hWindow, Plat_eWM_KeyDown, Plat_WParam(roKey.first),
                                        Plat_fnKeyLParam(1, uiScanCode, bExtended, false, false, false));
            // Goes through unsigned char, so that a byte such as 0xE9 arrives as 233 and not as a
            // negative number.
            if (roKey.second != '\0')
                Plat_fnPostInputMessage(hWindow, Plat_eWM_Char, Plat_WParam(static_cast<unsigned char>(roKey.second)),
                                        Plat_fnKeyLParam(1, uiScanCode, bExtended, false, false, false));
            if (roKey.first != 0)
                Plat_fnPostInputMessage(hWindow, Plat_eWM_KeyUp, Plat_WParam(roKey.first),
                                        Plat_fnKeyLParam(1, uiScanCode, bExtended, false, true, true));
        }
        return true;
    }
    case eStep_WaitState:
    case eStep_WaitScreen:
    case eStep_WaitControl:
    {
        // For a control the step compares "found" with "wanted", so one test serves both the wait
        // for it to come and the wait for it to go.
        const bool bThere = _roStep.m_eKind == eStep_WaitState    ? m_fn_iGetState() == _roStep.m_iValue
                            : _roStep.m_eKind == eStep_WaitScreen ? m_fn_strCurrentScreen() == _roStep.m_strText
                                                                  : (m_fn_poFindControl(_roStep.m_strText) != nullptr) == (_roStep.m_iValue != 0);
        if (bThere)
            return true;
        // The limit is tested after the condition, so a condition met on the very last frame still
        // counts.
        if (_iFramesInStep < _roStep.m_iMaxFrames)
            return false;
        const std::string strWanted =
            _roStep.m_eKind == eStep_WaitState    ? "the state " + std::to_string(_roStep.m_iValue)
            : _roStep.m_eKind == eStep_WaitScreen ? "the screen \"" + _roStep.m_strText + "\""
            : _roStep.m_iValue != 0               ? "the control \"" + _roStep.m_strText + "\""
                                                  : "the control \"" + _roStep.m_strText + "\" gone";
        // Tells where the program stands now, as that is often enough to see what held it up.
        m_fn_vFail(strWanted + " not reached in " + std::to_string(_roStep.m_iMaxFrames) + " frames (state " +
                   std::to_string(m_fn_iGetState()) + ", screen \"" + m_fn_strCurrentScreen() + "\")");
        return true;
    }
    case eStep_WaitFrames: return _iFramesInStep >= _roStep.m_iValue;
    case eStep_Check:
    {
        const std::string strProblem = _roStep.m_fnCheck(*this);
        if (!strProblem.empty())
            m_fn_vFail(strProblem);
        return true;
    }
    case eStep_WaitCheck:
    {
        // When the time runs out, the message is built from what the check said on this last
        // frame.
        const std::string strProblem = _roStep.m_fnCheck(*this);
        if (strProblem.empty())
            return true;
        if (_iFramesInStep < _roStep.m_iMaxFrames)
            return false;
        m_fn_vFail(strProblem + " after " + std::to_string(_iFramesInStep) + " frames");
        return true;
    }
    case eStep_Do: _roStep.m_fnDo(*this); return true;
    }
    // Reached only by a kind that has no case above; such a step counts as done.
    return true;
}

// Notes the failure under the current step's label and asks the program to leave. It returns
// normally, so the caller must end its step itself; further failures of the same step are added to
// the list.
void AppTestkit_CProgramHarness::m_fn_vFail(const std::string& _strWhat)
{
    m_astrFailures.push_back(m_fn_strStepLabel(m_uiStep) + ": " + _strWhat);
    m_fn_vRequestExit();
}

// Counts from 1 with at least two digits, so saved frames sort in step order: the first step,
// named "menu", gives "01-menu". An index past the last step gives "end", as when the run's limit
// is hit after the steps.
std::string AppTestkit_CProgramHarness::m_fn_strStepLabel(std::size_t _uiIndex) const
{
    char szNumber[16];
    std::snprintf(szNumber, sizeof(szNumber), "%02zu", _uiIndex + 1);
    return std::string(szNumber) + "-" + (_uiIndex < m_aoSteps.size() ? m_aoSteps[_uiIndex].m_strName : "end");
}

// One line for each failure, in the order they were noted; empty when all went well.
std::string AppTestkit_CProgramHarness::m_fn_strGetFailures() const
{
    std::string strText;
    for (const std::string& rstrFailure : m_astrFailures)
        strText += rstrFailure + "\n";
    return strText;
}

// Finds the control, moves the pointer to its centre and gives that point back. It does more than
// look: a missing control is noted as a failure, and the outputs are then left unset. A control at
// 10, 20 of size 101 by 30 has its centre at 60, 35.
bool AppTestkit_CProgramHarness::m_fn_bPointAt(const std::string& _strControl, int* _piX, int* _piY)
{
    AppTestkit_SFrameRect oRect;
    if (!m_fn_bControlRect(_strControl, &oRect))
    {
        m_fn_vFail("no control \"" + _strControl + "\" on the screen \"" + m_fn_strCurrentScreen() + "\"");
        return false;
    }
    *_piX = oRect.m_iX + oRect.m_iWidth / 2;
    *_piY = oRect.m_iY + oRect.m_iHeight / 2;
    // The pointer comes to the centre from beside it, as a hand moves it: the control sees it
    // enter before the press.
    m_fn_vPostMouse(Plat_eWM_MouseMove, *_piX - 1, *_piY);
    m_fn_vPostMouse(Plat_eWM_MouseMove, *_piX, *_piY);
    return true;
}

// False means that the control was missing and the failure is already noted.
bool AppTestkit_CProgramHarness::m_fn_bPostClick(const std::string& _strControl)
{
    int iX = 0;
    int iY = 0;
    if (!m_fn_bPointAt(_strControl, &iX, &iY))
        return false;
    // Press and release are posted in the same frame; the program takes them from its message
    // queue later.
    m_fn_vPostMouse(Plat_eWM_LButtonDown, iX, iY);
    m_fn_vPostMouse(Plat_eWM_LButtonUp, iX, iY);
    return true;
}

// Writes the kept frame as a TGA file named after the step. Nothing is written without a folder
// for it, without a renderer, on a display that is not real, or before the first frame was read.
void AppTestkit_CProgramHarness::m_fn_vSaveFrame(std::size_t _uiIndex)
{
    if (m_oSetup.m_strArtefactsFolder.empty() || m_poTap == nullptr || !m_fn_bIsReal() || m_poTap->m_fn_iGetFrameNumber() == 0)
        return;
    std::error_code oError;
    fs::create_directories(m_oSetup.m_strArtefactsFolder, oError);
    std::string strName = m_fn_strStepLabel(_uiIndex);
    // Keeps the name valid as a file name: "03-open menu" becomes "03-open_menu". The number in
    // front keeps the names apart when two steps become alike.
    for (char& c : strName)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            c = '_';
    // The writer takes a buffer it may convert in place.
    std::vector<std::uint32_t> auiCopy = m_poTap->m_fn_rauiGetFrame();
    Pic_CTGA oWriter;
    // The size is that of the kept frame, since m_fn_iGetWidth and m_fn_iGetHeight prefer it once
    // a frame was read.
    oWriter.m_fn_eSave((fs::path(m_oSetup.m_strArtefactsFolder) / (strName + ".tga")).string().c_str(), 0, auiCopy.data(),
                       m_fn_iGetWidth(), m_fn_iGetHeight(), Pic_eSaveFormat_32);
}

// Renders the sound of one frame and keeps its loudest sample, so that a test can tell sound from
// silence.
void AppTestkit_CProgramHarness::m_fn_vListenToSound()
{
    if (m_poSound == nullptr || !m_fn_bIsReal() || !m_poSound->m_fn_bIsInitialised())
        return;
    const int iRate = m_poSound->m_fn_iGetMixRate();
    const double dEnd = m_dSoundClock + g_dFrameSeconds;
    // The difference of two truncated positions, so that fractions are not lost from frame to
    // frame: at 22050 Hz a frame is 367.5 samples long, and the counts change between 367 and 368
    // so that the total keeps up.
    const int iFrames = static_cast<int>(dEnd * iRate) - static_cast<int>(m_dSoundClock * iRate);
    m_dSoundClock = dEnd;
    // Two samples for each position, one for each of two channels.
    std::vector<std::int16_t> asSamples(static_cast<std::size_t>(std::max(iFrames, 0)) * 2);
    int iPeak = 0;
    // Widened to int before abs, as the magnitude of -32768 does not fit in 16 bits. When
    // rendering fails the peak stays 0, which reads as silence.
    if (iFrames > 0 && m_poSound->m_fn_bRender(asSamples.data(), iFrames))
        for (std::int16_t sSample : asSamples)
            iPeak = std::max(iPeak, std::abs(static_cast<int>(sSample)));
    m_aiSoundPeaks.push_back(iPeak);
    // The oldest goes first; 64 peaks cover a little over one second of sound.
    if (m_aiSoundPeaks.size() > g_uiMaxSoundPeaks)
        m_aiSoundPeaks.erase(m_aiSoundPeaks.begin());
}

// Asks the game to leave once only. From then on m_fn_iOnFrameEnd plays no more steps, while the
// program finishes in its own way.
void AppTestkit_CProgramHarness::m_fn_vRequestExit()
{
    if (m_bExitAsked)
        return;
    m_bExitAsked = true;
    if (m_oParts.m_poGame != nullptr)
        m_oParts.m_poGame->m_fn_vRequestExit();
}

// Null while there is no game.
Plat_HWindow AppTestkit_CProgramHarness::m_fn_hGetInputWindow() const
{
    return m_oParts.m_poGame != nullptr ? m_oParts.m_poGame->m_fn_roGetWindow().GetRenderHWnd() : nullptr;
}

// Remembers the position as well as posting it; the drag step reads it back on its later frames.
void AppTestkit_CProgramHarness::m_fn_vPostMouse(unsigned _uiMessage, int _iX, int _iY, std::intptr_t _iWParam)
{
    m_iMouseX = _iX;
    m_iMouseY = _iY;
    Plat_fnPostInputMessage(m_fn_hGetInputWindow(), _uiMessage, Plat_WParam(_iWParam), Plat_fnMakeLParam(_iX, _iY));
}

// ---- What checks read -----------------------------------------------------------------------------

int AppTestkit_CProgramHarness::m_fn_iGetState() const
{
    // 0 while there is no game, so a wait for state 0 can't tell the two apart.
    return m_oParts.m_poGame != nullptr ? m_oParts.m_poGame->m_fn_iGetState() : 0;
}

// Calls a script function with text arguments and returns its result as an integer. Without a
// parser the answer is 0, the same as a script's own 0.
int AppTestkit_CProgramHarness::m_fn_iCallScript(const char* _szFunction, const std::vector<std::string>& _astrTexts)
{
    if (m_oParts.m_poParser == nullptr)
        return 0;
    std::vector<Net_CArgument> aoArguments;
    for (const std::string& rstrText : _astrTexts)
        aoArguments.push_back(Net_fnText(rstrText));
    Net_CArgument oResult;
    m_oParts.m_poParser->CallFunction(_szFunction, static_cast<std::uint32_t>(aoArguments.size()), aoArguments.data(), &oResult);
    return oResult.Get_i32Value();
}

// As m_fn_iCallScript, for a function that returns text; a result of another type gives an empty
// text.
std::string AppTestkit_CProgramHarness::m_fn_strCallScript(const char* _szFunction, const std::vector<std::string>& _astrTexts)
{
    if (m_oParts.m_poParser == nullptr)
        return {};
    std::vector<Net_CArgument> aoArguments;
    for (const std::string& rstrText : _astrTexts)
        aoArguments.push_back(Net_fnText(rstrText));
    Net_CArgument oResult;
    m_oParts.m_poParser->CallFunction(_szFunction, static_cast<std::uint32_t>(aoArguments.size()), aoArguments.data(), &oResult);
    const char* szText = oResult.GetType() == szt ? oResult.Get_szValue() : nullptr;
    // Copied out, since the characters may belong to the result, which ends with this method.
    return szText != nullptr ? std::string(szText) : std::string();
}

// The script finds the control by its name and returns a handle, which is then turned into the
// component. The pointer is good for use at once; look the control up again on a later frame, as
// it may be freed in between.
Gui_CComponent* AppTestkit_CProgramHarness::m_fn_poFindControl(const std::string& _strControl)
{
    if (m_oParts.m_poParser == nullptr)
        return nullptr;
    const Net_CArgument oId = Net_fnText(_strControl);
    Net_CArgument oResult;
    m_oParts.m_poParser->CallFunction("UiTest_Find", 1, &oId, &oResult);
    const std::int32_t iHandle = Net_fnGetHandleValue(oResult);
    // A handle of 0 means that the script knows no such control.
    if (iHandle == 0)
        return nullptr;
    // A handle can belong to any message target, so the cast sorts out those that are no
    // components; one already freed counts as missing.
    auto* poComponent = dynamic_cast<Gui_CComponent*>(Net_CMessageTarget::s_fn_poFromHandle(iHandle));
    return poComponent != nullptr && !poComponent->m_fn_bIsFreed() ? poComponent : nullptr;
}

// Gives the control's place in whole pixels, counted from the top left as in m_fn_uiGetPixel. When
// it returns false the rectangle is left as it was.
bool AppTestkit_CProgramHarness::m_fn_bControlRect(const std::string& _strControl, AppTestkit_SFrameRect* _poRect)
{
    const Gui_CComponent* poControl = m_fn_poFindControl(_strControl);
    if (poControl == nullptr)
        return false;
    // Adding one half before the cut rounds to the nearest pixel: 10.6 gives 11 and 10.4 gives 10.
    _poRect->m_iX = static_cast<int>(poControl->m_fn_fGetX() + 0.5f);
    _poRect->m_iY = static_cast<int>(poControl->m_fn_fGetY() + 0.5f);
    _poRect->m_iWidth = static_cast<int>(poControl->m_fn_fGetWidth() + 0.5f);
    _poRect->m_iHeight = static_cast<int>(poControl->m_fn_fGetHeight() + 0.5f);
    return true;
}

// As the calls above but with integer arguments; the script's result is dropped.
void AppTestkit_CProgramHarness::m_fn_vCallScriptInts(const char* _szFunction, const std::vector<int>& _aiValues)
{
    if (m_oParts.m_poParser == nullptr)
        return;
    std::vector<Net_CArgument> aoArguments;
    for (int iValue : _aiValues)
        aoArguments.push_back(Net_fnInt(iValue));
    Net_CArgument oResult;
    m_oParts.m_poParser->CallFunction(_szFunction, static_cast<std::uint32_t>(aoArguments.size()), aoArguments.data(), &oResult);
}

float AppTestkit_CProgramHarness::m_fn_fCallScript(const char* _szFunction)
{
    if (m_oParts.m_poParser == nullptr)
        return 0.0f;
    Net_CArgument oResult;
    m_oParts.m_poParser->CallFunction(_szFunction, 0, nullptr, &oResult);
    // A script may return a whole number where a fraction is expected: an integer 3 is taken as
    // 3.0.
    return oResult.GetType() == f32t ? oResult.Get_f32Value() : static_cast<float>(oResult.Get_i32Value());
}

// Empty when the control has no text and also when there is no parser.
std::string AppTestkit_CProgramHarness::m_fn_strControlText(const std::string& _strControl)
{
    return m_fn_strCallScript("UiTest_Text", {_strControl});
}

std::string AppTestkit_CProgramHarness::m_fn_strCurrentScreen()
{
    return m_fn_strCallScript("UiTest_CurrentScreen");
}

// Once a frame was read this is that frame's size, so that it fits the pixels even after the
// window was resized; before that it is the device's size now.
int AppTestkit_CProgramHarness::m_fn_iGetWidth() const
{
    if (m_poTap == nullptr)
        return 0;
    return m_poTap->m_fn_iGetFrameNumber() > 0 ? m_poTap->m_fn_iGetFrameWidth() : m_poTap->m_fn_iGetWidth();
}

int AppTestkit_CProgramHarness::m_fn_iGetHeight() const
{
    if (m_poTap == nullptr)
        return 0;
    return m_poTap->m_fn_iGetFrameNumber() > 0 ? m_poTap->m_fn_iGetFrameHeight() : m_poTap->m_fn_iGetHeight();
}

// Returns a reference, so without a tap it needs an object that lives on: the empty m_auiNoFrame
// of the harness.
const std::vector<std::uint32_t>& AppTestkit_CProgramHarness::m_fn_rauiGetFrame() const
{
    return m_poTap != nullptr ? m_poTap->m_fn_rauiGetFrame() : m_auiNoFrame;
}

// Takes coordinates from the top left, as controls have them. A point outside the frame gives 0.
std::uint32_t AppTestkit_CProgramHarness::m_fn_uiGetPixel(int _iX, int _iY) const
{
    const int iWidth = m_fn_iGetWidth();
    const int iHeight = m_fn_iGetHeight();
    const std::vector<std::uint32_t>& rauiFrame = m_fn_rauiGetFrame();
    // The size of the buffer is tested too: before the first read the width and height come from
    // the device while the buffer is still empty.
    if (_iX < 0 || _iY < 0 || _iX >= iWidth || _iY >= iHeight ||
        rauiFrame.size() < static_cast<std::size_t>(iWidth) * static_cast<std::size_t>(iHeight))
        return 0;
    // The frame is stored bottom row first, so the row is turned over: in a frame of 800 by 600
    // the point 5, 0 is at 599 * 800 + 5 = 479205.
    return rauiFrame[static_cast<std::size_t>(iHeight - 1 - _iY) * static_cast<std::size_t>(iWidth) + static_cast<std::size_t>(_iX)];
}

// Row by row from the top, with exactly width times height entries: points outside the frame come
// in as 0, so that a caller can index by row and column. An empty or negative size gives an empty
// list.
std::vector<std::uint32_t> AppTestkit_CProgramHarness::m_fn_auiGetRegion(const AppTestkit_SFrameRect& _roRect) const
{
    std::vector<std::uint32_t> auiRegion;
    for (int y = 0; y < _roRect.m_iHeight; ++y)
        for (int x = 0; x < _roRect.m_iWidth; ++x)
            auiRegion.push_back(m_fn_uiGetPixel(_roRect.m_iX + x, _roRect.m_iY + y));
    return auiRegion;
}

// Counts the pixels that stand out from the background, which is taken to be the region's most
// frequent colour. With 80 black, 15 white and 5 nearly black pixels, and a tolerance that covers
// the last, the result is 15. A text that fills more than its background would turn the two
// around.
int AppTestkit_CProgramHarness::m_fn_iLitPixels(const AppTestkit_SFrameRect& _roRect, int _iTolerance) const
{
    const std::vector<std::uint32_t> auiRegion = m_fn_auiGetRegion(_roRect);
    std::map<std::uint32_t, int> mapiColours;
    // The alpha byte is masked off, so one colour with different alpha is counted once.
    for (std::uint32_t uiPixel : auiRegion)
        ++mapiColours[uiPixel & 0xFFFFFFu];
    if (mapiColours.empty())
        return 0;
    // Of two equally frequent colours the lower value wins, as the map is sorted and the first
    // greatest entry is taken; the result is thus the same from run to run.
    const std::uint32_t uiBackground =
        std::max_element(mapiColours.begin(), mapiColours.end(), [](const auto& _roA, const auto& _roB) { return _roA.second < _roB.second; })
            ->first;
    int iLit = 0;
    for (std::uint32_t uiPixel : auiRegion)
        iLit += fnNear(uiPixel, uiBackground, _iTolerance) ? 0 : 1;
    return iLit;
}

// Finds the leftmost and rightmost columns with a pixel that stands out from the background,
// chosen as in m_fn_iLitPixels. The columns count from the rectangle's left edge, not the frame's;
// both are -1 when nothing stands out.
void AppTestkit_CProgramHarness::m_fn_vLitColumns(const AppTestkit_SFrameRect& _roRect, int* _piFirst, int* _piLast, int _iTolerance) const
{
    *_piFirst = -1;
    *_piLast = -1;
    const std::vector<std::uint32_t> auiRegion = m_fn_auiGetRegion(_roRect);
    std::map<std::uint32_t, int> mapiColours;
    for (std::uint32_t uiPixel : auiRegion)
        ++mapiColours[uiPixel & 0xFFFFFFu];
    if (mapiColours.empty())
        return;
    const std::uint32_t uiBackground =
        std::max_element(mapiColours.begin(), mapiColours.end(), [](const auto& _roA, const auto& _roB) { return _roA.second < _roB.second; })
            ->first;
    // Goes column by column, so the first hit is the leftmost and each later one moves the last
    // further right.
    for (int x = 0; x < _roRect.m_iWidth; ++x)
        for (int y = 0; y < _roRect.m_iHeight; ++y)
            if (!fnNear(auiRegion[static_cast<std::size_t>(y * _roRect.m_iWidth + x)], uiBackground, _iTolerance))
            {
                if (*_piFirst < 0)
                    *_piFirst = x;
                *_piLast = x;
                // One such pixel settles the column.
                break;
            }
}

// Averages each channel on its own and returns 0xRRGGBB with no alpha. Fractions are cut: one red
// 0xFF0000 and one blue 0x0000FF pixel give 0x7F007F.
std::uint32_t AppTestkit_CProgramHarness::m_fn_uiMeanColour(const AppTestkit_SFrameRect& _roRect) const
{
    const std::vector<std::uint32_t> auiRegion = m_fn_auiGetRegion(_roRect);
    // Also keeps the division below from dividing by zero.
    if (auiRegion.empty())
        return 0;
    std::uint64_t auiSum[3] = {0, 0, 0};
    for (std::uint32_t uiPixel : auiRegion)
        for (int i = 0; i < 3; ++i)
            auiSum[i] += static_cast<std::uint64_t>(fnChannel(uiPixel, 16 - 8 * i));
    // Red is pushed in first and moves up by 8 bits with each further channel, which puts it on
    // top.
    std::uint32_t uiMean = 0;
    for (int i = 0; i < 3; ++i)
        uiMean = (uiMean << 8) | static_cast<std::uint32_t>(auiSum[i] / auiRegion.size());
    return uiMean;
}

// 0 for a missing database as well as for an empty table.
int AppTestkit_CProgramHarness::m_fn_iLocalRows(const std::string& _strTable) const
{
    return m_oParts.m_poLocalDatabase != nullptr ? m_oParts.m_poLocalDatabase->GetNumRows(_strTable.c_str()) : 0;
}

// Finds its row by position, not by key.
int AppTestkit_CProgramHarness::m_fn_iLocalInt(const std::string& _strPath, int _iRow) const
{
    return m_oParts.m_poLocalDatabase != nullptr ? m_oParts.m_poLocalDatabase->GetIntData(_strPath.c_str(), EROW_Index, _iRow) : 0;
}

std::string AppTestkit_CProgramHarness::m_fn_strLocalText(const std::string& _strPath, int _iRow) const
{
    const char* szText =
        m_oParts.m_poLocalDatabase != nullptr ? m_oParts.m_poLocalDatabase->GetStringData(_strPath.c_str(), EROW_Index, _iRow) : nullptr;
    // A missing database or a null text gives an empty string.
    return szText != nullptr ? std::string(szText) : std::string();
}

// Finds its row by key, unlike the readers above, which go by position. Without a database nothing
// is written.
void AppTestkit_CProgramHarness::m_fn_vSetLocalFloat(const std::string& _strPath, int _iKey, float _fValue)
{
    if (m_oParts.m_poLocalDatabase != nullptr)
        m_oParts.m_poLocalDatabase->SetFloatData(_strPath.c_str(), EROW_Key, _iKey, _fValue);
}

// Reads from the run's own folder, so it also works after the program has ended.
std::string AppTestkit_CProgramHarness::m_fn_strGetRunLog() const
{
    // A long run's log goes on in numbered parts ("Vazuvav_001.log", ...): read them in turn.
    const fs::path oFolder = fs::path(m_strInstall) / "UserHome/AppData";
    std::stringstream oText;
    for (int i = 0;; ++i)
    {
        char szName[32];
        // The first part has no number, so the names go Vazuvav.log, Vazuvav_001.log,
        // Vazuvav_002.log.
        std::snprintf(szName, sizeof szName, i == 0 ? "Vazuvav.log" : "Vazuvav_%03d.log", i);
        std::ifstream oFile(oFolder / szName);
        // The first name that can't be opened ends the reading; without any log the text is empty.
        if (!oFile)
            break;
        oText << oFile.rdbuf();
    }
    return oText.str();
}
