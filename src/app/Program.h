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

// Where the program looks for its installation, in this order: the folder it is started in and
// the folder of its executable, each when it holds an installation (App_fnHoldsInstallation);
// then the folder a variable names ("VZV_INSTALL_DIR"), then the one built in. Empty places are
// passed over.
struct App_SInstallPlaces
{
    std::string m_strStartFolder;
    std::string m_strExecutableFolder;
    std::string m_strVariable;
    std::string m_strBuiltIn;
};

struct App_SFoundInstall
{
    std::string m_strFolder; // absolute, ending with '/'; empty when no place is left
    std::string m_strHow;    // which place it is, for the run log: "the folder it was started in", ...
};

// Whether the folder holds an installation: its shipped database is there.
bool App_fnHoldsInstallation(const std::string& _strFolder);
App_SFoundInstall App_fnFindInstallation(const App_SInstallPlaces& _roPlaces);

// The script project the installation carries ("Scripts/"), unless a variable
// ("VZV_SCRIPTS_DIR") names another folder; else the one built in. Absolute, ending with '/'.
std::string App_fnFindScripts(const std::string& _strInstallFolder, const std::string& _strVariable,
                              const std::string& _strBuiltIn);

// What the executable builds in: its version and where it looks for its installation and its
// scripts. A caller that gives the folders themselves (the test harness) is not looked further.
struct App_SProgramSetup
{
    std::string m_strVersion;
    App_SInstallPlaces m_oInstallPlaces;
    std::string m_strScriptsVariable;
    std::string m_strBuiltInScriptsFolder;
    std::string m_strInstallFolder;
    std::string m_strScriptsFolder;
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
