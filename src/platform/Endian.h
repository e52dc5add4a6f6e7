// Little-endian reads and writes of fixed-width values: every file and wire format goes
// through these, field by field, whatever the host's own byte order.
#pragma once

#include <bit>
#include <cstdint>

// Builds values from single bytes by shifting, so neither the host's byte order nor the pointer's
// alignment matters. The wider, signed and floating-point forms rest on the unsigned 16-bit and
// 32-bit ones. Nothing checks bounds: the caller must provide as many bytes as the value is wide.
inline std::uint16_t Plat_fnReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 as an int
// would reach the sign bit. 78 56 34 12 reads as 0x12345678.
inline std::uint32_t Plat_fnReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The low half comes first in memory.
inline std::uint64_t Plat_fnReadU64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(Plat_fnReadU32(p)) |
           (static_cast<std::uint64_t>(Plat_fnReadU32(p + 4)) << 32);
}

// The same bits are reinterpreted as signed: FF FF reads as 0xFFFF and returns -1.
inline std::int16_t Plat_fnReadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(Plat_fnReadU16(p)); }
inline std::int32_t Plat_fnReadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(Plat_fnReadU32(p)); }
// Copies the bit pattern without converting the number: 00 00 80 3F gives 1.0.
inline float Plat_fnReadF32(const std::uint8_t* p) { return std::bit_cast<float>(Plat_fnReadU32(p)); }
inline double Plat_fnReadF64(const std::uint8_t* p) { return std::bit_cast<double>(Plat_fnReadU64(p)); }

inline void Plat_fnWriteU16(std::uint8_t* p, std::uint16_t v)
{
    // The cast keeps the low eight bits, so 0x1234 is stored as 34 12.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Plat_fnWriteU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void Plat_fnWriteU64(std::uint8_t* p, std::uint64_t v)
{
    Plat_fnWriteU32(p, static_cast<std::uint32_t>(v));
    Plat_fnWriteU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

inline void Plat_fnWriteI16(std::uint8_t* p, std::int16_t v) { Plat_fnWriteU16(p, static_cast<std::uint16_t>(v)); }
inline void Plat_fnWriteI32(std::uint8_t* p, std::int32_t v) { Plat_fnWriteU32(p, static_cast<std::uint32_t>(v)); }
inline void Plat_fnWriteF32(std::uint8_t* p, float v) { Plat_fnWriteU32(p, std::bit_cast<std::uint32_t>(v)); }
inline void Plat_fnWriteF64(std::uint8_t* p, double v) { Plat_fnWriteU64(p, std::bit_cast<std::uint64_t>(v)); }
