// The sound files the build makes for the sound output's tests (MakeSoundFixtures.cpp), and
// a reader of them.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// 1.0 s of 440 Hz, mono, 44,100 Hz, at half of full scale.
constexpr const char* SOUND_FIXTURE_TONE_WAV = "tone440.wav";
constexpr const char* SOUND_FIXTURE_TONE_OGG = "tone440.ogg";
constexpr const char* SOUND_FIXTURE_TONE_MP3 = "tone440.mp3";
// 0.5 s of 440 Hz, 8-bit stereo, 22,050 Hz.
constexpr const char* SOUND_FIXTURE_STEREO8_WAV = "stereo8.wav";
// 2.0 s of 440 Hz, mono, 44,100 Hz.
constexpr const char* SOUND_FIXTURE_STREAM_OGG = "stream2s.ogg";
// Three links of 0.5 s each, mono, 44,100 Hz, at the frequencies below.
constexpr const char* SOUND_FIXTURE_CHAIN_OGG = "chain3.ogg";
constexpr double SOUND_FIXTURE_CHAIN_HZ[3] = {300.0, 600.0, 1200.0};

#ifdef VZV_SOUND_FIXTURES
inline std::string fnSoundFixturePath(const char* _szName) { return std::string(VZV_SOUND_FIXTURES) + "/" + _szName; }

inline std::vector<std::uint8_t> fnReadSoundFixture(const char* _szName)
{
    std::ifstream oFile(fnSoundFixturePath(_szName), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}
#endif
