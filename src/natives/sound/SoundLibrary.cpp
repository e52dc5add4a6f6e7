// The sound natives. A result is written only where a native answers one; the others leave it
// as the machine passed it.
#include "natives/sound/SoundLibrary.h"

#include "core/basic/Assert.h"
#include "core/fs/Path.h"
#include "core/value/NetArgument.h"
#include "framework/sound/SoundFilePlayer.h"
#include "framework/sound/SoundMultiApi.h"

namespace {

// The modes of the samples scripts load: 2D, 16 bits, mono, signed; played once or looping.
constexpr unsigned SOUNDLIB_MODE_SAMPLE = 0x80131u;
// Shares 0x80130 with SOUNDLIB_MODE_SAMPLE; just the two lowest bits differ, 1 for played once
// against 2 for looping.
constexpr unsigned SOUNDLIB_MODE_SAMPLE_LOOP = 0x80132u;

// The context is the device that Sound_fnRegisterScriptFunctions linked the natives with. The cast
// back from void* is unchecked, so this table must not be linked with a context of another type.
Sound_Multi_API* fnDevice(void* _pContext) { return static_cast<Sound_Multi_API*>(_pContext); }

// The result may be null, so each music native tests it before use and does nothing without a
// player.
Sound_CFilePlayer* fnPlayer(void* _pContext) { return fnDevice(_pContext)->m_fn_poGetMusicPlayer(); }

// A folder from a script as the one-folder list the loaders try.
Sound_tdDirList fnFolder(const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    // The script's text goes through FS_fnCheckedPathStringC before it becomes the list's single
    // entry.
    return {FS_fnCheckedPathStringC(_roArgs.m_fn_szGetText(_uiIndex))};
}

// True when the call gave the stream native its _uiCount arguments; otherwise reported, and the
// native does nothing.
bool fnHasArguments(const VM_CNativeArgs& _roArgs, unsigned _uiCount, const char* _szCondition)
{
    // The count comes first, so the loop below never asks for an argument past the end. Extra
    // arguments are accepted: 5 pass where 4 are wanted.
    bool bComplete = _roArgs.m_fn_uiGetCount() >= _uiCount;
    // An argument that is present but has no type counts as missing; the loop stops at the first
    // one.
    for (unsigned i = 0; bComplete && i < _uiCount; ++i)
        bComplete = _roArgs.m_fn_poGet(i)->GetType() != eNoType;
    // _szCondition is just the text for the report; the test itself was made above with _uiCount,
    // so the two must be kept in step at the call.
    if (!bComplete)
        VZ_REPORT(_szCondition, "wrong num of param");
    return bComplete;
}

// ---- Music player ---------------------------------------------------------------------------

VM_NATIVE(fnSetVolume)
{
    // Sets the sound volume that GetVolume reads back; the global, music and talk volumes have
    // natives of their own below.
    fnDevice(_pContext)->SetSoundVolume(oArgs.m_fn_fGetFloat(0));
    // The natives here return true whatever they did or skipped, so a missing player or a refused
    // argument list does not show in the return value.
    return true;
}

VM_NATIVE(fnNextMp3)
{
    if (Sound_CFilePlayer* poPlayer = fnPlayer(_pContext))
        poPlayer->Next();
    return true;
}

VM_NATIVE(fnPlayMp3)
{
    if (Sound_CFilePlayer* poPlayer = fnPlayer(_pContext))
        poPlayer->Play();
    return true;
}

VM_NATIVE(fnStopMp3)
{
    if (Sound_CFilePlayer* poPlayer = fnPlayer(_pContext))
        poPlayer->Stop();
    return true;
}

VM_NATIVE(fnPauseMp3)
{
    if (Sound_CFilePlayer* poPlayer = fnPlayer(_pContext))
        poPlayer->Pause();
    return true;
}

VM_NATIVE(fnGetMp3Volume)
{
    // Without a player _poResult stays as the machine passed it; no 0 is written in its place.
    if (Sound_CFilePlayer* poPlayer = fnPlayer(_pContext))
        _poResult->Set_f32Value(poPlayer->GetVolume());
    return true;
}

VM_NATIVE(fnSetMp3Volume)
{
    if (Sound_CFilePlayer* poPlayer = fnPlayer(_pContext))
        poPlayer->SetVolume(oArgs.m_fn_fGetFloat(0));
    return true;
}

VM_NATIVE(fnGetMp3FileName)
{
    // The script's index is passed on as it is, with no range check here.
    if (Sound_CFilePlayer* poPlayer = fnPlayer(_pContext))
        _poResult->Set_szValue(poPlayer->GetTrackName(oArgs.m_fn_iGetInt(0)));
    return true;
}

VM_NATIVE(fnGetNumLoadedMp3)
{
    if (Sound_CFilePlayer* poPlayer = fnPlayer(_pContext))
        _poResult->Set_i32Value(poPlayer->m_fn_iGetNumLoaded());
    return true;
}

VM_NATIVE(fnGetCurrentMp3Index)
{
    if (Sound_CFilePlayer* poPlayer = fnPlayer(_pContext))
        _poResult->Set_i32Value(poPlayer->m_fn_iGetCurrentIndex());
    return true;
}

// ---- Samples --------------------------------------------------------------------------------

VM_NATIVE(fnLoadSound)
{
    // The mode is fixed when the sample is loaded: fnPlaySound has no argument for looping, so a
    // script chooses between LoadSound and LoadSoundLoop.
    fnDevice(_pContext)->LoadSound(oArgs.m_fn_szGetText(0), fnFolder(oArgs, 1), SOUNDLIB_MODE_SAMPLE);
    return true;
}

VM_NATIVE(fnLoadSoundLoop)
{
    fnDevice(_pContext)->LoadSound(oArgs.m_fn_szGetText(0), fnFolder(oArgs, 1), SOUNDLIB_MODE_SAMPLE_LOOP);
    return true;
}

VM_NATIVE(fnPlaySound)
{
    Sound_Multi_API* poDevice = fnDevice(_pContext);
    // With 2D sounds switched off nothing is started and no handle is written. This is the one
    // native here that tests the switch.
    if (poDevice->m_b2DSoundActive == 0)
        return true;
    // The number written is the handle that StopSound and IsPlayingSound take. Scripts give the
    // name and one float; the last argument is fixed at 0.
    _poResult->Set_i32Value(poDevice->PlaySound(oArgs.m_fn_szGetText(0), oArgs.m_fn_fGetFloat(1), 0.0f));
    return true;
}

// A stop from a script is immediate, whatever follows the handle.
VM_NATIVE(fnStopSound)
{
    // Registered with one argument and VM_VARIADIC, so scripts may pass more than the handle; the
    // fixed 0 makes the stop immediate.
    fnDevice(_pContext)->StopSound(oArgs.m_fn_iGetInt(0), 0.0f);
    return true;
}

// Stands behind both FadeOutSound and LoadSoundBank, so scripts may call them with whatever
// arguments they like and nothing happens.
VM_NATIVE(fnNothing) { return true; }

VM_NATIVE(fnIsPlayingSound)
{
    _poResult->Set_i32Value(fnDevice(_pContext)->IsPlayingSound(oArgs.m_fn_iGetInt(0)));
    return true;
}

VM_NATIVE(fnDestroySound)
{
    // Takes the name given at loading, not the handle of a playing sound.
    fnDevice(_pContext)->FreeSample(oArgs.m_fn_szGetText(0));
    return true;
}

// ---- Volumes and switches -------------------------------------------------------------------

VM_NATIVE(fnGetVolume)
{
    _poResult->Set_f32Value(fnDevice(_pContext)->GetSoundVolume());
    return true;
}

VM_NATIVE(fnGetGlobalVolume)
{
    _poResult->Set_f32Value(fnDevice(_pContext)->GetGlobalVolume());
    return true;
}

VM_NATIVE(fnSetGlobalVolume)
{
    fnDevice(_pContext)->SetGlobalVolume(oArgs.m_fn_fGetFloat(0));
    return true;
}

VM_NATIVE(fnGetMusicVolume)
{
    _poResult->Set_f32Value(fnDevice(_pContext)->GetMusicVolume());
    return true;
}

VM_NATIVE(fnSetMusicVolume)
{
    fnDevice(_pContext)->SetMusicVolume(oArgs.m_fn_fGetFloat(0));
    return true;
}

VM_NATIVE(fnGetTalkVolume)
{
    _poResult->Set_f32Value(fnDevice(_pContext)->GetTalkVolume());
    return true;
}

VM_NATIVE(fnSetTalkVolume)
{
    fnDevice(_pContext)->SetTalkVolume(oArgs.m_fn_fGetFloat(0));
    return true;
}

VM_NATIVE(fnActive2DSound)
{
    // Writes the device's field directly. The switch acts on later PlaySound calls; neither this
    // native nor its opposite touches sounds already playing or streams.
    fnDevice(_pContext)->m_b2DSoundActive = 1;
    return true;
}

VM_NATIVE(fnDesactive2DSound)
{
    fnDevice(_pContext)->m_b2DSoundActive = 0;
    return true;
}

VM_NATIVE(fnIsSoundInitialized)
{
    _poResult->Set_i32Value(fnDevice(_pContext)->m_bInitialised);
    return true;
}

// ---- Streams --------------------------------------------------------------------------------

VM_NATIVE(fnOpenStream)
{
    // The third argument is turned to unsigned, so -1 would arrive as 4294967295. The fourth is
    // reduced to 0 or 1, whatever non-zero number the script gives, and the last is fixed at 1.
    if (fnHasArguments(oArgs, 4, "uiNumParam==4"))
        fnDevice(_pContext)->OpenStream(oArgs.m_fn_szGetText(0), fnFolder(oArgs, 1),
                                        static_cast<unsigned>(oArgs.m_fn_iGetInt(2)), oArgs.m_fn_iGetInt(3) != 0 ? 1 : 0, 1);
    return true;
}

VM_NATIVE(fnCloseStream)
{
    if (fnHasArguments(oArgs, 1, "uiNumParam==1"))
        fnDevice(_pContext)->CloseStream(oArgs.m_fn_szGetText(0));
    return true;
}

VM_NATIVE(fnPlayStream)
{
    if (fnHasArguments(oArgs, 3, "uiNumParam==3"))
        fnDevice(_pContext)->PlayStream(oArgs.m_fn_szGetText(0), oArgs.m_fn_fGetFloat(1), oArgs.m_fn_fGetFloat(2));
    return true;
}

VM_NATIVE(fnStopStream)
{
    if (fnHasArguments(oArgs, 2, "uiNumParam==2"))
        fnDevice(_pContext)->StopStream(oArgs.m_fn_szGetText(0), oArgs.m_fn_fGetFloat(1));
    return true;
}

VM_NATIVE(fnPauseStream)
{
    if (fnHasArguments(oArgs, 2, "uiNumParam==2"))
        fnDevice(_pContext)->PauseStream(oArgs.m_fn_szGetText(0), oArgs.m_fn_iGetInt(1));
    return true;
}

VM_NATIVE(fnIsStreamEnded)
{
    // With its argument missing, the native reports and leaves the result unwritten, so the script
    // gets no answer about the stream.
    if (fnHasArguments(oArgs, 1, "uiNumParam==1"))
        _poResult->Set_i32Value(fnDevice(_pContext)->IsStreamEnded(oArgs.m_fn_szGetText(0)));
    return true;
}

// ---- The table, in registration order ------------------------------------------------------

constexpr VM_SNative g_aoSoundNatives[] = {
    {"SetVolume", fnSetVolume, 1},
    {"NextMp3", fnNextMp3, 0},
    {"PlayMp3", fnPlayMp3, 0},
    {"StopMp3", fnStopMp3, 0},
    {"PauseMp3", fnPauseMp3, 0},
    {"GetMp3Volume", fnGetMp3Volume, 0},
    {"SetMp3Volume", fnSetMp3Volume, 1},
    {"GetMp3FileName", fnGetMp3FileName, 1},
    {"GetNumLoadedMp3", fnGetNumLoadedMp3, 0},
    {"GetCurrentMp3Index", fnGetCurrentMp3Index, 0},
    {"LoadSound", fnLoadSound, 2},
    {"LoadSoundLoop", fnLoadSoundLoop, 2},
    {"PlaySound", fnPlaySound, 2},
    {"StopSound", fnStopSound, 1, VM_VARIADIC},
    {"FadeOutSound", fnNothing, 0, VM_VARIADIC},
    {"IsPlayingSound", fnIsPlayingSound, 1},
    {"DestroySound", fnDestroySound, 1},
    {"GetVolume", fnGetVolume, 0},
    {"GetGlobalVolume", fnGetGlobalVolume, 0},
    {"SetGlobalVolume", fnSetGlobalVolume, 1},
    {"GetMusicVolume", fnGetMusicVolume, 0},
    {"SetMusicVolume", fnSetMusicVolume, 1},
    {"GetTalkVolume", fnGetTalkVolume, 0},
    {"SetTalkVolume", fnSetTalkVolume, 1},
    {"Active2DSound", fnActive2DSound, 0},
    {"Desactive2DSound", fnDesactive2DSound, 0},
    {"IsSoundInitialized", fnIsSoundInitialized, 0},
    {"LoadSoundBank", fnNothing, 0, VM_VARIADIC},
    {"OpenStream", fnOpenStream, 4},
    {"CloseStream", fnCloseStream, 1},
    {"PlayStream", fnPlayStream, 3},
    {"StopStream", fnStopStream, 2},
    {"PauseStream", fnPauseStream, 2},
    {"IsStreamEnded", fnIsStreamEnded, 1},
};

} // namespace

void Sound_fnRegisterScriptFunctions(VM_CParser* _poParser, Sound_Multi_API* _poDevice)
{
    // Refusing a null device here is what lets the natives use their context without testing it.
    if (_poParser != nullptr && _poDevice != nullptr)
        VM_fnRelinkNatives(_poParser, _poDevice, g_aoSoundNatives);
}

// The span refers to the constant table above, which lives as long as the program, so callers may
// keep it.
std::span<const VM_SNative> Sound_fnGetNatives() { return g_aoSoundNatives; }
