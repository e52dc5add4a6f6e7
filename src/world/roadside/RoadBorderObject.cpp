/*
 * Fills one roadside object from its XML element and answers the geometric questions asked when it
 * is placed along a road. ReadXml looks up each known tag, turns keywords into enum values or bits
 * through the tables below, and ends with Validate unless the object is generic. A missing tag
 * leaves its field alone, which is what lets an object start as a copy of a generic and override
 * only some values. The spacing and extent methods only read the fields, though a random offset
 * also needs the generator to be initialised.
 */
#include "world/roadside/RoadBorderObject.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "world/roadside/RoadBorderRandom.h"

#include <cctype>
#include <charconv>
#include <cstring>

const char* const g_szRoadBorderFolder = "Blocs\\Borders\\";
// Indexed by border kind, so the order must follow that of the kinds.
const char* const g_aszRoadBorderFiles[eRoadBorderKind_Count] = {
    "bloc_borders_field.xml",      "bloc_borders_locality.xml",     "bloc_borders_village.xml",
    "bloc_borders_small_city.xml", "bloc_borders_medium_city.xml", "bloc_borders_large_city.xml",
};

namespace {

// Has internal linkage, so it is not the selections' generator of the same name; it has its own
// init and release functions.
std::unique_ptr<CRandomUnique> s_poRandom;

// Pairs a word of the file format with the number stored for it. The number is cast to the enum or
// flag type without a check, so the tables must agree with the declarations in the header.
struct SKeyword
{
    const char* m_szWord;
    int m_iValue;
};

// The value tables, in the order the file format lists them.
const SKeyword s_aoSkinCount[] = {{"max", -1}};
const SKeyword s_aoSkinAlternance[] = {{"random", 1}, {"altern", 2}};
const SKeyword s_aoPlacement[] = {
    {"chaotic", 1},       {"uniform", 2},         {"continuous", 3},           {"sign_hard_turn_left", 4}, {"sign_hard_turn_right", 5},
    {"sign_stop", 6},     {"sign_priority", 7},   {"sign_plot", 8},            {"traffic_light", 9},       {"intersection_barrier", 10},
    {"audience", 11},     {"finish_area_uniform", 12}, {"finish_area_random", 13},
};
// Unlike the other tables these values are single bits, because an object may carry several
// constraints at once.
const SKeyword s_aoConstraint[] = {
    {"hard_turn", 0x1},           {"straight_road", 0x2},          {"one_side", 0x4},          {"extern_turn", 0x8},
    {"outside_road", 0x10},       {"field_only", 0x20},            {"mountain_only", 0x40},    {"cliff_edge", 0x80},
    {"on_way", 0x100},            {"weather_good", 0x200},         {"weather_bad", 0x400},     {"real_section_length", 0x800},
    {"allow_on_intersection", 0x1000}, {"no_intern_turn", 0x2000}, {"finish_section", 0x4000}, {"not_on_finish_section", 0x8000},
    {"no_village_isolated", 0x10000},
};
// Words only; a plain number is also accepted for this tag and handled in ReadXml.
const SKeyword s_aoOffset[] = {{"half_distance", 1}, {"random", 2}, {"center", 3}, {"half_space", 4}};
const SKeyword s_aoGapPolicy[] = {{"do_nothing", 0}, {"remove", 1}, {"extend", 2}};
const SKeyword s_aoPlacementMethod[] = {{"deform", 0}, {"transform", 1}};
const SKeyword s_aoIntersection[] = {{"none", 0}, {"body", 1}, {"pivot", 2}};
const SKeyword s_aoPivot[] = {{"center", 0}, {"extremity", 1}};
const SKeyword s_aoSpacePolicy[] = {{"none", 0}, {"extend", 1}};

// The keyword's value; false when the text is none of the table's words (compared exactly).
template <std::size_t N>
bool fnFindKeyword(const SKeyword (&_raoTable)[N], const char* _szText, int& _riValue)
{
    for (const SKeyword& roKeyword : _raoTable)
        if (std::strcmp(roKeyword.m_szWord, _szText) == 0)
        {
            _riValue = roKeyword.m_iValue;
            return true;
        }
    // _riValue is left untouched here, so a caller keeps its earlier value when no word matches.
    return false;
}

const char* fnSkipBlanks(const char* _szText)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so " +12" has to be cut to
    // "12" first. The cast is needed because std::isspace is undefined for negative char values.
    while (std::isspace(static_cast<unsigned char>(*_szText)))
        ++_szText;
    if (*_szText == '+')
        ++_szText;
    return _szText;
}

// The number the text begins with, without the process locale; 0 for text that is no number.
template <class T>
T fnReadNumber(const char* _szText)
{
    const char* szBegin = fnSkipBlanks(_szText);
    T value{};
    // Parsing stops at the first character that does not fit, so "12abc" gives 12, and "2.5" read
    // as an int gives 2. A number out of range for the type also ends as 0.
    if (std::from_chars(szBegin, szBegin + std::strlen(szBegin), value).ec != std::errc())
        return T{};
    return value;
}

float fnReadFloat(const char* _szText)
{
    return fnReadNumber<float>(_szText);
}

// The text of the first child element of that tag, or null.
const char* fnTagText(const TiXmlElement& _roElement, const char* _szTag)
{
    return _roElement.FirstChildElement(_szTag).GetText();
}

void fnReportUnknownValue(const char* _szValue, const char* _szTag, const std::string& _strObject)
{
    VZ_REPORT("Unknown value",
              Basic_fnFormat("Border blocks Xml error : Unknown value \"%s\" for tag \"%s\" in object %s", _szValue, _szTag, _strObject.c_str()));
}

// Reads one keyword tag into _reValue; false (reported) on a word outside the table.
template <class E, std::size_t N>
bool fnReadKeyword(const TiXmlElement& _roElement, const char* _szTag, const SKeyword (&_raoTable)[N], E& _reValue,
                   const std::string& _strObject)
{
    const char* szText = fnTagText(_roElement, _szTag);
    // A missing tag is not an error: the default or inherited value stays.
    if (szText == nullptr)
        return true;
    int iValue = 0;
    if (!fnFindKeyword(_raoTable, szText, iValue))
    {
        fnReportUnknownValue(szText, _szTag, _strObject);
        return false;
    }
    _reValue = static_cast<E>(iValue);
    return true;
}

// A count of skins: "max" or an integer.
void fnReadSkinCount(const TiXmlElement& _roElement, const char* _szTag, int& _riValue)
{
    const char* szText = fnTagText(_roElement, _szTag);
    // For "max" the lookup itself writes -1 into _riValue; only other text is parsed as a number.
    if (szText != nullptr && !fnFindKeyword(s_aoSkinCount, szText, _riValue))
        _riValue = fnReadNumber<int>(szText);
}

// Ties a tag to the field it fills through a pointer to member, so a single loop in ReadXml
// handles the plain float tags. A new one needs only a row in the table.
struct SFloatTag
{
    const char* m_szTag;
    float RoadBorderObject::*m_pfField;
    // When set, the file gives degrees and the field holds radians.
    bool m_bDegrees;
};

const SFloatTag s_aoFloatTags[] = {
    {"size", &RoadBorderObject::m_fSize, false},
    {"frequency_city", &RoadBorderObject::m_fFrequencyCity, false},
    {"frequency_street", &RoadBorderObject::m_fFrequencyStreet, false},
    {"distance", &RoadBorderObject::m_fDistance, false},
    {"distance_max", &RoadBorderObject::m_fDistanceMax, false},
    {"density", &RoadBorderObject::m_fDensity, false},
    {"length", &RoadBorderObject::m_fLength, false},
    {"slope_min", &RoadBorderObject::m_fSlopeMin, true},
    {"slope_max", &RoadBorderObject::m_fSlopeMax, true},
    {"incrustation", &RoadBorderObject::m_fIncrustation, false},
    {"small_gap_threshold", &RoadBorderObject::m_fSmallGapThreshold, false},
    {"noise_strength", &RoadBorderObject::m_fNoiseStrength, false},
    {"border_offset", &RoadBorderObject::m_fBorderOffset, false},
    {"distance_before_finish", &RoadBorderObject::m_fDistanceBeforeFinish, false},
    {"distance_after_finish", &RoadBorderObject::m_fDistanceAfterFinish, false},
    {"lateral_offset", &RoadBorderObject::m_fLateralOffset, false},
};

// The position is the index in m_afRankAffinity, so the numbers in the tags are shifted by one:
// "affinity_rang_bord" fills rank 0 and "affinity_rang_0" fills rank 1.
const char* const s_aszRankTags[RoadBorderObject::s_iNumRanks] = {
    "affinity_rang_bord", "affinity_rang_0", "affinity_rang_1", "affinity_rang_2", "affinity_rang_3",
};

} // namespace

// A false result can leave the object partly filled, so the caller has to drop it, as LoadXml
// does. It stands for a wrong value, but also for an object that belongs to another kit.
bool RoadBorderObject::ReadXml(const TiXmlElement& _roElement, const char* _szKit, bool _bGeneric)
{
    // Read first because the error reports further down quote the name.
    if (const char* szName = fnTagText(_roElement, "name"))
    {
        // A generic is known by its "name" attribute instead. As it never receives a name here, an
        // object that inherits it has to bring its own to pass Validate.
        if (_bGeneric)
        {
            VZ_REPORT("_bGeneric", "Border blocks Xml error : Generic objects can not have a \"name\" tag");
            return false;
        }
        m_strName = szName;
    }
    if (const char* szText = fnTagText(_roElement, "model_name"))
        m_strModelName = szText;
    if (const char* szText = fnTagText(_roElement, "priority"))
        m_iPriority = fnReadNumber<int>(szText);
    fnReadSkinCount(_roElement, "skins_per_city", m_iSkinsPerCity);
    fnReadSkinCount(_roElement, "skins_per_street", m_iSkinsPerStreet);
    // Slopes are converted on the way in: 45 degrees is stored as about 0.785.
    for (const SFloatTag& roTag : s_aoFloatTags)
        if (const char* szText = fnTagText(_roElement, roTag.m_szTag))
            this->*roTag.m_pfField = roTag.m_bDegrees ? fnReadFloat(szText) * 3.14159265358979f / 180.0f : fnReadFloat(szText);
    for (int iRank = 0; iRank < s_iNumRanks; ++iRank)
        if (const char* szText = fnTagText(_roElement, s_aszRankTags[iRank]))
            m_afRankAffinity[iRank] = fnReadFloat(szText);
    if (const char* szText = fnTagText(_roElement, "begin_object"))
    {
        // The flag tells LinkModels to look for a node named as this text followed by the skin.
        m_bHasBeginObject = true;
        m_strBeginObject = szText;
    }
    if (const char* szText = fnTagText(_roElement, "end_object"))
    {
        m_bHasEndObject = true;
        m_strEndObject = szText;
    }
    if (const char* szText = fnTagText(_roElement, "group"))
        m_strGroup = szText;
    if (const char* szText = fnTagText(_roElement, "offset"))
    {
        // A known word selects the method; any other text is taken as a fixed offset. No report is
        // made here, and text that is no number gives an offset of 0.
        int iMethod = 0;
        if (fnFindKeyword(s_aoOffset, szText, iMethod))
            m_eOffsetMethod = static_cast<EOffsetMethod>(iMethod);
        else
        {
            m_eOffsetMethod = eOffset_Fixed;
            m_fFixedOffset = fnReadFloat(szText);
        }
    }
    // The chain stops at the first unknown word, so only that one is reported and the tags after
    // it are not read.
    if (!fnReadKeyword(_roElement, "skin_alternance", s_aoSkinAlternance, m_eSkinAlternance, m_strName) ||
        !fnReadKeyword(_roElement, "placement", s_aoPlacement, m_ePlacement, m_strName) ||
        !fnReadKeyword(_roElement, "small_gap_policy", s_aoGapPolicy, m_eSmallGapPolicy, m_strName) ||
        !fnReadKeyword(_roElement, "placement_method", s_aoPlacementMethod, m_ePlacementMethod, m_strName) ||
        !fnReadKeyword(_roElement, "intersection", s_aoIntersection, m_eIntersection, m_strName) ||
        !fnReadKeyword(_roElement, "pivot_position", s_aoPivot, m_ePivotPosition, m_strName))
        return false;

    const TiXmlElement oSpace = _roElement.FirstChildElement("space");
    // The policy attribute is looked at only when the tag also has a text.
    if (const char* szText = oSpace.GetText())
    {
        m_fSpace = fnReadFloat(szText);
        if (const char* szPolicy = oSpace.Attribute("policy"))
        {
            int iPolicy = 0;
            if (!fnFindKeyword(s_aoSpacePolicy, szPolicy, iPolicy))
            {
                VZ_REPORT("Unknown value", Basic_fnFormat("Border blocks Xml error : Unknown value \"%s\" for attribute \"%s\" of tag \"%s\" in object %s",
                                                          szPolicy, "policy", "space", m_strName.c_str()));
                return false;
            }
            m_eSpacePolicy = static_cast<ESpacePolicy>(iPolicy);
        }
    }

    for (TiXmlElement oConstraint = _roElement.FirstChildElement("constraint"); oConstraint;
         oConstraint = oConstraint.NextSiblingElement("constraint"))
    {
        const char* szText = oConstraint.GetText();
        if (szText == nullptr)
            continue;
        int iBit = 0;
        if (!fnFindKeyword(s_aoConstraint, szText, iBit))
        {
            fnReportUnknownValue(szText, "constraint", m_strName);
            return false;
        }
        // Bits are added to those already there, so an object keeps the constraints of its generic
        // and cannot remove them. "hard_turn" and "one_side" together give 0x5.
        m_uiConstraints |= static_cast<std::uint32_t>(iBit);
    }

    // Without any "exclusive_kit" tag the object suits every kit; with several, one match is
    // enough. A null kit turns the test off. A generic refused here is not stored by LoadXml for
    // others to inherit.
    if (_szKit != nullptr)
    {
        bool bExclusive = false;
        bool bMatch = false;
        for (TiXmlElement oKit = _roElement.FirstChildElement("exclusive_kit"); oKit; oKit = oKit.NextSiblingElement("exclusive_kit"))
        {
            bExclusive = true;
            const char* szText = oKit.GetText();
            bMatch = bMatch || (szText != nullptr && std::strcmp(szText, _szKit) == 0);
        }
        if (bExclusive && !bMatch)
            return false;
    }
    // Generics may be incomplete, since the objects that inherit them supply the rest and are
    // validated themselves.
    return _bGeneric || Validate();
}

// Negative size and frequency, and a priority of -1, count as undefined, so a file cannot use them
// as real values. The required model name also matters to LinkModels, where an empty one would
// match every node. Checking stops at the first failure.
bool RoadBorderObject::Validate() const
{
    const char* szName = m_strName.c_str();
    if (!VZ_CHECK(!m_strName.empty(), "Border blocks Xml error : name undefined.") ||
        !VZ_CHECK(!m_strModelName.empty(), Basic_fnFormat("Border blocks Xml error : model undefined for object %s.", szName)) ||
        !VZ_CHECK(m_fSize >= 0.0f, Basic_fnFormat("Border blocks Xml error : size undefined for object %s.", szName)) ||
        !VZ_CHECK(m_iPriority != -1, Basic_fnFormat("Border blocks Xml error : priority undefined for object %s.", szName)) ||
        !VZ_CHECK(m_fFrequencyStreet >= 0.0f, Basic_fnFormat("Border blocks Xml error : frequency_street undefined for object %s.", szName)) ||
        !VZ_CHECK(m_ePlacement != ePlacement_None, Basic_fnFormat("Border blocks Xml error : placement undefined for object %s.", szName)))
        return false;
    return true;
}

// Each offset method adds its own part to GetHalfLength(). _fLength matters only to the centred
// method.
float RoadBorderObject::ComputeSpacing(float _fLength) const
{
    const float fHalf = GetHalfLength();
    switch (m_eOffsetMethod)
    {
    case eOffset_HalfDistance:
        return m_fDistance / 2.0f + fHalf;
    case eOffset_Random:
    {
        CRandomUnique* poRandom = RoadBorderObject_GetRandom();
        // Without a generator the draw counts as 0, which leaves just the half length.
        const float fDraw = VZ_CHECK(poRandom != nullptr, "unique random error") ? poRandom->m_fn_fGetFloat() : 0.0f;
        return fDraw * m_fDistance + fHalf;
    }
    case eOffset_Center:
    {
        // Shares out what whole steps leave over. With a length of 4, a space of 2 and _fLength
        // 21, the run is 17 and the step 6, so 2 steps fit and 5 remain; the result is 2.5 + 1
        // plus the half length. A step of zero or less counts as no steps, which avoids dividing
        // by it.
        const float fRun = _fLength - m_fLength;
        const float fStep = m_fLength + m_fSpace;
        const float fCount = fStep > 0.0f ? static_cast<float>(static_cast<int>(fRun / fStep)) : 0.0f;
        const float fRest = fRun - fCount * fStep;
        return fRest / 2.0f + m_fSpace / 2.0f + fHalf;
    }
    case eOffset_HalfSpace:
        return fHalf + m_fSpace / 2.0f;
    case eOffset_Fixed:
        break;
    }
    return fHalf + m_fFixedOffset;
}

// Widens the gap so that whole objects with one gap each fill the length exactly. With a length of
// 4, a space of 2 and _fLength 20, 3 objects fit and the gap becomes (20 - 12) / 3, about 2.67.
float RoadBorderObject::ComputeFittedSpacing(float _fLength) const
{
    const float fStep = m_fSpace + m_fLength;
    const int iCount = fStep > 0.0f ? static_cast<int>(_fLength / fStep) : 0;
    // Not even one object with its gap fits, or the step is not positive; returning here also
    // avoids a division by zero.
    if (iCount <= 0)
        return _fLength;
    return (_fLength - static_cast<float>(iCount) * m_fLength) / static_cast<float>(iCount);
}

// Gives the stretch of road to test against intersections. False means that the object takes no
// part in the test, and the two outputs are then left unset.
bool RoadBorderObject::GetExtent(float _fX, bool _bBeginPiece, float& _rfBegin, float& _rfEnd) const
{
    switch (m_eIntersection)
    {
    case eIntersection_Body:
        // A begin piece reaches back from its position and other pieces reach forward: at 10 with
        // a length of 4 they cover 6 to 10 and 10 to 14.
        _rfBegin = _bBeginPiece ? _fX - m_fLength : _fX;
        _rfEnd = _bBeginPiece ? _fX : _fX + m_fLength;
        return true;
    case eIntersection_Pivot:
        // Only the position itself counts, so the stretch has no length.
        _rfBegin = _rfEnd = _fX;
        return true;
    case eIntersection_None:
        break;
    }
    return false;
}

void RoadBorderObject_InitRandom()
{
    RoadBorder_fnInitRandom(s_poRandom);
}

void RoadBorderObject_ReleaseRandom()
{
    s_poRandom.reset();
}

CRandomUnique* RoadBorderObject_GetRandom()
{
    // The caller does not own the pointer, and it dangles once the generator is released. It is
    // null before the init, which ComputeSpacing checks for.
    return s_poRandom.get();
}
