// Makes the sound files the sound output's tests read, into the folder given: tones in WAV,
// Ogg Vorbis and MP3, a two-second stream and a chained Ogg file of three links. Run by the
// build; nothing binary is kept in the sources.
#include "devices/audio/testkit/SoundTestkit.h"
#include "SoundFixtures.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int _iArgc, char** _aszArgv)
{
    if (_iArgc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", _aszArgv[0]);
        return 2;
    }
    const std::string strFolder = _aszArgv[1];
    std::filesystem::create_directories(strFolder);
    const Plat_SSoundPcm oTone = SoundTestkit_fnTone(440.0, 1.0, 44100, 1);
    const Plat_SSoundPcm oStereo = SoundTestkit_fnTone(440.0, 0.5, 22050, 2);
    const struct
    {
        const char* m_szName;
        std::vector<std::uint8_t> m_auiData;
    } aoFiles[] = {
        {SOUND_FIXTURE_TONE_WAV, SoundTestkit_fnWav(oTone)},
        {SOUND_FIXTURE_TONE_OGG, SoundTestkit_fnOggVorbis({oTone})},
        {SOUND_FIXTURE_TONE_MP3, SoundTestkit_fnMp3(oTone)},
        {SOUND_FIXTURE_STEREO8_WAV, SoundTestkit_fnWav(oStereo, 8)},
        {SOUND_FIXTURE_STREAM_OGG, SoundTestkit_fnOggVorbis({SoundTestkit_fnTone(440.0, 2.0, 44100, 1)})},
        {SOUND_FIXTURE_CHAIN_OGG,
         SoundTestkit_fnOggVorbis({SoundTestkit_fnTone(SOUND_FIXTURE_CHAIN_HZ[0], 0.5, 44100, 1),
                                   SoundTestkit_fnTone(SOUND_FIXTURE_CHAIN_HZ[1], 0.5, 44100, 1),
                                   SoundTestkit_fnTone(SOUND_FIXTURE_CHAIN_HZ[2], 0.5, 44100, 1)})},
    };
    for (const auto& roFile : aoFiles)
        if (roFile.m_auiData.empty() || !SoundTestkit_fnWriteFile(strFolder + "/" + roFile.m_szName, roFile.m_auiData))
        {
            std::fprintf(stderr, "cannot make %s/%s\n", strFolder.c_str(), roFile.m_szName);
            return 1;
        }
    return 0;
}
