// The cyclist-info packets: their field tables and the getter and setter of each field.
#include "race/common/CyclistInfosPacket.h"

#include "core/basic/Assert.h"

namespace {

// The getters, as numbered in InRacePacket_CCyclistInfosSource.
enum
{
    // The numbers index g_aszInfoNames, and s_fn_bIsFloatGetter relies on energy to sprint being
    // consecutive. A new getter needs its name at the same index, a case in the matching get and
    // set functions and, if it is a float, a place in that test.
    INFO_AI_ACTION = 1,
    INFO_NET_ACTION = 2,
    INFO_SENSATION = 3,
    INFO_HEART_RATE = 4,
    INFO_ENERGY = 5,
    INFO_BOOST = 6,
    INFO_COLLAPSE = 7,
    INFO_SPRINT = 8,
    INFO_SUPPLIES = 9,
    INFO_HANDICAP = 10,
    INFO_LEAVING_RELAY = 11,
    INFO_TAKING_RELAY = 12,
    INFO_SENSATION_ESTIMATE = 13,
    INFO_SENSATION_PROGRESS = 14,
};

// The heart rate travels as its excess over this.
constexpr float g_fHeartRateBase = 100.0f;

// Fields: getter, integer bits, decimal bits at level 0 and level 1. The 5 bits of the codes
// hold the action and order numbers, the 2 of the sensation its three values.
constexpr InRacePacket_SField g_aoNormalRaceFields[CyclistInfosPacketNormalRace::s_iNumDataTypes] = {
    {INFO_AI_ACTION, 5, {0, 0}},  {INFO_NET_ACTION, 5, {0, 0}},   {INFO_SENSATION, 2, {0, 0}},
    {INFO_HEART_RATE, 7, {0, 0}}, {INFO_ENERGY, 3, {2, 3}},       {INFO_BOOST, 3, {3, 3}},
    {INFO_COLLAPSE, 3, {3, 3}},   {INFO_SPRINT, 3, {3, 3}},       {INFO_SUPPLIES, 3, {0, 0}},
    {INFO_HANDICAP, 1, {0, 0}},   {INFO_SENSATION_ESTIMATE, 4, {0, 0}}, {INFO_SENSATION_PROGRESS, 3, {2, 3}},
};
// The position in a table is the field's type number and also its place in the data, so both ends
// must use the same table. Here a cyclist takes 22 integer bits plus 4 decimal bits at level 0, 26
// in all, or 28 at level 1.
constexpr InRacePacket_SField g_aoTimeTrialFields[CyclistInfosPacketTimeTrial::s_iNumDataTypes] = {
    {INFO_AI_ACTION, 5, {0, 0}},          {INFO_HEART_RATE, 7, {0, 0}},        {INFO_ENERGY, 3, {2, 3}},
    {INFO_SENSATION_ESTIMATE, 4, {0, 0}}, {INFO_SENSATION_PROGRESS, 3, {2, 3}},
};
// The boost has 2 decimals at level 0 here, against 3 in the normal race, so the same getter can
// have another precision in another table. A cyclist takes 33 bits at level 0 and 36 at level 1.
constexpr InRacePacket_SField g_aoTeamTimeTrialFields[CyclistInfosPacketTeamTimeTrial::s_iNumDataTypes] = {
    {INFO_AI_ACTION, 5, {0, 0}},    {INFO_ENERGY, 3, {2, 3}},     {INFO_BOOST, 3, {2, 3}},
    {INFO_LEAVING_RELAY, 1, {0, 0}}, {INFO_TAKING_RELAY, 1, {0, 0}}, {INFO_HEART_RATE, 7, {0, 0}},
    {INFO_SENSATION_ESTIMATE, 4, {0, 0}}, {INFO_SENSATION_PROGRESS, 3, {2, 3}},
};

// Indexed by getter number, for the clamping calls. Getters start at 1, hence the empty first
// entry.
const char* const g_aszInfoNames[] = {
    "",          "AI action", "net action", "sensation", "heart rate excess", "energy",     "boost",
    "collapse", "sprint",    "supplies",   "handicap",  "leaving relay",     "taking relay", "sensation estimate",
    "sensation progress",
};

// The flags become 0 or 1, which fits their single bit. A float getter passed here would fall to
// the default and give 0, so callers choose by s_fn_bIsFloatGetter.
int fnGetInt(const InRacePacket_CCyclistInfosSource& _roSource, int _iGetter)
{
    switch (_iGetter)
    {
    case INFO_AI_ACTION: return _roSource.m_fn_iGetAIAction();
    case INFO_NET_ACTION: return _roSource.m_fn_iGetNetAction();
    case INFO_SENSATION: return _roSource.m_fn_iGetSensation();
    case INFO_SUPPLIES: return _roSource.m_fn_iGetNumSupplies();
    case INFO_HANDICAP: return _roSource.m_fn_bGetHandicap();
    case INFO_LEAVING_RELAY: return _roSource.m_fn_bIsLeavingRelay();
    case INFO_TAKING_RELAY: return _roSource.m_fn_bIsTakingRelay();
    // The getter already adds the 5 that makes the estimate unsigned.
    case INFO_SENSATION_ESTIMATE: return _roSource.m_fn_iGetSensationEstimate();
    default: return 0;
    }
}

float fnGetFloat(const InRacePacket_CCyclistInfosSource& _roSource, int _iGetter)
{
    switch (_iGetter)
    {
    // A rate of 152 is written as 52. The field has 7 integer bits, enough for an excess of 0 to
    // 127, that is for rates from 100 to 227.
    case INFO_HEART_RATE: return _roSource.m_fn_fGetHRValue() - g_fHeartRateBase;
    case INFO_ENERGY: return _roSource.m_fn_fGetEnergy();
    case INFO_BOOST: return _roSource.m_fn_fGetBoost();
    case INFO_COLLAPSE: return _roSource.m_fn_fGetCollapse();
    case INFO_SPRINT: return _roSource.m_fn_fGetSprint();
    case INFO_SENSATION_PROGRESS: return _roSource.m_fn_fGetSensationProgress();
    default: return 0.0f;
    }
}

// The counterpart of fnGetInt: a case present in one and absent from the other would lose the
// value without any report.
void fnSetInt(InRacePacket_CCyclistInfosSource& _roTarget, int _iGetter, int _iValue)
{
    switch (_iGetter)
    {
    case INFO_AI_ACTION: _roTarget.m_fn_vSetAIAction(_iValue); break;
    case INFO_NET_ACTION: _roTarget.m_fn_vSetNetAction(_iValue); break;
    case INFO_SENSATION: _roTarget.m_fn_vSetSensation(_iValue); break;
    case INFO_SUPPLIES: _roTarget.m_fn_vSetNumSupplies(_iValue); break;
    case INFO_HANDICAP: _roTarget.m_fn_vSetHandicap(_iValue); break;
    case INFO_LEAVING_RELAY: _roTarget.m_fn_vSetLeavingRelay(_iValue); break;
    case INFO_TAKING_RELAY: _roTarget.m_fn_vSetTakingRelay(_iValue); break;
    // The value is passed on as it travelled, with the 5 still added; nothing is subtracted here.
    case INFO_SENSATION_ESTIMATE: _roTarget.m_fn_vSetSensationEstimate(_iValue); break;
    default: break;
    }
}

void fnSetFloat(InRacePacket_CCyclistInfosSource& _roTarget, int _iGetter, float _fValue)
{
    switch (_iGetter)
    {
    // Undoes the subtraction of fnGetFloat: 52 becomes 152 again.
    case INFO_HEART_RATE: _roTarget.m_fn_vSetHRValue(_fValue + g_fHeartRateBase); break;
    case INFO_ENERGY: _roTarget.m_fn_vSetEnergy(_fValue); break;
    case INFO_BOOST: _roTarget.m_fn_vSetBoost(_fValue); break;
    case INFO_COLLAPSE: _roTarget.m_fn_vSetCollapse(_fValue); break;
    case INFO_SPRINT: _roTarget.m_fn_vSetSprint(_fValue); break;
    case INFO_SENSATION_PROGRESS: _roTarget.m_fn_vSetSensationProgress(_fValue); break;
    default: break;
    }
}

} // namespace

// Decides for both the writer and the reader which accessor a field goes through. The heart rate
// counts as a float although its field has no decimals, because its getter and setter work with
// floats.
bool CyclistInfosPacket::s_fn_bIsFloatGetter(int _iGetter)
{
    return _iGetter == INFO_HEART_RATE || (_iGetter >= INFO_ENERGY && _iGetter <= INFO_SPRINT) ||
           _iGetter == INFO_SENSATION_PROGRESS;
}

CyclistInfosPacket::CyclistInfosPacket(Mem_CBlock* _poMemBlock, const InRacePacket_SField* _aoFields, int _iNumFields,
                                       int _iNumObjects, int _iMaxObjects)
    : NetActor_CFieldTablePacket(_poMemBlock, eRacePacketID_CyclistInfos, _aoFields, _iNumFields, _iMaxObjects),
      m_oObjects(_iNumObjects, _iMaxObjects, "registering a NULL cyclist!")
{
}

void CyclistInfosPacket::m_fn_vRegisterCyclist(int _iIndex, InRacePacket_CCyclistInfosSource* _poCyclist)
{
    m_oObjects.m_fn_vRegister(_iIndex, _poCyclist);
}

// The data is ordered by field first, then by cyclist from the last index down to 0: with two
// cyclists, the AI action of 1, that of 0, then the next field of 1. The reader has no other means
// to match values and cyclists.
void CyclistInfosPacket::m_fn_vWriteData()
{
    CBitData& roData = *m_poDataBuffer;
    const int iNumObjects = m_oObjects.m_fn_iGetNumObjects();
    for (int iType = 0; iType < m_fn_iGetNumFields(); ++iType)
    {
        const int iGetter = m_fn_roGetField(iType).m_iGetter;
        const char* szName = g_aszInfoNames[iGetter];
        const bool bFloat = s_fn_bIsFloatGetter(iGetter);
        // Used for the integer fields only. They have no decimal bits, so this is a whole number
        // and the cast loses nothing: 5 bits give 32 - 1 = 31. Float fields are clamped from their
        // two bit counts instead.
        const float fMax = m_fn_fGetFieldMax(iType);
        const int iEntire = m_fn_roGetField(iType).m_iEntireBits;
        const int iDecimal = m_fn_iGetDecimalBits(iType);
        for (int i = iNumObjects - 1; i >= 0; --i)
        {
            // An empty slot gives a null pointer and is written as 0, so each slot takes the same
            // room whether or not a cyclist is registered.
            const InRacePacket_CCyclistInfosSource* poCyclist = m_oObjects.m_fn_poGet(i);
            // The race keeps its own values: only what is written is brought into the field.
            if (bFloat)
                roData.m_fn_vWriteFloat(
                    NetActor_fnClampFixedField(poCyclist ? fnGetFloat(*poCyclist, iGetter) : 0.0f, iEntire, iDecimal, szName),
                    iType);
            else
                roData.m_fn_vWriteInt(NetActor_fnClampField(poCyclist ? fnGetInt(*poCyclist, iGetter) : 0,
                                                            static_cast<int>(fMax), szName),
                                      iType);
        }
    }
}

// Repeats the two loops of m_fn_vWriteData in the same order; a change to one has to be made in
// the other.
void CyclistInfosPacket::m_fn_vReadData()
{
    CBitData& roData = *m_poDataBuffer;
    const int iNumObjects = m_oObjects.m_fn_iGetNumObjects();
    for (int iType = 0; iType < m_fn_iGetNumFields(); ++iType)
    {
        const int iGetter = m_fn_roGetField(iType).m_iGetter;
        const bool bFloat = s_fn_bIsFloatGetter(iGetter);
        for (int i = iNumObjects - 1; i >= 0; --i)
        {
            InRacePacket_CCyclistInfosSource* poCyclist = m_oObjects.m_fn_poGet(i);
            if (bFloat)
            {
                // The value is taken out of the buffer even when nobody is registered in the slot;
                // skipping it would shift all the values that follow.
                const float fValue = roData.m_fn_fReadFloat(iType);
                if (poCyclist)
                    fnSetFloat(*poCyclist, iGetter, fValue);
            }
            else
            {
                const int iValue = roData.m_fn_iReadInt(iType);
                if (poCyclist)
                    fnSetInt(*poCyclist, iGetter, iValue);
            }
        }
    }
    // Comes after both loops, so the listener finds the registered cyclists with all the fields of
    // this packet set.
    m_fn_vNotifyListener(eRacePacketID_CyclistInfos);
}

// The three variants differ only in the table and count given to the base.
CyclistInfosPacketNormalRace::CyclistInfosPacketNormalRace(Mem_CBlock* _poMemBlock, int _iNumObjects, int _iMaxObjects)
    : CyclistInfosPacket(_poMemBlock, g_aoNormalRaceFields, s_iNumDataTypes, _iNumObjects, _iMaxObjects)
{
}

// Getters absent from this table, such as the boost or the supplies, are neither written nor read,
// so the client's object keeps what it had for them.
CyclistInfosPacketTimeTrial::CyclistInfosPacketTimeTrial(Mem_CBlock* _poMemBlock, int _iNumObjects, int _iMaxObjects)
    : CyclistInfosPacket(_poMemBlock, g_aoTimeTrialFields, s_iNumDataTypes, _iNumObjects, _iMaxObjects)
{
}

CyclistInfosPacketTeamTimeTrial::CyclistInfosPacketTeamTimeTrial(Mem_CBlock* _poMemBlock, int _iNumObjects,
                                                                 int _iMaxObjects)
    : CyclistInfosPacket(_poMemBlock, g_aoTeamTimeTrialFields, s_iNumDataTypes, _iNumObjects, _iMaxObjects)
{
}
