// Block compression: decoding and our encoder.
#include "picture/DxtCodec.h"

#include "platform/Endian.h"

#include <algorithm>
#include <cmath>

namespace {

// A 5:6:5 colour as 8-bit channels (red, green, blue).
void fnExpand565(std::uint16_t _uiColor, int _aiRgb[3])
{
    // The top bits are repeated in the freed low bits, so both ends of the range are exact: 0
    // stays 0, 31 becomes 255, and 16 becomes 128 | 4 = 132.
    const int iR = (_uiColor >> 11) & 0x1F;
    const int iG = (_uiColor >> 5) & 0x3F;
    const int iB = _uiColor & 0x1F;
    _aiRgb[0] = (iR << 3) | (iR >> 2);
    _aiRgb[1] = (iG << 2) | (iG >> 4);
    _aiRgb[2] = (iB << 3) | (iB >> 2);
}

// Rounds each channel to the nearest step, so a colour produced by fnExpand565 packs back to the
// same bits: 132 * 31 / 255 = 16.05 gives 16 again. Values outside 0 to 255 are clamped first.
std::uint16_t fnPack565(const float _afRgb[3])
{
    auto fnQuantize = [](float _fValue, int _iMax) {
        const int iValue = static_cast<int>(std::lround(std::clamp(_fValue, 0.0f, 255.0f) * static_cast<float>(_iMax) / 255.0f));
        return static_cast<std::uint16_t>(std::clamp(iValue, 0, _iMax));
    };
    return static_cast<std::uint16_t>((fnQuantize(_afRgb[0], 31) << 11) | (fnQuantize(_afRgb[1], 63) << 5) |
                                      fnQuantize(_afRgb[2], 31));
}

// The four colours of a colour block and their alphas. The three-colour form (first colour not
// above the second, DXT1 only) has the midpoint as third colour and transparent black as fourth.
void fnColorPalette(std::uint16_t _uiC0, std::uint16_t _uiC1, bool _bAllowThreeColors, int _aaiRgb[4][3], int _aiAlpha[4])
{
    fnExpand565(_uiC0, _aaiRgb[0]);
    fnExpand565(_uiC1, _aaiRgb[1]);
    for (int i = 0; i < 4; ++i)
        _aiAlpha[i] = 255;
    // The order of the two packed colours is itself the mode switch, so whoever writes a block
    // must order them on purpose. With _bAllowThreeColors false the order has no effect.
    if (_uiC0 > _uiC1 || !_bAllowThreeColors)
        for (int c = 0; c < 3; ++c)
        {
            // The added 1 rounds the third to the nearest integer: channels 10 and 0 give 21 / 3 =
            // 7 here and 11 / 3 = 3 for the fourth colour.
            _aaiRgb[2][c] = (2 * _aaiRgb[0][c] + _aaiRgb[1][c] + 1) / 3;
            _aaiRgb[3][c] = (_aaiRgb[0][c] + 2 * _aaiRgb[1][c] + 1) / 3;
        }
    else
    {
        for (int c = 0; c < 3; ++c)
        {
            _aaiRgb[2][c] = (_aaiRgb[0][c] + _aaiRgb[1][c]) / 2;
            _aaiRgb[3][c] = 0;
        }
        _aiAlpha[3] = 0;
    }
}

// Pixel 0 has the lowest two bits of the index word and pixel 15 the highest. Every palette entry
// but the transparent one brings alpha 255, which the DXT3 and DXT5 path replaces afterwards.
void fnDecodeColorBlock(const std::uint8_t* _pui8Block, bool _bAllowThreeColors, std::uint32_t _auiOut[16])
{
    int aaiRgb[4][3];
    int aiAlpha[4];
    fnColorPalette(Plat_fnReadU16(_pui8Block), Plat_fnReadU16(_pui8Block + 2), _bAllowThreeColors, aaiRgb, aiAlpha);
    const std::uint32_t uiIndices = Plat_fnReadU32(_pui8Block + 4);
    for (int i = 0; i < 16; ++i)
    {
        const std::uint32_t uiIndex = (uiIndices >> (2 * i)) & 3u;
        _auiOut[i] = (static_cast<std::uint32_t>(aiAlpha[uiIndex]) << 24) |
                     (static_cast<std::uint32_t>(aaiRgb[uiIndex][0]) << 16) |
                     (static_cast<std::uint32_t>(aaiRgb[uiIndex][1]) << 8) | static_cast<std::uint32_t>(aaiRgb[uiIndex][2]);
    }
}

// As with the colours, the order of the two ends picks the form: first above second gives six
// steps between them, otherwise four steps plus fixed 0 and 255. Ends 255 and 0 give 255, 0, 219,
// 182, 146, 109, 73, 36.
void fnAlphaTable(int _iA0, int _iA1, int _aiTable[8])
{
    _aiTable[0] = _iA0;
    _aiTable[1] = _iA1;
    if (_iA0 > _iA1)
        for (int i = 1; i < 7; ++i)
            _aiTable[i + 1] = ((7 - i) * _iA0 + i * _iA1 + 3) / 7;
    else
    {
        // Ends 0 and 255 come here and give steps 51, 102, 153 and 204, with the fixed values in
        // the last two entries.
        for (int i = 1; i < 5; ++i)
            _aiTable[i + 1] = ((5 - i) * _iA0 + i * _iA1 + 2) / 5;
        _aiTable[6] = 0;
        _aiTable[7] = 255;
    }
}

void fnDecodeAlphaBlock(const std::uint8_t* _pui8Block, std::uint32_t _auiAlpha[16])
{
    int aiTable[8];
    fnAlphaTable(_pui8Block[0], _pui8Block[1], aiTable);
    // The 3-bit indices cross byte borders (pixel 2 uses bits 6 to 8), so the six bytes are joined
    // into one 48-bit number, lowest byte first, before any is taken out.
    std::uint64_t uiBits = 0;
    for (int i = 0; i < 6; ++i)
        uiBits |= static_cast<std::uint64_t>(_pui8Block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        _auiAlpha[i] = static_cast<std::uint32_t>(aiTable[(uiBits >> (3 * i)) & 7u]);
}

// The shift selects the channel of a 0xAARRGGBB pixel: 24 alpha, 16 red, 8 green, 0 blue. Loops
// over c use 16 - 8 * c to go through red, green and blue.
int fnChannel(std::uint32_t _uiPixel, int _iShift)
{
    return static_cast<int>((_uiPixel >> _iShift) & 0xFFu);
}

// Squared distance with alpha left out. It is at most 3 * 255 * 255 = 195075, so the sum over 16
// pixels fits easily in an int.
int fnDistance(const int _aiRgb[3], std::uint32_t _uiPixel)
{
    const int iR = _aiRgb[0] - fnChannel(_uiPixel, 16);
    const int iG = _aiRgb[1] - fnChannel(_uiPixel, 8);
    const int iB = _aiRgb[2] - fnChannel(_uiPixel, 0);
    return iR * iR + iG * iG + iB * iB;
}

// The block's two extreme colours along the principal axis of its colours (those marked used).
void fnFitEndpoints(const std::uint32_t _auiPixels[16], const bool _abUsed[16], float _afLow[3], float _afHigh[3])
{
    float afMean[3] = {0, 0, 0};
    int iCount = 0;
    for (int i = 0; i < 16; ++i)
        if (_abUsed[i])
        {
            for (int c = 0; c < 3; ++c)
                afMean[c] += static_cast<float>(fnChannel(_auiPixels[i], 16 - 8 * c));
            ++iCount;
        }
    // A block without used pixels would divide by zero here; the divisor 1 leaves the mean at 0.
    for (int c = 0; c < 3; ++c)
        afMean[c] /= static_cast<float>(std::max(iCount, 1));
    // The sums are not divided by the pixel count, because only the direction of the axis is
    // wanted and a common factor does not change it.
    float aafCov[3][3] = {};
    for (int i = 0; i < 16; ++i)
        if (_abUsed[i])
        {
            float afD[3];
            for (int c = 0; c < 3; ++c)
                afD[c] = static_cast<float>(fnChannel(_auiPixels[i], 16 - 8 * c)) - afMean[c];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    aafCov[r][c] += afD[r] * afD[c];
        }
    // Power iteration from the column of the largest variance (never orthogonal to the axis).
    int iStart = 0;
    for (int c = 1; c < 3; ++c)
        if (aafCov[c][c] > aafCov[iStart][iStart])
            iStart = c;
    float afAxis[3] = {aafCov[0][iStart], aafCov[1][iStart], aafCov[2][iStart]};
    // Each multiplication turns the vector further towards the axis of greatest spread; scaling it
    // to length 1 keeps the values from growing from step to step. A block of one colour has an
    // all-zero matrix and leaves at once, with a zero axis.
    for (int iStep = 0; iStep < 8; ++iStep)
    {
        float afNext[3];
        for (int r = 0; r < 3; ++r)
            afNext[r] = aafCov[r][0] * afAxis[0] + aafCov[r][1] * afAxis[1] + aafCov[r][2] * afAxis[2];
        const float fLength = std::sqrt(afNext[0] * afNext[0] + afNext[1] * afNext[1] + afNext[2] * afNext[2]);
        if (fLength <= 1e-6f)
            break;
        for (int c = 0; c < 3; ++c)
            afAxis[c] = afNext[c] / fLength;
    }
    float fMin = 0.0f;
    float fMax = 0.0f;
    bool bFirst = true;
    // The ends are actual pixel colours, not points on the axis. With a zero axis every projection
    // is 0, so the first used pixel becomes both ends.
    for (int i = 0; i < 16; ++i)
        if (_abUsed[i])
        {
            float fAlong = 0.0f;
            for (int c = 0; c < 3; ++c)
                fAlong += (static_cast<float>(fnChannel(_auiPixels[i], 16 - 8 * c)) - afMean[c]) * afAxis[c];
            if (bFirst || fAlong < fMin)
            {
                fMin = fAlong;
                for (int c = 0; c < 3; ++c)
                    _afLow[c] = static_cast<float>(fnChannel(_auiPixels[i], 16 - 8 * c));
            }
            if (bFirst || fAlong > fMax)
            {
                fMax = fAlong;
                for (int c = 0; c < 3; ++c)
                    _afHigh[c] = static_cast<float>(fnChannel(_auiPixels[i], 16 - 8 * c));
            }
            bFirst = false;
        }
    // With no used pixel the ends would stay unset, and the caller packs them regardless, so both
    // become black.
    if (bFirst)
        for (int c = 0; c < 3; ++c)
            _afLow[c] = _afHigh[c] = 0.0f;
}

// Encodes the colour block with endpoints near the two given colours; answers the squared error
// of the pixels used.
int fnEncodeColorsBetween(const std::uint32_t _auiPixels[16], const bool _abUsed[16], bool _bTransparent, bool _bDxt1,
                          const float _afLow[3], const float _afHigh[3], std::uint8_t* _pui8Block)
{
    std::uint16_t uiC0 = fnPack565(_afHigh);
    std::uint16_t uiC1 = fnPack565(_afLow);
    // Four colours need the first above the second; three (with transparency) the reverse.
    if (_bTransparent ? uiC0 > uiC1 : uiC0 < uiC1)
        std::swap(uiC0, uiC1);
    // The palette is built from the packed colours with the decoder's own function, so the errors
    // below are measured against what decoding will really give, rounding included.
    int aaiRgb[4][3];
    int aiAlpha[4];
    fnColorPalette(uiC0, uiC1, _bDxt1, aaiRgb, aiAlpha);
    // Equal endpoints: every opaque pixel takes the first (in DXT1 that is the three-colour form).
    const int iChoices = uiC0 == uiC1 ? 1 : (_bTransparent ? 3 : 4);
    std::uint32_t uiIndices = 0;
    int iError = 0;
    for (int i = 0; i < 16; ++i)
    {
        // Unused pixels occur only in DXT1 blocks with transparency, where index 3 is transparent
        // black. They add nothing to the error. Used pixels of such a block are offered indices 0
        // to 2 only, or an opaque dark pixel could turn transparent.
        std::uint32_t uiBest = 0;
        if (!_abUsed[i])
            uiBest = 3;
        else
        {
            int iBest = fnDistance(aaiRgb[0], _auiPixels[i]);
            for (int j = 1; j < iChoices; ++j)
            {
                const int iDistance = fnDistance(aaiRgb[j], _auiPixels[i]);
                // The strict comparison keeps the lowest index on a tie.
                if (iDistance < iBest)
                {
                    iBest = iDistance;
                    uiBest = static_cast<std::uint32_t>(j);
                }
            }
            iError += iBest;
        }
        uiIndices |= uiBest << (2 * i);
    }
    Plat_fnWriteU16(_pui8Block, uiC0);
    Plat_fnWriteU16(_pui8Block + 2, uiC1);
    Plat_fnWriteU32(_pui8Block + 4, uiIndices);
    return iError;
}

// The endpoints that fit the block's colours best in the least-squares sense for the indices
// its encoding chose (false when the indices leave them undetermined).
bool fnRefitEndpoints(const std::uint32_t _auiPixels[16], const bool _abUsed[16], bool _bThreeColors, const std::uint8_t* _pui8Block,
                      float _afLow[3], float _afHigh[3])
{
    // The share of the first colour in each palette entry, in the index order of fnColorPalette;
    // the second colour has the rest. The last three-colour weight is never used, since index 3
    // there belongs to skipped pixels.
    static const float s_afFourWeights[4] = {1.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    static const float s_afThreeWeights[4] = {1.0f, 0.0f, 0.5f, 0.0f};
    const float* pfWeights = _bThreeColors ? s_afThreeWeights : s_afFourWeights;
    const std::uint32_t uiIndices = Plat_fnReadU32(_pui8Block + 4);
    // Sums of the normal equations for minimising (a * first + b * second - pixel) squared over
    // the used pixels. One pixel at index 0 and one at index 1 give fAA = fBB = 1 and fAB = 0, so
    // the solution is those two pixels themselves.
    float fAA = 0, fAB = 0, fBB = 0;
    float afAX[3] = {0, 0, 0};
    float afBX[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i)
    {
        if (!_abUsed[i])
            continue;
        const float fA = pfWeights[(uiIndices >> (2 * i)) & 3u];
        const float fB = 1.0f - fA;
        fAA += fA * fA;
        fAB += fA * fB;
        fBB += fB * fB;
        for (int c = 0; c < 3; ++c)
        {
            const float fX = static_cast<float>(fnChannel(_auiPixels[i], 16 - 8 * c));
            afAX[c] += fA * fX;
            afBX[c] += fB * fX;
        }
    }
    // Zero when all used pixels share one index, since one mixture cannot fix two colours. Blocks
    // with equal endpoints end here too, as their used pixels all have index 0.
    const float fDeterminant = fAA * fBB - fAB * fAB;
    if (std::fabs(fDeterminant) < 1e-6f)
        return false;
    // First colour (weight a) and second (weight b): the first is the high end.
    for (int c = 0; c < 3; ++c)
    {
        // The exact solution may lie outside the channel range, hence the clamp. In a block with
        // transparency the first colour can be the lower end; that does no harm, because
        // fnEncodeColorsBetween orders the pair again after packing.
        _afHigh[c] = std::clamp((afAX[c] * fBB - afBX[c] * fAB) / fDeterminant, 0.0f, 255.0f);
        _afLow[c] = std::clamp((afBX[c] * fAA - afAX[c] * fAB) / fDeterminant, 0.0f, 255.0f);
    }
    return true;
}

// Fits two ends to the pixels, encodes with them, then tries to improve the result. The eight
// bytes in _pui8Block always belong to iError, the smallest error so far, and their indices are
// the input of the next refit.
void fnEncodeColorBlock(const std::uint32_t _auiPixels[16], bool _bDxt1, std::uint8_t* _pui8Block)
{
    bool abUsed[16];
    bool bTransparent = false;
    for (int i = 0; i < 16; ++i)
    {
        // DXT1 has one bit's worth of alpha: 0x80 stays opaque, 0x7F becomes transparent. The
        // other forms store alpha apart, so there every pixel takes part in the colour fit, even a
        // fully transparent one.
        abUsed[i] = !_bDxt1 || (_auiPixels[i] >> 24) >= 128;
        bTransparent = bTransparent || !abUsed[i];
    }
    float afLow[3];
    float afHigh[3];
    fnFitEndpoints(_auiPixels, abUsed, afLow, afHigh);
    int iError = fnEncodeColorsBetween(_auiPixels, abUsed, bTransparent, _bDxt1, afLow, afHigh, _pui8Block);
    // Two rounds of refitting the endpoints to the indices chosen, each kept when it is better.
    for (int iRound = 0; iRound < 2 && iError > 0; ++iRound)
    {
        if (!fnRefitEndpoints(_auiPixels, abUsed, bTransparent, _pui8Block, afLow, afHigh))
            break;
        // The trial goes to a block of its own, so that a worse one leaves the kept bytes
        // untouched.
        std::uint8_t aui8Block[8];
        const int iRefitError = fnEncodeColorsBetween(_auiPixels, abUsed, bTransparent, _bDxt1, afLow, afHigh, aui8Block);
        // Another round after a rejected trial would refit the same indices and reach the same
        // result, so the loop ends.
        if (iRefitError >= iError)
            break;
        iError = iRefitError;
        std::copy(aui8Block, aui8Block + 8, _pui8Block);
    }
}

void fnEncodeExplicitAlpha(const std::uint32_t _auiPixels[16], std::uint8_t* _pui8Block)
{
    // The nibbles are merged in with OR, two to a byte, so the bytes must start at zero.
    for (int i = 0; i < 8; ++i)
        _pui8Block[i] = 0;
    for (int i = 0; i < 16; ++i)
    {
        // Rounds to the nearest of 16 steps: alpha 128 gives (1920 + 127) / 255 = 8, which decodes
        // to 8 * 17 = 136. Even pixels take the low nibble.
        const std::uint32_t uiAlpha = ((_auiPixels[i] >> 24) * 15u + 127u) / 255u;
        _pui8Block[i / 2] = static_cast<std::uint8_t>(_pui8Block[i / 2] | (uiAlpha << (4 * (i % 2))));
    }
}

// Stores the block's largest alpha first and the smallest second, which selects the table with six
// steps between them, then gives each pixel the nearest entry. With 255 and 0 as ends, alpha 128
// takes index 4 (146, off by 18) over index 5 (109, off by 19).
void fnEncodeInterpolatedAlpha(const std::uint32_t _auiPixels[16], std::uint8_t* _pui8Block)
{
    int iMin = 255;
    int iMax = 0;
    for (int i = 0; i < 16; ++i)
    {
        iMin = std::min(iMin, fnChannel(_auiPixels[i], 24));
        iMax = std::max(iMax, fnChannel(_auiPixels[i], 24));
    }
    int aiTable[8];
    fnAlphaTable(iMax, iMin, aiTable);
    std::uint64_t uiBits = 0;
    for (int i = 0; i < 16; ++i)
    {
        const int iAlpha = fnChannel(_auiPixels[i], 24);
        std::uint64_t uiBest = 0;
        // Equal ends select the other table form, but entry 0 is still exactly the block's alpha,
        // so all indices can stay 0.
        if (iMax != iMin)
            for (int j = 1; j < 8; ++j)
                if (std::abs(aiTable[j] - iAlpha) < std::abs(aiTable[uiBest] - iAlpha))
                    uiBest = static_cast<std::uint64_t>(j);
        uiBits |= uiBest << (3 * i);
    }
    _pui8Block[0] = static_cast<std::uint8_t>(iMax);
    _pui8Block[1] = static_cast<std::uint8_t>(iMin);
    for (int i = 0; i < 6; ++i)
        _pui8Block[2 + i] = static_cast<std::uint8_t>(uiBits >> (8 * i));
}

} // namespace

// The larger blocks hold 8 bytes of alpha followed by an 8-byte colour block; DXT1 has the colour
// block alone.
std::size_t Pic_fnDxtBlockSize(Pic_EDxt _eDxt)
{
    return _eDxt == Pic_EDxt::DXT1 ? 8 : 16;
}

std::size_t Pic_fnDxtLevelSize(Pic_EDxt _eDxt, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    // Partly covered blocks count in full: 5 x 5 pixels take 2 x 2 blocks, 32 bytes in DXT1, and a
    // 1 x 1 mip level still takes one block.
    const std::size_t uiBlocksWide = std::max<std::size_t>(1, (static_cast<std::size_t>(_uiWidth) + 3) / 4);
    const std::size_t uiBlocksHigh = std::max<std::size_t>(1, (static_cast<std::size_t>(_uiHeight) + 3) / 4);
    return uiBlocksWide * uiBlocksHigh * Pic_fnDxtBlockSize(_eDxt);
}

void Pic_fnDecodeDxtBlock(Pic_EDxt _eDxt, const std::uint8_t* _pui8Block, std::uint32_t _auiPixels[16])
{
    if (_eDxt == Pic_EDxt::DXT1)
    {
        fnDecodeColorBlock(_pui8Block, true, _auiPixels);
        return;
    }
    // The colour half comes second and is read in the four-colour form whatever the order of its
    // colours. It must be decoded first, because the loop at the end puts the alphas into the
    // pixels it wrote.
    fnDecodeColorBlock(_pui8Block + 8, false, _auiPixels);
    std::uint32_t auiAlpha[16];
    if (_eDxt == Pic_EDxt::DXT3)
        for (int i = 0; i < 16; ++i)
            auiAlpha[i] = ((_pui8Block[i / 2] >> (4 * (i % 2))) & 0xFu) * 17u;
    else
        fnDecodeAlphaBlock(_pui8Block, auiAlpha);
    for (int i = 0; i < 16; ++i)
        _auiPixels[i] = (_auiPixels[i] & 0x00FFFFFFu) | (auiAlpha[i] << 24);
}

void Pic_fnEncodeDxtBlock(Pic_EDxt _eDxt, const std::uint32_t _auiPixels[16], std::uint8_t* _pui8Block)
{
    if (_eDxt == Pic_EDxt::DXT1)
    {
        fnEncodeColorBlock(_auiPixels, true, _pui8Block);
        return;
    }
    if (_eDxt == Pic_EDxt::DXT3)
        fnEncodeExplicitAlpha(_auiPixels, _pui8Block);
    else
        fnEncodeInterpolatedAlpha(_auiPixels, _pui8Block);
    fnEncodeColorBlock(_auiPixels, false, _pui8Block + 8);
}

// Both sides must be at least 1, as the clamping below subtracts 1 from them. The pixels are rows
// of _uiWidth without padding, and the output needs room for Pic_fnDxtLevelSize bytes.
void Pic_fnEncodeDxt(Pic_EDxt _eDxt, const std::uint32_t* _puiPixels, std::uint32_t _uiWidth, std::uint32_t _uiHeight,
                     std::uint8_t* _pui8Blocks)
{
    const std::uint32_t uiBlocksWide = std::max(1u, (_uiWidth + 3) / 4);
    const std::uint32_t uiBlocksHigh = std::max(1u, (_uiHeight + 3) / 4);
    const std::size_t uiBlockSize = Pic_fnDxtBlockSize(_eDxt);
    for (std::uint32_t uiBy = 0; uiBy < uiBlocksHigh; ++uiBy)
        for (std::uint32_t uiBx = 0; uiBx < uiBlocksWide; ++uiBx)
        {
            std::uint32_t auiBlock[16];
            for (std::uint32_t i = 0; i < 16; ++i)
            {
                // Positions past the edge repeat the last column or row, so padding brings no
                // foreign colour into the endpoint fit. At width 5 the second block reads column 4
                // four times.
                const std::uint32_t uiX = std::min(uiBx * 4 + i % 4, _uiWidth - 1);
                const std::uint32_t uiY = std::min(uiBy * 4 + i / 4, _uiHeight - 1);
                auiBlock[i] = _puiPixels[static_cast<std::size_t>(uiY) * _uiWidth + uiX];
            }
            Pic_fnEncodeDxtBlock(_eDxt, auiBlock,
                                 _pui8Blocks + (static_cast<std::size_t>(uiBy) * uiBlocksWide + uiBx) * uiBlockSize);
        }
}

// The counterpart of Pic_fnEncodeDxt, with the same block order and the same buffer sizes. Rows
// come out in the order in which the blocks hold them; nothing is flipped here.
void Pic_fnDecodeDxt(Pic_EDxt _eDxt, const std::uint8_t* _pui8Blocks, std::uint32_t _uiWidth, std::uint32_t _uiHeight,
                     std::uint32_t* _puiPixels)
{
    const std::uint32_t uiBlocksWide = std::max(1u, (_uiWidth + 3) / 4);
    const std::uint32_t uiBlocksHigh = std::max(1u, (_uiHeight + 3) / 4);
    const std::size_t uiBlockSize = Pic_fnDxtBlockSize(_eDxt);
    for (std::uint32_t uiBy = 0; uiBy < uiBlocksHigh; ++uiBy)
        for (std::uint32_t uiBx = 0; uiBx < uiBlocksWide; ++uiBx)
        {
            std::uint32_t auiBlock[16];
            Pic_fnDecodeDxtBlock(_eDxt, _pui8Blocks + (static_cast<std::size_t>(uiBy) * uiBlocksWide + uiBx) * uiBlockSize,
                                 auiBlock);
            for (std::uint32_t i = 0; i < 16; ++i)
            {
                // Blocks at the right and lower edges may reach past the picture. Their surplus
                // pixels are dropped, as writing them would spill into the next row or beyond the
                // buffer.
                const std::uint32_t uiX = uiBx * 4 + i % 4;
                const std::uint32_t uiY = uiBy * 4 + i / 4;
                if (uiX < _uiWidth && uiY < _uiHeight)
                    _puiPixels[static_cast<std::size_t>(uiY) * _uiWidth + uiX] = auiBlock[i];
            }
        }
}
