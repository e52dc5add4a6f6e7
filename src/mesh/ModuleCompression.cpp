// The packed wedges of modules, and the prelight and normal removal that come before packing.
//
// A packed record holds, from bit 0 upwards: X, Y and Z on Nx bits each (fixed point relative to
// an integer origin, Nx = integer bits + fractional precision), U and V on Nu bits each, then the
// colour: red alone when every wedge was grey, else red, green and blue, and alpha when some
// wedge was not opaque, Nc bits each. A record takes whole bytes; records follow each other in
// storage order (set by set, element by element, wedge by wedge). A field starting at bit b lies
// in the little-endian 32-bit word at byte b / 8 of its record, from bit b % 8 up: fields are at
// most 24 bits wide, so one word always holds one, and the store's spare bytes let the last
// word be read.
#include "mesh/Module.h"

#include "mesh/Light.h"
#include "mesh/Scene.h"
#include "mesh/WedgeFormat.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// The byte sizes RemoveNormals moves for each component of a wedge. They must agree with the
// offsets and sizes that the WedgeFormat.h functions give for the same components.
constexpr int g_iPositionBytes = 12;
constexpr int g_iColorBytes = 4;
constexpr int g_iUVBytes = 8;
// Colour bytes in a wedge's memory order.
constexpr int g_iBlue = 0;
constexpr int g_iGreen = 1;
constexpr int g_iRed = 2;
constexpr int g_iAlpha = 3;
// Kept equal to the widest packed field, so that a colour channel at any bit offset still lies
// within one 32-bit word.
constexpr int g_iMaxColorBits = 24;

// Keeps a null name away from the %s of the report texts.
const char* fnNameOf(const char* _szName)
{
    return _szName != nullptr ? _szName : "";
}

// The widths 0 and 32 are handled apart: a field of no bits masks to nothing, and shifting a
// 32-bit value by 32 is undefined in C++. For a width of 4 the mask is 15.
std::uint32_t fnMask(int _iWidth)
{
    return _iWidth <= 0 ? 0u : (_iWidth >= 32 ? ~0u : (1u << _iWidth) - 1u);
}

// The little-endian word at _pAt.
std::uint32_t fnLoadWord(const std::uint8_t* _pAt)
{
    // Copied bytewise because a field's word may begin at any byte address, where a direct 32-bit
    // read could be misaligned. Four bytes are read whatever the field's width, so the caller must
    // have four readable bytes here.
    std::uint32_t uiWord;
    std::memcpy(&uiWord, _pAt, sizeof(uiWord));
    if constexpr (std::endian::native == std::endian::big)
        uiWord = __builtin_bswap32(uiWord);
    return uiWord;
}

void fnStoreWord(std::uint8_t* _pAt, std::uint32_t _uiWord)
{
    if constexpr (std::endian::native == std::endian::big)
        _uiWord = __builtin_bswap32(_uiWord);
    std::memcpy(_pAt, &_uiWord, sizeof(_uiWord));
}

// With 13-bit fields, the second one starts at bit 13: the word is loaded from byte 1, shifted
// down by 5 and masked to 13 bits. The largest shift is 7, and 7 + 24 bits still fit the word.
std::uint32_t fnReadField(const std::uint8_t* _pRecord, int _iBit, int _iWidth)
{
    return (fnLoadWord(_pRecord + _iBit / 8) >> (_iBit % 8)) & fnMask(_iWidth);
}

// The value is OR-ed into the word, so its bits must still be zero: a field can be written once
// into a zeroed store, not overwritten. The word may reach into neighbouring fields or the next
// record, whose bits are written back as they were. Bits above the width are cut off.
void fnWriteField(std::uint8_t* _pRecord, int _iBit, int _iWidth, std::uint32_t _uiValue)
{
    std::uint8_t* pWord = _pRecord + _iBit / 8;
    fnStoreWord(pWord, fnLoadWord(pWord) | ((_uiValue & fnMask(_iWidth)) << (_iBit % 8)));
}

// The integer bits that hold values from 0 up to _fRange: none for a range of 1 or less (a
// range of 0 has no logarithm), more than a field holds for an endless one.
int fnIntegerBits(float _fRange)
{
    // A range of exactly 1 needs no integer bit because fnScale maps 1.0 to the largest field
    // value, 1023 for a precision of 10.
    if (!(_fRange > 1.0f))
        return 0;
    // An endless range fits no field.
    if (!std::isfinite(_fRange))
        return MSH_PACKED_MAX_FIELD_BITS + 1;
    // A range of 9 gives 4 bits. An exact power of two such as 8 gives 3, and the value 8 itself
    // still fits: with 10 fractional bits it becomes 8 * 1023 = 8184, below the 8191 that 13 bits
    // hold.
    return static_cast<int>(std::ceil(std::log(static_cast<double>(_fRange)) / std::log(2.0)));
}

// The fixed-point scale of a precision: 2^precision - 1.
float fnScale(int _iPrecision)
{
    // One less than the power of two, so that the top of a range of 2^n becomes 2^(n+p) - 2^n and
    // stays inside n + p bits. Packing and unpacking must use the same scale, or every coordinate
    // shifts.
    return static_cast<float>((std::int64_t{1} << _iPrecision) - 1);
}

// The fixed-point value of _fValue above _fOrigin, truncated towards zero.
std::uint32_t fnQuantise(float _fValue, float _fOrigin, float _fScale, int _iWidth)
{
    // A value of 3.5 above an origin of 3 at precision 10 gives 511.5, stored as 511; unpacking
    // returns 3 + 511 / 1023, about 3.4995. The error stays below one step of 1 / 1023, apart from
    // float rounding.
    const float fScaled = (_fValue - _fOrigin) * _fScale;
    // Written as a negated comparison so that a NaN also ends up as 0 instead of reaching the
    // integer conversion.
    if (!(fScaled > 0.0f))
        return 0;
    // The float is limited before the cast, since converting a float beyond the integer's range is
    // undefined. The second limit makes a value too large for the field stick at its maximum
    // rather than wrap when the field is masked.
    return std::min(static_cast<std::uint32_t>(std::min(fScaled, 16777215.0f)), fnMask(_iWidth));
}

// A colour byte on _iBits bits and back.
std::uint32_t fnPackColor(std::uint8_t _uiByte, int _iBits)
{
    // Truncates: 200 on 4 bits is 200 * 15 / 255 = 11, which fnUnpackColor turns back into 187.
    // The ends are exact at every width from 1 bit up: 0 stays 0 and 255 stays 255, so opaque
    // alpha survives.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(_uiByte) * fnMask(_iBits) / 255);
}

std::uint8_t fnUnpackColor(std::uint32_t _uiField, int _iBits)
{
    // The width must be at least 1, as fnMakeLayout demands; a width of 0 would make this divisor
    // 0.
    const std::int64_t iMax = fnMask(_iBits);
    return static_cast<std::uint8_t>(std::min<std::int64_t>(static_cast<std::int64_t>(_uiField) * 255 / iMax, 255));
}

// Where the fields of a record start, for the module's bit counts.
struct SPackedLayout
{
    // With 15-bit positions, 10-bit texture coordinates and 4-bit colour, U starts at bit 45, V at
    // 55 and the colour at 65. Grey without alpha ends at bit 69 and takes 9 bytes; red, green,
    // blue and alpha end at bit 81 and take 11.
    int m_iNx = 0;
    int m_iNu = 0;
    int m_iNc = 0;
    bool m_bGrey = false;
    bool m_bAlpha = false;

    int m_fn_iU() const { return 3 * m_iNx; }
    int m_fn_iV() const { return 3 * m_iNx + m_iNu; }
    int m_fn_iColor() const { return 3 * m_iNx + 2 * m_iNu; }
    // Meaningful even without alpha: it is then simply the end of the colour, from which the
    // record's size follows.
    int m_fn_iAlpha() const { return m_fn_iColor() + (m_bGrey ? 1 : 3) * m_iNc; }
    int m_fn_iBits() const { return m_fn_iAlpha() + (m_bAlpha ? m_iNc : 0); }
    int m_fn_iBytes() const { return (m_fn_iBits() + 7) / 8; }
};

// The layout of a module's bit counts; false when they cannot be true.
bool fnMakeLayout(int _iXYZBits, int _iXYZPrecision, int _iUVBits, int _iUVPrecision, int _iColorBits, int _bGrey,
                  int _bAlpha, SPackedLayout* _poLayout)
{
    const auto fnSound = [](int _iBits, int _iPrecision) {
        // Each number is bounded on its own before the two are added, so that absurd counts cannot
        // overflow the sum.
        return _iBits >= 0 && _iPrecision >= 1 && _iBits <= MSH_PACKED_MAX_FIELD_BITS &&
               _iPrecision <= MSH_PACKED_MAX_FIELD_BITS && _iBits + _iPrecision <= MSH_PACKED_MAX_FIELD_BITS;
    };
    if (!fnSound(_iXYZBits, _iXYZPrecision) || !fnSound(_iUVBits, _iUVPrecision) || _iColorBits < 1 ||
        _iColorBits > g_iMaxColorBits)
        return false;
    // Reached only when every count is acceptable; after a refusal the caller's layout keeps its
    // previous values.
    _poLayout->m_iNx = _iXYZBits + _iXYZPrecision;
    _poLayout->m_iNu = _iUVBits + _iUVPrecision;
    _poLayout->m_iNc = _iColorBits;
    _poLayout->m_bGrey = _bGrey != 0;
    _poLayout->m_bAlpha = _bAlpha != 0;
    return true;
}

} // namespace

std::uint8_t* Msh_CModule::GetElementWedges(int _iSet, int _iElement)
{
    // Wedge starts are usable only while the frames are up to date, so a changed module is rebuilt
    // first. If InitFrames leaves the flag set, the call is reported and refused like an index out
    // of range.
    if (m_bFramesDirty)
        InitFrames();
    if (_iSet < 0 || _iSet >= GetNumMesh() || _iElement < 0 || _iElement >= GetNumElements() || m_bFramesDirty)
    {
        VZ_REPORT("_iSet<GetNumMesh() && _iElement<m_iNumElements",
                  Basic_fnFormat("module %s has no element %d in set %d", fnNameOf(GetName()), _iElement, _iSet));
        return nullptr;
    }
    if (m_oGeometry.m_bCompressed || !m_oGeometry.m_bHasWedges)
        return nullptr;
    // Cells run set by set: with 3 elements, element 1 of set 2 is cell 7. Counts and starts share
    // this index.
    const std::size_t uiCell = static_cast<std::size_t>(_iSet) * GetNumElements() + _iElement;
    // The whole run of wedges must lie within the buffer, so a caller may walk the element's full
    // count from the pointer. The sum is made in 64 bits so that a large count cannot wrap below
    // the buffer's size.
    if (uiCell >= m_oGeometry.m_vecWedgeStarts.size() ||
        m_oGeometry.m_vecWedgeStarts[uiCell] + static_cast<std::int64_t>(GetElementNumWedges(_iSet, _iElement)) *
                Msh_fnGetWedgeSize(m_oGeometry.m_vecFormats[_iElement]) >
            static_cast<std::int64_t>(m_oGeometry.m_vecWedges.size()))
        return nullptr;
    // Points into the module's own vector, so Compress, DecompressAll and RemoveNormals, which
    // replace or shrink it, invalidate the pointer.
    return m_oGeometry.m_vecWedges.data() + m_oGeometry.m_vecWedgeStarts[uiCell];
}

// Works on a compressed module too, because packing frees the wedge bytes but keeps the counts. An
// index out of range gives 0 without a report.
int Msh_CModule::GetElementNumWedges(int _iSet, int _iElement) const
{
    if (_iSet < 0 || _iSet >= GetNumMesh() || _iElement < 0 || _iElement >= GetNumElements())
        return 0;
    const std::size_t uiCell = static_cast<std::size_t>(_iSet) * GetNumElements() + _iElement;
    return uiCell < m_oGeometry.m_vecWedgeCounts.size() ? m_oGeometry.m_vecWedgeCounts[uiCell] : 0;
}

std::int64_t Msh_CModule::m_fn_iTotalWedges() const
{
    std::int64_t iTotal = 0;
    const std::size_t uiCells = static_cast<std::size_t>(GetNumMesh()) * GetNumElements();
    // Cells for which no count is held add nothing, so a module whose counts were never made
    // totals 0.
    for (std::size_t uiCell = 0; uiCell < uiCells && uiCell < m_oGeometry.m_vecWedgeCounts.size(); ++uiCell)
        iTotal += m_oGeometry.m_vecWedgeCounts[uiCell];
    return iTotal;
}

// Derived afresh from the stored bit counts, so it cannot drift from them. The result 0 is free to
// mean failure: the smallest acceptable layout has 6 bits and takes 1 byte.
int Msh_CModule::m_fn_iPackedRecordBytes() const
{
    SPackedLayout oLayout;
    if (!fnMakeLayout(m_iXYZBits, m_iXYZFloatPrecision, m_iUVBits, m_iUVFloatPrecision, m_iColorBits, m_bGreyColor,
                      m_bAlpha, &oLayout))
        return 0;
    return oLayout.m_fn_iBytes();
}

bool Msh_CModule::m_fn_bPackedStoreIsSound() const
{
    const int iRecordBytes = m_fn_iPackedRecordBytes();
    // The product is 64-bit because the wedge total is. A store longer than needed passes; one
    // byte too few does not.
    return iRecordBytes > 0 && m_eFrameType == Msh_EFrameType_MESH &&
           static_cast<std::int64_t>(GetCompressedSize()) >= iRecordBytes * m_fn_iTotalWedges();
}

const std::uint8_t* Msh_CModule::GetCompressedWedges() const
{
    // An empty vector is what marks the absence of a store. One allocated with size 0 still holds
    // its spare bytes, so it gives a pointer here and a size of 0.
    return m_vecCompressionWedges.empty() ? nullptr : m_vecCompressionWedges.data();
}

int Msh_CModule::GetCompressedSize() const
{
    return m_vecCompressionWedges.empty() ? 0 : static_cast<int>(m_vecCompressionWedges.size()) - MSH_PACKED_SPARE_BYTES;
}

void Msh_CModule::AllocCompressedWedges(int _iSize)
{
    if (!m_vecCompressionWedges.empty())
    {
        VZ_REPORT("m_pcCompressionWedges==NULL", "already allocated");
        return;
    }
    // A negative size counts as 0. The vector is never left empty, which is what makes a second
    // call detectable.
    m_vecCompressionWedges.assign(static_cast<std::size_t>(std::max(_iSize, 0)) + MSH_PACKED_SPARE_BYTES, 0);
    // Only the flag changes here: the bit counts, origins and colour flags that describe the
    // records have to be set separately for the store to be readable.
    m_oGeometry.m_bCompressed = true;
    m_bFramesDirty = true;
}

// Works in two passes over the plain wedges: the first measures ranges and colours, the second
// writes the records. Each check that can refuse comes before the first change to the packing
// fields, so a refused module keeps its plain wedges and its old settings. Normals are not packed
// and are lost.
void Msh_CModule::Compress(int _iXYZPrecision, int _iUVPrecision, int _iColorBits)
{
    if (m_eFrameType != Msh_EFrameType_MESH || m_iNumFrames == 0 || GetNumElements() == 0 ||
        m_oGeometry.m_bCompressed || !m_oGeometry.m_bHasWedges)
        return;
    // Brings the wedge starts up to date, which both passes read through GetElementWedges. If the
    // frames stay marked as changed, there is nothing dependable to pack.
    InitFrames();
    if (m_bFramesDirty)
        return;
    for (int e = 0; e < GetNumElements(); ++e)
        if (Msh_fnHasWedgeFlag(m_oGeometry.m_vecFormats[e], MSH_WEDGE_UV) == 0 ||
            Msh_fnHasWedgeFlag(m_oGeometry.m_vecFormats[e], MSH_WEDGE_COLOR) == 0)
        {
            VZ_REPORT("(iFormat&3)==3", Basic_fnFormat("module %s: element %d of format %d has no uv or colour to pack",
                                                       fnNameOf(GetName()), e, m_oGeometry.m_vecFormats[e]));
            return;
        }

    // The ranges of positions and texture coordinates, and whether colours are grey or
    // transparent anywhere.
    bool bFirst = true;
    // Indexes 0 to 2 are X, Y and Z, 3 and 4 are U and V. The first wedge sets both ends, since
    // starting from 0 would stretch the range of geometry far from the origin.
    float afMin[5] = {};
    float afMax[5] = {};
    bool bGrey = true;
    bool bAlpha = false;
    const int iNumSets = GetNumMesh();
    for (int s = 0; s < iNumSets; ++s)
        for (int e = 0; e < GetNumElements(); ++e)
        {
            const int iFormat = m_oGeometry.m_vecFormats[e];
            const int iSize = Msh_fnGetWedgeSize(iFormat);
            const std::uint8_t* pWedges = GetElementWedges(s, e);
            const int iNumWedges = pWedges != nullptr ? GetElementNumWedges(s, e) : 0;
            for (int w = 0; w < iNumWedges; ++w)
            {
                const std::uint8_t* pWedge = pWedges + static_cast<std::size_t>(w) * iSize;
                float afValues[5];
                Msh_fnGetWedgeFloats(pWedge, afValues, 3);
                Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_COMPONENT_UV), afValues + 3, 2);
                for (int k = 0; k < 5; ++k)
                {
                    afMin[k] = bFirst ? afValues[k] : std::min(afMin[k], afValues[k]);
                    afMax[k] = bFirst ? afValues[k] : std::max(afMax[k], afValues[k]);
                }
                bFirst = false;
                const std::uint8_t* pColor = Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_COMPONENT_COLOR);
                // One coloured wedge anywhere makes the whole module store three channels, and one
                // alpha below 255 makes each record carry alpha, as all records share one layout.
                if (pColor[g_iRed] != pColor[g_iGreen] || pColor[g_iRed] != pColor[g_iBlue])
                    bGrey = false;
                if (pColor[g_iAlpha] != 255)
                    bAlpha = true;
            }
        }
    // No wedge was seen, so there is no range to derive a layout from and the module stays plain.
    if (bFirst)
        return;

    float afOrigin[5];
    // Rounding the minimum down and the maximum up keeps each range a whole number. Positions from
    // -3.2 to 4.7 get the origin -4 and the range 5 - (-4) = 9, hence 4 integer bits.
    for (int k = 0; k < 5; ++k)
        afOrigin[k] = std::floor(afMin[k]);
    float fXYZRange = 0.0f;
    // The three axes share one field width, so the widest axis decides it; each keeps its own
    // origin.
    for (int k = 0; k < 3; ++k)
        fXYZRange = std::max(fXYZRange, std::ceil(afMax[k]) - afOrigin[k]);
    const float fUVRange = std::max(std::ceil(afMax[3]) - afOrigin[3], std::ceil(afMax[4]) - afOrigin[4]);
    const int iXYZBits = fnIntegerBits(fXYZRange);
    const int iUVBits = fnIntegerBits(fUVRange);
    // A field wider than 24 bits gives up fractional bits; one that cannot keep one is not packed.
    int iXYZPrecision = std::min(_iXYZPrecision, MSH_PACKED_MAX_FIELD_BITS - iXYZBits);
    // A range of 5000 takes 13 integer bits and leaves 11, so a requested precision of 12 becomes
    // 11. An infinite range counts as 25 bits, leaves -1 and is refused below.
    int iUVPrecision = std::min(_iUVPrecision, MSH_PACKED_MAX_FIELD_BITS - iUVBits);
    if (iXYZPrecision < 1)
    {
        VZ_REPORT("m_iXYZFloatPrecision>=0", "too much precision for xyz compression");
        return;
    }
    if (iUVPrecision < 1)
    {
        VZ_REPORT("m_iUVFloatPrecision>=0", "too much precision for uv compression");
        return;
    }
    SPackedLayout oLayout;
    // Ranges and precisions already fit by now, so what can still fail here is the number of
    // colour bits.
    if (!fnMakeLayout(iXYZBits, iXYZPrecision, iUVBits, iUVPrecision, _iColorBits, bGrey, bAlpha, &oLayout))
    {
        VZ_REPORT("m_iColorBits>0", Basic_fnFormat("module %s: %d colour bits cannot be packed", fnNameOf(GetName()),
                                                   _iColorBits));
        return;
    }

    // The settings actually used are kept, not those requested, because unpacking rebuilds the
    // layout and scales from these fields.
    m_iXYZBits = iXYZBits;
    m_iXYZFloatPrecision = iXYZPrecision;
    m_iUVBits = iUVBits;
    m_iUVFloatPrecision = iUVPrecision;
    m_iColorBits = _iColorBits;
    m_bGreyColor = bGrey ? 1 : 0;
    m_bAlpha = bAlpha ? 1 : 0;
    std::copy_n(afOrigin, 3, m_afXYZOrigin);
    std::copy_n(afOrigin + 3, 2, m_afUVOrigin);

    const int iRecordBytes = oLayout.m_fn_iBytes();
    // Must start zeroed, as fnWriteField only adds bits. The spare bytes also keep the last
    // record's word writes inside the vector.
    std::vector<std::uint8_t> vecStore(static_cast<std::size_t>(iRecordBytes * m_fn_iTotalWedges()) +
                                           MSH_PACKED_SPARE_BYTES,
                                       0);
    const float fXYZScale = fnScale(iXYZPrecision);
    const float fUVScale = fnScale(iUVPrecision);
    std::uint8_t* pRecord = vecStore.data();
    // The same order as the plain cells. The store keeps no table of starts, so DecompressWedges
    // finds an element by adding up the counts before it.
    for (int s = 0; s < iNumSets; ++s)
        for (int e = 0; e < GetNumElements(); ++e)
        {
            const int iFormat = m_oGeometry.m_vecFormats[e];
            const int iSize = Msh_fnGetWedgeSize(iFormat);
            const std::uint8_t* pWedges = GetElementWedges(s, e);
            const int iNumWedges = pWedges != nullptr ? GetElementNumWedges(s, e) : 0;
            for (int w = 0; w < iNumWedges; ++w, pRecord += iRecordBytes)
            {
                const std::uint8_t* pWedge = pWedges + static_cast<std::size_t>(w) * iSize;
                float afValues[5];
                Msh_fnGetWedgeFloats(pWedge, afValues, 3);
                Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_COMPONENT_UV), afValues + 3, 2);
                for (int k = 0; k < 3; ++k)
                    fnWriteField(pRecord, k * oLayout.m_iNx, oLayout.m_iNx,
                                 fnQuantise(afValues[k], afOrigin[k], fXYZScale, oLayout.m_iNx));
                fnWriteField(pRecord, oLayout.m_fn_iU(), oLayout.m_iNu,
                             fnQuantise(afValues[3], afOrigin[3], fUVScale, oLayout.m_iNu));
                fnWriteField(pRecord, oLayout.m_fn_iV(), oLayout.m_iNu,
                             fnQuantise(afValues[4], afOrigin[4], fUVScale, oLayout.m_iNu));
                const std::uint8_t* pColor = Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_COMPONENT_COLOR);
                int iBit = oLayout.m_fn_iColor();
                for (const int iChannel : {g_iRed, g_iGreen, g_iBlue})
                {
                    fnWriteField(pRecord, iBit, oLayout.m_iNc, fnPackColor(pColor[iChannel], oLayout.m_iNc));
                    // Advanced before the grey case leaves the loop, so that in both cases the bit
                    // ends where m_fn_iAlpha says alpha begins.
                    iBit += oLayout.m_iNc;
                    if (oLayout.m_bGrey)
                        break;
                }
                if (oLayout.m_bAlpha)
                    fnWriteField(pRecord, iBit, oLayout.m_iNc, fnPackColor(pColor[g_iAlpha], oLayout.m_iNc));
            }
        }

    // The plain bytes are given up only once the store is complete. The frames were built over
    // those bytes, so they are marked as changed and rebuilt.
    m_vecCompressionWedges = std::move(vecStore);
    m_oGeometry.m_vecWedges.clear();
    m_oGeometry.m_vecWedges.shrink_to_fit();
    m_oGeometry.m_bHasWedges = false;
    m_oGeometry.m_bCompressed = true;
    m_bFramesDirty = true;
    InitFrames();
}

void Msh_CModule::m_fn_vUnpack(const std::uint8_t* _pRecords, int _iElement, int _iNumWedges,
                               std::uint8_t* _pDestination) const
{
    // The caller must have checked that m_fn_iPackedRecordBytes is not 0: with a refused layout
    // the widths stay 0 and unpacking a colour would divide by 0.
    SPackedLayout oLayout;
    fnMakeLayout(m_iXYZBits, m_iXYZFloatPrecision, m_iUVBits, m_iUVFloatPrecision, m_iColorBits, m_bGreyColor, m_bAlpha,
                 &oLayout);
    const int iRecordBytes = oLayout.m_fn_iBytes();
    const int iFormat = m_oGeometry.m_vecFormats[_iElement];
    const int iSize = Msh_fnGetWedgeSize(iFormat);
    // The record always has texture coordinates and colour, but the destination wedge may lack
    // them; what the element's format has no room for is skipped.
    const bool bUV = Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_UV) != 0;
    const bool bColor = Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_COLOR) != 0;
    const int iUVOffset = Msh_fnGetWedgeOffset(iFormat, MSH_WEDGE_COMPONENT_UV);
    const int iColorOffset = Msh_fnGetWedgeOffset(iFormat, MSH_WEDGE_COMPONENT_COLOR);
    const float fXYZScale = fnScale(m_iXYZFloatPrecision);
    const float fUVScale = fnScale(m_iUVFloatPrecision);
    for (int w = 0; w < _iNumWedges; ++w, _pRecords += iRecordBytes, _pDestination += iSize)
    {
        float afPosition[3];
        // The inverse of fnQuantise: a field of 8900 at precision 10 above an origin of -4 gives
        // -4 + 8900 / 1023, about 4.6999.
        for (int k = 0; k < 3; ++k)
            afPosition[k] = m_afXYZOrigin[k] +
                            static_cast<float>(fnReadField(_pRecords, k * oLayout.m_iNx, oLayout.m_iNx)) / fXYZScale;
        Msh_fnSetWedgeFloats(_pDestination, afPosition, 3);
        if (bUV)
        {
            const float afUV[2] = {
                m_afUVOrigin[0] + static_cast<float>(fnReadField(_pRecords, oLayout.m_fn_iU(), oLayout.m_iNu)) / fUVScale,
                m_afUVOrigin[1] + static_cast<float>(fnReadField(_pRecords, oLayout.m_fn_iV(), oLayout.m_iNu)) / fUVScale};
            Msh_fnSetWedgeFloats(_pDestination + iUVOffset, afUV, 2);
        }
        if (bColor)
        {
            std::uint8_t* pColor = _pDestination + iColorOffset;
            const int iColor = oLayout.m_fn_iColor();
            pColor[g_iRed] = fnUnpackColor(fnReadField(_pRecords, iColor, oLayout.m_iNc), oLayout.m_iNc);
            pColor[g_iGreen] = oLayout.m_bGrey
                                   ? pColor[g_iRed]
                                   : fnUnpackColor(fnReadField(_pRecords, iColor + oLayout.m_iNc, oLayout.m_iNc),
                                                   oLayout.m_iNc);
            pColor[g_iBlue] = oLayout.m_bGrey
                                  ? pColor[g_iRed]
                                  : fnUnpackColor(fnReadField(_pRecords, iColor + 2 * oLayout.m_iNc, oLayout.m_iNc),
                                                  oLayout.m_iNc);
            // Without an alpha field every packed wedge was opaque, so 255 restores the exact
            // value.
            pColor[g_iAlpha] = oLayout.m_bAlpha
                                   ? fnUnpackColor(fnReadField(_pRecords, oLayout.m_fn_iAlpha(), oLayout.m_iNc),
                                                   oLayout.m_iNc)
                                   : 255;
        }
    }
}

int Msh_CModule::DecompressWedges(int _iSet, int _iElement, std::uint8_t* _pDestination) const
{
    // Otherwise the destination must hold the element's wedge count times its wedge size, or the
    // whole plain buffer for a module that is not MESH; nothing here can check that.
    if (_pDestination == nullptr)
        return 0;
    // Set and element are ignored in this case, and the result 0 does not tell whether bytes were
    // copied.
    if (m_eFrameType != Msh_EFrameType_MESH)
    {
        if (!m_oGeometry.m_vecWedges.empty())
            std::memcpy(_pDestination, m_oGeometry.m_vecWedges.data(), m_oGeometry.m_vecWedges.size());
        return 0;
    }
    if (_iSet < 0 || _iSet >= GetNumMesh() || _iElement < 0 || _iElement >= GetNumElements())
    {
        VZ_REPORT("_iSet<GetNumMesh() && _iElement<m_iNumElements",
                  Basic_fnFormat("module %s has no element %d in set %d", fnNameOf(GetName()), _iElement, _iSet));
        return 0;
    }
    const int iNumWedges = GetElementNumWedges(_iSet, _iElement);
    const std::size_t uiCell = static_cast<std::size_t>(_iSet) * GetNumElements() + _iElement;
    if (!m_oGeometry.m_bCompressed)
    {
        // A plain module hands the element's wedges as they are.
        const std::size_t uiBytes = static_cast<std::size_t>(iNumWedges) * Msh_fnGetWedgeSize(m_oGeometry.m_vecFormats[_iElement]);
        // This method is const and cannot rebuild the frames, so while they are marked as changed
        // the starts may be out of date and nothing is copied.
        if (m_bFramesDirty || uiCell >= m_oGeometry.m_vecWedgeStarts.size() ||
            m_oGeometry.m_vecWedgeStarts[uiCell] + static_cast<std::int64_t>(uiBytes) >
                static_cast<std::int64_t>(m_oGeometry.m_vecWedges.size()))
            return 0;
        std::memcpy(_pDestination, m_oGeometry.m_vecWedges.data() + m_oGeometry.m_vecWedgeStarts[uiCell], uiBytes);
        return iNumWedges;
    }
    const int iRecordBytes = m_fn_iPackedRecordBytes();
    // With counts of 4, 6 and 5, cell 2 starts at record 10, which is byte 90 for records of 9
    // bytes. The cost grows with the number of cells before it.
    std::int64_t iFirst = 0;
    for (std::size_t uiEarlier = 0; uiEarlier < uiCell; ++uiEarlier)
        iFirst += m_oGeometry.m_vecWedgeCounts[uiEarlier];
    // Refuses a layout that cannot be read and a store too short for this element, before any byte
    // of the destination is written.
    if (iRecordBytes == 0 || (iFirst + iNumWedges) * iRecordBytes > GetCompressedSize())
        return 0;
    m_fn_vUnpack(m_vecCompressionWedges.data() + iFirst * iRecordBytes, _iElement, iNumWedges, _pDestination);
    return iNumWedges;
}

void Msh_CModule::DecompressAll()
{
    if (m_eFrameType != Msh_EFrameType_MESH || !m_oGeometry.m_bCompressed)
        return;
    const int iRecordBytes = m_fn_iPackedRecordBytes();
    const std::int64_t iTotalWedges = m_fn_iTotalWedges();
    // On refusal the module stays compressed and its store is kept.
    if (iRecordBytes == 0 || iTotalWedges * iRecordBytes > GetCompressedSize())
        return;
    std::int64_t iBytes = 0;
    const std::size_t uiCells = static_cast<std::size_t>(GetNumMesh()) * GetNumElements();
    // Elements repeat in every set, so the remainder by the element count gives a cell's element,
    // whose format holds for all sets.
    for (std::size_t uiCell = 0; uiCell < uiCells; ++uiCell)
        iBytes += static_cast<std::int64_t>(m_oGeometry.m_vecWedgeCounts[uiCell]) *
                  Msh_fnGetWedgeSize(m_oGeometry.m_vecFormats[uiCell % GetNumElements()]);
    // Zeroed because m_fn_vUnpack leaves normal bytes alone: an element whose format has a normal
    // comes back with a zero one.
    m_oGeometry.m_vecWedges.assign(static_cast<std::size_t>(iBytes), 0);
    const std::uint8_t* pRecord = m_vecCompressionWedges.data();
    std::uint8_t* pWedge = m_oGeometry.m_vecWedges.data();
    for (std::size_t uiCell = 0; uiCell < uiCells; ++uiCell)
    {
        const int iElement = static_cast<int>(uiCell % GetNumElements());
        const int iNumWedges = m_oGeometry.m_vecWedgeCounts[uiCell];
        m_fn_vUnpack(pRecord, iElement, iNumWedges, pWedge);
        pRecord += static_cast<std::size_t>(iNumWedges) * iRecordBytes;
        pWedge += static_cast<std::size_t>(iNumWedges) * Msh_fnGetWedgeSize(m_oGeometry.m_vecFormats[iElement]);
    }
    // An emptied vector counts as no store again, so AllocCompressedWedges can be used afterwards.
    m_vecCompressionWedges.clear();
    m_vecCompressionWedges.shrink_to_fit();
    m_oGeometry.m_bCompressed = false;
    m_oGeometry.m_bHasWedges = true;
    m_bFramesDirty = true;
    InitFrames();
}

// Suits a single scratch buffer that serves DecompressWedges for any element of any set. The
// product decides, not the count: 80 wedges of 36 bytes (2880) outweigh 100 of 24 (2400).
int Msh_CModule::GetMaxDecompressedSize() const
{
    if (!m_oGeometry.m_bCompressed)
        return 0;
    int iMax = 0;
    const std::size_t uiCells = static_cast<std::size_t>(GetNumMesh()) * GetNumElements();
    for (std::size_t uiCell = 0; uiCell < uiCells && uiCell < m_oGeometry.m_vecWedgeCounts.size(); ++uiCell)
        iMax = std::max(iMax, m_oGeometry.m_vecWedgeCounts[uiCell] *
                                  Msh_fnGetWedgeSize(m_oGeometry.m_vecFormats[uiCell % GetNumElements()]));
    return iMax;
}

// Replaces red, green and blue outright, whatever they held, and leaves alpha. It needs plain
// wedges with normals, so it has to run before RemoveNormals and Compress. Only colour bytes
// change, so the frames need no rebuilding.
void Msh_CModule::Prelight(const Msh_CLight& _roLight)
{
    if (m_oGeometry.m_bCompressed || !m_oGeometry.m_bHasWedges)
        return;
    const bool bHeightTint = m_poScene != nullptr && m_poScene->m_bHeightTint != 0;
    const float fHeightLevel = m_poScene != nullptr ? m_poScene->m_fHeightTintLevel : 0.0f;
    const float* afAmbient = _roLight.GetAmbient();
    const float* afDiffuse = _roLight.GetDiffuse();
    const float* afDirection = _roLight.GetDirection();
    // The height mode's tint per channel: red, green, blue.
    constexpr float afTint[3] = {0.74f, 0.78f, 0.84f};
    constexpr int aiChannel[3] = {g_iRed, g_iGreen, g_iBlue};
    // Every geometry set: the frames of a MESH module share their elements' formats.
    for (int s = 0; s < GetNumMesh(); ++s)
        for (int e = 0; e < GetNumElements(); ++e)
        {
            const int iFormat = m_oGeometry.m_vecFormats[e];
            if (Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_NORMAL) == 0 || Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_COLOR) == 0)
                continue;
            const int iSize = Msh_fnGetWedgeSize(iFormat);
            std::uint8_t* pWedges = GetElementWedges(s, e);
            const int iNumWedges = pWedges != nullptr ? GetElementNumWedges(s, e) : 0;
            for (int w = 0; w < iNumWedges; ++w)
            {
                std::uint8_t* pWedge = pWedges + static_cast<std::size_t>(w) * iSize;
                float afPosition[3];
                float afNormal[3];
                Msh_fnGetWedgeFloats(pWedge, afPosition, 3);
                Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_COMPONENT_NORMAL), afNormal, 3);
                // The sign is turned because a surface is lit when its normal points against the
                // light's direction. Neither vector is normalised here, so their lengths scale the
                // brightness.
                float fLit = -(afNormal[0] * afDirection[0] + afNormal[1] * afDirection[1] + afNormal[2] * afDirection[2]);
                if (!(fLit > 0.0f))
                    fLit = 0.0f;
                float fHeight = 0.0f;
                // Grows with the square of the height above the level: 10 units give 0.1, and from
                // about 31.6 units on it stays at 1.
                if (bHeightTint && afPosition[1] > fHeightLevel)
                    fHeight = std::clamp((afPosition[1] - fHeightLevel) * (afPosition[1] - fHeightLevel) * 0.001f,
                                         0.0f, 1.0f);
                std::uint8_t* pColor = Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_COMPONENT_COLOR);
                for (int c = 0; c < 3; ++c)
                {
                    float fColor = afAmbient[c] + afDiffuse[c] * fLit;
                    // The light counts half and the tint is added by height. A blue of 0.8 at
                    // height 0.1 becomes 0.4 + 0.084 = 0.484, stored as 123. Below the level,
                    // colours are simply halved.
                    if (bHeightTint)
                        fColor = 0.5f * fColor + fHeight * afTint[c];
                    // A light darker than black stays black.
                    pColor[aiChannel[c]] = static_cast<std::uint8_t>(std::clamp(fColor, 0.0f, 1.0f) * 255.0f);
                }
            }
        }
}

void Msh_CModule::RemoveNormals()
{
    if (m_oGeometry.m_bCompressed || !m_oGeometry.m_bHasWedges || GetNumMesh() == 0)
        return;
    // The reading positions below come from the wedge starts, which must match the present formats
    // and counts.
    InitFrames();
    if (m_bFramesDirty)
        return;
    // The wedges move down in place: a wedge without its normal never reaches past its source.
    std::uint8_t* pBase = m_oGeometry.m_vecWedges.data();
    // Runs on across all cells and sets, so the result has no gaps. If wedges shrink from 36 to 24
    // bytes, the second is read at 36 and written at 24.
    std::size_t uiWrite = 0;
    const std::size_t uiCells = static_cast<std::size_t>(GetNumMesh()) * GetNumElements();
    for (std::size_t uiCell = 0; uiCell < uiCells; ++uiCell)
    {
        const int iFormat = m_oGeometry.m_vecFormats[uiCell % GetNumElements()];
        // An element without a normal keeps its format and size, yet its wedges still move down
        // when earlier ones have shrunk.
        const int iNewFormat = iFormat & ~MSH_WEDGE_NORMAL;
        const int iSize = Msh_fnGetWedgeSize(iFormat);
        const int iNewSize = Msh_fnGetWedgeSize(iNewFormat);
        std::size_t uiRead = static_cast<std::size_t>(m_oGeometry.m_vecWedgeStarts[uiCell]);
        for (int w = 0; w < m_oGeometry.m_vecWedgeCounts[uiCell] && uiRead + iSize <= m_oGeometry.m_vecWedges.size();
             ++w, uiRead += iSize, uiWrite += iNewSize)
        {
            // Source and destination may overlap, or be the same for wedges at the front of the
            // buffer, which memcpy does not allow.
            std::memmove(pBase + uiWrite, pBase + uiRead, g_iPositionBytes);
            if (Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_COLOR) != 0)
                std::memmove(pBase + uiWrite + Msh_fnGetWedgeOffset(iNewFormat, MSH_WEDGE_COMPONENT_COLOR),
                             pBase + uiRead + Msh_fnGetWedgeOffset(iFormat, MSH_WEDGE_COMPONENT_COLOR), g_iColorBytes);
            if (Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_UV) != 0)
                std::memmove(pBase + uiWrite + Msh_fnGetWedgeOffset(iNewFormat, MSH_WEDGE_COMPONENT_UV),
                             pBase + uiRead + Msh_fnGetWedgeOffset(iFormat, MSH_WEDGE_COMPONENT_UV), g_iUVBytes);
        }
    }
    // Done only after all cells have moved: every set reads the old format of its elements, so
    // clearing it earlier would give later sets the wrong wedge size and offsets.
    for (std::int32_t& riFormat : m_oGeometry.m_vecFormats)
        riFormat &= ~MSH_WEDGE_NORMAL;
    // Cuts off the leftover tail, so the buffer's size again equals the bytes in use; the starts
    // are now out of date and are rebuilt with the frames.
    m_oGeometry.m_vecWedges.resize(uiWrite);
    m_bFramesDirty = true;
    InitFrames();
}
