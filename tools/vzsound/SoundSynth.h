// The sound synthesiser of vzsound: sounds described as notes (a wave between two pitches under
// an envelope of attack and release, repeated when asked), mixed into 16-bit PCM; the same
// description gives the same samples (README.md documents the lines).
#pragma once

#include "devices/audio/SoundSample.h"

#include <string>
#include <string_view>
#include <vector>

// The longest sound a description may make, in seconds.
constexpr double VZSOUND_LENGTH_MAX = 600.0;

enum class Vzsound_EWave
{
    Sine,
    Square,
    Triangle,
    Saw,
    Noise,
};

struct Vzsound_SNote
{
    int m_iLine = 0;
    double m_dStart = 0;   // seconds from the sound's start
    double m_dLength = 0;  // seconds
    double m_dFrom = 0;    // pitch at the start, Hz
    double m_dTo = 0;      // pitch at the end, Hz (a straight glide)
    double m_dAmplitude = 0; // of full scale
    Vzsound_EWave m_eWave = Vzsound_EWave::Sine;
    double m_dAttack = 0;  // seconds rising from silence
    double m_dRelease = 0; // seconds falling to silence at the end
};

struct Vzsound_SSound
{
    std::string m_strName; // the file: a plain name ending in ".ogg"
    double m_dLength = 0;
    int m_iLine = 0;
    std::vector<Vzsound_SNote> m_vecNotes;
};

struct Vzsound_SDescription
{
    int m_iRate = 44100;
    std::vector<Vzsound_SSound> m_vecSounds;
};

// Reads a description; _strFile names it in errors. False, with "<file>:<line>: <what>", at the
// first line that cannot be read.
bool Vzsound_fnParseDescription(std::string_view _oText, const std::string& _strFile, Vzsound_SDescription* _poDescription,
                                std::string* _pstrError);

// Mixes a sound into mono PCM at the description's rate, clipped to full scale.
Plat_SSoundPcm Vzsound_fnSynthesise(const Vzsound_SSound& _roSound, int _iRate);
