// The framing words of chunk files and the sizes their writer and reader share.
#pragma once

#include "platform/Types.h"

constexpr DWORD Chk_Begin = 0xAAAAAAAAu;       // first word of every chunk
constexpr DWORD Chk_Separator = 0xBBBBBBBBu;   // ends the chunk header
constexpr DWORD Chk_End = 0xCCCCCCCCu;         // last word of every chunk
constexpr DWORD Chk_Array_Begin = 0xDDDDDDDDu; // opens an array; its element count follows
constexpr DWORD Chk_Array_End = 0xEEEEEEEEu;   // closes an array

// First word of a file wrapped in one zlib stream, then the plain size and the stream size.
constexpr DWORD Chk_Compressed = 0xFFFFFFFFu;
constexpr int CHK_COMPRESSED_HEADER_SIZE = 12;

// Bytes of a chunk header without description: begin, size, id, version, flag, separator.
constexpr unsigned int CHK_HEADER_SIZE = 24;
