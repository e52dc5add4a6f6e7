// The race's event record: the types of the events the race server queues and the record of 25
// values of 32 bits the game receives of one through SendEvent2Signal, which the race client
// fires as well (an observation's new level).
#pragma once

#include <cstdint>

// Event types are below this.
constexpr int InRaceServer_eEventNumber = 21;
constexpr int IRS2_EVENT_MAX_ARGUMENTS = 10;

// Event types the race server queues.
enum IRS2_EEventType
{
    IRS2_eEventType_Attack = 2,
    IRS2_eEventType_Fall = 4,
    IRS2_eEventType_Checkpoint = 7,
    IRS2_eEventType_Bus = 8,
    IRS2_eEventType_TimeTrialCyclist = 11,
    IRS2_eEventType_TeamTimeTrialTeam = 12,
    IRS2_eEventType_FlatTire = 14,
    IRS2_eEventType_SeveralFalls = 16,
    IRS2_eEventType_SeveralAttacks = 17,
    IRS2_eEventType_TimeTrialRace = 18,
    IRS2_eEventType_LeadOutLost = 19,
    IRS2_eEventType_WarnRaton = 20,
};

// What the game receives of an event through SendEvent2Signal: 25 values of 32 bits.
class IRS2_CEventStackEntry
{
public:
    static constexpr int s_iMaxCyclistIDs = 7;

    // 16.16 position of the first event.
    std::int32_t m_iPosition = 0;
    // Stack clock when the entry was created.
    float m_fTime = 0.0f;
    std::int32_t m_iOccurrences = 0;
    std::int32_t m_iType = 0;
    std::int32_t m_iFirstCyclistID = 0;
    // The riders the message names.
    std::int32_t m_aiCyclistIDs[s_iMaxCyclistIDs] = {};
    std::int32_t m_iNumCyclistIDs = 0;
    std::int32_t m_iSubType = -1;
    std::int32_t m_aiArguments[IRS2_EVENT_MAX_ARGUMENTS] = {};
    std::int32_t m_iNumArguments = 0;
};
static_assert(sizeof(IRS2_CEventStackEntry) == 25 * 4, "an event record is 25 values of 32 bits");
