// The music player: every ".mp3" and ".ogg" file of one folder, in a shuffled order, one after
// the other. Sound_CFilePlayer keeps the playlist and the track names; Sound_CStreamPlayer
// (SoundStreamPlayer.h) plays the tracks as streams of the sound output.
#pragma once

#include "core/tools/Random.h"

#include <string>
#include <vector>

class Sound_Multi_API;

class Sound_CFilePlayer
{
public:
    // The shuffle draws from a generator of the player's own, seeded from the clock (or the
    // run's seed), so that one run seed gives one order.
    explicit Sound_CFilePlayer(Sound_Multi_API* _poDevice);
    virtual ~Sound_CFilePlayer();
    Sound_CFilePlayer(const Sound_CFilePlayer&) = delete;
    Sound_CFilePlayer& operator=(const Sound_CFilePlayer&) = delete;

    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool Play() = 0;
    virtual void SetVolume(float _fVolume) = 0;
    virtual float GetVolume() = 0;

    // Builds the playlist from the folder's "*.mp3" files, then its "*.ogg" files (the
    // extension in any case, each set by name), in a shuffled order. Always 1.
    int LoadFolder(const char* _szFolder);
    // Places one track in a free slot drawn at random.
    void AddFile(const char* _szPath);
    // Stops, moves to the next track (the last wraps to the first) and plays it; 0 without tracks.
    int Next();
    // The track's file name without folder and extension; "" for a bad index.
    const char* GetTrackName(int _iIndex);

    int m_fn_iGetNumLoaded() const { return m_iNumMp3Loaded; }
    int m_fn_iGetCurrentIndex() const { return m_iCurrent; }
    Sound_Multi_API* m_fn_poGetDevice() const { return m_poDevice; }

protected:
    // The path of the current track; "" when none is placed.
    const std::string& m_fn_strGetCurrentPath() const;

    int m_iNumMp3 = 0;
    int m_iNumMp3Loaded = 0;
    int m_iCurrent = 0;
    // One path per slot; an empty text marks a free slot.
    std::vector<std::string> m_astrPlaylist;
    std::string m_strName;
    Sound_Multi_API* m_poDevice;
    CRandomUnique m_oRandom;
};
