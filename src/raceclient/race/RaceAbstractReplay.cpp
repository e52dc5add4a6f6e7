// The client race's replay: recording the packets read, the replay file, and playback at any
// speed with seeking. While the replay flag is set the display clock is the replay's time and
// the stored packets go back through the packets' own reading, in race-time order.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/ClientData.h"
#include "stage/RaceSpline.h"

#include <algorithm>

namespace {

// A seek reads again this many records before the clock, which refreshes every packet.
constexpr int g_iSeekRecords = 20;
constexpr const char* g_szReplayExtension = ".bin";

// A file name the replay folder may hold: no folder part, nothing that climbs out of it.
bool fnIsPlainName(const std::string& _strName)
{
    // Dots inside a longer name are allowed: "a..b" passes, while ".." alone or "a/b" does not.
    return !_strName.empty() && _strName.find_first_of("/\\:") == std::string::npos && _strName != "." && _strName != "..";
}

} // namespace

// Stores the packet's wire form in the replay buffer and a small record beside it with the offset,
// size and race time. m_fn_vAddRecord keeps the buffer's count in step with the list, so both must
// be changed together.
void IRC2_CRace_Abstract::m_fn_vRecordPacket(int _iPacketIndex)
{
    NetActor* poPacket = _iPacketIndex >= 0 && _iPacketIndex < s_iNumPackets ? m_aspPackets[_iPacketIndex].get() : nullptr;
    if (!poPacket)
        return;
    const int iLength = poPacket->m_fn_iBuildWireForm();
    if (iLength <= 0)
        return;
    const std::uint32_t uiOffset = m_poReplayBuffer->m_fn_uiAppend(poPacket->m_fn_pucGetWireForm(), static_cast<std::uint32_t>(iLength));
    // UINT32_MAX means the bytes were not stored; no record is made, so none points at missing
    // data.
    if (uiOffset == UINT32_MAX)
        return;
    auto spRecord = std::make_unique<IRC2_SReplayRecord>();
    spRecord->m_uiOffset = uiOffset;
    spRecord->m_uiSize = static_cast<std::uint32_t>(iLength);
    spRecord->m_iPacketIndex = _iPacketIndex;
    spRecord->m_fRaceTime = m_fRaceTime;
    spRecord->m_fTimeFactor = m_fTimeFactor;
    m_vecReplayRecords.push_back(std::move(spRecord));
    m_poReplayBuffer->m_fn_vAddRecord();
}

// A file that cannot be opened is passed over silently, while a failure on closing is reported.
void IRC2_CRace_Abstract::m_fn_vSaveReplayData(const char* _szFile)
{
    if (IRC2_fnGetClientContext().m_bNoReplay || !_szFile)
        return;
    Chk_CSave oSave(&m_oMemoryBlock);
    if (oSave.vOpenFile(_szFile, true) != C_File_eError_OK)
        return;
    m_fn_vWriteReplay(oSave);
    VZ_CHECK(oSave.vCloseFile() == C_File_eError_OK, Basic_fnFormat("replay %s not saved", _szFile));
}

void IRC2_CRace_Abstract::m_fn_vWriteReplay(Chk_CSave& _roSave)
{
    // Tested here as well, so a caller bringing its own open save also writes nothing when replays
    // are switched off.
    if (IRC2_fnGetClientContext().m_bNoReplay)
        return;
    IRC2_fnWriteReplay(_roSave, m_poReplayBuffer, m_vecReplayRecords, m_fn_bIsMiniRaceReplay());
}

bool IRC2_CRace_Abstract::m_fn_bIsMiniRaceReplay() const
{
    // Once a replay has been loaded, the flag from its file counts, whatever spline the race has
    // now.
    if (m_spOwnReplayBuffer != nullptr)
        return m_bLoadedMiniRace;
    return m_poSpline != nullptr && m_poSpline->fnIsMiniRace();
}

bool IRC2_CRace_Abstract::m_fn_bLoadReplay(const char* _szFile)
{
    IRC2_SReplayFile oFile;
    // The whole file is read into a local object first, so a failed load leaves the present
    // records and buffer untouched.
    if (!IRC2_fnLoadReplayFile(&m_oMemoryBlock, _szFile, oFile))
        return false;
    // The count comes from the list, so this must run before the list is cleared. It must also
    // come before the own buffer is replaced below, because m_poReplayBuffer may point to that
    // one.
    m_poReplayBuffer->m_fn_vRemoveRecords(static_cast<std::uint32_t>(m_vecReplayRecords.size()));
    m_vecReplayRecords.clear();
    std::uint32_t uiEnd = 0;
    // The used part of the buffer ends at the furthest record end, whatever the record order:
    // offsets 0 and 100 with sizes 100 and 40 give 140.
    for (const IRC2_SReplayRecord& roRecord : oFile.m_vecRecords)
        uiEnd = std::max(uiEnd, roRecord.m_uiOffset + roRecord.m_uiSize);
    m_spOwnReplayBuffer = std::make_unique<IRC2_CReplayBuffer>();
    m_bLoadedMiniRace = oFile.m_bMiniRace;
    m_spOwnReplayBuffer->m_fn_vAdopt(std::move(oFile.m_vecBuffer), uiEnd);
    m_poReplayBuffer = m_spOwnReplayBuffer.get();
    for (const IRC2_SReplayRecord& roRecord : oFile.m_vecRecords)
    {
        m_vecReplayRecords.push_back(std::make_unique<IRC2_SReplayRecord>(roRecord));
        m_poReplayBuffer->m_fn_vAddRecord();
    }
    return true;
}

namespace {

// The name of the current save slot, which names its replay file.
std::string fnGetReplayName(DBS_CDatabaseData* _poLocal)
{
    // The name stays empty if a column or the current settings row is missing, and an empty name
    // later gives an empty path.
    std::string strName;
    if (IRC2_fnHasColumn(_poLocal, GAM_current_settings_fkIDslot) && IRC2_fnHasColumn(_poLocal, GAM_slot_gene_sz_name))
    {
        DBS_CAccessor* poCurrent = _poLocal->Join(GAM_current_settings_fkIDslot);
        if (poCurrent && poCurrent->GetNumRows() > 0)
            strName = IRC2_fnGetStringByKey(_poLocal, GAM_slot_gene_sz_name, poCurrent->iGet(EROW_Index, 0));
    }
    return strName;
}

} // namespace

std::string IRC2_fnGetReplayFile(DBS_CDatabaseData* _poLocal, const std::string& _strFolder)
{
    const std::string strName = fnGetReplayName(_poLocal);
    // The folder is joined to the name as it stands, so it must end with its own separator.
    return fnIsPlainName(strName) ? _strFolder + strName + g_szReplayExtension : std::string();
}

void IRC2_CRace_Abstract::m_fn_vInitReplay(DBS_CDatabaseData* _poDatabase, const std::string& _strFolder)
{
    (void)_poDatabase;
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    const std::string strFile = IRC2_fnGetReplayFile(poLocal, _strFolder);
    if (strFile.empty())
    {
        VZ_REPORT("bPlainName", Basic_fnFormat("replay name \"%s\" is not a file name: live race shown", fnGetReplayName(poLocal).c_str()));
        return;
    }
    // Both failures leave m_bReplay unset here, so the race goes on as a live one.
    if (!m_fn_bLoadReplay(strFile.c_str()) || m_vecReplayRecords.empty())
    {
        VZ_REPORT("m_vecReplayRecords.size()>0", Basic_fnFormat("replay %s has no record to play: live race shown", strFile.c_str()));
        m_fReplayLength = 0.0f;
        return;
    }
    m_bReplay = 1;
    m_fReplaySpeed = 1.0f;
    // The length is the race time of the last record, not a duration: records from 100 to 5000
    // seconds give 5000, with the clock starting at 100.
    m_fReplayLength = m_vecReplayRecords.back()->m_fRaceTime;
    m_fDisplayClock = m_vecReplayRecords.front()->m_fRaceTime;
    m_iReplayCursor = 0;
    m_bSnapAfterSeek = 1;
    m_fn_vLearnReplayStart();
}

void IRC2_CRace_Abstract::m_fn_vLearnReplayStart()
{
    // A seek can pass over the start: the riders' places and infos are read up to it once, as
    // the live view read them (in replay mode they change neither the race time nor the records;
    // the playback places the riders again from its first record).
    if (!m_poReplayBuffer)
        return;
    const std::uint8_t* pucBuffer = m_poReplayBuffer->m_fn_pucGetData();
    const std::uint64_t uiBufferSize = m_poReplayBuffer->m_fn_uiGetSize();
    for (const std::unique_ptr<IRC2_SReplayRecord>& rspRecord : m_vecReplayRecords)
    {
        // Tested before each record, so reading stops as soon as the start is known, and a second
        // call costs nothing.
        if (m_bRaceStartKnown)
            return;
        if (!rspRecord || (rspRecord->m_iPacketIndex != eRacePacketID_CyclistInfos && rspRecord->m_iPacketIndex != eRacePacketID_Position) ||
            std::uint64_t{rspRecord->m_uiOffset} + rspRecord->m_uiSize > uiBufferSize)
            continue;
        if (NetActor* poPacket = m_aspPackets[rspRecord->m_iPacketIndex].get())
            poPacket->m_fn_vRead(pucBuffer + rspRecord->m_uiOffset, static_cast<int>(rspRecord->m_uiSize));
    }
}

void IRC2_CRace_Abstract::m_fn_vShowReplay(int _bFull)
{
    // The ceremony is over: the recorded race shows its riders moving again.
    if (m_bPodiumShown)
        m_fn_vHidePodium();
    m_oCameraManager.m_fn_vRestoreBaseFrustum();
    m_oCameraManager.m_fn_vSetZoom(1.0f);
    const bool bNoReplay = IRC2_fnGetClientContext().m_bNoReplay != 0;
    // With replays switched off only the full view goes on, and it keeps the length already set.
    // The podium and the camera have been reset by then in either case.
    if (bNoReplay && !_bFull)
        return;
    m_fReplaySpeed = 1.0f;
    // Playback overwrites m_fRaceTime with the records' times; m_fn_vHideReplay puts this value
    // back.
    m_fSavedRaceTime = m_fRaceTime;
    m_bReplay = 1;
    // The short view ends at the moment it was opened, so hiding it returns the display clock to
    // that moment.
    if (!_bFull)
        m_fReplayLength = m_fDisplayClock;
    else if (!bNoReplay && !m_vecReplayRecords.empty())
        m_fReplayLength = m_vecReplayRecords.back()->m_fRaceTime;
    m_fDisplayClock = m_vecReplayRecords.empty() ? 0.0f : m_vecReplayRecords.front()->m_fRaceTime;
    m_iReplayCursor = 0;
    m_bSnapAfterSeek = 1;
    if (_bFull)
        m_oCameraManager.m_fn_vSetSavedRaceView();
    // A replay loaded from its file: its race's start from its first records.
    m_fn_vLearnReplayStart();
}

void IRC2_CRace_Abstract::m_fn_vHideReplay()
{
    m_bReplay = 0;
    m_fReplaySpeed = 1.0f;
    m_bSnapAfterSeek = 1;
    m_fDisplayClock = m_fReplayLength;
    m_fRaceTime = m_fSavedRaceTime;
}

// The percentage runs from race time 0, not from the first record: 25 of a length of 4000 sets the
// clock to 1000. The cursor goes back to the start so that playback finds its place again in
// either direction.
void IRC2_CRace_Abstract::m_fn_vSetReplayPercentage(float _fPercent)
{
    m_iReplayCursor = 0;
    m_bSeekPending = 1;
    m_bSnapAfterSeek = 1;
    m_fDisplayClock = m_fReplayLength * _fPercent / 100.0f;
}

float IRC2_CRace_Abstract::m_fn_fGetReplayPercentage() const
{
    return m_fReplayLength > 0.0f ? m_fDisplayClock / m_fReplayLength * 100.0f : 0.0f;
}

// Negative seconds go back. The clock is not limited here: before the first record nothing is
// read, and past the last one playback reads to the end and then stops.
void IRC2_CRace_Abstract::m_fn_vIncReplayTime(float _fSeconds)
{
    m_iReplayCursor = 0;
    m_bSeekPending = 1;
    m_bSnapAfterSeek = 1;
    m_fDisplayClock += _fSeconds;
}

void IRC2_CRace_Abstract::m_fn_vPlayReplay()
{
    const int iNumRecords = static_cast<int>(m_vecReplayRecords.size());
    // With all records read, or none at all, the speed drops to 0 and the playback stands still.
    if (m_iReplayCursor >= iNumRecords)
    {
        m_fReplaySpeed = 0.0f;
        return;
    }
    const float fClock = m_fDisplayClock;
    // Skips forward while the record 20 places ahead is already due. With one record per second
    // and the clock at 100, the cursor stops at 81 and records 81 to 100 are read. Near the end it
    // stops 20 records before the last. Fast playback with more than 20 records due in one call
    // skips the older ones too.
    while (m_iReplayCursor + g_iSeekRecords < iNumRecords && m_vecReplayRecords[m_iReplayCursor + g_iSeekRecords] &&
           fClock >= m_vecReplayRecords[m_iReplayCursor + g_iSeekRecords]->m_fRaceTime)
        ++m_iReplayCursor;
    const std::uint8_t* pucBuffer = m_poReplayBuffer->m_fn_pucGetData();
    const std::uint64_t uiBufferSize = m_poReplayBuffer->m_fn_uiGetSize();
    while (m_iReplayCursor < iNumRecords && m_vecReplayRecords[m_iReplayCursor] &&
           fClock >= m_vecReplayRecords[m_iReplayCursor]->m_fRaceTime)
    {
        const IRC2_SReplayRecord& roRecord = *m_vecReplayRecords[m_iReplayCursor];
        // The cursor moves on before the record is tested, so one that is passed over cannot hold
        // up the loop.
        ++m_iReplayCursor;
        const int iIndex = roRecord.m_iPacketIndex;
        // The sum is made in 64 bits so that a large offset plus size cannot wrap round and pass
        // the test.
        if (iIndex < 0 || iIndex >= s_iNumPackets || std::uint64_t{roRecord.m_uiOffset} + roRecord.m_uiSize > uiBufferSize)
            continue;
        if (NetActor* poPacket = m_aspPackets[iIndex].get())
            poPacket->m_fn_vRead(pucBuffer + roRecord.m_uiOffset, static_cast<int>(roRecord.m_uiSize));
        // The snap waits for the first position packet after a seek, since other packets may come
        // before it, and is then asked for once.
        if (m_bSnapAfterSeek == 1 && iIndex == eRacePacketID_Position)
        {
            IRC2_fnGetClientContext().m_bSnap = 1;
            m_bSnapAfterSeek = 0;
        }
        // The race time and time factor follow the record only after its packet has been read, and
        // keep the values of the last record played.
        m_fRaceTime = roRecord.m_fRaceTime;
        m_afPacketTime[iIndex] = roRecord.m_fRaceTime;
        m_fTimeFactor = roRecord.m_fTimeFactor;
    }
}
