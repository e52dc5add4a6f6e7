// The sound output's error codes and their texts. Every output call that fails leaves its code
// as the output's last error; the sound device logs the text.
#pragma once

enum Plat_ESoundError
{
    Plat_eSoundError_None = 0,
    Plat_eSoundError_Busy = 1,
    Plat_eSoundError_Uninitialized = 2,
    Plat_eSoundError_Init = 3,
    Plat_eSoundError_Allocated = 4,
    Plat_eSoundError_Play = 5,
    Plat_eSoundError_OutputFormat = 6,
    Plat_eSoundError_CooperativeLevel = 7,
    Plat_eSoundError_CreateBuffer = 8,
    Plat_eSoundError_FileNotFound = 9,
    Plat_eSoundError_FileFormat = 10,
    Plat_eSoundError_FileBad = 11,
    Plat_eSoundError_Memory = 12,
    Plat_eSoundError_Version = 13,
    Plat_eSoundError_InvalidParam = 14,
    Plat_eSoundError_NoEAX = 15,
    Plat_eSoundError_ChannelAlloc = 16,
    Plat_eSoundError_Record = 17,
    Plat_eSoundError_MediaPlayer = 18,
};

// The text of an error code; "Unknown error" outside the table.
const char* Plat_fnSoundErrorText(int _iError);
