// Gui_CMenuRunner: the menus as the game starts, runs and stops them, on a window and a GPU path
// that the caller owns (the real ones or their null twins), for the tests and tools that drive
// a script project's screens without the game object. Linked by tests and tools only, never by
// the game.
//
// 1. Construction makes the draw device over the GPU path, the menu engine, the GUI's window
//    manager (edition 0) and the shell (300 variables).
// 2. m_fn_bStart compiles and loads the project, registers its own libraries (the caller's), the
//    shell's, the menu library's and then the GUI's natives, gives the menu library its engine,
//    initialises the engine on the back buffer's viewport and the window manager on the window,
//    and runs the project's start function. A project that does not compile, lacks its start function or faults in it is
//    reported; the runner then draws nothing more and stops as cleanly as after a good run.
// 3. Each frame hands the window's messages to the window manager, updates the GUI (its Loop),
//    clears, draws the engine's header list then the GUI's display record in the 2D pass, and
//    swaps; a frame asked to keep its picture reads it back before the swap.
// 4. Destruction stops in the game's order: the shell, the window manager (its components'
//    Destroy handlers still reach the libraries and the engine), the libraries, the program,
//    the engine, the draw device.
#pragma once

#include "devices/video/Messages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Gui_CGameDevice;
class Gui_CShell;
class Gui_CVMManager;
class Gui_CWindowManager;
class Menu_CEngine;
class Menu_CVMLib;
class Plat_CGpuDevice;
class VM_CParser;

// A script project: its file, the folders its includes are searched in, where its compiled
// program is written (a scratch file: the project is always compiled afresh), the exported
// function that builds the first screen, and the libraries of natives it needs beside the
// shell's, the menu library's and the GUI's (the standard one, the database's...): registered on
// the compiled program before those, in the game's order, by the caller, who keeps them.
struct Gui_SMenuProject
{
    std::string m_strProjectFile;
    std::vector<std::string> m_astrIncludeDirectories;
    std::string m_strCompiledFile = "menus.cxe";
    std::string m_strStartFunction = "Start";
    std::function<void(VM_CParser&)> m_fnRegisterLibraries;
    // With the game's declarations of every native, those no library linked are linked to a
    // stand-in that reports each call by the native's name (and answers 0).
    bool m_bStandInsForUnlinked = false;
};

class Gui_CMenuRunner
{
public:
    // The window receives the input, the GPU path (null: nothing is drawn, the draw device keeps
    // its textures) draws the frames; both outlive the runner.
    Gui_CMenuRunner(Plat_HWindow _hWindow, Plat_CGpuDevice* _poGpu);
    ~Gui_CMenuRunner();
    Gui_CMenuRunner(const Gui_CMenuRunner&) = delete;
    Gui_CMenuRunner& operator=(const Gui_CMenuRunner&) = delete;

    // Starts the project (see above); false, after the report, when it cannot run. Once only.
    bool m_fn_bStart(const Gui_SMenuProject& _roProject);
    // Starts the menus without a script program, for screens a test builds itself.
    void m_fn_vStartWithoutScripts();
    bool m_fn_bIsRunning() const { return m_bRunning; }
    // Why the start failed ("" while it did not).
    const std::string& m_fn_strGetProblem() const { return m_strProblem; }

    // One frame; nothing before a good start. With _bKeepPicture, the frame is read back before
    // the swap and kept (m_fn_uiGetPixel, m_fn_bSaveScreenshot).
    void m_fn_vRunFrame(bool _bKeepPicture = false);
    // Whether the window's queue brought the quit message.
    bool m_fn_bQuitAsked() const { return m_bQuitAsked; }

    // Input as a player gives it, taken at the next frame: the mouse moved to a client point of
    // the window, a button (0 left, 1 right, 2 middle) pressed or released there, a key pressed
    // and released (with its character when it has one).
    void m_fn_vMoveMouse(int _iX, int _iY);
    void m_fn_vPress(int _iButton = 0);
    void m_fn_vRelease(int _iButton = 0);
    void m_fn_vClick(int _iX, int _iY, int _iButton = 0);
    void m_fn_vKey(int _iVirtualKey, char _cCharacter = 0);
    // Characters as a keyboard layout gives them, one byte (Windows-1252) a character.
    void m_fn_vType(const std::string& _strText);
    // The wheel turned by whole notches where the mouse is, away from the player when positive.
    void m_fn_vWheel(int _iNotches);

    // The kept picture: its size, a pixel 0xAARRGGBB from the top-left corner (0 outside or
    // before any picture was kept), all of it bottom row first.
    int m_fn_iGetWidth() const { return m_iWidth; }
    int m_fn_iGetHeight() const { return m_iHeight; }
    bool m_fn_bHasPicture() const { return m_bHasPicture; }
    std::uint32_t m_fn_uiGetPixel(int _iX, int _iY) const;
    const std::vector<std::uint32_t>& m_fn_rauiGetPicture() const { return m_auiPicture; }
    // Writes the kept picture as a 32-bit TGA file (its folders made); false when there is none
    // or it cannot be written.
    bool m_fn_bSaveScreenshot(const std::string& _strPath) const;

    Gui_CGameDevice& m_fn_roGetDevice() { return *m_poDevice; }
    Menu_CEngine& m_fn_roGetEngine() { return *m_poEngine; }
    Gui_CWindowManager& m_fn_roGetWindowManager() { return *m_poWindowManager; }
    Gui_CShell& m_fn_roGetShell() { return *m_poShell; }
    // The script program (null before a start that compiled).
    VM_CParser* m_fn_poGetParser() const { return m_poParser.get(); }

private:
    // Records the problem and reports it; false.
    bool m_fn_bFail(const std::string& _strProblem);
    // The engine on the back buffer's viewport and the window manager on the window.
    void m_fn_vInitMenus();
    // Hands every waiting message to the window manager, then to the window.
    void m_fn_vPumpMessages();
    void m_fn_vPostMouse(unsigned _uiMessage);

    Plat_HWindow m_hWindow;
    Plat_CGpuDevice* m_poGpu;
    int m_iWidth = 0;
    int m_iHeight = 0;
    bool m_bStarted = false;
    bool m_bRunning = false;
    bool m_bQuitAsked = false;
    std::string m_strProblem;
    int m_iMouseX = 0;
    int m_iMouseY = 0;
    bool m_bHasPicture = false;
    std::vector<std::uint32_t> m_auiPicture;

    std::unique_ptr<Gui_CGameDevice> m_poDevice;
    std::unique_ptr<Menu_CEngine> m_poEngine;
    std::unique_ptr<Gui_CWindowManager> m_poWindowManager;
    std::unique_ptr<Gui_CShell> m_poShell;
    std::unique_ptr<VM_CParser> m_poParser;
    std::unique_ptr<Menu_CVMLib> m_poMenuLibrary;
    std::unique_ptr<Gui_CVMManager> m_poGui;
};
