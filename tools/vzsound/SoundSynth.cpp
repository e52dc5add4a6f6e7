// The sound synthesiser of vzsound: the reader of its descriptions and the mixing of notes.
#include "SoundSynth.h"

#include "ArtDescription.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// Turns the text of a description into checked sounds, then mixes each sound's notes into 16-bit
// samples. The parser attaches each note to the latest sound and stores every repeat as a note of
// its own, so the mixer knows nothing of repetition. The mixer relies on the parser's checks, such
// as lengths above zero and an attack and release that fit the note. Phase and noise state belong
// to one note at a time, so equal input gives equal samples.
struct SWave
{
    const char* m_szName;
    Vzsound_EWave m_eWave;
};

constexpr SWave g_aWaves[] = {
    {"sine", Vzsound_EWave::Sine},   {"square", Vzsound_EWave::Square}, {"triangle", Vzsound_EWave::Triangle},
    {"saw", Vzsound_EWave::Saw},     {"noise", Vzsound_EWave::Noise},
};

constexpr int g_aiRates[] = {22050, 44100, 48000};
// Bounds the notes that one line can add, since each repeat is stored separately.
constexpr int g_iRepeatMax = 1000;

// The whole word must be used up, so "1.5s" fails. from_chars accepts "nan" and "inf"; isfinite
// refuses them here, as a NaN would pass range checks written as "value < 0".
bool fnNumber(std::string_view _oText, double* _pdValue)
{
    const auto oResult = std::from_chars(_oText.data(), _oText.data() + _oText.size(), *_pdValue);
    return oResult.ec == std::errc() && oResult.ptr == _oText.data() + _oText.size() && std::isfinite(*_pdValue);
}

// The wave at a phase counted in turns (0 to 1), starting at 0 so that a note starts silent.
double fnWave(Vzsound_EWave _eWave, double _dTurn, std::uint32_t* _puiNoise)
{
    switch (_eWave)
    {
    case Vzsound_EWave::Sine:
        return std::sin(2.0 * std::numbers::pi * _dTurn);
    case Vzsound_EWave::Square:
        return _dTurn < 0.5 ? 1.0 : -1.0;
    case Vzsound_EWave::Triangle:
        // Three straight pieces that meet: a turn of 0.25 gives 1, 0.5 gives 0, 0.75 gives -1, and
        // the end comes back to 0.
        return _dTurn < 0.25 ? 4.0 * _dTurn : _dTurn < 0.75 ? 2.0 - 4.0 * _dTurn : 4.0 * _dTurn - 4.0;
    case Vzsound_EWave::Saw:
        // The drop lies in mid-turn, where 0.5 gives -1, so that the turn itself begins and ends
        // at 0.
        return _dTurn < 0.5 ? 2.0 * _dTurn : 2.0 * _dTurn - 2.0;
    case Vzsound_EWave::Noise:
        // The project's linear congruential sequence, from the note's own seed.
        *_puiNoise = *_puiNoise * 214013u + 2531011u;
        // The 15 bits kept give 0 to 32767, which the division and subtraction spread over -1 to
        // 1. The phase is not used, so a noise note's pitches do not change its sound.
        return static_cast<double>((*_puiNoise >> 16) & 0x7FFF) / 16383.5 - 1.0;
    }
    return 0.0;
}

} // namespace

bool Vzsound_fnParseDescription(std::string_view _oText, const std::string& _strFile, Vzsound_SDescription* _poDescription,
                                std::string* _pstrError)
{
    *_poDescription = {};
    int iLine = 0;
    // Captures the line counter by reference, so the message names the line being read when it is
    // called. It returns false so that a check can return its result directly.
    auto fnFail = [&](const std::string& _strWhat) {
        *_pstrError = _strFile + ":" + std::to_string(iLine) + ": " + _strWhat;
        return false;
    };
    for (const std::string_view oLine : Vzart_fnSplitLines(_oText))
    {
        const std::vector<std::string_view> vecWords = Vzart_fnSplitWords(oLine);
        // Counted before blank lines and comments are skipped, so that errors give the file's own
        // line numbers.
        ++iLine;
        if (vecWords.empty() || vecWords[0].front() == '#')
            continue;
        if (vecWords[0] == "rate")
        {
            int iRate = 0;
            if (vecWords.size() != 2 || !Vzart_fnParseInt(vecWords[1], &iRate) ||
                std::find(std::begin(g_aiRates), std::end(g_aiRates), iRate) == std::end(g_aiRates))
                return fnFail("the line is 'rate <22050|44100|48000>'");
            if (!_poDescription->m_vecSounds.empty())
                return fnFail("the rate comes before the first sound");
            // A rate line may be repeated before the first sound; the last one counts.
            _poDescription->m_iRate = iRate;
            continue;
        }
        if (vecWords[0] == "sound")
        {
            Vzsound_SSound oSound;
            oSound.m_iLine = iLine;
            if (vecWords.size() != 3 || !fnNumber(vecWords[2], &oSound.m_dLength))
                return fnFail("the line is 'sound <name.ogg> <seconds>'");
            oSound.m_strName = std::string(vecWords[1]);
            const std::string& strName = oSound.m_strName;
            // A bare ".ogg" fails the size test, which also keeps size() - 4 from wrapping.
            // Main.cpp joins the name to the output folder, so separators and a leading dot are
            // refused.
            if (strName.size() <= 4 || strName.compare(strName.size() - 4, 4, ".ogg") != 0 || strName.front() == '.' ||
                strName.find('/') != std::string::npos || strName.find('\\') != std::string::npos)
                return fnFail("'" + strName + "' is no plain sound name ending in \".ogg\"");
            if (oSound.m_dLength <= 0 || oSound.m_dLength > VZSOUND_LENGTH_MAX)
                return fnFail("a sound lasts more than 0 and at most 600 seconds");
            for (const Vzsound_SSound& roOther : _poDescription->m_vecSounds)
                if (roOther.m_strName == strName)
                    return fnFail("sound '" + strName + "' is already made on line " + std::to_string(roOther.m_iLine));
            _poDescription->m_vecSounds.push_back(std::move(oSound));
            continue;
        }
        if (vecWords[0] != "note")
            return fnFail("no statement named '" + std::string(vecWords[0]) + "'");
        if (_poDescription->m_vecSounds.empty())
            return fnFail("'note' before any sound line");
        // The statement and its eight values make nine words; "every <seconds> <times>" brings
        // them to twelve.
        if (vecWords.size() != 9 && vecWords.size() != 12)
            return fnFail("the line is 'note <start> <length> <from Hz> <to Hz> <amplitude> <wave> <attack> <release> "
                          "[every <seconds> <times>]'");
        Vzsound_SNote oNote;
        oNote.m_iLine = iLine;
        // The pointers stand in the order of words 1 to 5 on the line; the two orders must change
        // together.
        double* apdValues[] = {&oNote.m_dStart, &oNote.m_dLength, &oNote.m_dFrom, &oNote.m_dTo, &oNote.m_dAmplitude};
        for (std::size_t i = 0; i < 5; ++i)
            if (!fnNumber(vecWords[i + 1], apdValues[i]))
                return fnFail("'" + std::string(vecWords[i + 1]) + "' is no number");
        const auto itWave = std::find_if(std::begin(g_aWaves), std::end(g_aWaves),
                                         [&](const SWave& _roWave) { return vecWords[6] == _roWave.m_szName; });
        if (itWave == std::end(g_aWaves))
            return fnFail("no wave named '" + std::string(vecWords[6]) + "'");
        oNote.m_eWave = itWave->m_eWave;
        if (!fnNumber(vecWords[7], &oNote.m_dAttack) || !fnNumber(vecWords[8], &oNote.m_dRelease))
            return fnFail("an attack and a release are numbers of seconds");
        // The mixer divides by the length, hence a length above zero. Attack and release may meet
        // but not overlap: 0.25 and 0.75 just fit a length of 1.
        if (oNote.m_dStart < 0 || oNote.m_dLength <= 0 || oNote.m_dFrom <= 0 || oNote.m_dTo <= 0 || oNote.m_dAmplitude < 0 ||
            oNote.m_dAmplitude > 1 || oNote.m_dAttack < 0 || oNote.m_dRelease < 0 ||
            oNote.m_dAttack + oNote.m_dRelease > oNote.m_dLength)
            return fnFail("a note has a start from 0, a length, pitches above 0, an amplitude of 0 to 1, and an attack and "
                          "a release within its length");
        double dEvery = 0;
        int iTimes = 1;
        if (vecWords.size() == 12 && (vecWords[9] != "every" || !fnNumber(vecWords[10], &dEvery) || dEvery <= 0 ||
                                      !Vzart_fnParseInt(vecWords[11], &iTimes) || iTimes < 1 || iTimes > g_iRepeatMax))
            return fnFail("a note repeats 'every <seconds> <times>' (1 to 1000 times)");
        Vzsound_SSound& roSound = _poDescription->m_vecSounds.back();
        // Without "every" this runs once with a step of 0. A start of 0.5 with "every 0.25 3"
        // gives notes at 0.5, 0.75 and 1.
        for (int i = 0; i < iTimes; ++i)
        {
            Vzsound_SNote oCopy = oNote;
            oCopy.m_dStart += i * dEvery;
            // The allowance absorbs rounding: in doubles 0.1 + 0.2 comes out slightly above 0.3,
            // and the note would be refused in a sound of 0.3 seconds.
            if (oCopy.m_dStart + oCopy.m_dLength > roSound.m_dLength + 1e-9)
                return fnFail("the note runs past the end of '" + roSound.m_strName + "'");
            roSound.m_vecNotes.push_back(oCopy);
        }
    }
    return true;
}

Plat_SSoundPcm Vzsound_fnSynthesise(const Vzsound_SSound& _roSound, int _iRate)
{
    const auto uiFrames = static_cast<std::size_t>(std::llround(_roSound.m_dLength * _iRate));
    // Notes add up in doubles and are clipped only at the end, so a passing sum of 1.5 can still
    // be brought down by a later note.
    std::vector<double> vecMix(uiFrames, 0.0);
    for (std::size_t uiNote = 0; uiNote < _roSound.m_vecNotes.size(); ++uiNote)
    {
        const Vzsound_SNote& roNote = _roSound.m_vecNotes[uiNote];
        const auto uiFirst = static_cast<std::size_t>(std::llround(roNote.m_dStart * _iRate));
        const auto uiCount = static_cast<std::size_t>(std::llround(roNote.m_dLength * _iRate));
        double dTurn = 0.0;
        // The note's index makes repeats of one line differ in their noise. The line number is
        // part of the seed too, so moving a noise note in the description changes its samples.
        std::uint32_t uiNoise = static_cast<std::uint32_t>(roNote.m_iLine) * 7919u + static_cast<std::uint32_t>(uiNote);
        // Start and length are rounded separately, so a note that ends with the sound could reach
        // a frame past it; the second test stops that write.
        for (std::size_t i = 0; i < uiCount && uiFirst + i < uiFrames; ++i)
        {
            const double dTime = static_cast<double>(i) / _iRate;
            const double dLeft = roNote.m_dLength - dTime;
            double dEnvelope = 1.0;
            if (roNote.m_dAttack > 0 && dTime < roNote.m_dAttack)
                dEnvelope = dTime / roNote.m_dAttack;
            // The lower ramp wins where both apply. With a release of 0.2 s, a frame 0.05 s before
            // the end is scaled by 0.25.
            if (roNote.m_dRelease > 0 && dLeft < roNote.m_dRelease)
                dEnvelope = std::min(dEnvelope, dLeft / roNote.m_dRelease);
            vecMix[uiFirst + i] += roNote.m_dAmplitude * dEnvelope * fnWave(roNote.m_eWave, dTurn, &uiNoise);
            const double dPitch = roNote.m_dFrom + (roNote.m_dTo - roNote.m_dFrom) * (dTime / roNote.m_dLength);
            // The phase is summed frame by frame, so a gliding pitch bends without jumps. Dropping
            // whole turns keeps it in the range fnWave expects.
            dTurn += dPitch / _iRate;
            dTurn -= std::floor(dTurn);
        }
    }
    Plat_SSoundPcm oPcm;
    oPcm.m_iRate = _iRate;
    oPcm.m_iChannels = 1;
    oPcm.m_asSamples.reserve(uiFrames);
    // Scaling by 32767 keeps both ends within 16 bits: 1 gives 32767 and -1 gives -32767.
    for (const double dValue : vecMix)
        oPcm.m_asSamples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(dValue, -1.0, 1.0) * 32767.0)));
    return oPcm;
}
