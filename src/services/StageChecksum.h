// The scrambled checksum of a stage description file: its MD5 digest as 32 lower-case
// hexadecimal characters, each combined by exclusive-or with one byte of a four-byte key (the
// byte at the character's index modulo 4). The database pre-process stores it in the stage
// table; the ladder check compares it with the file a ladder game loads, exactly 32 bytes.
// No key byte is a hexadecimal digit, so no scrambled byte is ever 0.
#pragma once

#include <string>
#include <string_view>

inline constexpr char Svc_g_acStageChecksumKey[4] = {'V', 'z', 'R', 'q'};
inline constexpr std::size_t Svc_g_uiStageChecksumSize = 32;

// The digest text scrambled by the key, byte for byte (the text's length kept; a zero byte
// would end it as the stored column does).
std::string Svc_fnScrambleStageDigest(std::string_view _oDigest);
// The scrambled checksum of the file at _strPath; empty when it cannot be opened.
std::string Svc_fnGetStageChecksum(const std::string& _strPath);
