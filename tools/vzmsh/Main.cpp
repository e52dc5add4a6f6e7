// vzmsh: the mesh scene tool.
//
//   vzmsh describe <in.msh> <out>   writes the scene's description (every item, as stored)
//   vzmsh stats <in.msh> <out>      writes the face, wedge and element counts of every mesh
//                                   frame of every animation, one tab-separated line each
//
// The file is read as it is stored, without what loading for the game adds (no instances, no
// crowd blend). Every report of the mesh library is printed on the standard error. Status 0 when
// the work went without a report, 1 otherwise (a damaged or missing file, an output that cannot
// be written), 2 for a command line that cannot be run.
#include "mesh/Scene.h"

#include "core/basic/Assert.h"
#include "core/memory/MemBlock.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <string>

namespace {

int fnUsage()
{
    std::fprintf(stderr, "usage: vzmsh describe <in.msh> <out>\n"
                         "       vzmsh stats <in.msh> <out>\n");
    return 2;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    Basic_fnSetWarningMode(Assert_eMode_MessageBox);
    Plat_fnReportBoxesAsLines("vzmsh");
    if (_iArgc != 4)
        return fnUsage();
    const std::string strCommand = _aszArgv[1];
    if (strCommand != "describe" && strCommand != "stats")
        return fnUsage();

    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "vzmsh");
    Msh_Scene oScene(&oBlock);
    if (oScene.LoadAsStored(_aszArgv[2]) != C_File_eError_OK)
    {
        std::fprintf(stderr, "vzmsh: %s cannot be read\n", _aszArgv[2]);
        return 1;
    }
    const C_File_EError eWrite = strCommand == "describe" ? oScene.Dump(_aszArgv[3]) : oScene.DumpStatistics(_aszArgv[3]);
    if (eWrite != C_File_eError_OK)
    {
        std::fprintf(stderr, "vzmsh: %s cannot be written\n", _aszArgv[3]);
        return 1;
    }
    return Plat_fnGetReportedLineCount() == 0 ? 0 : 1;
}
