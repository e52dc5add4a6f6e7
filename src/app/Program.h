// The program's entry as a function: the executable's main and the test harness run the same
// program, each with the devices it links. It reads the command line, runs the one-shot tools
// it asks for (the profile's cleaning and creation, the tutorial update, the database
// pre-process), then the game: with its window and menus, or headless ("-headless"; and, with
// "-season", "-career" or "-racegame", a game), and prints what the run did.
#pragma once

#include "app/GameVazuvav.h"
#include "app/ProgramParts.h"

#include <string>
#include <vector>

// What the executable builds in: its version and the folders it looks in when no variable
// ("VZV_INSTALL_DIR", "VZV_SCRIPTS_DIR") names others.
struct App_SProgramSetup
{
    std::string m_strVersion;
    std::string m_strDefaultInstallFolder;
    std::string m_strDefaultScriptsFolder;
};

// The devices a run with a window uses; only executables link their implementations.
class App_IProgramDevices
{
public:
    virtual ~App_IProgramDevices() = default;
    // Opens the display before the window is made, and closes it once every window is gone.
    virtual void m_fn_vOpenDisplay() = 0;
    virtual void m_fn_vCloseDisplay() = 0;
    // The renderer and the sound output on the open display.
    virtual Game_Vazuvav::SRendererServices m_fn_oGetRendererServices() = 0;
    // Told of the program's parts before its main loop runs (any run with scripts), and with
    // null once it has ended.
    virtual void m_fn_vObserve(const App_SProgramParts* _poParts) { (void)_poParts; }
};

// The whole program on its arguments (without the program's name); its exit status.
int App_fnRunProgram(const std::vector<std::string>& _astrArguments, const App_SProgramSetup& _roSetup,
                     App_IProgramDevices& _roDevices);
