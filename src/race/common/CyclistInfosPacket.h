// CyclistInfosPacket (id 0): what the race screens show of each cyclist, in three variants by
// race kind. Each field is one getter of InRacePacket_CCyclistInfosSource on the server and
// the matching setter on the client; every value is unsigned, the heart rate travelling as
// its excess over 100.
#pragma once

#include "race/common/FieldTablePacket.h"
#include "race/common/InRacePacket.h"
#include "race/common/PacketObjects.h"

class CyclistInfosPacket : public NetActor_CFieldTablePacket
{
public:
    void m_fn_vRegisterCyclist(int _iIndex, InRacePacket_CCyclistInfosSource* _poCyclist);

    void m_fn_vReadData() override;
    void m_fn_vWriteData() override;

    // Whether getter k (1..14) answers a float; the others answer integers.
    static bool s_fn_bIsFloatGetter(int _iGetter);

protected:
    CyclistInfosPacket(Mem_CBlock* _poMemBlock, const InRacePacket_SField* _aoFields, int _iNumFields, int _iNumObjects,
                       int _iMaxObjects);

    int m_fn_iGetNumObjects() const override { return m_oObjects.m_fn_iGetNumObjects(); }

private:
    NetActor_TObjectList<InRacePacket_CCyclistInfosSource> m_oObjects;
};

// The road race: actions, orders, sensation, heart rate, the four gauges, supplies, handicap
// and the day-feeling estimate with its progress.
class CyclistInfosPacketNormalRace : public CyclistInfosPacket
{
public:
    static constexpr int s_iNumDataTypes = 12;
    CyclistInfosPacketNormalRace(Mem_CBlock* _poMemBlock, int _iNumObjects, int _iMaxObjects);
};

class CyclistInfosPacketTimeTrial : public CyclistInfosPacket
{
public:
    static constexpr int s_iNumDataTypes = 5;
    CyclistInfosPacketTimeTrial(Mem_CBlock* _poMemBlock, int _iNumObjects, int _iMaxObjects);
};

// The team time trial adds the relay flags.
class CyclistInfosPacketTeamTimeTrial : public CyclistInfosPacket
{
public:
    static constexpr int s_iNumDataTypes = 8;
    CyclistInfosPacketTeamTimeTrial(Mem_CBlock* _poMemBlock, int _iNumObjects, int _iMaxObjects);
};
