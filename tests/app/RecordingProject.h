// Test support for the program's start-up: a script project that prints every call the program
// makes of it ("FOO" lines, which the program's summary repeats as "  | ..."), and that asks the
// program to quit on its first timer.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// Writes the project into the folder, with the natives' declarations of the game's scripts.
inline void fnWriteRecordingProject(const std::filesystem::path& _oFolder, const std::string& _strNatives)
{
    std::filesystem::create_directories(_oFolder / "Database");
    std::filesystem::copy_file(_strNatives, _oFolder / "natives.cn", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(_oFolder / "tq.cnd") << R"(include "natives.cn"
message Timer(i32x timer);
func void OnTimer(i32x timer)
{
    FOO "timer: quit";
    GameManager_ForceExit();
}
interface Events
{
    OnTimer Timer;
}
var Gui_Component gEvents;
func szx fnInts4(i32x a, i32x b, i32x c, i32x d)
{
    return strcat(itoa(a), strcat(" ", strcat(itoa(b), strcat(" ", strcat(itoa(c), strcat(" ", itoa(d)))))));
}
export func void CreateLocalDatabaseJoins(i32x local, i32x server, i32x client, i32x english)
{
    FOO strcat("CreateLocalDatabaseJoins ", fnInts4(local, server, client, english));
}
export func void DI5Constructor(i32x network, i32x host, i32x port, szx joinAddress, szx login, i32x maxPlayers)
{
    FOO strcat("DI5Constructor ", strcat(itoa(network), strcat(" ", strcat(itoa(host), strcat(" ", strcat(itoa(port),
        strcat(" ", strcat(joinAddress, strcat(" ", strcat(login, strcat(" ", itoa(maxPlayers))))))))))));
    gEvents = NewObject(Events);
    CreateTimer2(50.0, gEvents, 0);
}
export func void SetGameSaveToLoad(szx name, i32x ladder)
{
    FOO strcat("SetGameSaveToLoad ", strcat(name, strcat(" ", itoa(ladder))));
}
export func i32x GameManager_FireStateLeave(i32x state)
{
    FOO strcat("leave ", itoa(state));
    return 0;
}
export func i32x GameManager_FireStateEnter(i32x state)
{
    FOO strcat("enter ", itoa(state));
    return 0;
}
export func i32x GameManager_FireDoAction(i32x action)
{
    FOO strcat("action ", itoa(action));
    return 0;
}
export func void DI5Destructor()
{
    FOO "DI5Destructor";
    DeleteComponent(gEvents);
}
export func void DestroyLocalDatabaseJoins()
{
    FOO "DestroyLocalDatabaseJoins";
}
)";
}
