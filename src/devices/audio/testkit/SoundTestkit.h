// Sounds made for the tests and tools of the sound output (never linked by the game): tones,
// silence and sweeps as PCM, written as WAV, Ogg Vorbis (one link or a chain) and MP3, and the
// measures the tests take of what an output plays: frequency by zero crossings, level in dB.
#pragma once

#include "devices/audio/SoundSample.h"

#include <cstdint>
#include <string>
#include <vector>

// A sine of _dFrequency Hz for _dSeconds, the same on every channel, at _dAmplitude of full scale.
Plat_SSoundPcm SoundTestkit_fnTone(double _dFrequency, double _dSeconds, int _iRate, int _iChannels,
                                   double _dAmplitude = 0.5);
Plat_SSoundPcm SoundTestkit_fnSilence(double _dSeconds, int _iRate, int _iChannels);
// A sine whose frequency moves linearly from _dFrom to _dTo Hz.
Plat_SSoundPcm SoundTestkit_fnSweep(double _dFrom, double _dTo, double _dSeconds, int _iRate, int _iChannels,
                                    double _dAmplitude = 0.5);

// File images: WAV with 8 or 16 bits, Ogg Vorbis with one link per PCM (a chained file when
// there are several), MP3 at a constant bit rate with its gapless tag.
std::vector<std::uint8_t> SoundTestkit_fnWav(const Plat_SSoundPcm& _roPcm, int _iBits = 16);
std::vector<std::uint8_t> SoundTestkit_fnOggVorbis(const std::vector<Plat_SSoundPcm>& _aoLinks, float _fQuality = 0.4f);
std::vector<std::uint8_t> SoundTestkit_fnMp3(const Plat_SSoundPcm& _roPcm, int _iKbps = 128);

// Writes an image to a file; false when it cannot.
bool SoundTestkit_fnWriteFile(const std::string& _strPath, const std::vector<std::uint8_t>& _auiData);

// The frequency of one channel of interleaved frames, from its upward zero crossings between
// the first and the last one (0 when there are fewer than two).
double SoundTestkit_fnZeroCrossingFrequency(const std::int16_t* _psFrames, std::size_t _uiFrames, int _iChannels,
                                            int _iChannel, int _iRate);
// The RMS level of one channel in dB of full scale (-200 for silence).
double SoundTestkit_fnLevelDb(const std::int16_t* _psFrames, std::size_t _uiFrames, int _iChannels, int _iChannel);
