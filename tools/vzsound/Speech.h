// The speech step of vzsound: texts spoken by espeak-ng (a Debian package, run as a program with
// an argument vector, never through a shell) and written as Ogg Vorbis, kept in a cache folder by
// the hash of what makes them so that a build speaks only what changed.
#pragma once

#include "devices/audio/SoundSample.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The program and the Debian package that gives it.
constexpr const char* VZSOUND_SPEECH_PROGRAM = "espeak-ng";
constexpr const char* VZSOUND_SPEECH_PACKAGE = "espeak-ng";

struct Vzsound_SSpeech
{
    std::string m_strVoice = "fr";
    int m_iSpeed = 150; // words a minute
    int m_iPitch = 50;  // 0 to 99
    // The length every spoken text must have, in seconds.
    double m_dShortest = 0.3;
    double m_dLongest = 8.0;
    // The Ogg Vorbis writer (the sound test kit's, which only executables link).
    std::function<std::vector<std::uint8_t>(const Plat_SSoundPcm&)> m_fnEncode;
};

// What became of one text: its Ogg Vorbis image, or why there is none.
struct Vzsound_SSpoken
{
    std::vector<std::uint8_t> m_vecOgg;
    std::string m_strError;
};

// Reads the WAV image the speech program writes: 16-bit PCM, its data chunk running to the end
// of the image when its size is unknown (a stream). False with the reason for another image.
bool Vzsound_fnReadWav(const std::vector<std::uint8_t>& _vecImage, Plat_SSoundPcm* _poPcm, std::string* _pstrError);

// The name of a text's entry in the cache: the hash of the speech settings and the text.
std::string Vzsound_fnSpeechCacheName(const Vzsound_SSpeech& _roSpeech, std::string_view _strText);

// Speaks every text, up to _iWorkers at a time, taking what the cache folder holds (when one is
// given) and adding what it speaks. False when the speech program cannot be started at all:
// *_pstrError then names the package to install. Otherwise each text has its image or its own
// error (the program failed, or the speech is shorter or longer than allowed).
bool Vzsound_fnSpeakAll(const Vzsound_SSpeech& _roSpeech, const std::vector<std::string>& _vecTexts,
                        const std::string& _strCacheFolder, int _iWorkers, std::vector<Vzsound_SSpoken>* _pvecSpoken,
                        std::string* _pstrError);
