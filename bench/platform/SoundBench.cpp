// The sound output's costs: decoding 60 s of Ogg Vorbis and of MP3, each against reading the
// same PCM from a WAV image; and one frame's Update (1/60 s) with 64 channels playing samples and
// 4 playing streams, on the output that renders into memory (its mix of the frame included)
// against the silent one.
#include "devices/audio/SoundDecoder.h"
#include "devices/audio/SoundMode.h"
#include "devices/audio/null/SoundMixerNull.h"
#include "devices/audio/real/SoundMixerDevice.h"
#include "devices/audio/testkit/SoundTestkit.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Each benchmark here times one piece of sound work against a cheaper peer through
// Bench_fnVersusPeer. The decode pair encodes the same synthetic minute to a compressed image and
// a WAV image, then reads both to the end with the same loop. The frame benchmark loads two
// outputs identically, so the difference in time comes from the outputs and not from what they
// play. Inputs are built before the timed lambdas run, and a counter beside each timing shows how
// much work was really done.
constexpr int BENCH_SOUND_RATE = 44100;

// One minute of stereo music stand-in: a sweep across the audible range.
const Plat_SSoundPcm& fnMinute()
{
    // Static, so the sweep is synthesised once, on first use, and every image is encoded from the
    // same samples.
    static const Plat_SSoundPcm s_oPcm = SoundTestkit_fnSweep(100.0, 8000.0, 60.0, BENCH_SOUND_RATE, 2);
    return s_oPcm;
}

Plat_tdSoundImage fnImage(std::vector<std::uint8_t> _auiData)
{
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(_auiData));
}

// Decodes the whole image; the frames read.
std::int64_t fnDecodeAll(const Plat_tdSoundImage& _poImage)
{
    // An image that does not open leaves no decoder, so the loop is skipped and the result is 0
    // frames.
    int iError = 0;
    std::unique_ptr<Plat_CSoundDecoder> poDecoder = Plat_fnOpenSoundDecoder(_poImage, "bench", &iError);
    // Reads are counted in frames, and a stereo frame takes two values, hence 16384 * 2. Being
    // static, the block is allocated only on the first call and not in each timed decode.
    static std::vector<std::int16_t> s_asBlock(16384 * 2);
    std::int64_t iFrames = 0;
    // Zero or a negative result ends the loop. A minute is 60 * 44100 = 2646000 frames, so 162
    // reads if each one but the last fills the block.
    for (int iRead; poDecoder && (iRead = poDecoder->m_fn_iRead(s_asBlock.data(), 16384)) > 0;)
        iFrames += iRead;
    benchmark::DoNotOptimize(s_asBlock.data());
    return iFrames;
}

void fnDecodeVersusWav(benchmark::State& _roState, const Plat_tdSoundImage& _poImage)
{
    static const Plat_tdSoundImage s_poWav = fnImage(SoundTestkit_fnWav(fnMinute()));
    std::int64_t iFrames = 0;
    Bench_fnVersusPeer(
        _roState, [&] { iFrames = fnDecodeAll(_poImage); }, [&] { benchmark::DoNotOptimize(fnDecodeAll(s_poWav)); });
    // Frames of the last compressed decode. A 0 here means the image did not open, and the timing
    // then says nothing about decoding.
    _roState.counters["frames"] = static_cast<double>(iFrames);
}

void BM_OggVorbisDecodeVersusWav(benchmark::State& _roState)
{
    static const Plat_tdSoundImage s_poOgg = fnImage(SoundTestkit_fnOggVorbis({fnMinute()}));
    fnDecodeVersusWav(_roState, s_poOgg);
}
// With manual time the library uses the durations reported to it for each iteration, not its own
// clock around the loop.
BENCHMARK(BM_OggVorbisDecodeVersusWav)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Mp3DecodeVersusWav(benchmark::State& _roState)
{
    static const Plat_tdSoundImage s_poMp3 = fnImage(SoundTestkit_fnMp3(fnMinute()));
    fnDecodeVersusWav(_roState, s_poMp3);
}
BENCHMARK(BM_Mp3DecodeVersusWav)->UseManualTime()->Unit(benchmark::kMillisecond);

// An output with 64 looping samples placed around the listener and 4 looping streams.
struct SBusyOutput
{
    explicit SBusyOutput(std::unique_ptr<Plat_CSoundOutput> _poOutput) : m_poOutput(std::move(_poOutput))
    {
        // 68 is the 64 samples plus the 4 streams started below; the frame benchmark counts over
        // the same number.
        m_poOutput->m_fn_bInit(0, BENCH_SOUND_RATE, 68, 200);
        m_auiEffect = SoundTestkit_fnWav(SoundTestkit_fnTone(330.0, 1.0, BENCH_SOUND_RATE, 1));
        m_auiMusic = SoundTestkit_fnOggVorbis({SoundTestkit_fnSweep(200.0, 2000.0, 10.0, BENCH_SOUND_RATE, 2)});
        Plat_CSoundSample* poSample = m_poOutput->m_fn_poSampleLoad(
            reinterpret_cast<const char*>(m_auiEffect.data()), PLAT_SOUND_MEMORY | PLAT_SOUND_LOOP_NORMAL | PLAT_SOUND_MONO,
            0, static_cast<int>(m_auiEffect.size()));
        for (int i = 0; i < 64; ++i)
        {
            const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false);
            // An 8 by 8 grid one unit apart, from (-4, 0, -4) for i = 0 to (3, 0, 3) for i = 63; i
            // = 36 lands on the origin.
            const float afPosition[3] = {static_cast<float>(i % 8) - 4.0f, 0.0f, static_cast<float>(i / 8) - 4.0f};
            m_poOutput->m_fn_b3DSetAttributes(iChannel, afPosition, nullptr);
        }
        for (int i = 0; i < 4; ++i)
        {
            Plat_CSoundStream* poStream = m_poOutput->m_fn_poStreamOpen(
                reinterpret_cast<const char*>(m_auiMusic.data()), PLAT_SOUND_MEMORY | PLAT_SOUND_LOOP_NORMAL | PLAT_SOUND_2D,
                0, static_cast<int>(m_auiMusic.size()));
            m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
        }
    }

    std::unique_ptr<Plat_CSoundOutput> m_poOutput;
    std::vector<std::uint8_t> m_auiEffect;
    std::vector<std::uint8_t> m_auiMusic;
};

void BM_SoundFrameLoopbackVersusNull(benchmark::State& _roState)
{
    SBusyOutput oLoopback(Plat_fnNewLoopbackSoundOutput());
    SBusyOutput oNull(Plat_fnNewNullSoundOutput());
    // 44100 / 60 divides evenly to 735 frames, matching the 1/60 s passed to the update; the
    // stereo mix buffer holds 1470 values.
    constexpr int iFrameSamples = BENCH_SOUND_RATE / 60;
    std::vector<std::int16_t> asMix(2 * iFrameSamples);
    Bench_fnVersusPeer(
        _roState,
        [&] {
            oLoopback.m_poOutput->m_fn_bRender(asMix.data(), iFrameSamples);
            oLoopback.m_poOutput->m_fn_vUpdate(1.0f / 60.0f);
        },
        [&] { oNull.m_poOutput->m_fn_vUpdate(1.0f / 60.0f); });
    // Counted after the timed frames: 68 means that all the looping sounds were still playing, and
    // less means the frames carried a lighter load than intended.
    _roState.counters["playing"] = 0.0;
    for (int i = 0; i < 68; ++i)
        _roState.counters["playing"] += oLoopback.m_poOutput->m_fn_bIsPlaying(i) ? 1.0 : 0.0;
}
BENCHMARK(BM_SoundFrameLoopbackVersusNull)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
