// The game's colour cursor ("TQ_Gui/mouse/Mouse_hard.tga") under a real X server: the X server
// itself draws a window's colour pointer, which SDL's offscreen driver has none of. The test
// starts a private Xvfb on a free display, opens a real window through the window layer, gives
// it the cursor as the game does, warps the mouse and reads the server's screen (Xvfb keeps it
// as an XWD file, the pointer drawn in) at the warped position. Without Xvfb it is skipped.
#include "ArtPainter.h"

#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
constexpr int CURSOR_SIZE = 32;

// The screen as the X server shows it: 0x00RRGGBB pixels, top row first.
struct SScreen
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::uint32_t> m_vecPixels;
    std::uint32_t m_fn_uiAt(int _iX, int _iY) const
    {
        return m_vecPixels[static_cast<std::size_t>(_iY) * static_cast<std::size_t>(m_iWidth) + static_cast<std::size_t>(_iX)];
    }
};

// The first executable of that name on the PATH, or "".
std::string fnFindProgram(const std::string& _strName)
{
    const char* szPath = std::getenv("PATH");
    std::string strPath = szPath != nullptr ? szPath : "";
    std::size_t uiStart = 0;
    while (uiStart <= strPath.size())
    {
        const std::size_t uiEnd = std::min(strPath.find(':', uiStart), strPath.size());
        const std::string strCandidate = strPath.substr(uiStart, uiEnd - uiStart) + "/" + _strName;
        if (uiEnd > uiStart && access(strCandidate.c_str(), X_OK) == 0)
            return strCandidate;
        uiStart = uiEnd + 1;
    }
    return "";
}

// A private X server: Xvfb on the first free display (it says which through -displayfd), its
// screen kept as an XWD file in a folder (-fbdir). Stopped, and waited for, when the object goes;
// it also ends with the test's process.
class PrivateXServer
{
public:
    explicit PrivateXServer(const std::string& _strFolder) : m_strFolder(_strFolder)
    {
        const std::string strProgram = fnFindProgram("Xvfb");
        if (strProgram.empty())
        {
            m_bMissing = true;
            m_strProblem = "Xvfb is not installed (Debian package \"xvfb\")";
            return;
        }
        std::filesystem::create_directories(m_strFolder);
        int aiPipe[2];
        if (pipe(aiPipe) != 0)
        {
            m_strProblem = "no pipe";
            return;
        }
        fcntl(aiPipe[0], F_SETFD, FD_CLOEXEC);
        const std::string strDisplayFd = std::to_string(aiPipe[1]);
        const std::string strScreen = std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT) + "x24";
        const std::string strLog = m_strFolder + "/xvfb.log";
        std::vector<std::string> vecArguments = {strProgram, "-displayfd", strDisplayFd, "-fbdir", m_strFolder, "-screen",
                                                 "0",        strScreen,    "-nolisten",  "tcp"};
        std::vector<char*> vecArgv;
        for (std::string& rstrArgument : vecArguments)
            vecArgv.push_back(rstrArgument.data());
        vecArgv.push_back(nullptr);
        const int iLog = open(strLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_iPid = fork();
        if (m_iPid == 0)
        {
            // The child: only calls that are safe after a fork, then the server.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (iLog >= 0)
            {
                dup2(iLog, STDOUT_FILENO);
                dup2(iLog, STDERR_FILENO);
            }
            execv(vecArgv[0], vecArgv.data());
            _exit(127);
        }
        if (iLog >= 0)
            close(iLog);
        close(aiPipe[1]);
        if (m_iPid < 0)
        {
            close(aiPipe[0]);
            m_strProblem = "Xvfb could not be started";
            return;
        }
        // The display number, then a newline, once the server listens.
        std::string strDisplay;
        const auto oEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (strDisplay.find('\n') == std::string::npos && std::chrono::steady_clock::now() < oEnd)
        {
            pollfd oPoll{aiPipe[0], POLLIN, 0};
            if (poll(&oPoll, 1, 100) <= 0)
                continue;
            char acBuffer[32];
            const ssize_t iRead = read(aiPipe[0], acBuffer, sizeof acBuffer);
            if (iRead <= 0)
                break;
            strDisplay.append(acBuffer, static_cast<std::size_t>(iRead));
        }
        close(aiPipe[0]);
        if (strDisplay.find('\n') == std::string::npos)
        {
            m_strProblem = "Xvfb gave no display number (see " + strLog + ")";
            return;
        }
        m_iDisplay = std::atoi(strDisplay.c_str());
    }

    ~PrivateXServer()
    {
        if (m_iPid <= 0)
            return;
        kill(m_iPid, SIGTERM);
        int iStatus = 0;
        const auto oEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(m_iPid, &iStatus, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > oEnd)
            {
                kill(m_iPid, SIGKILL);
                waitpid(m_iPid, &iStatus, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool m_fn_bIsMissing() const { return m_bMissing; }
    bool m_fn_bIsRunning() const { return m_iDisplay >= 0; }
    const std::string& m_fn_strGetProblem() const { return m_strProblem; }
    std::string m_fn_strGetDisplay() const { return ":" + std::to_string(m_iDisplay); }

    // The screen as it is now; false when the file is not a 32-bit XWD image of the screen.
    bool m_fn_bReadScreen(SScreen* _poScreen) const
    {
        std::ifstream oFile(m_strFolder + "/Xvfb_screen0", std::ios::binary);
        const std::vector<std::uint8_t> vecImage((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
        // The header: 25 big-endian 32-bit fields, the window's name, then the colours (12 bytes each).
        if (vecImage.size() < 100)
            return false;
        const auto fnField = [&](int _iIndex) {
            const std::size_t uiAt = static_cast<std::size_t>(_iIndex) * 4;
            return static_cast<std::uint32_t>(vecImage[uiAt]) << 24 | static_cast<std::uint32_t>(vecImage[uiAt + 1]) << 16 |
                   static_cast<std::uint32_t>(vecImage[uiAt + 2]) << 8 | static_cast<std::uint32_t>(vecImage[uiAt + 3]);
        };
        const std::uint32_t uiHeaderSize = fnField(0);
        const std::uint32_t uiWidth = fnField(4);
        const std::uint32_t uiHeight = fnField(5);
        const std::uint32_t uiByteOrder = fnField(7);
        const std::uint32_t uiBitsPerPixel = fnField(11);
        const std::uint32_t uiBytesPerLine = fnField(12);
        const std::uint32_t uiColours = fnField(19);
        const std::size_t uiPixels = static_cast<std::size_t>(uiHeaderSize) + static_cast<std::size_t>(uiColours) * 12;
        if (uiBitsPerPixel != 32 || uiByteOrder != 0 || uiWidth != SCREEN_WIDTH || uiHeight != SCREEN_HEIGHT ||
            uiBytesPerLine < uiWidth * 4 || vecImage.size() < uiPixels + static_cast<std::size_t>(uiBytesPerLine) * uiHeight)
            return false;
        _poScreen->m_iWidth = static_cast<int>(uiWidth);
        _poScreen->m_iHeight = static_cast<int>(uiHeight);
        _poScreen->m_vecPixels.resize(static_cast<std::size_t>(uiWidth) * uiHeight);
        for (std::uint32_t y = 0; y < uiHeight; ++y)
            for (std::uint32_t x = 0; x < uiWidth; ++x)
            {
                const std::size_t uiAt = uiPixels + static_cast<std::size_t>(y) * uiBytesPerLine + static_cast<std::size_t>(x) * 4;
                _poScreen->m_vecPixels[static_cast<std::size_t>(y) * uiWidth + x] =
                    (static_cast<std::uint32_t>(vecImage[uiAt]) | static_cast<std::uint32_t>(vecImage[uiAt + 1]) << 8 |
                     static_cast<std::uint32_t>(vecImage[uiAt + 2]) << 16) & 0xFFFFFFu;
            }
        return true;
    }

private:
    std::string m_strFolder;
    pid_t m_iPid = -1;
    int m_iDisplay = -1;
    bool m_bMissing = false;
    std::string m_strProblem;
};

Plat_LResult fnCursorWindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// How many of the cursor's opaque pixels the screen shows with their colour (each channel
// within 2) when its top-left corner is at (_iX, _iY); and how many it has.
int fnShownPixels(const SScreen& _roScreen, const Vzart_SCanvas& _roCursor, int _iX, int _iY, int* _piOpaque)
{
    int iShown = 0;
    *_piOpaque = 0;
    for (int y = 0; y < _roCursor.m_iHeight; ++y)
        for (int x = 0; x < _roCursor.m_iWidth; ++x)
        {
            const std::uint32_t uiPixel = _roCursor.m_fn_uiAt(x, y);
            if ((uiPixel >> 24) != 0xFF || _iX + x >= _roScreen.m_iWidth || _iY + y >= _roScreen.m_iHeight)
                continue;
            ++*_piOpaque;
            const std::uint32_t uiShown = _roScreen.m_fn_uiAt(_iX + x, _iY + y);
            bool bSame = true;
            for (int iShift = 0; iShift < 24; iShift += 8)
                bSame = bSame && std::abs(static_cast<int>((uiShown >> iShift) & 0xFF) - static_cast<int>((uiPixel >> iShift) & 0xFF)) <= 2;
            iShown += bSame ? 1 : 0;
        }
    return iShown;
}

} // namespace

// SDL's X11 driver opens the session bus, whose library keeps an allocation to the end of the
// process: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

TEST(CursorDisplay, TheGamesColourCursorShowsWhereTheMouseIsWarpedInARealWindow)
{
    const PrivateXServer oServer("xserver");
    if (oServer.m_fn_bIsMissing())
        GTEST_SKIP() << oServer.m_fn_strGetProblem();
    ASSERT_TRUE(oServer.m_fn_bIsRunning()) << oServer.m_fn_strGetProblem();
    setenv("DISPLAY", oServer.m_fn_strGetDisplay().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    Vzart_SCanvas oCursor;
    std::string strError;
    ASSERT_TRUE(Vzart_fnLoadPicture(std::string(VZV_GAME_DIR) + "/TQ_Gui/mouse/Mouse_hard.tga", &oCursor, &strError)) << strError;
    ASSERT_EQ(oCursor.m_iWidth, CURSOR_SIZE);
    ASSERT_EQ(oCursor.m_iHeight, CURSOR_SIZE);

    Plat_CSdlVideoDevice oVideo;
    ASSERT_TRUE(oVideo.m_fn_bIsOpen());
    ASSERT_TRUE(Plat_fnRegisterWindowClass("CursorDisplayTest", 0, &fnCursorWindowProc));
    Plat_HWindow hWindow = Plat_fnCreateWindow("CursorDisplayTest", "Cursor", Plat_eWS_Visible, 0, 0, 320, 240, nullptr);
    ASSERT_NE(hWindow, nullptr);
    // As the game gives its pointer: the picture's pixels, the tip on the top-left one.
    Plat_HCursor hCursor = Plat_fnCreateColorCursor(CURSOR_SIZE, CURSOR_SIZE, 0, 0, oCursor.m_vecPixels.data());
    ASSERT_NE(hCursor, nullptr);
    Plat_fnSetCursor(hCursor);
    int iWindowX = 0;
    int iWindowY = 0;
    SDL_GetWindowPosition(oVideo.m_fn_poGetNativeWindow(hWindow), &iWindowX, &iWindowY);

    // The cursor is at each warped position in turn, and only there.
    const int aaiPositions[][2] = {{100, 80}, {220, 150}};
    for (std::size_t i = 0; i < std::size(aaiPositions); ++i)
    {
        const int iX = aaiPositions[i][0];
        const int iY = aaiPositions[i][1];
        const int iOtherX = aaiPositions[1 - i][0];
        const int iOtherY = aaiPositions[1 - i][1];
        SCOPED_TRACE(std::to_string(iX) + ", " + std::to_string(iY));
        Plat_fnSetCursorPos(iX, iY);
        // The server draws the pointer when it has handled the warp: wait for it a while.
        SScreen oScreen;
        int iOpaque = 0;
        int iShown = 0;
        int iShownElsewhere = 0;
        const auto oEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do
        {
            oVideo.m_fn_vPumpInput();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ASSERT_TRUE(oServer.m_fn_bReadScreen(&oScreen));
            iShown = fnShownPixels(oScreen, oCursor, iWindowX + iX, iWindowY + iY, &iOpaque);
            iShownElsewhere = fnShownPixels(oScreen, oCursor, iWindowX + iOtherX, iWindowY + iOtherY, &iOpaque);
        } while ((iShown < iOpaque || iShownElsewhere == iOpaque) && std::chrono::steady_clock::now() < oEnd);
        EXPECT_GT(iOpaque, 50);
        EXPECT_EQ(iShown, iOpaque);
        EXPECT_LT(iShownElsewhere, iOpaque);
    }

    Plat_fnSetCursor(nullptr);
    Plat_fnDestroyCursor(hCursor);
    Plat_fnDestroyWindow(hWindow);
    Plat_fnUnregisterWindowClass("CursorDisplayTest");
}
