// The sound manager's queue, its per-frame step and its talk streams.
#include "framework/sound/SoundManager.h"

#include "core/fs/Path.h"
#include "core/tools/Random.h"
#include "framework/sound/SoundMultiApi.h"

#include <climits>

SoundManager::~SoundManager() = default;

// ---- Lifecycle ------------------------------------------------------------------------------

void SoundManager::Reset()
{
    Clear();
    m_fLastEventEnd = 0.0f;
    m_fResetValue = 0.0f;
    m_fProbabilityScale = 1.0f;
    m_fMinimumGap = 0.0f;
}

// Requests left in the queue keep their ids: Update erases those that match no event when it
// reaches them, and the others apply to whatever events are loaded next.
void SoundManager::Clear()
{
    for (const std::unique_ptr<SoundEvent>& poEvent : m_aoEvents)
        poEvent->m_fn_vRelease();
    // Set to null before the vector frees the events, so that it is not left pointing at a
    // destroyed one.
    m_poCurrentEvent = nullptr;
    m_aoEvents.clear();
}

void SoundManager::Unload() { Clear(); }

// Going from 5 to 3 drops ids 4 and 5; growing again creates fresh ones, while ids 1 to 3 keep
// their objects. A negative count is taken as 0.
void SoundManager::m_fn_vResizeEvents(int _iCount)
{
    const std::size_t uiCount = _iCount > 0 ? static_cast<std::size_t>(_iCount) : 0;
    for (std::size_t i = uiCount; i < m_aoEvents.size(); ++i)
    {
        if (m_poCurrentEvent == m_aoEvents[i].get())
            m_poCurrentEvent = nullptr;
        m_aoEvents[i]->m_fn_vRelease();
    }
    const std::size_t uiOld = m_aoEvents.size();
    // The entries resize adds are null pointers; the loop fills them because Clear and the release
    // loop above dereference entries without a test.
    m_aoEvents.resize(uiCount);
    for (std::size_t i = uiOld; i < uiCount; ++i)
        m_aoEvents[i] = std::make_unique<SoundEvent>();
}

SoundEvent* SoundManager::m_fn_poGetEvent(int _iEventId)
{
    return _iEventId >= 1 && _iEventId <= m_fn_iGetNumEvents() ? m_aoEvents[static_cast<std::size_t>(_iEventId - 1)].get()
                                                                : nullptr;
}

int SoundManager::m_fn_iGetEventId(const std::string& _strName) const
{
    // 0 can stand for an unknown name because event ids start at 1.
    const auto it = m_oEventIds.find(_strName);
    return it != m_oEventIds.end() ? it->second : 0;
}

// ---- Queue ----------------------------------------------------------------------------------

int SoundManager::QueueEventByName(const std::string& _strName, int _iSentence, int _iVariant,
                                   const std::vector<std::string>& _roData)
{
    const int iId = m_fn_iGetEventId(_strName);
    return iId != 0 ? QueueEvent(iId, _iSentence, _iVariant, _roData) : 0;
}

int SoundManager::QueueEvent(int _iEventId, int _iSentence, int _iVariant, const std::vector<std::string>& _roData)
{
    if (!IsDeviceActive())
        return 0;
    Sound_Multi_API* poDevice = GetDevice();
    // The negated comparison refuses a NaN volume as well.
    if (poDevice == nullptr || !(poDevice->GetTalkVolume() > 0.0f))
        return 0;
    if (_iEventId < 1 || _iEventId > m_fn_iGetNumEvents())
        return 0;
    const int iMax = GetMaxQueuedEvents();
    // The oldest requests make room: with a limit of 3 and 3 waiting, one goes. A limit of 0 or
    // less empties the queue but still lets the new request in; the signed comparison keeps a
    // negative limit from turning into a huge unsigned number.
    while (!m_oQueue.empty() && static_cast<long long>(m_oQueue.size()) >= iMax)
        m_oQueue.pop_front();
    m_oQueue.push_back({_iEventId, _iSentence, _iVariant, 0.0f, _roData});
    return 1;
}

int SoundManager::QueueEvent2DByName(const std::string& _strName, const std::vector<std::string>& _roData)
{
    const int iId = m_fn_iGetEventId(_strName);
    return iId != 0 ? QueueEvent2D(iId, _roData) : 0;
}

int SoundManager::QueueEvent2D(int _iEventId, const std::vector<std::string>& _roData)
{
    return QueueEvent(_iEventId, -1, -1, _roData);
}

float SoundManager::GetLastEventEnd() { return m_fLastEventEnd; }

// ---- The step of each frame -----------------------------------------------------------------
//
// 1. Without an active device nothing moves.
// 2. The current sentence goes on to its next part; once it has none, no event is current.
// 3. Every queued request ages by the frame time (so a request is never examined at age 0).
// 4. Nothing starts while an event is current, while the gap after the last one runs, or while
//    any talk stream plays.
// 5. The queue is walked oldest first: a request whose event must still wait (its interval since
//    its last end) stays; one too old or failing its probability draw goes; the first one that
//    plays ends the walk, so at most one event starts per frame.

void SoundManager::Update(float _fNow, float _fFrameTime)
{
    if (!IsDeviceActive())
        return;
    // m_fn_iAdvance answers 1 while talk still plays or once the next part has started. On 0 the
    // event is let go here, and another may start in this same frame.
    if (m_poCurrentEvent != nullptr && m_poCurrentEvent->m_fn_iAdvance() == 0)
        m_poCurrentEvent = nullptr;
    for (SoundRequest& roRequest : m_oQueue)
        roRequest.m_fAge += _fFrameTime;

    Sound_Multi_API* poDevice = GetDevice();
    // m_fLastEventEnd is set ahead when an event starts, so the difference is negative while it
    // speaks. Started at 10 s, lasting 4 s, with a gap of 2 s: nothing new before 16 s.
    if (poDevice == nullptr || m_poCurrentEvent != nullptr || _fNow - m_fLastEventEnd < m_fMinimumGap ||
        poDevice->IsKindPlaying(Sound_eKind_Talk))
        return;

    for (auto it = m_oQueue.begin(); it != m_oQueue.end();)
    {
        SoundEvent* poEvent = m_fn_poGetEvent(it->m_iEventId);
        if (poEvent == nullptr)
        {
            it = m_oQueue.erase(it);
            continue;
        }
        // Tested before the age, so a request may stay here past its event's maximum wait; it goes
        // on ageing and, unless m_bPlayUnconditionally is set, is erased once the interval is
        // over.
        if (_fNow - poEvent->m_fn_fGetLastEnd() < poEvent->m_fn_fGetIntervalMin())
        {
            ++it;
            continue;
        }
        if (!m_bPlayUnconditionally)
        {
            if (poEvent->m_fn_fGetWaitMax() < it->m_fAge)
            {
                it = m_oQueue.erase(it);
                continue;
            }
            // Without a generator no draw is made and the request passes. Otherwise it gets a
            // single draw, as failing erases it: probability 0.5 scaled by 0.5 gives 0.25, so a
            // draw of 0.3 erases it and 0.2 lets it play.
            if (CRandom* poRandom = GetRandomGenerator())
            {
                const float fDraw = poRandom->m_fn_fGetFloat();
                if (poEvent->m_fn_fGetProbability() * m_fProbabilityScale < fDraw)
                {
                    it = m_oQueue.erase(it);
                    continue;
                }
            }
        }
        float fDuration = 0.0f;
        // Copied because the erase below destroys the request.
        const int iEventId = it->m_iEventId;
        // The request is passed by reference and erased afterwards, so an override of PlayEvent
        // must not remove it from the queue itself. One that fails to play is erased too, and the
        // walk tries the next.
        const int iPlayed = PlayEvent(*it, &fDuration);
        it = m_oQueue.erase(it);
        if (iPlayed)
        {
            // Looked up again: a derived manager's play may have changed the table.
            if (SoundEvent* poPlayed = m_fn_poGetEvent(iEventId))
                poPlayed->m_fn_vSetLastEnd(_fNow + fDuration);
            m_fLastEventEnd = _fNow + fDuration;
            return;
        }
    }
}

int SoundManager::PlayEvent(const SoundRequest& _roRequest, float* _pfDuration)
{
    SoundEvent* poEvent = m_fn_poGetEvent(_roRequest.m_iEventId);
    if (poEvent == nullptr)
        return 0;
    // Asked after the table lookup, so a custom request needs a valid event id too.
    // PlayCustomEvent has to write the duration, from which Update computes both end times.
    if (IsCustomEvent(_roRequest))
        return PlayCustomEvent(_roRequest, _pfDuration);
    return poEvent->PlayAnySentence(_roRequest.m_iSentence, _roRequest.m_iVariant, _pfDuration, _roRequest.m_astrData);
}

// ---- Talk streams ---------------------------------------------------------------------------

int SoundManager::LoadStream(const std::string& _strName, const std::string& _strFolder)
{
    Sound_Multi_API* poDevice = GetDevice();
    if (poDevice == nullptr)
        return 0;
    // On 0, SoundEvent::Play tries its second candidate file, then gives up the whole sentence.
    return poDevice->OpenStreamInDirs(_strName.c_str(), {FS_fnCheckedPathString(_strFolder)}, SOUND_TALK_STREAM_MODE,
                                      Sound_eKind_Talk, 0);
}

int SoundManager::PlayTalkStream(const std::string& _strName)
{
    Sound_Multi_API* poDevice = GetDevice();
    // SoundEvent tests for a handle above 0, so 0 and -1 both count as not started.
    return poDevice != nullptr ? poDevice->PlayStream(_strName.c_str(), 1.0f, 0.0f) : -1;
}

int SoundManager::CloseTalkStream(const std::string& _strName)
{
    Sound_Multi_API* poDevice = GetDevice();
    if (poDevice == nullptr)
        return 0;
    // The results of both calls are ignored: the 1 below says only that there was a device.
    poDevice->StopStream(_strName.c_str(), 0.0f);
    poDevice->CloseStream(_strName.c_str());
    return 1;
}

float SoundManager::GetTalkStreamLength(const std::string& _strName)
{
    Sound_Multi_API* poDevice = GetDevice();
    // The device counts in milliseconds: 2500 becomes 2.5 s.
    return poDevice != nullptr ? static_cast<float>(poDevice->GetStreamLength(_strName.c_str()) * 0.001) : 0.0f;
}

// ---- Hooks ----------------------------------------------------------------------------------

CRandom* SoundManager::GetRandomGenerator() { return nullptr; }

// With this limit QueueEvent in practice drops nothing.
int SoundManager::GetMaxQueuedEvents() { return INT_MAX; }

std::string SoundManager::GetSentenceExtension() { return "ogg"; }

int SoundManager::IsCustomEvent(const SoundRequest&) { return 0; }

// PlayEvent calls this when IsCustomEvent answers nonzero, so a derived manager overrides the two
// together.
int SoundManager::PlayCustomEvent(const SoundRequest&, float*) { return 0; }

// Asks GetActiveDevice, while the talk streams use GetDevice; Update and QueueEvent therefore test
// both.
int SoundManager::IsDeviceActive() { return GetActiveDevice() != nullptr ? 1 : 0; }
