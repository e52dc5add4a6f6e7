// The program entry: reads the command line, starts the run log and ends it. The game's
// subsystems join this start-up sequence as they are built.
#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "platform/AppData.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const g_szProductName = "Vazuvav";
const char* const g_szVersion = "0.1.0";

std::string fnCommandLine(int _iArgc, char** _aszArgv)
{
    std::string strLine;
    for (int i = 1; i < _iArgc; ++i)
    {
        if (!strLine.empty())
            strLine += ' ';
        strLine += _aszArgv[i];
    }
    return strLine;
}

void fnReadOptions(int _iArgc, char** _aszArgv)
{
    Basic_fnSetAssertMode(Assert_eMode_Off);
    Basic_fnSetWarningMode(Assert_eMode_Off);
    for (int i = 1; i < _iArgc; ++i)
    {
        if (std::strcmp(_aszArgv[i], "-noassert") == 0)
            Basic_fnSetAssertMode(Assert_eMode_Log);
        else if (std::strcmp(_aszArgv[i], "-assert") == 0)
            Basic_fnSetAssertMode(Assert_eMode_MessageBox);
        else if (std::strcmp(_aszArgv[i], "-console") == 0)
            Basic_fnSetOption(Basic_eOption_Console, 1);
        else if (std::strcmp(_aszArgv[i], "-debug") == 0)
            Basic_fnSetOption(Basic_eOption_Debug, 1);
    }
    Basic_fnSetTraceMask(0xFFFFFFFFu);
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    fnReadOptions(_iArgc, _aszArgv);

    const std::string strBaseName = Plat_fnGetAppDataFolder(g_szProductName) + g_szProductName;
    Log_fnStart(strBaseName, Log_eMode_OpenPerWrite, 128);
    Log_fnText(std::string(g_szProductName) + " version " + g_szVersion + ", built " + __DATE__ + " " + __TIME__);
    Log_fnText("Command line: " + fnCommandLine(_iArgc, _aszArgv));
    Log_fnText("Nothing more to run yet: the game's subsystems join the start-up as they are built.");
    const std::string strLogFile = Log_fnGetFileName();
    Log_fnFlush();
    Log_fnEnd();

    std::printf("%s %s: run log written to %s\n", g_szProductName, g_szVersion, strLogFile.c_str());
    return 0;
}
