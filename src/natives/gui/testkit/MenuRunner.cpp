// The menu runner: the menus' start-up, frame and shutdown in the game's order, over a window
// and a GPU path of the caller's.
#include "natives/gui/testkit/MenuRunner.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/value/NetArgument.h"
#include "devices/gl/GpuDevice.h"
#include "devices/video/Keys.h"
#include "devices/video/Windows.h"
#include "gui/Shell.h"
#include "gui/WindowManager.h"
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "natives/gui/MenuVMLib.h"
#include "natives/gui/ShellLibrary.h"
#include "natives/gui/VMManager.h"
#include "picture/TgaPicture.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/lib/NativeSupport.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <filesystem>

namespace {

// The game's sizes: the script machine's code bytes, heap and stack slots; the shell's
// variables; the menu engine's kits, sprites, texture format mode, near and far planes and
// multi-stage flag.
constexpr std::uint32_t MENU_RUNNER_CODE_SIZE = 0x140000;
constexpr std::uint32_t MENU_RUNNER_HEAP_SIZE = 0x4000;
constexpr std::uint32_t MENU_RUNNER_STACK_SIZE = 4096;
constexpr std::int32_t MENU_RUNNER_SHELL_VARIABLES = 300;
constexpr std::int32_t MENU_RUNNER_MAX_KITS = 128;
constexpr std::int32_t MENU_RUNNER_MAX_SPRITES = 65535;
constexpr std::int32_t MENU_RUNNER_TEXTURE_FORMAT_MODE = 32;
constexpr float MENU_RUNNER_NEAR = 1.0f;
constexpr float MENU_RUNNER_FAR = 3000.0f;
// The frame is cleared to opaque black, its depth to the far plane.
constexpr std::uint32_t MENU_RUNNER_CLEAR_COLOR = 0xFF000000u;

// The button messages of the left, right and middle buttons (the release is the next one).
constexpr unsigned g_auiButtonDown[3] = {Plat_eWM_LButtonDown, Plat_eWM_RButtonDown, Plat_eWM_MButtonDown};

// What a native no library linked does: the report names it (its context).
VM_NATIVE(fnStandIn)
{
    VZ_REPORT("linked", Basic_fnFormat("Menu runner : no library links the native %s", static_cast<const char*>(_pContext)));
    _poResult->Set_i32Value(0);
    return true;
}

void fnLinkStandIns(VM_CMemory& _roMemory)
{
    for (int i = 0; i < _roMemory.GetNumExternalFunctions(); ++i)
    {
        VM_CExternalFunction* poFunction = _roMemory.GetExternalFunction(i);
        if (poFunction == nullptr || poFunction->m_fn_bIsLinked())
            continue;
        // Any number of arguments: the row is the native's only for its name.
        const VM_SNative oStandIn{poFunction->GetName(), fnStandIn, 0, true};
        poFunction->m_fn_vSetNative(const_cast<char*>(poFunction->GetName()), oStandIn);
    }
}

} // namespace

Gui_CMenuRunner::Gui_CMenuRunner(Plat_HWindow _hWindow, Plat_CGpuDevice* _poGpu) : m_hWindow(_hWindow), m_poGpu(_poGpu)
{
    // The frame is the back buffer's, or the window's client area without a GPU path.
    if (m_poGpu != nullptr)
    {
        m_iWidth = m_poGpu->m_fn_iGetWidth();
        m_iHeight = m_poGpu->m_fn_iGetHeight();
    }
    else if (Plat_SRect oClient; Plat_fnGetClientRect(m_hWindow, &oClient))
    {
        m_iWidth = oClient.m_iRight - oClient.m_iLeft;
        m_iHeight = oClient.m_iBottom - oClient.m_iTop;
    }
    m_auiPicture.assign(static_cast<std::size_t>(m_iWidth) * static_cast<std::size_t>(m_iHeight), 0u);

    m_poDevice = std::make_unique<Gui_CGameDevice>();
    m_poDevice->m_fn_vSetRenderer(m_poGpu);
    m_poEngine = std::make_unique<Menu_CEngine>();
    m_poWindowManager = std::make_unique<Gui_CWindowManager>(0);
    m_poShell = std::make_unique<Gui_CShell>(MENU_RUNNER_SHELL_VARIABLES);
}

Gui_CMenuRunner::~Gui_CMenuRunner()
{
    // The shell goes first: its natives, should a last handler call them, find none. They keep
    // their rows without the shell (linking them anew would report them linked twice).
    if (m_poGui != nullptr)
        for (const VM_SNative& roNative : Gui_fnGetShellNatives())
        {
            VM_CMemory* poMemory = m_poParser->GetMemory();
            const int iFunction = poMemory->FindExternalFunction(roNative.m_szName);
            if (VM_CExternalFunction* poFunction = iFunction >= 0 ? poMemory->GetExternalFunction(iFunction) : nullptr)
                poFunction->m_fn_vSetNative(nullptr, roNative);
        }
    m_poShell.reset();
    // The components' Destroy handlers run here, on the libraries, the program and the engine.
    m_poWindowManager.reset();
    m_poGui.reset();
    m_poMenuLibrary.reset();
    m_poParser.reset();
    m_poEngine.reset();
    m_poDevice.reset();
}

bool Gui_CMenuRunner::m_fn_bFail(const std::string& _strProblem)
{
    m_strProblem = _strProblem;
    VZ_REPORT("menu project", Basic_fnFormat("Menu runner : %s", _strProblem.c_str()));
    return false;
}

bool Gui_CMenuRunner::m_fn_bStart(const Gui_SMenuProject& _roProject)
{
    if (!VZ_CHECK(!m_bStarted, "Menu runner : started twice"))
        return false;
    m_bStarted = true;

    Log_fnWriteLine("Menu runner : project %s", _roProject.m_strProjectFile.c_str());
    VM_CScriptCompiler::s_fn_vInstall();
    m_poParser = std::make_unique<VM_CParser>();
    const int iInit = m_poParser->Init(_roProject.m_astrIncludeDirectories, _roProject.m_strProjectFile.c_str(),
                                       _roProject.m_strCompiledFile.c_str(), MENU_RUNNER_CODE_SIZE, MENU_RUNNER_HEAP_SIZE,
                                       MENU_RUNNER_STACK_SIZE, 1, 0, 0, 1, 0, nullptr);
    if (iInit != 1)
    {
        const std::string strError = VM_CScriptCompiler::s_fn_eGetLastStatus() == VM_eCompile_Error
                                         ? VM_CScriptCompiler::s_fn_roGetLastError().m_fn_strFormat()
                                         : std::string("no program");
        return m_fn_bFail("the project " + _roProject.m_strProjectFile + " does not compile: " + strError);
    }

    // The libraries in the game's order; the menu library works once it has the engine. A
    // project declares the natives it calls, not every native of the three libraries.
    m_poParser->GetMemory()->SetLinkDeclaredOnly(true);
    if (_roProject.m_fnRegisterLibraries)
        _roProject.m_fnRegisterLibraries(*m_poParser);
    Gui_fnRegisterShell(m_poParser.get(), m_poShell.get());
    m_poMenuLibrary = std::make_unique<Menu_CVMLib>();
    m_poMenuLibrary->m_fn_vRegister(m_poParser.get());
    m_poGui = std::make_unique<Gui_CVMManager>(m_poParser.get(), m_poWindowManager.get());
    if (_roProject.m_bStandInsForUnlinked)
        fnLinkStandIns(*m_poParser->GetMemory());
    m_poParser->CheckExternalFunctionsLinked();

    const VM_CInterface* poExports = m_poParser->GetMemory()->GetExportInterface();
    const char* szStart = _roProject.m_strStartFunction.c_str();
    if (poExports == nullptr || poExports->GetMessage(szStart) == nullptr)
        return m_fn_bFail("the project " + _roProject.m_strProjectFile + " has no start function " + _roProject.m_strStartFunction);

    m_fn_vInitMenus();
    // A start that faults leaves half a screen: nothing of it is drawn.
    VM_CMemory* poMemory = m_poParser->GetMemory();
    const int iAbandoned = poMemory->GetNumAbandonedCalls();
    Net_CArgument oResult;
    m_poParser->CallFunction(szStart, 0, nullptr, &oResult);
    if (poMemory->GetNumAbandonedCalls() != iAbandoned)
        return m_fn_bFail("the start function " + _roProject.m_strStartFunction + " of " + _roProject.m_strProjectFile +
                          " stopped on an error");
    m_bRunning = true;
    return true;
}

void Gui_CMenuRunner::m_fn_vStartWithoutScripts()
{
    if (!VZ_CHECK(!m_bStarted, "Menu runner : started twice"))
        return;
    m_bStarted = true;
    m_fn_vInitMenus();
    m_bRunning = true;
}

void Gui_CMenuRunner::m_fn_vInitMenus()
{
    Menu_CViewport oViewport;
    oViewport.x = 0;
    oViewport.y = 0;
    oViewport.m_iWidth = m_iWidth;
    oViewport.m_iHeight = m_iHeight;
    if (m_poMenuLibrary != nullptr)
        m_poMenuLibrary->m_fn_vSetEngine(m_poEngine.get());
    m_poEngine->m_fn_vInit(m_poDevice.get(), &oViewport, MENU_RUNNER_MAX_KITS, MENU_RUNNER_MAX_SPRITES,
                           MENU_RUNNER_TEXTURE_FORMAT_MODE, MENU_RUNNER_NEAR, MENU_RUNNER_FAR, 1);
    m_poWindowManager->m_fn_vInit(m_poEngine.get(), m_hWindow);
}

void Gui_CMenuRunner::m_fn_vPumpMessages()
{
    Plat_SMessage oMessage;
    while (Plat_fnPeekMessage(&oMessage))
    {
        if (oMessage.m_uiMessage == Plat_eWM_Quit)
        {
            m_bQuitAsked = true;
            continue;
        }
        // The game's input hook: the GUI sees the message first; the set-cursor message it
        // consumes goes no further.
        if (m_poWindowManager->m_fn_iOnWindowMessage(oMessage.m_hWindow, oMessage.m_uiMessage, oMessage.m_wParam,
                                                     oMessage.m_lParam) != 0)
            continue;
        Plat_fnDispatchMessage(oMessage);
    }
}

void Gui_CMenuRunner::m_fn_vRunFrame(bool _bKeepPicture)
{
    if (!m_bRunning)
        return;
    m_fn_vPumpMessages();
    m_poWindowManager->m_fn_vUpdate();
    if (m_poGpu != nullptr)
        m_poGpu->m_fn_vClear(true, MENU_RUNNER_CLEAR_COLOR, true, 1.0f);
    // The menus, then the GUI over them.
    m_poDevice->m_fn_vBegin2D();
    m_poDevice->m_fn_vExecute(m_poEngine->m_fn_poGetHeaderList());
    m_poDevice->m_fn_vExecute(m_poWindowManager->m_fn_poGetDisplayRecord());
    m_poDevice->m_fn_vEnd2D();
    if (m_poGpu == nullptr)
        return;
    // What is left in the back buffer after the swap is undefined: it is read before.
    if (_bKeepPicture)
        m_bHasPicture = m_poGpu->m_fn_bReadBack(m_auiPicture.data());
    m_poGpu->m_fn_vSwap();
}

void Gui_CMenuRunner::m_fn_vPostMouse(unsigned _uiMessage)
{
    Plat_fnPostInputMessage(m_hWindow, _uiMessage, 0, Plat_fnMakeLParam(m_iMouseX, m_iMouseY));
}

void Gui_CMenuRunner::m_fn_vMoveMouse(int _iX, int _iY)
{
    m_iMouseX = _iX;
    m_iMouseY = _iY;
    m_fn_vPostMouse(Plat_eWM_MouseMove);
}

void Gui_CMenuRunner::m_fn_vPress(int _iButton)
{
    if (VZ_CHECK(_iButton >= 0 && _iButton < 3, "Menu runner : no such button"))
        m_fn_vPostMouse(g_auiButtonDown[_iButton]);
}

void Gui_CMenuRunner::m_fn_vRelease(int _iButton)
{
    if (VZ_CHECK(_iButton >= 0 && _iButton < 3, "Menu runner : no such button"))
        m_fn_vPostMouse(g_auiButtonDown[_iButton] + 1);
}

void Gui_CMenuRunner::m_fn_vClick(int _iX, int _iY, int _iButton)
{
    m_fn_vMoveMouse(_iX, _iY);
    m_fn_vPress(_iButton);
    m_fn_vRelease(_iButton);
}

void Gui_CMenuRunner::m_fn_vKey(int _iVirtualKey, char _cCharacter)
{
    const Plat_SKey* poKey = Plat_fnFindKeyByVirtualKey(_iVirtualKey);
    const unsigned uiScanCode = poKey != nullptr ? poKey->m_uiScanCode : 0;
    const bool bExtended = poKey != nullptr && poKey->m_bExtended;
    Plat_fnPostInputMessage(m_hWindow, Plat_eWM_KeyDown, Plat_WParam(_iVirtualKey),
                            Plat_fnKeyLParam(1, uiScanCode, bExtended, false, false, false));
    if (_cCharacter != 0)
        Plat_fnPostInputMessage(m_hWindow, Plat_eWM_Char, Plat_WParam(static_cast<unsigned char>(_cCharacter)),
                                Plat_fnKeyLParam(1, uiScanCode, bExtended, false, false, false));
    Plat_fnPostInputMessage(m_hWindow, Plat_eWM_KeyUp, Plat_WParam(_iVirtualKey),
                            Plat_fnKeyLParam(1, uiScanCode, bExtended, false, true, true));
}

void Gui_CMenuRunner::m_fn_vType(const std::string& _strText)
{
    for (char cCharacter : _strText)
        Plat_fnPostInputMessage(m_hWindow, Plat_eWM_Char, Plat_WParam(static_cast<unsigned char>(cCharacter)),
                                Plat_fnKeyLParam(1, 0, false, false, false, false));
}

void Gui_CMenuRunner::m_fn_vWheel(int _iNotches)
{
    if (_iNotches == 0)
        return;
    const auto uiDelta = static_cast<std::uint16_t>(static_cast<std::int16_t>(_iNotches * PLAT_WHEEL_DELTA));
    Plat_fnPostInputMessage(m_hWindow, Plat_eWM_MouseWheel, Plat_WParam(std::uint32_t(uiDelta) << 16),
                            Plat_fnMakeLParam(m_iMouseX, m_iMouseY));
}

std::uint32_t Gui_CMenuRunner::m_fn_uiGetPixel(int _iX, int _iY) const
{
    if (!m_bHasPicture || _iX < 0 || _iY < 0 || _iX >= m_iWidth || _iY >= m_iHeight)
        return 0u;
    return m_auiPicture[static_cast<std::size_t>(m_iHeight - 1 - _iY) * static_cast<std::size_t>(m_iWidth) +
                        static_cast<std::size_t>(_iX)];
}

bool Gui_CMenuRunner::m_fn_bSaveScreenshot(const std::string& _strPath) const
{
    if (!m_bHasPicture)
        return false;
    std::error_code oError;
    const std::filesystem::path oParent = std::filesystem::path(_strPath).parent_path();
    if (!oParent.empty())
        std::filesystem::create_directories(oParent, oError);
    // The writer takes a buffer it may convert in place.
    std::vector<std::uint32_t> auiCopy = m_auiPicture;
    Pic_CTGA oWriter;
    return oWriter.m_fn_eSave(_strPath.c_str(), 0, auiCopy.data(), m_iWidth, m_iHeight, Pic_eSaveFormat_32) == Pic_eResult_OK;
}
