// The texts of the sound output's error codes, in code order.
#include "devices/audio/SoundError.h"

#include <iterator>

namespace {

// Turns a sound error code into its text by using the code as an index into one constant table.
// The order must therefore follow Plat_ESoundError: code 10 (FileFormat) reads "Unknown file
// format".
const char* const s_aszSoundErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ", // the trailing blank is part of the text
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

} // namespace

const char* Plat_fnSoundErrorText(int _iError)
{
    // The bound comes from the table itself, so appending a text widens the range. With 19 entries
    // codes 0 to 18 pass; the cast keeps the comparison signed.
    if (_iError < 0 || _iError >= static_cast<int>(std::size(s_aszSoundErrorTexts)))
        return "Unknown error";
    return s_aszSoundErrorTexts[_iError];
}
