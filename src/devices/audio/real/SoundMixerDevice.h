// The output that sounds: the system's sound device, or a loopback device that renders the mix into
// the caller's memory (for tests and tools: no clock, each render mixes the next frames).
#pragma once

#include "devices/audio/SoundMixer.h"
#include "devices/audio/SoundOutput.h"

#include <memory>

// A sound output on the system's device: a driver of its list, or the device named (tests
// name one that does not exist). Init fails with error 3 when the device cannot be opened.
std::unique_ptr<Plat_CSoundOutput> Plat_fnNewDeviceSoundOutput(const char* _szDeviceName = nullptr);

// A loopback sound output: it mixes into memory, 16-bit stereo at the init's mix rate, when
// m_fn_bRender is called.
std::unique_ptr<Plat_CSoundOutput> Plat_fnNewLoopbackSoundOutput();
