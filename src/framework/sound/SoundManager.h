// SoundManager: turns game happenings into spoken commentary. The game describes sound events
// (named kinds of remark, each with a probability, a minimum interval between two plays and a
// maximum waiting time) and queues requests for them; every frame the manager takes at most one
// request, decides by its event's rules whether it is still worth saying, and speaks one of the
// event's sentences (SoundEvent.h) as talk streams of the sound device. One sentence at a time:
// nothing new starts while any talk stream plays.
//
// The class is abstract: a derived manager (the race commentary) gives the device, the folders,
// the variables of sentences and, when it wants random choices, the generator. The order of the
// virtual operations is the order derived managers rely on; keep it.
#pragma once

#include "framework/sound/SoundEvent.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRandom;
class Sound_CTableNode;
class Sound_Multi_API;
class TiXmlElement;

// The mode and kind of the talk streams: 2D, played once, counted as talk.
constexpr unsigned SOUND_TALK_STREAM_MODE = 0x80151u;

// One queued play request.
struct SoundRequest
{
    int m_iEventId = 0;   // from 1
    int m_iSentence = -1; // -1: a random one
    int m_iVariant = -1;  // -1: a random one
    float m_fAge = 0.0f;  // seconds spent in the queue
    // The remark's parameters (names and values the sentence's variable parts refer to).
    std::vector<std::string> m_astrData;
};

class SoundManager
{
public:
    SoundManager() = default;
    // Derived managers call Clear (or Unload) in their own destructor: releasing the events
    // closes streams through operations only they supply.
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Clear, then the clocks to 0 and the scale and gap to their defaults.
    virtual void Reset();
    // Releases every event and forgets them; the names and the queue stay.
    virtual void Clear();
    virtual void Unload();
    // The step of each frame: the current sentence goes on, requests age, and when nothing
    // speaks at most one request starts. Times in seconds of the caller's clock.
    virtual void Update(float _fNow, float _fFrameTime);
    // Speaks a request: 1 when it started; *_pfDuration is the sentence's length in seconds.
    virtual int PlayEvent(const SoundRequest& _roRequest, float* _pfDuration);
    virtual int QueueEventByName(const std::string& _strName, int _iSentence, int _iVariant,
                                 const std::vector<std::string>& _roData);
    // 1 queued; 0 refused (no active device, talk volume 0, an id outside the events).
    virtual int QueueEvent(int _iEventId, int _iSentence, int _iVariant, const std::vector<std::string>& _roData);
    virtual int QueueEvent2DByName(const std::string& _strName, const std::vector<std::string>& _roData);
    // A request for a random sentence and variant.
    virtual int QueueEvent2D(int _iEventId, const std::vector<std::string>& _roData);
    virtual float GetLastEventEnd();
    // One event per "row" child; answers the sum of their sentences.
    virtual int LoadEventsFromTable(const Sound_CTableNode* _poTable);
    // Records the name and loads event _iEventId (from 1): its number of sentences, 0 for an id
    // outside the table (the name is then not recorded).
    virtual int SetEvent(int _iEventId, const std::string& _strName, float _fIntervalMin, float _fWaitMax,
                         float _fProbability, const std::vector<std::string>& _astrDescriptions);
    // For a manager that reads its events from the game database; the base reads nothing.
    virtual int LoadEventFromDatabase(int _iIndex, void* _pSource);
    virtual int LoadEventFromRow(int _iIndex, const Sound_CTableNode* _poRow);
    // One event per child element ("Id", "Name", "Desc1".."Desc9", "IntervalMin" and "WaitMax"
    // in milliseconds, "Proba" in percent); answers the sum of their sentences.
    virtual int LoadEventsFromXmlNode(const TiXmlElement& _roNode);
    virtual int LoadEvent(int _iIndex, const TiXmlElement& _roElement);
    // The talk streams, on the device GetDevice gives.
    virtual int LoadStream(const std::string& _strName, const std::string& _strFolder);
    // The play handle; -1 without a device.
    virtual int PlayTalkStream(const std::string& _strName);
    virtual int CloseTalkStream(const std::string& _strName);
    // Seconds.
    virtual float GetTalkStreamLength(const std::string& _strName);
    // The generator of random sentences, variants and probability tests; null for none.
    virtual CRandom* GetRandomGenerator();
    virtual int GetMaxQueuedEvents();
    // Of sentence files, without the dot.
    virtual std::string GetSentenceExtension();
    // The two candidate files of one part of a sentence (first tried first). A part "$var$sfx"
    // is a variable the derived manager resolves from the request's data, under the folder of
    // the "Trous" event, the file with the "$sfx" suffix preferred; any other part is the file
    // of the sentence, digit and text. Each output is optional. 0 when no name can be made.
    virtual int LoadSentenceFiles(const std::string& _strText, const std::string& _strFolder, int _iSentence, int _iDigit,
                                  std::string* _pstrName1, std::string* _pstrFolder1, std::string* _pstrName2,
                                  std::string* _pstrFolder2, const std::vector<std::string>& _roData);
    // Splits a sentence file name "NN-V-text.ext" ("NN-text.ext" without digits); each output is
    // optional. False, with 0, 0 and "" written, for a name of another form.
    virtual bool ParseSentenceFileName(const std::string& _strPath, int* _piNumber, int* _piVariant,
                                       std::string* _pstrText);
    virtual int IsCustomEvent(const SoundRequest& _roRequest);
    virtual int PlayCustomEvent(const SoundRequest& _roRequest, float* _pfDuration);
    // A variable part of a sentence: may rewrite the two candidate folders and names; false
    // when the variable cannot be said.
    virtual bool ResolveVariable(const std::string& _strVariable, const std::vector<std::string>& _roData,
                                 std::string& _rstrFolder1, std::string& _rstrName1, std::string& _rstrFolder2,
                                 std::string& _rstrName2) = 0;
    // The folder of an event's sentence files.
    virtual std::string GetEventFolder(const std::string& _strEventName) = 0;
    virtual Sound_Multi_API* GetActiveDevice() = 0;
    virtual Sound_Multi_API* GetDevice() = 0;
    virtual int IsDeviceActive();

    // ---- State ----
    // The formatted name of a sentence file, as m_bVariantInNames asks.
    std::string m_fn_strSentenceFileName(int _iSentence, int _iDigit, const std::string& _strText);
    int m_fn_iGetNumEvents() const { return static_cast<int>(m_aoEvents.size()); }
    // Event _iEventId (from 1), or null.
    SoundEvent* m_fn_poGetEvent(int _iEventId);
    // The id of a name, or 0.
    int m_fn_iGetEventId(const std::string& _strName) const;
    SoundEvent* m_fn_poGetCurrentEvent() const { return m_poCurrentEvent; }
    void m_fn_vSetCurrentEvent(SoundEvent* _poEvent) { m_poCurrentEvent = _poEvent; }
    const std::list<SoundRequest>& m_fn_roGetQueue() const { return m_oQueue; }

protected:
    // The events resized to _iCount, new ones empty; an event dropped is released first.
    void m_fn_vResizeEvents(int _iCount);

    // Members in the order of the record derived managers know.
    SoundEvent* m_poCurrentEvent = nullptr;
    // Event id n is entry n - 1. Each event is held by pointer, so that the current event (and
    // what a derived manager keeps) stays where it is when the table grows.
    std::vector<std::unique_ptr<SoundEvent>> m_aoEvents;
    std::map<std::string, int> m_oEventIds;
    // Oldest first.
    std::list<SoundRequest> m_oQueue;

public:
    // Multiplies every event's probability.
    float m_fProbabilityScale = 1.0f;
    // Silence in seconds required after the end of the previous event.
    float m_fMinimumGap = 0.0f;
    // When the last started event ends.
    float m_fLastEventEnd = 0.0f;
    // Reset to 0 with the clocks; the base does not read it.
    float m_fResetValue = 0.0f;
    // When set, requests skip the waiting-time and probability tests.
    int m_bPlayUnconditionally = 0;
    // Sentence file names carry a variant or part digit.
    int m_bVariantInNames = 1;
};
