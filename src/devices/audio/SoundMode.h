// The mode words the sound device passes when it loads a sample or opens a stream, and the
// channel numbers with a meaning of their own. Only the bits below change what the output does;
// the format bits (8 or 16 bits, signed, stereo) are hints that the decoders ignore, since every
// file says its own format.
#pragma once

constexpr unsigned PLAT_SOUND_LOOP_OFF = 0x1;    // plays once (the default)
constexpr unsigned PLAT_SOUND_LOOP_NORMAL = 0x2; // loops between the loop points
constexpr unsigned PLAT_SOUND_MONO = 0x20;       // down-mixed to one channel, as 3D placement needs
constexpr unsigned PLAT_SOUND_2D = 0x2000;       // kept out of 3D placement
constexpr unsigned PLAT_SOUND_MEMORY = 0x8000;   // the name is the address of an image in memory
constexpr unsigned PLAT_SOUND_2D_HARDWARE = 0x80000; // another form of 2D

// A sound without either 2D bit is placed in 3D.
constexpr bool Plat_fnSoundModeIs2D(unsigned _uiMode)
{
    return (_uiMode & (PLAT_SOUND_2D | PLAT_SOUND_2D_HARDWARE)) != 0;
}

// Loop on wins when both loop bits are set.
constexpr bool Plat_fnSoundModeLoops(unsigned _uiMode) { return (_uiMode & PLAT_SOUND_LOOP_NORMAL) != 0; }

// Channel numbers: any free channel (the lowest), every channel, the whole output.
constexpr int PLAT_SOUND_FREE = -1;
constexpr int PLAT_SOUND_ALL = -3;
constexpr int PLAT_SOUND_OUTPUT = -1000;

// Channel volumes run from 0 to 255.
constexpr int PLAT_SOUND_MAX_VOLUME = 255;

// A sample decodes whole into memory, at most this many bytes of 16-bit PCM.
constexpr long long PLAT_SOUND_MAX_SAMPLE_BYTES = 64ll * 1024 * 1024;
