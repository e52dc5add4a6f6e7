// The in-race packets of a 200-rider race with its seven vehicles: the four packets written
// and read back from their wire forms each iteration, against the compression of the same
// bytes (what the transport does to them next) in the same run. Items are packets.
#include "race/PacketObjects.h"
#include "support/PeerRatio.h"

#include "core/memory/MemBlock.h"
#include "core/net/NetManager.h"
#include "race/common/CameraInfosPacket.h"
#include "race/common/CyclistInfosPacket.h"
#include "race/common/PositionPacket.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

// Times one race frame's packet exchange between two identically built sides, a writing one and a
// reading one, against compressing the wire bytes of the same packets. Each side fills its objects
// with fixed, index-derived values and registers them with its four packets by address, so the
// objects must live as long as the packets. The four packets are then driven through the common
// NetActor calls: write, build the wire form, read it on the other side.
constexpr int NUM_CYCLISTS = 200;
constexpr int NUM_VEHICULES = 7;

// One side of the race: the objects and the four packets over them.
struct SRaceSide
{
    explicit SRaceSide(Mem_CBlock* _poBlock)
        : m_oInfos(_poBlock, NUM_CYCLISTS, 200), m_oPosition(_poBlock, eRacePacketID_Position, NUM_CYCLISTS, 200),
          m_oPositionAndWeather(_poBlock, eRacePacketID_PositionAndWeather, NUM_VEHICULES, 200, &m_oWeather),
          m_oCamera(_poBlock, NUM_VEHICULES, 200)
    {
        for (int i = 0; i < NUM_CYCLISTS; ++i)
        {
            // A field spread over 1.5 km at 30 to 55 km/h.
            m_aoActors[i] = CTestPositionActor(40000.0f + 7.5f * static_cast<float>(i), 8.0f + 0.035f * static_cast<float>(i),
                                               static_cast<float>(i % 17) / 16.0f);
            // The remainders have different periods, so neighbouring riders rarely carry the same
            // set. The sloped values stay positive over the field: for rider 199 they are 0.035 *
            // 199 = 6.965 and 7 - 0.03 * 199 = 1.03.
            m_aoCyclists[i].m_oValues = {i % 22, i % 20, i % 3, 100.0f + static_cast<float>(i % 120), 0.035f * static_cast<float>(i),
                                         7.0f - 0.03f * static_cast<float>(i), 1.5f, 2.25f, i % 8, i % 2, 0, 0, i % 16, 3.5f};
            m_oPosition.m_fn_vRegisterActor(i, &m_aoActors[i]);
            m_oInfos.m_fn_vRegisterCyclist(i, &m_aoCyclists[i]);
        }
        for (int i = 0; i < NUM_VEHICULES; ++i)
        {
            m_aoVehicules[i] = CTestPositionActor(40000.0f + 250.0f * static_cast<float>(i), 12.0f, 0.5f);
            m_aoCameras[i] = CTestCamera(i * 20, i % 2);
            m_oPositionAndWeather.m_fn_vRegisterActor(i, &m_aoVehicules[i]);
            m_oCamera.m_fn_vRegisterCamera(i, &m_aoCameras[i]);
        }
    }
    // Both sides list their packets in this one order, so index i on the server meets its
    // counterpart on the client. The length 4 is repeated in the items count of the benchmark.
    std::array<NetActor*, 4> m_fn_apoPackets() { return {&m_oCamera, &m_oPosition, &m_oInfos, &m_oPositionAndWeather}; }

    std::array<CTestPositionActor, NUM_CYCLISTS> m_aoActors;
    std::array<CTestCyclist, NUM_CYCLISTS> m_aoCyclists;
    std::array<CTestPositionActor, NUM_VEHICULES> m_aoVehicules;
    std::array<CTestCamera, NUM_VEHICULES> m_aoCameras;
    // Declared before the packets because m_oPositionAndWeather is constructed with its address;
    // members are built in this order and destroyed in reverse.
    CTestWeather m_oWeather;
    CyclistInfosPacketNormalRace m_oInfos;
    PositionPacket m_oPosition;
    PositionAndWeatherPacket m_oPositionAndWeather;
    CameraInfosPacket m_oCamera;
};

// The level of detail is the benchmark's argument.
void BM_PacketsWriteReadVersusCompress(benchmark::State& _roState)
{
    // Declared before both sides, which allocate from it, so that it is destroyed after them.
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x400000, "packet bench block");
    auto poServer = std::make_unique<SRaceSide>(&oBlock);
    auto poClient = std::make_unique<SRaceSide>(&oBlock);
    Net_CManager oManager;
    const auto apoServer = poServer->m_fn_apoPackets();
    const auto apoClient = poClient->m_fn_apoPackets();
    // Only the writing side is given the level; the reading side gets just the bytes and their
    // length.
    for (NetActor* poPacket : apoServer)
        poPacket->m_fn_vSetLOD(static_cast<int>(_roState.range(0)));
    float fTime = 0.0f;
    std::size_t uiBytes = 0;
    Bench_fnVersusPeer(
        _roState,
        [&] {
            fTime += 0.1f;
            for (std::size_t i = 0; i < apoServer.size(); ++i)
            {
                apoServer[i]->m_fn_vWrite(fTime);
                const int iLength = apoServer[i]->m_fn_iBuildWireForm();
                apoClient[i]->m_fn_vRead(apoServer[i]->m_fn_pucGetWireForm(), iLength);
                uiBytes += static_cast<std::size_t>(iLength);
            }
        },
        [&] {
            for (NetActor* poPacket : apoServer)
            {
                // The wire form is built again, without a new write, so that build is part of the
                // work on both sides of the comparison.
                const int iLength = poPacket->m_fn_iBuildWireForm();
                oManager.m_fn_vAppendToCompressionBuffer(poPacket->m_fn_pucGetWireForm(), iLength);
                oManager.m_fn_vCompress();
                benchmark::DoNotOptimize(oManager.m_fn_iGetCompressionLength());
            }
        });
    _roState.SetItemsProcessed(_roState.iterations() * 4);
    _roState.SetBytesProcessed(static_cast<std::int64_t>(uiBytes));
    benchmark::DoNotOptimize(poClient->m_aoActors[0].m_fPosition);
}
// With manual time the library reports what SetIterationTime is given, which this body leaves to
// Bench_fnVersusPeer.
BENCHMARK(BM_PacketsWriteReadVersusCompress)->Arg(eRacePacketLOD_Low)->Arg(eRacePacketLOD_High)->UseManualTime();

} // namespace
