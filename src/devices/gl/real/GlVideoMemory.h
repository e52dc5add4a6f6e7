// The GL device's video-memory query (devices/gl/VideoMemory.h), installed while it exists.
#pragma once

#include <cstdint>

// The current GL context's driver answer in bytes; 0 without a context or an answer.
std::uint64_t Plat_fnQueryGlVideoMemory();
