// vzsound: the game's placeholder sounds synthesised from readable descriptions (README.md).
//
//   vzsound <description> <output folder>
//       every sound of the description, as "<output folder>/<name>.ogg" (Ogg Vorbis)
//
// Every sound is made before anything is written: a fault is named as "vzsound: <file>:<line>:
// <what>" and leaves the output as it was. Status 0 when written, 1 on a fault, 2 for a command
// line that cannot be run.
#include "ArtDescription.h"
#include "FontGenerator.h"
#include "SoundSynth.h"

#include "platform/audio/testkit/SoundTestkit.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int _iArgc, char** _aszArgv)
{
    if (_iArgc != 3)
    {
        std::fprintf(stderr, "usage: vzsound <description> <output folder>\n");
        return 2;
    }
    const std::string strDescription = _aszArgv[1];
    const std::string strOutput = _aszArgv[2];
    std::string strText, strError;
    Vzsound_SDescription oDescription;
    if (!Vzart_fnReadText(strDescription, &strText))
        strError = strDescription + ": cannot be read";
    else
        Vzsound_fnParseDescription(strText, strDescription, &oDescription, &strError);
    if (!strError.empty())
    {
        std::fprintf(stderr, "vzsound: %s\n", strError.c_str());
        return 1;
    }
    std::vector<std::vector<std::uint8_t>> vecFiles;
    for (const Vzsound_SSound& roSound : oDescription.m_vecSounds)
        vecFiles.push_back(SoundTestkit_fnOggVorbis({Vzsound_fnSynthesise(roSound, oDescription.m_iRate)}));
    for (std::size_t i = 0; i < vecFiles.size(); ++i)
        if (!Vznff_fnWriteFile(strOutput + "/" + oDescription.m_vecSounds[i].m_strName, vecFiles[i], &strError))
        {
            std::fprintf(stderr, "vzsound: %s\n", strError.c_str());
            return 1;
        }
    return 0;
}
