// PositionPacket (id 1, the cyclists) and PositionAndWeatherPacket (id 2, the vehicles, with
// rain, snow and wind in its header): spline position, speed and lateral line of each object.
// Positions and speeds are sent relative to the floor of their minimum with just enough
// integer bits for the current spread; the bits rise at once and fall only after sustained
// lower need, so that the layout is not re-declared every send.
#pragma once

#include "race/common/InRacePacket.h"
#include "race/common/NetActor.h"
#include "race/common/PacketObjects.h"

#include <cstdint>

class PositionPacket : public NetActor
{
public:
    static constexpr int s_iNumDataTypes = 3;
    static constexpr int s_iHeaderSize = 8;
    // The largest integer bits of a position at each level (the bit data holds 32 bits and
    // at most 30 integer bits), and of a speed (its 3-bit header field).
    static constexpr int s_aiMaxPositionPrecision[2] = {30, 27};
    static constexpr int s_iMaxSpeedPrecision = 7;
    // The minima travel in 16 and 9 header bits.
    static constexpr float s_fMaxMinPosition = 65535.0f;
    static constexpr float s_fMaxMinSpeed = 511.0f;
    // The precision counter's value after a change.
    static constexpr int s_iPrecisionCounterMax = 60;

    PositionPacket(Mem_CBlock* _poMemBlock, int _iPacketID, int _iNumObjects, int _iMaxObjects);

    void m_fn_vRegisterActor(int _iIndex, InRacePacket_CPositionActor* _poActor);

    // The level the race asks for, the precisions kept.
    void m_fn_vSetLOD(int _ePacketLOD) override { m_fn_vSetLOD(_ePacketLOD, -1, -1, false); }
    // The level and the precisions a write needs (-1: keep); unless forced, a vote decides
    // whether lower precisions are taken.
    void m_fn_vSetLOD(int _ePacketLOD, int _iPositionPrecision, int _iSpeedPrecision, bool _bForced);

    void m_fn_vSetDataTypes() override;
    void m_fn_vReadData() override;
    void m_fn_vWriteData() override;
    const std::uint8_t* m_fn_pGetAdditionalHeader(int* _piSize) override;
    int m_fn_iReadAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable, int _iPacketID) override;

    int m_fn_iGetPositionPrecision() const { return m_iPositionPrecision; }
    int m_fn_iGetSpeedPrecision() const { return m_iSpeedPrecision; }
    int m_fn_iGetPrecisionCounter() const { return m_iPrecisionCounter; }
    float m_fn_fGetMinPosition() const { return m_fMinPosition; }
    float m_fn_fGetMinSpeed() const { return m_fMinSpeed; }
    // The lateral line a client gets for a line field (0..63): between 0.1 and 0.9.
    static float s_fn_fDecodeLine(int _iField);

protected:
    int m_fn_iCheckAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable) const override;
    int m_fn_iGetObjectBits(const std::uint8_t* _pucHeader) const override;
    int m_fn_iGetNumObjects() const override { return m_oObjects.m_fn_iGetNumObjects(); }
    // The header's size; the weather packet's is longer.
    virtual int m_fn_iGetHeaderSize() const { return s_iHeaderSize; }
    // The weather part of the header: written from the source, checked, handed to the source.
    virtual void m_fn_vWriteWeather(std::uint8_t*) {}
    virtual bool m_fn_bCheckWeather(const std::uint8_t*) const { return true; }
    virtual void m_fn_vReadWeather(const std::uint8_t*) {}

    std::uint8_t m_aucHeader[NETACTOR_MAX_ADDITIONAL_HEADER_SIZE] = {};

private:
    // Needed integer bits for values from _fMin to _fMax (one object gives 1).
    static int s_fn_iGetNeededPrecision(float _fMin, float _fMax);
    // The decimal bits of positions and speeds at the current level.
    int m_fn_iGetDecimalBits() const;

    NetActor_TObjectList<InRacePacket_CPositionActor> m_oObjects;
    int m_iPositionPrecision = 1;
    int m_iSpeedPrecision = 1;
    float m_fMinPosition = 0.0f;
    float m_fMinSpeed = 0.0f;
    int m_iPrecisionCounter = 0;
};

class PositionAndWeatherPacket : public PositionPacket
{
public:
    static constexpr int s_iHeaderSize = 28;

    PositionAndWeatherPacket(Mem_CBlock* _poMemBlock, int _iPacketID, int _iNumObjects, int _iMaxObjects,
                             InRacePacket_CWeatherSource* _poWeather);

protected:
    int m_fn_iGetHeaderSize() const override { return s_iHeaderSize; }
    void m_fn_vWriteWeather(std::uint8_t* _pucHeader) override;
    bool m_fn_bCheckWeather(const std::uint8_t* _pucHeader) const override;
    void m_fn_vReadWeather(const std::uint8_t* _pucHeader) override;

private:
    InRacePacket_CWeatherSource* m_poWeather;
};
