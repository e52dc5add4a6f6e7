// The in-race packets byte for byte: wire forms computed by hand at both levels for every
// packet and variant, decoding back into a client's objects, the in-process copy, the
// precision vote, clamped values, the out-of-order rule and refused packets.
#include "PacketObjects.h"

#include "core/memory/MemBlock.h"
#include "race/common/CameraInfosPacket.h"
#include "race/common/CyclistInfosPacket.h"
#include "race/common/PositionPacket.h"
#include "support/FileMutator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// The three infos kinds share wire id 0, as the vectors show, so the id does not tell which
// variant the bytes hold. Writer and reader have to be made with the same kind.
enum EKind
{
    KIND_POSITION,
    KIND_POSITION_AND_WEATHER,
    KIND_INFOS_NORMAL,
    KIND_INFOS_TIME_TRIAL,
    KIND_INFOS_TEAM_TIME_TRIAL,
    KIND_CAMERA,
};

// The three objects of every vector, registered at indexes 0, 1, 2.
const float g_afPositions[3] = {100.25f, 101.5f, 103.75f};
// Positions and speeds lie on quarter steps, the resolution of the two fraction bits of level 0.
// They therefore survive both levels unchanged and can be compared with EXPECT_EQ.
const float g_afSpeeds[3] = {10.5f, 12.25f, 11.0f};
// Both ends of the range and its middle. Times 63, the middle is 31.5 and travels as 31, so it
// does not come back as it was sent.
const float g_afLines[3] = {0.5f, 0.0f, 1.0f};
// Heart rates 100 and 227 are the two ends of their field. The energy 6.3 of the last cyclist lies
// off the quarter steps, so it shows the rounding down to 6.25.
const STestCyclistValues g_aoCyclists[3] = {
    {3, 1, 2, 150.0f, 3.5f, 7.0f, 0.25f, 1.125f, 4, 1, 0, 1, 7, 2.5f},
    {21, 19, 0, 100.0f, 0.0f, 0.5f, 6.875f, 0.0f, 7, 0, 1, 0, 15, 0.0f},
    {12, 5, 1, 227.0f, 6.3f, 1.0f, 0.0f, 7.5f, 0, 0, 0, 0, 0, 7.25f},
};
// 255 is also what a client's camera holds before decoding, so entries 0 and 2 are the ones that
// prove a value arrived.
const int g_aiFollowed[3] = {7, 255, 199};
// Two bits per state: 3, 1, 0 in sending order pack to 3 | 1 << 2 | 0 << 4 = 7, the last byte of
// the camera vectors.
const int g_aiCameraStates[3] = {0, 1, 3};

// One side of a packet: the packet and its three objects.
struct SSide
{
    // Registration hands the packet the addresses of the objects below, and it reads or fills them
    // at later calls. A side therefore has to stay where it was built.
    std::unique_ptr<NetActor> m_poPacket;
    std::array<CTestPositionActor, 3> m_aoActors;
    std::array<CTestCyclist, 3> m_aoCyclists;
    std::array<CTestCamera, 3> m_aoCameras;
    CTestWeather m_oWeather;
};

// A packet of a kind over three objects; the server's objects hold the values above.
std::unique_ptr<SSide> fnMakeSide(Mem_CBlock* _poBlock, EKind _eKind, bool _bServer)
{
    // Built on the heap so that returning the side moves a pointer and leaves the registered
    // addresses valid.
    auto poSide = std::make_unique<SSide>();
    SSide& roSide = *poSide;
    // With _bServer false the loop does not run at all. A client's objects keep their defaults, so
    // a value found there later must have come from the packet.
    for (int i = 0; i < 3 && _bServer; ++i)
    {
        roSide.m_aoActors[i] = CTestPositionActor(g_afPositions[i], g_afSpeeds[i], g_afLines[i]);
        roSide.m_aoCyclists[i] = CTestCyclist(g_aoCyclists[i]);
        roSide.m_aoCameras[i] = CTestCamera(g_aiFollowed[i], g_aiCameraStates[i]);
    }
    if (_bServer)
    {
        roSide.m_oWeather.m_fRain = 0.5f;
        roSide.m_oWeather.m_fSnow = 0.25f;
        roSide.m_oWeather.m_oWind = {1.0f, 2.0f, -3.0f};
    }
    switch (_eKind)
    {
    case KIND_POSITION:
    case KIND_POSITION_AND_WEATHER:
    {
        // The weather packet is a PositionPacket too, so both kinds share the registration below.
        // It also gets the side's weather object, the source of the values on the server and their
        // target on a client.
        std::unique_ptr<PositionPacket> poPacket;
        if (_eKind == KIND_POSITION)
            poPacket = std::make_unique<PositionPacket>(_poBlock, eRacePacketID_Position, 3, 200);
        else
            poPacket = std::make_unique<PositionAndWeatherPacket>(_poBlock, eRacePacketID_PositionAndWeather, 3, 200,
                                                                  &roSide.m_oWeather);
        for (int i = 0; i < 3; ++i)
            poPacket->m_fn_vRegisterActor(i, &roSide.m_aoActors[i]);
        // Registering needs the concrete packet type; from here on NetActor is enough, as levels,
        // writing and reading all go through it.
        roSide.m_poPacket = std::move(poPacket);
        break;
    }
    case KIND_INFOS_NORMAL:
    case KIND_INFOS_TIME_TRIAL:
    case KIND_INFOS_TEAM_TIME_TRIAL:
    {
        // The variants differ in the fields they carry, not in how cyclists are registered, so the
        // base class pointer serves all three.
        std::unique_ptr<CyclistInfosPacket> poPacket;
        if (_eKind == KIND_INFOS_NORMAL)
            poPacket = std::make_unique<CyclistInfosPacketNormalRace>(_poBlock, 3, 200);
        else if (_eKind == KIND_INFOS_TIME_TRIAL)
            poPacket = std::make_unique<CyclistInfosPacketTimeTrial>(_poBlock, 3, 200);
        else
            poPacket = std::make_unique<CyclistInfosPacketTeamTimeTrial>(_poBlock, 3, 200);
        for (int i = 0; i < 3; ++i)
            poPacket->m_fn_vRegisterCyclist(i, &roSide.m_aoCyclists[i]);
        roSide.m_poPacket = std::move(poPacket);
        break;
    }
    case KIND_CAMERA:
    {
        auto poPacket = std::make_unique<CameraInfosPacket>(_poBlock, 3, 200);
        for (int i = 0; i < 3; ++i)
            poPacket->m_fn_vRegisterCamera(i, &roSide.m_aoCameras[i]);
        roSide.m_poPacket = std::move(poPacket);
        break;
    }
    }
    return poSide;
}

// Writes the server packet at a level, with time factors 1.5 and 1.0 at race time 12.5.
TBytes fnWrite(SSide& _roServer, int _eLOD)
{
    // The order matters: the level fixes the field widths that m_fn_vWrite packs with, and the
    // wire form is built from what was written last.
    _roServer.m_poPacket->m_fn_vSetLOD(_eLOD);
    _roServer.m_poPacket->m_fn_vSetTimeFactors(1.5f, 1.0f);
    _roServer.m_poPacket->m_fn_vWrite(12.5f);
    const int iLength = _roServer.m_poPacket->m_fn_iBuildWireForm();
    const std::uint8_t* pucBytes = _roServer.m_poPacket->m_fn_pucGetWireForm();
    // The bytes are copied out, because the pointer leads into the packet and the tests go on to
    // damage or keep them.
    return TBytes(pucBytes, pucBytes + iLength);
}

class InRacePacketTest : public ::testing::Test
{
protected:
    // The hook leads to a member of this fixture, so TearDown has to take it out before the
    // fixture is destroyed.
    void SetUp() override { Log_fnSetHook(&m_oReports); }
    void TearDown() override { Log_fnSetHook(nullptr); }

    LogCapture m_oLog;
    CReportCounter m_oReports;
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "packet test block"};
};

// The 16-byte header of every vector: id, factor 1.5, factor 1.0, time 12.5.
#define VECTOR_HEADER(id) id, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x48, 0x41

struct SVector
{
    const char* m_szName;
    EKind m_eKind;
    // The level is written by the server and read back from the bytes by the client, which is not
    // told it beforehand.
    int m_eLOD;
    TBytes m_aucBytes;
};

// Words are stored low byte first: the first position header word is 0x1910C and appears as 0C 91
// 01 00. The data is packed from the lowest bit up. In Position0, the positions give 15 | 6 << 5 |
// 1 << 10 = 0x4CF, seen as CF 04, then the speeds follow from bit 15 and the lines from bit 27.
const std::vector<SVector> g_aoVectors = {
    // Positions 100.25, 101.5, 103.75 from the floor 100 with 3 integer bits (half the spread,
    // 2, takes 2 bits, plus one), speeds from 10 with 2; objects 2, 1, 0 in each type.
    // Level 0, positions 3.2 bits: 15, 6, 1; speeds 2.2: 4, 9, 2; lines x 63: 63, 0, 31.
    // Header word 0 = level 0 | 3 << 2 | 2 << 7 | 100 << 10, word 1 = 10.
    {"Position0", KIND_POSITION, 0,
     {VECTOR_HEADER(0x01), 0x0C, 0x91, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0xCF, 0x04, 0x4A, 0xF9, 0x81, 0x0F, 0x00, 0x00}},
    // Level 1, positions 3.5: 120, 48, 8; speeds 2.5: 32, 72, 16.
    {"Position1", KIND_POSITION, 1,
     {VECTOR_HEADER(0x01), 0x0D, 0x91, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x78, 0x30, 0x08, 0x20, 0x24, 0xE4, 0x07, 0x3E}},
    // The same with rain 0.5, snow 0.25 and wind (1, 2, -3) in the header.
    {"PositionAndWeather0", KIND_POSITION_AND_WEATHER, 0,
     {VECTOR_HEADER(0x02), 0x0C, 0x91, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00,
      0x80, 0x3E, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0xC0, 0xCF, 0x04, 0x4A, 0xF9,
      0x81, 0x0F, 0x00, 0x00}},
    {"PositionAndWeather1", KIND_POSITION_AND_WEATHER, 1,
     {VECTOR_HEADER(0x02), 0x0D, 0x91, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00,
      0x80, 0x3E, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0xC0, 0x78, 0x30, 0x08, 0x20,
      0x24, 0xE4, 0x07, 0x3E}},
    // Twelve fields of 55 bits at level 0 (57 at level 1) per cyclist: 165 bits, 6 words.
    {"InfosNormalRace0", KIND_INFOS_NORMAL, 0,
     {VECTOR_HEADER(0x00), 0x00, 0x00, 0x00, 0x00, 0xAC, 0x8E, 0x32, 0x43, 0xF8, 0x07, 0xC8, 0x32, 0x70, 0x08, 0x81,
      0x03, 0xB7, 0xC0, 0x03, 0x09, 0x4E, 0xC2, 0x5F, 0x07, 0x0A, 0x00, 0x00, 0x00}},
    {"InfosNormalRace1", KIND_INFOS_NORMAL, 1,
     {VECTOR_HEADER(0x00), 0x01, 0x00, 0x00, 0x00, 0xAC, 0x8E, 0x32, 0x43, 0xF8, 0x07, 0xC8, 0x64, 0x80, 0x43, 0x08,
      0x1C, 0xB8, 0x05, 0x1E, 0x48, 0x70, 0x12, 0xFE, 0x74, 0x80, 0x02, 0x00, 0x00}},
    {"InfosTimeTrial0", KIND_INFOS_TIME_TRIAL, 0,
     {VECTOR_HEADER(0x00), 0x00, 0x00, 0x00, 0x00, 0xAC, 0x8E, 0x3F, 0x40, 0x96, 0x81, 0x83, 0xBF, 0x0E, 0x14, 0x00, 0x00}},
    {"InfosTimeTrial1", KIND_INFOS_TIME_TRIAL, 1,
     {VECTOR_HEADER(0x00), 0x01, 0x00, 0x00, 0x00, 0xAC, 0x8E, 0x3F, 0x40, 0x26, 0x03, 0x1C, 0xFC, 0xE9, 0x00, 0x05, 0x00}},
    {"InfosTeamTimeTrial0", KIND_INFOS_TEAM_TIME_TRIAL, 0,
     {VECTOR_HEADER(0x00), 0x00, 0x00, 0x00, 0x00, 0xAC, 0x8E, 0x0C, 0x1C, 0x11, 0x5C, 0xFC, 0x03, 0x64, 0xF0, 0xD7,
      0x81, 0x02, 0x00, 0x00, 0x00}},
    {"InfosTeamTimeTrial1", KIND_INFOS_TEAM_TIME_TRIAL, 1,
     {VECTOR_HEADER(0x00), 0x01, 0x00, 0x00, 0x00, 0xAC, 0x0E, 0x19, 0xE0, 0x10, 0x02, 0x17, 0xFF, 0x00, 0x19, 0xFC,
      0xE9, 0x00, 0x05, 0x00, 0x00}},
    // Followed cyclists 199, 255, 7 (0xC7 first: the last registered goes first), states 3, 1, 0.
    {"Camera0", KIND_CAMERA, 0, {VECTOR_HEADER(0x03), 0x00, 0x00, 0x00, 0x00, 0xC7, 0xFF, 0x07, 0x07}},
    {"Camera1", KIND_CAMERA, 1, {VECTOR_HEADER(0x03), 0x01, 0x00, 0x00, 0x00, 0xC7, 0xFF, 0x07, 0x07}},
};

// What a client's objects hold after decoding the vectors: the server's values, the line
// mapped into 0.1..0.9 and an energy of 6.3 cut to its quarter.
void fnExpectDecoded(const SSide& _roClient, EKind _eKind)
{
    // The expected values lie on 0.1 + 0.8 * v / 63 for the wire values 31, 0 and 63. For 31 that
    // is 0.1 + 0.39365 = 0.49365. The scaling is not exact in binary, hence EXPECT_FLOAT_EQ for
    // the line alone.
    const float afLines[3] = {0.4936508f, 0.1f, 0.9f};
    for (int i = 0; i < 3; ++i)
        switch (_eKind)
        {
        case KIND_POSITION:
        case KIND_POSITION_AND_WEATHER:
            EXPECT_EQ(_roClient.m_aoActors[i].m_fPosition, g_afPositions[i]) << i;
            EXPECT_EQ(_roClient.m_aoActors[i].m_fSpeed, g_afSpeeds[i]) << i;
            EXPECT_FLOAT_EQ(_roClient.m_aoActors[i].m_fLine, afLines[i]) << i;
            break;
        case KIND_CAMERA:
            EXPECT_EQ(_roClient.m_aoCameras[i].m_iFollowed, g_aiFollowed[i]);
            EXPECT_EQ(_roClient.m_aoCameras[i].m_iState, g_aiCameraStates[i]);
            break;
        // Takes the three infos kinds.
        default:
        {
            STestCyclistValues oExpected = g_aoCyclists[i];
            // 6.3 holds 25 whole quarters, and the rest is dropped: 25 / 4 = 6.25.
            if (i == 2)
                oExpected.m_fEnergy = 6.25f;
            const STestCyclistValues& roGot = _roClient.m_aoCyclists[i].m_oValues;
            // Only the fields of the variant travel: compare those.
            if (_eKind == KIND_INFOS_NORMAL)
            {
                // The normal race does not send the two relay fields, so the client still has its
                // zeros there. All the other fields have to match, which allows comparing the
                // whole struct.
                oExpected.m_iLeavingRelay = oExpected.m_iTakingRelay = 0;
                EXPECT_EQ(roGot, oExpected) << i;
            }
            else
            {
                // These five fields belong to both time trial variants.
                EXPECT_EQ(roGot.m_iAIAction, oExpected.m_iAIAction) << i;
                EXPECT_EQ(roGot.m_fHeartRate, oExpected.m_fHeartRate) << i;
                EXPECT_EQ(roGot.m_fEnergy, oExpected.m_fEnergy) << i;
                EXPECT_EQ(roGot.m_iEstimate, oExpected.m_iEstimate) << i;
                EXPECT_EQ(roGot.m_fProgress, oExpected.m_fProgress) << i;
                if (_eKind == KIND_INFOS_TEAM_TIME_TRIAL)
                {
                    // The team time trial adds the boost and the relay fields.
                    EXPECT_EQ(roGot.m_fBoost, oExpected.m_fBoost) << i;
                    EXPECT_EQ(roGot.m_iLeavingRelay, oExpected.m_iLeavingRelay) << i;
                    EXPECT_EQ(roGot.m_iTakingRelay, oExpected.m_iTakingRelay) << i;
                }
            }
        }
        }
}

} // namespace

TEST_F(InRacePacketTest, EveryPacketIsWrittenByteForByteAndDecodesIntoTheClientsObjects)
{
    for (const SVector& roVector : g_aoVectors)
    {
        SCOPED_TRACE(roVector.m_szName);
        const auto poServer = fnMakeSide(&m_oBlock, roVector.m_eKind, true);
        // The vector was computed by hand, so a mistake made alike in writing and reading still
        // shows here.
        EXPECT_EQ(fnWrite(*poServer, roVector.m_eLOD), roVector.m_aucBytes);

        const auto poClient = fnMakeSide(&m_oBlock, roVector.m_eKind, false);
        // The client decodes the vector, not the server's output, so reading is tested even if
        // writing went wrong.
        poClient->m_poPacket->m_fn_vRead(roVector.m_aucBytes.data(), static_cast<int>(roVector.m_aucBytes.size()));
        fnExpectDecoded(*poClient, roVector.m_eKind);
        EXPECT_EQ(poClient->m_poPacket->m_fn_iGetLOD(), roVector.m_eLOD);
        const NetActor_SHeader& roHeader = poClient->m_poPacket->m_fn_roGetHeader();
        EXPECT_EQ(roHeader.m_fTimeFactor, 1.5f);
        EXPECT_EQ(roHeader.m_fDeltaTimeFromStartRaceInS, 12.5f);
        // The reception keeps the time of the last accepted packet, against which a later one is
        // judged as older or newer.
        EXPECT_EQ(poClient->m_poPacket->m_fn_roGetReception().m_fLastTime, 12.5f);
        EXPECT_EQ(poClient->m_poPacket->m_fn_roGetReception().m_bNewData, 1);
        if (roVector.m_eKind == KIND_POSITION_AND_WEATHER)
        {
            // Weather travels as plain 32-bit floats in the header, so it arrives exactly at both
            // levels.
            EXPECT_EQ(poClient->m_oWeather.m_fRain, 0.5f);
            EXPECT_EQ(poClient->m_oWeather.m_fSnow, 0.25f);
            EXPECT_EQ(poClient->m_oWeather.m_oWind.z, -3.0f);
        }
    }
    // All these values fit their fields, so neither side has anything to report.
    EXPECT_EQ(m_oReports.m_iReports, 0);
}

TEST_F(InRacePacketTest, TheInProcessCopyGivesWhatDecodingTheBytesGives)
{
    for (const SVector& roVector : g_aoVectors)
    {
        SCOPED_TRACE(roVector.m_szName);
        const auto poServer = fnMakeSide(&m_oBlock, roVector.m_eKind, true);
        const TBytes aucBytes = fnWrite(*poServer, roVector.m_eLOD);
        const auto poFromBytes = fnMakeSide(&m_oBlock, roVector.m_eKind, false);
        // This client is the reference: whatever the field widths cost in precision has to show in
        // the in-process client as well. A line of 0.5, for example, has to arrive as about 0.4937
        // there too.
        poFromBytes->m_poPacket->m_fn_vRead(aucBytes.data(), static_cast<int>(aucBytes.size()));
        const auto poInProcess = fnMakeSide(&m_oBlock, roVector.m_eKind, false);
        poInProcess->m_poPacket->m_fn_vReceiveInProcess(*poServer->m_poPacket);

        for (int i = 0; i < 3; ++i)
        {
            // All object types are compared for all kinds; those that a kind does not carry hold
            // the same defaults on both clients.
            EXPECT_EQ(poInProcess->m_aoActors[i].m_fPosition, poFromBytes->m_aoActors[i].m_fPosition);
            EXPECT_EQ(poInProcess->m_aoActors[i].m_fSpeed, poFromBytes->m_aoActors[i].m_fSpeed);
            EXPECT_EQ(poInProcess->m_aoActors[i].m_fLine, poFromBytes->m_aoActors[i].m_fLine);
            EXPECT_EQ(poInProcess->m_aoCyclists[i].m_oValues, poFromBytes->m_aoCyclists[i].m_oValues);
            EXPECT_EQ(poInProcess->m_aoCameras[i].m_iFollowed, poFromBytes->m_aoCameras[i].m_iFollowed);
            EXPECT_EQ(poInProcess->m_aoCameras[i].m_iState, poFromBytes->m_aoCameras[i].m_iState);
        }
        EXPECT_EQ(poInProcess->m_oWeather.m_oWind.y, poFromBytes->m_oWeather.m_oWind.y);
        EXPECT_EQ(poInProcess->m_poPacket->m_fn_iGetLOD(), roVector.m_eLOD);
        EXPECT_EQ(poInProcess->m_poPacket->m_fn_roGetHeader().m_fDeltaTimeFromStartRaceInS, 12.5f);
        // The client holds a copy: a later write of the server does not reach it.
        poServer->m_poPacket->m_fn_poGetDataBuffer()->m_fn_vClear();
        // The server's buffer has just been cleared, so bits still allocated here belong to a
        // buffer of the client's own.
        EXPECT_NE(poInProcess->m_poPacket->m_fn_poGetDataBuffer()->m_fn_iGetNumBitsAllocated(), 0);
    }
    EXPECT_EQ(m_oReports.m_iReports, 0);
}

TEST_F(InRacePacketTest, PrecisionsFollowTheSpreadOfPositionsAndSpeeds)
{
    struct SCase
    {
        std::vector<float> m_afPositions;
        int m_iPositionPrecision;
        float m_fMinPosition;
    };
    // Positions are sent relative to the whole number below the smallest one. A single position
    // leaves only its fraction, yet the precision stays at 1. A distance of 1000 needs 10 bits, as
    // 512 <= 1000 < 1024. In the last case, 502 lies 2 above the floor 500, which takes 2 bits.
    for (const SCase& roCase : {SCase{{12345.678f}, 1, 12345.0f}, SCase{{0.0f, 1000.0f}, 10, 0.0f},
                                SCase{{500.5f, 502.0f, 501.0f}, 2, 500.0f}})
    {
        // The packet is given addresses into this vector, so registration waits until it is full:
        // growing would move the elements.
        std::vector<CTestPositionActor> aoActors;
        for (float fPosition : roCase.m_afPositions)
            aoActors.emplace_back(fPosition, 5.0f, 0.5f);
        PositionPacket oPacket(&m_oBlock, eRacePacketID_Position, static_cast<int>(aoActors.size()), 200);
        for (std::size_t i = 0; i < aoActors.size(); ++i)
            oPacket.m_fn_vRegisterActor(static_cast<int>(i), &aoActors[i]);
        oPacket.m_fn_vSetLOD(eRacePacketLOD_Low);
        oPacket.m_fn_vWrite(1.0f);
        EXPECT_EQ(oPacket.m_fn_iGetPositionPrecision(), roCase.m_iPositionPrecision) << roCase.m_afPositions[0];
        EXPECT_EQ(oPacket.m_fn_fGetMinPosition(), roCase.m_fMinPosition);
        // All speeds are equal here, which gives the smallest precision, 1.
        EXPECT_EQ(oPacket.m_fn_iGetSpeedPrecision(), 1);
    }
    // 64 bits of values take three words: two objects of 20 + 2, 2 + 2 and 6 bits.
    CTestPositionActor aoWide[2] = {{0.0f, 0.0f, 0.0f}, {600000.0f, 2.5f, 1.0f}};
    PositionPacket oWide(&m_oBlock, eRacePacketID_Position, 2, 200);
    oWide.m_fn_vRegisterActor(0, &aoWide[0]);
    oWide.m_fn_vRegisterActor(1, &aoWide[1]);
    oWide.m_fn_vSetLOD(eRacePacketLOD_Low);
    oWide.m_fn_vWrite(1.0f);
    // 600000 lies between 2^19 = 524288 and 2^20 = 1048576, so the whole part takes 20 bits.
    EXPECT_EQ(oWide.m_fn_iGetPositionPrecision(), 20);
    EXPECT_EQ(oWide.m_fn_iGetSpeedPrecision(), 2);
    EXPECT_EQ(oWide.m_fn_poGetDataBuffer()->m_fn_iGetCounter(), 64);
    // The sizes fit bits / 32 + 1 words: 64 bits give 3 words, or 12 bytes, just as the 45 bits of
    // the first vector give 2. An exact multiple of 32 thus carries one more word than its values
    // fill.
    EXPECT_EQ(oWide.m_fn_iGetNumDataBytes(), 12);
    // The common header of 16 bytes, the two position header words and the data.
    EXPECT_EQ(oWide.m_fn_iBuildWireForm(), 16 + 8 + 12);
    EXPECT_EQ(m_oReports.m_iReports, 0);
}

TEST_F(InRacePacketTest, PrecisionsRiseAtOnceAndFallAfterSustainedLowerNeed)
{
    // Needs of (position, speed) for a spread of positions and speeds: 2 gives 2 bits, 0 gives 1.
    struct SCase
    {
        const char* m_szName;
        float m_fLowPositionSpread;
        float m_fLowSpeedSpread;
        // Counted from the first write with the lower need. With both lower, the counter goes from
        // 60 to 56 in one write, as checked further down; at 4 a write it is empty after 15, and
        // the 16th brings the fall. Falls at 60 and 61 fit a loss of 1 a write when one need alone
        // is lower.
        int m_iWriteOfFall;
    };
    for (const SCase& roCase : {SCase{"both lower", 0.0f, 0.0f, 16}, SCase{"speed alone lower", 2.0f, 0.0f, 60},
                                SCase{"position alone lower", 0.0f, 2.0f, 61}})
    {
        SCOPED_TRACE(roCase.m_szName);
        CTestPositionActor aoActors[2] = {{100.0f, 10.0f, 0.5f}, {102.0f, 12.0f, 0.5f}};
        PositionPacket oPacket(&m_oBlock, eRacePacketID_Position, 2, 200);
        oPacket.m_fn_vRegisterActor(0, &aoActors[0]);
        oPacket.m_fn_vRegisterActor(1, &aoActors[1]);
        oPacket.m_fn_vSetLOD(eRacePacketLOD_Low);
        // A rise applies in the same write and fills the counter.
        oPacket.m_fn_vWrite(0.0f);
        // The search for the fall below starts from precision 2, so the case ends here if that
        // does not hold.
        ASSERT_EQ(oPacket.m_fn_iGetPositionPrecision(), 2);
        ASSERT_EQ(oPacket.m_fn_iGetSpeedPrecision(), 2);
        EXPECT_EQ(oPacket.m_fn_iGetPrecisionCounter(), 60);

        // A spread of 0 lowers the need to 1 bit, while a spread of 2 keeps it at 2.
        aoActors[1].m_fPosition = 100.0f + roCase.m_fLowPositionSpread;
        aoActors[1].m_fSpeed = 10.0f + roCase.m_fLowSpeedSpread;
        int iWriteOfFall = 0;
        // The bound of 80 lies above the latest expected fall at 61. If no fall comes,
        // iWriteOfFall stays 0 and the check after the loop fails.
        for (int iWrite = 1; iWrite <= 80 && iWriteOfFall == 0; ++iWrite)
        {
            oPacket.m_fn_vWrite(static_cast<float>(iWrite));
            if (oPacket.m_fn_iGetPositionPrecision() == 1 || oPacket.m_fn_iGetSpeedPrecision() == 1)
                iWriteOfFall = iWrite;
        }
        EXPECT_EQ(iWriteOfFall, roCase.m_iWriteOfFall);
        // A fall fills the counter again, just as a rise does, so a further fall would have to
        // wait anew.
        EXPECT_EQ(oPacket.m_fn_iGetPrecisionCounter(), 60);
    }

    // Equal needs at the same level leave the counter where it is.
    CTestPositionActor aoActors[2] = {{100.0f, 10.0f, 0.5f}, {102.0f, 12.0f, 0.5f}};
    PositionPacket oPacket(&m_oBlock, eRacePacketID_Position, 2, 200);
    oPacket.m_fn_vRegisterActor(0, &aoActors[0]);
    oPacket.m_fn_vRegisterActor(1, &aoActors[1]);
    oPacket.m_fn_vSetLOD(eRacePacketLOD_Low);
    oPacket.m_fn_vWrite(0.0f);
    aoActors[1].m_fPosition = 100.0f;
    aoActors[1].m_fSpeed = 10.0f;
    oPacket.m_fn_vWrite(1.0f);
    // The precisions are still 2 and 2 here, as the first write with lower needs only takes 4 off
    // the counter.
    EXPECT_EQ(oPacket.m_fn_iGetPrecisionCounter(), 56);
    // Passes the needs directly, both equal to the precisions in force.
    oPacket.m_fn_vSetLOD(eRacePacketLOD_Low, 2, 2, false);
    EXPECT_EQ(oPacket.m_fn_iGetPrecisionCounter(), 56);

    // A level change alone keeps the precisions and declares the types for the new level.
    const CBitData& roData = *oPacket.m_fn_poGetDataBuffer();
    // Type 0 holds the positions and type 1 the speeds. The reference stays valid over the level
    // change, which declares the types anew in the same buffer.
    EXPECT_EQ(roData.m_fn_poGetDataType(0)->m_iDecimalBits, 2);
    oPacket.m_fn_vSetLOD(eRacePacketLOD_High);
    EXPECT_EQ(oPacket.m_fn_iGetPositionPrecision(), 2);
    EXPECT_EQ(oPacket.m_fn_iGetPrecisionCounter(), 56);
    EXPECT_EQ(roData.m_fn_poGetDataType(0)->m_iEntireBits, 2);
    // The higher level adds three fraction bits, 2 to 5, and leaves the whole part alone. Steps
    // shrink from 1/4 to 1/32.
    EXPECT_EQ(roData.m_fn_poGetDataType(0)->m_iDecimalBits, 5);
    EXPECT_EQ(roData.m_fn_poGetDataType(1)->m_iDecimalBits, 5);
    EXPECT_EQ(m_oReports.m_iReports, 0);
}

TEST_F(InRacePacketTest, TheLineTravelsInSixtyThirds)
{
    EXPECT_FLOAT_EQ(PositionPacket::s_fn_fDecodeLine(31), 0.4936508f);
    EXPECT_FLOAT_EQ(PositionPacket::s_fn_fDecodeLine(0), 0.1f);
    EXPECT_FLOAT_EQ(PositionPacket::s_fn_fDecodeLine(63), 0.9f);
    // The first vector carries line 0.5 as 31 in object 0's field, the last of its 45 bits.
    EXPECT_EQ(Plat_fnReadU64(&g_aoVectors[0].m_aucBytes[24]) >> 39 & 0x3F, 31u);
}

TEST_F(InRacePacketTest, ValuesOutsideTheirFieldsAreReportedAndClampedTheRaceKeepsItsOwn)
{
    struct SCase
    {
        const char* m_szName;
        // Changes one field of a default cyclist. The defaults themselves have to fit their
        // fields, or the count of reports would exceed the one expected.
        std::function<void(STestCyclistValues&)> m_fnSet;
        std::function<void(const STestCyclistValues&)> m_fnExpect;
        // A value short of its field's bound is carried as the largest step, unreported.
        int m_iReports = 1;
    };
    // The results show the limits of the fields. A heart rate is sent as 0 to 127 above 100, hence
    // 100 to 227. A gauge has eighths up to 63 / 8 = 7.875, energy has quarters up to 31 / 4 =
    // 7.75, and supplies reach 7. A gauge of 8 is past the bound and reported, while 7.95 is below
    // 8 and merely loses its remainder.
    const SCase aoCases[] = {
        {"heart rate 99", [](STestCyclistValues& _ro) { _ro.m_fHeartRate = 99.0f; },
         [](const STestCyclistValues& _ro) { EXPECT_EQ(_ro.m_fHeartRate, 100.0f); }},
        {"heart rate 240", [](STestCyclistValues& _ro) { _ro.m_fHeartRate = 240.0f; },
         [](const STestCyclistValues& _ro) { EXPECT_EQ(_ro.m_fHeartRate, 227.0f); }},
        {"gauge 8", [](STestCyclistValues& _ro) { _ro.m_fCollapse = 8.0f; },
         [](const STestCyclistValues& _ro) { EXPECT_EQ(_ro.m_fCollapse, 7.875f); }},
        {"gauge 7.95", [](STestCyclistValues& _ro) { _ro.m_fCollapse = 7.95f; },
         [](const STestCyclistValues& _ro) { EXPECT_EQ(_ro.m_fCollapse, 7.875f); }, 0},
        {"energy above 100 %", [](STestCyclistValues& _ro) { _ro.m_fEnergy = 9.1f; },
         [](const STestCyclistValues& _ro) { EXPECT_EQ(_ro.m_fEnergy, 7.75f); }},
        {"8 supplies", [](STestCyclistValues& _ro) { _ro.m_iSupplies = 8; },
         [](const STestCyclistValues& _ro) { EXPECT_EQ(_ro.m_iSupplies, 7); }},
        {"negative estimate", [](STestCyclistValues& _ro) { _ro.m_iEstimate = -2; },
         [](const STestCyclistValues& _ro) { EXPECT_EQ(_ro.m_iEstimate, 0); }},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        STestCyclistValues oValues;
        roCase.m_fnSet(oValues);
        CTestCyclist oServerCyclist(oValues), oClientCyclist;
        CyclistInfosPacketNormalRace oServer(&m_oBlock, 1, 200), oClient(&m_oBlock, 1, 200);
        oServer.m_fn_vRegisterCyclist(0, &oServerCyclist);
        oClient.m_fn_vRegisterCyclist(0, &oClientCyclist);
        oServer.m_fn_vSetLOD(eRacePacketLOD_Low);
        // Reset right before the write, so the count covers the write alone.
        m_oReports.m_iReports = 0;
        oServer.m_fn_vWrite(1.0f);
        EXPECT_EQ(m_oReports.m_iReports, roCase.m_iReports);
        // No wire form has been built: the in-process path takes the values as the write left
        // them.
        oClient.m_fn_vReceiveInProcess(oServer);
        roCase.m_fnExpect(oClientCyclist.m_oValues);
        // Neighbouring fields stay intact, and the server's cyclist keeps its value.
        EXPECT_EQ(oClientCyclist.m_oValues.m_fProgress, 0.0f);
        // The clamp applies to what is sent, not to the cyclist that the race goes on with.
        EXPECT_EQ(oServerCyclist.m_oValues, oValues);
    }

    // A start position below 0 (the team time trial's) is clamped, not mirrored.
    CTestPositionActor aoActors[2] = {{-12.5f, 3.0f, 0.5f}, {40.0f, 3.0f, 0.5f}}, aoClient[2];
    // The two positions keep their distance from the clamped case: the second is in range and has
    // to arrive exactly, whatever happens to the first.
    PositionPacket oServer(&m_oBlock, eRacePacketID_Position, 2, 200), oClient(&m_oBlock, eRacePacketID_Position, 2, 200);
    for (int i = 0; i < 2; ++i)
    {
        oServer.m_fn_vRegisterActor(i, &aoActors[i]);
        oClient.m_fn_vRegisterActor(i, &aoClient[i]);
    }
    oServer.m_fn_vSetLOD(eRacePacketLOD_Low);
    m_oReports.m_iReports = 0;
    oServer.m_fn_vWrite(1.0f);
    // At least one report is asked for, as the test does not fix how many the write makes.
    EXPECT_GE(m_oReports.m_iReports, 1);
    oClient.m_fn_vReceiveInProcess(oServer);
    EXPECT_EQ(aoClient[0].m_fPosition, 0.0f);
    EXPECT_EQ(aoClient[1].m_fPosition, 40.0f);
    // The server's actor still has its position below 0.
    EXPECT_EQ(aoActors[0].m_fPosition, -12.5f);
}

TEST_F(InRacePacketTest, AValueShortOfItsFieldsBoundTravelsAsTheLargestStepWithoutAReport)
{
    // Speeds 10.99 and 25.975: a spread of 15.985 asks for 4 integer bits, and 25.975 lies
    // 15.975 above the floor 10, past the largest step of 4.5 bits (15.96875) but below 16: the
    // wire carries that step, as the same packet with 25.96875 does, byte for byte.
    auto fnWireOf = [this](float _fFastest, float* _pfDecoded) {
        // The positions are the same in both calls, so the fastest speed is the one input that can
        // change the bytes.
        CTestPositionActor aoActors[2] = {{100.0f, 10.99f, 0.5f}, {101.0f, _fFastest, 0.5f}}, aoClient[2];
        PositionPacket oServer(&m_oBlock, eRacePacketID_Position, 2, 200),
            oClient(&m_oBlock, eRacePacketID_Position, 2, 200);
        for (int i = 0; i < 2; ++i)
        {
            oServer.m_fn_vRegisterActor(i, &aoActors[i]);
            oClient.m_fn_vRegisterActor(i, &aoClient[i]);
        }
        oServer.m_fn_vSetLOD(eRacePacketLOD_High);
        oServer.m_fn_vWrite(1.0f);
        // With a fifth whole bit, 25.975 would no longer lie at the bound of its field and the
        // test would prove nothing.
        EXPECT_EQ(oServer.m_fn_iGetSpeedPrecision(), 4);
        oClient.m_fn_vReceiveInProcess(oServer);
        *_pfDecoded = aoClient[1].m_fSpeed;
        const int iLength = oServer.m_fn_iBuildWireForm();
        const std::uint8_t* pucBytes = oServer.m_fn_pucGetWireForm();
        return TBytes(pucBytes, pucBytes + iLength);
    };
    float fDecoded = 0.0f, fDecodedStep = 0.0f;
    const TBytes aucEdge = fnWireOf(25.975f, &fDecoded);
    // Checked before the second call, so it speaks for 25.975 alone.
    EXPECT_EQ(m_oReports.m_iReports, 0);
    // With 4.5 bits the largest wire value is 511, and 10 + 511 / 32 = 25.96875.
    EXPECT_EQ(fDecoded, 25.96875f);
    EXPECT_EQ(aucEdge, fnWireOf(25.96875f, &fDecodedStep));
    EXPECT_EQ(fDecodedStep, 25.96875f);
}

TEST_F(InRacePacketTest, AnOlderPacketIsDroppedOnlyWhileTheStartedFlagIsUp)
{
    const auto poServer = fnMakeSide(&m_oBlock, KIND_CAMERA, true);
    const auto poClient = fnMakeSide(&m_oBlock, KIND_CAMERA, false);
    NetActor& roClient = *poClient->m_poPacket;
    // Sends one packet with a chosen time and a followed cyclist that marks it. The answer is what
    // the client holds afterwards: the new mark if the packet was taken, the former one if it was
    // dropped.
    auto fnSend = [&](float _fTime, int _iFollowed) {
        poServer->m_aoCameras[0].m_iFollowed = _iFollowed;
        poServer->m_poPacket->m_fn_vSetLOD(eRacePacketLOD_Low);
        poServer->m_poPacket->m_fn_vWrite(_fTime);
        const int iLength = poServer->m_poPacket->m_fn_iBuildWireForm();
        roClient.m_fn_vRead(poServer->m_poPacket->m_fn_pucGetWireForm(), iLength);
        return poClient->m_aoCameras[0].m_iFollowed;
    };
    EXPECT_TRUE(roClient.m_fn_bIsFirstPacket());
    // The first packet is taken whatever its time and raises the started flag.
    EXPECT_EQ(fnSend(10.0f, 1), 1);
    EXPECT_TRUE(roClient.m_fn_bIsStarted());
    EXPECT_EQ(fnSend(5.0f, 2), 1);      // older, right after the first: dropped
    EXPECT_TRUE(roClient.m_fn_bIsStarted());
    // A newer packet is taken and lowers the flag, which ends the dropping of older ones.
    EXPECT_EQ(fnSend(11.0f, 3), 3);
    EXPECT_FALSE(roClient.m_fn_bIsStarted());
    EXPECT_EQ(fnSend(4.0f, 4), 4);      // older, but the flag is down
    // Taking the older packet moves the last time back from 11 to 4, so later packets are measured
    // against 4.
    EXPECT_EQ(roClient.m_fn_roGetReception().m_fLastTime, 4.0f);
    // Dropping an older packet is ordinary traffic and makes no report.
    EXPECT_EQ(m_oReports.m_iReports, 0);
}

TEST_F(InRacePacketTest, APacketThatDoesNotHoldTogetherIsReportedAndDropped)
{
    struct SCase
    {
        const char* m_szName;
        EKind m_eKind;
        // Damages a correct level 0 packet in place. Bytes 0 to 3 hold the id, 12 to 15 the time,
        // and the packet's own header starts at 16. In a position packet the word there has the
        // level in bits 0 and 1, the position precision in bits 2 to 6 and the speed precision in
        // bits 7 to 9. The weather follows from byte 24: rain, snow, then the wind, whose y is at
        // 36.
        std::function<void(TBytes&)> m_fnDamage;
    };
    // Precision 31 with 2 fraction bits and precision 28 with 5 both make fields of 33 bits, more
    // than a word holds. The wider precision keeps bits 5 and 6 of the byte, which reads as 24:
    // three positions of 26 bits with 12 bits of speeds and 18 of lines make 108 bits, while the
    // packet carries 64.
    const SCase aoCases[] = {
        {"shorter than its header", KIND_CAMERA, [](TBytes& _ro) { _ro.resize(12); }},
        {"another packet's id", KIND_CAMERA, [](TBytes& _ro) { _ro[0] = 1; }},
        {"an id beyond 3", KIND_POSITION, [](TBytes& _ro) { Plat_fnWriteI32(_ro.data(), 7); }},
        {"a level of 2", KIND_INFOS_NORMAL, [](TBytes& _ro) { _ro[16] = 2; }},
        {"a negative level", KIND_CAMERA, [](TBytes& _ro) { Plat_fnWriteI32(&_ro[16], -1); }},
        {"a negative position level", KIND_POSITION, [](TBytes& _ro) { _ro[16] |= 3; }},
        {"position precision 0", KIND_POSITION, [](TBytes& _ro) { _ro[16] &= 0x83; }},
        {"position precision 31 at level 0", KIND_POSITION, [](TBytes& _ro) { _ro[16] |= 0x7C; }},
        {"position precision 28 at level 1", KIND_POSITION,
         [](TBytes& _ro) { _ro[16] = static_cast<std::uint8_t>((_ro[16] & 0x80) | (28 << 2) | 1); }},
        {"speed precision 0", KIND_POSITION_AND_WEATHER,
         [](TBytes& _ro) { Plat_fnWriteU32(&_ro[16], Plat_fnReadU32(&_ro[16]) & ~(7u << 7)); }},
        {"a wider precision than the data", KIND_POSITION, [](TBytes& _ro) { _ro[16] |= 0x7C; _ro[16] &= 0xE3; }},
        {"the data cut short", KIND_INFOS_NORMAL, [](TBytes& _ro) { _ro.resize(_ro.size() - 4); }},
        {"no data at all", KIND_POSITION, [](TBytes& _ro) { _ro.resize(24); }},
        {"a time that is no number", KIND_CAMERA, [](TBytes& _ro) { Plat_fnWriteF32(&_ro[12], std::nanf("")); }},
        {"a wind that is no number", KIND_POSITION_AND_WEATHER, [](TBytes& _ro) { Plat_fnWriteF32(&_ro[36], std::nanf("")); }},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        const auto poServer = fnMakeSide(&m_oBlock, roCase.m_eKind, true);
        TBytes aucBytes = fnWrite(*poServer, eRacePacketLOD_Low);
        roCase.m_fnDamage(aucBytes);
        // A new client for each case, so its defaults and its first-packet state are what a
        // refused packet must leave behind.
        const auto poClient = fnMakeSide(&m_oBlock, roCase.m_eKind, false);
        m_oReports.m_iReports = 0;
        poClient->m_poPacket->m_fn_vRead(aucBytes.data(), static_cast<int>(aucBytes.size()));
        EXPECT_GE(m_oReports.m_iReports, 1);
        EXPECT_EQ(poClient->m_poPacket->m_fn_roGetReception().m_bHasData, 0);
        // A refused packet does not count as the first one, so the next good packet is still taken
        // whatever its time.
        EXPECT_TRUE(poClient->m_poPacket->m_fn_bIsFirstPacket());
        EXPECT_EQ(poClient->m_aoActors[2].m_fPosition, 0.0f);
        EXPECT_EQ(poClient->m_aoCameras[2].m_iFollowed, 255);
        // In the wind case the rain of 0.5 is valid and comes earlier in the header. It still must
        // not arrive: a packet is checked as a whole before its values reach the objects.
        EXPECT_EQ(poClient->m_oWeather.m_fRain, 0.0f);
    }
    // A null buffer.
    const auto poClient = fnMakeSide(&m_oBlock, KIND_CAMERA, false);
    m_oReports.m_iReports = 0;
    // The length claims 40 bytes, so the null pointer itself has to be noticed.
    poClient->m_poPacket->m_fn_vRead(nullptr, 40);
    EXPECT_EQ(m_oReports.m_iReports, 1);
}

TEST_F(InRacePacketTest, MisusesAreReported)
{
    // This test looks for message texts in m_oLog, so the counting hook set by SetUp comes out
    // first.
    Log_fnSetHook(nullptr);
    PositionPacket oPacket(nullptr, eRacePacketID_Position, 1, 200);
    EXPECT_TRUE(m_oLog.m_fn_bContains("NetActor : Need a memory block !"));
    // The packet made without a block can still be called, and a null actor gets its own message.
    oPacket.m_fn_vRegisterActor(0, nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("registering a NULL Actor!"));
    CameraInfosPacket oCamera(&m_oBlock, 1, 200);
    oCamera.m_fn_vRegisterCamera(0, nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("registering a NULL Camera!"));
    CyclistInfosPacketTimeTrial oInfos(&m_oBlock, 1, 200);
    oInfos.m_fn_vRegisterCyclist(0, nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("registering a NULL cyclist!"));
    // A level other than 0 or 1 declares nothing.
    oCamera.m_fn_vSetLOD(5);
    EXPECT_TRUE(m_oLog.m_fn_bContains("uncoded packet LOD..."));
    // No level was set on this packet before, so its types were undeclared from the start and the
    // refused level has to leave them so.
    EXPECT_FALSE(oCamera.m_fn_poGetDataBuffer()->m_fn_poGetDataType(0)->m_fn_bIsDeclared());
}
