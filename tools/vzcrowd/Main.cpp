// vzcrowd <description> <run folder>: writes the spectators' character sets of the description
// into "<run folder>/Blocs/Borders/Audience/" (README.md).
#include "ArtDescription.h"
#include "CrowdFigure.h"

#include <cstdio>
#include <string>

// Reads the whole description before any set is written, so a fault in it leaves the audience
// folder untouched. Returns 0 on success, 1 on a failed read, parse or write, and 2 on a wrong
// argument count.
int main(int _iArgc, char** _ppszArgv)
{
    if (_iArgc != 3)
    {
        std::fprintf(stderr, "usage: vzcrowd <description> <run folder>\n");
        return 2;
    }
    std::string strText;
    std::string strError;
    Vzcrowd_SDescription oDescription;
    if (!Vzart_fnReadText(_ppszArgv[1], &strText) || !Vzcrowd_fnParseDescription(strText, _ppszArgv[1], &oDescription, &strError))
    {
        // The read comes first and fills no strError, so an empty one here means the description
        // file itself could not be read.
        std::fprintf(stderr, "vzcrowd: %s\n", strError.empty() ? (std::string(_ppszArgv[1]) + ": cannot be read").c_str() : strError.c_str());
        return 1;
    }
    const std::string strAudience = std::string(_ppszArgv[2]) + "/Blocs/Borders/Audience";
    for (const Vzcrowd_SSet& roSet : oDescription.m_vecSets)
        if (!Vzcrowd_fnWriteSet(roSet, strAudience, &strError))
        {
            std::fprintf(stderr, "vzcrowd: %s\n", strError.c_str());
            return 1;
        }
    std::printf("vzcrowd: %d sets written\n", static_cast<int>(oDescription.m_vecSets.size()));
    return 0;
}
