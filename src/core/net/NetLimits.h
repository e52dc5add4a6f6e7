// What the network layer grants a peer: the sizes no frame or file may pass, and the settings
// that bound what one peer, or all of them together, may cost a program in time, memory and
// disk. Every peer is a stranger: past a limit its connection is closed with a report.
#pragma once

#include <cstdint>

// No frame of a stream reaches this size, and the bytes a connection buffers stay below it.
constexpr int NET_TCP_BUFFER_MAX_SIZE = 13107200;
// A file received from a peer is refused above this size.
constexpr int NET_RECEIVED_FILE_MAX_SIZE = 32 * 1024 * 1024;

// The settings, with the values the program runs with; tests make them short and small.
struct Net_SLimits
{
    // A frame a peer has begun must be complete within this many milliseconds...
    int m_iFrameTimeMs = 30000;
    // ...to which every byte of it received so far adds time at this rate (bytes per second;
    // 0 adds none), so that a large frame crossing a slow but steady link is not cut, while a
    // peer that trickles a few bytes is.
    int m_iSlowFrameBytesPerSecond = 4096;
    // A connection a server accepted whose peer has completed no frame within this many
    // milliseconds is closed: a peer connects to talk (0: never).
    int m_iSilentTimeMs = 120000;
    // The largest frame (data block, file, compressed block) a peer may send.
    int m_iMaxFrameSize = NET_TCP_BUFFER_MAX_SIZE - 1;
    // The bytes all connections together may hold for their peers: the unfinished frames and
    // the last data block each keeps. Past it, the remote peers holding the most are closed.
    std::int64_t m_iReceiveMemoryCap = std::int64_t{256} << 20;
    // The window the inflation budgets below are counted over, in milliseconds (a second).
    std::uint32_t m_uiInflateWindowMs = 1000;
    // The bytes one connection may have inflated from compressed blocks within one window...
    std::int64_t m_iInflateBytesPerSecond = std::int64_t{16} << 20;
    // ...the connections of one remote address together...
    std::int64_t m_iInflateBytesPerSecondPerAddress = std::int64_t{32} << 20;
    // ...and all connections together: many peers each within its own budget cannot take
    // the program's whole time.
    std::int64_t m_iInflateBytesPerSecondTotal = std::int64_t{64} << 20;
    // The bytes of files one connection may write into the receive folder...
    std::int64_t m_iFileQuotaPerConnection = std::int64_t{256} << 20;
    // ...the files the folder holds from one remote address...
    std::int64_t m_iFileQuotaPerAddress = std::int64_t{512} << 20;
    // ...and the files it holds from all peers: a file replaced gives its bytes back.
    std::int64_t m_iFileQuotaFolder = std::int64_t{1} << 30;
    // The bytes waiting to be sent to a peer that does not read them, for one connection...
    std::int64_t m_iUnsentBytesPerConnection = std::int64_t{64} << 20;
    // ...and for all connections together. Past either, the peers with the most waiting are
    // closed.
    std::int64_t m_iUnsentBytesTotal = std::int64_t{256} << 20;
};
