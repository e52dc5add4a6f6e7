// vzsimgen: writes the quick simulation's 25 formula libraries from the templates and the
// relief table of its folder.
//
//   vzsimgen [--check] [<source folder> <output folder>]
//
// Without folders it reads its own sources and writes data/GamePlay/Simu. With --check it
// writes nothing and fails when a committed library differs from what it would write.
#include "SimGen.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int _iArgc, char** _aszArgv)
{
    std::vector<std::string> vecArgs(_aszArgv + 1, _aszArgv + _iArgc);
    bool bCheck = false;
    if (!vecArgs.empty() && vecArgs.front() == "--check")
    {
        bCheck = true;
        vecArgs.erase(vecArgs.begin());
    }
    if (vecArgs.size() != 0 && vecArgs.size() != 2)
    {
        std::fprintf(stderr, "usage: vzsimgen [--check] [<source folder> <output folder>]\n");
        return 2;
    }
    const std::string strSource = vecArgs.empty() ? VZSIMGEN_SOURCE : vecArgs[0];
    const std::string strOutput = vecArgs.empty() ? VZSIMGEN_OUTPUT : vecArgs[1];
    std::vector<std::string> vecStale;
    std::string strError;
    if (!Vzsg_fnGenerate(strSource, strOutput, bCheck, &vecStale, &strError))
    {
        std::fprintf(stderr, "vzsimgen: %s\n", strError.c_str());
        return 1;
    }
    for (const std::string& strPath : vecStale)
        std::fprintf(stderr, "vzsimgen: %s is not what the templates give; run vzsimgen\n", strPath.c_str());
    return vecStale.empty() ? 0 : 1;
}
