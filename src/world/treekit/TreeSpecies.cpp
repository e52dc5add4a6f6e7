// Reading and writing the ".spt" species files, and the vertex counts a species gives.
#include "world/treekit/TreeSpecies.h"

#include "core/xml/XmlDocument.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// Pairs a crown outline with the word a species file uses for it. The parser looks a row up by its
// word and the printer by its enum value.
struct SCrownName
{
    TreeKit_ECrown m_eCrown;
    const char* m_szName;
};

// A crown without a row here would be refused by the parser as an unknown Shape, and the printer
// would leave its Shape attribute out. Words are compared exactly, so "cone" does not match
// "Cone".
constexpr SCrownName s_aoCrowns[] = {
    {TreeKit_ECrown::eCone, "Cone"},         {TreeKit_ECrown::eSphere, "Sphere"}, {TreeKit_ECrown::eUmbrella, "Umbrella"},
    {TreeKit_ECrown::eColumn, "Column"},     {TreeKit_ECrown::eFlame, "Flame"},
};

// Four colours of four floats and one shininess make 4 x 4 + 1 = 17. The message in
// m_fn_vecMaterial spells the number out and has to change with it.
constexpr int s_iMaterialFloats = 17;

// Reads the attributes of one element, remembering the first that is missing or out of range.
class CReader
{
public:
    CReader(TiXmlElement _oElement, const char* _szTag, std::string* _pstrError) : m_oElement(_oElement), m_szTag(_szTag), m_pstrError(_pstrError)
    {
        // A missing element fails the reader at once, so the getters called afterwards give
        // defaults without touching the element.
        if (!m_oElement)
            m_fn_vFail(std::string("no <") + _szTag + ">");
    }

    // Once the reader has failed this returns 0 without looking, so a row of calls can run
    // unchecked and m_fn_bFailed be asked at the end. An out of range value is still returned as
    // read, so the result counts only while the reader has not failed.
    float m_fn_fFloat(const char* _szName, float _fMin, float _fMax)
    {
        float fValue = 0.0f;
        if (m_bFailed)
            return fValue;
        // NaN has to be caught here, because both range comparisons below are false for it and
        // would let it through. The bounds themselves are allowed.
        if (m_oElement.QueryFloatAttribute(_szName, &fValue) != TIXML_SUCCESS || !std::isfinite(fValue))
            m_fn_vFail(std::string("no number ") + _szName);
        else if (fValue < _fMin || fValue > _fMax)
            m_fn_vFail(std::string(_szName) + " out of range");
        return fValue;
    }

    int m_fn_iInt(const char* _szName, int _iMin, int _iMax)
    {
        int iValue = 0;
        if (m_bFailed)
            return iValue;
        if (m_oElement.QueryIntAttribute(_szName, &iValue) != TIXML_SUCCESS)
            m_fn_vFail(std::string("no integer ") + _szName);
        else if (iValue < _iMin || iValue > _iMax)
            m_fn_vFail(std::string(_szName) + " out of range");
        return iValue;
    }

    // Three bytes "r g b".
    TreeKit_SColor m_fn_oColor(const char* _szName)
    {
        TreeKit_SColor oColor;
        const char* szText = m_bFailed ? nullptr : m_oElement.Attribute(_szName);
        int aiRgb[3] = {-1, -1, -1};
        char cExtra = 0;
        // The trailing %c catches surplus text: "90 60 30" converts three items and passes, "90
        // 60" converts two and "90 60 30 x" four, so both of these fail. Trailing blanks do no
        // harm.
        if (!m_bFailed && (szText == nullptr || std::sscanf(szText, "%d %d %d %c", &aiRgb[0], &aiRgb[1], &aiRgb[2], &cExtra) != 3))
            m_fn_vFail(std::string("no colour ") + _szName);
        // The numbers are read as int, so 256 or -1 is refused here instead of wrapping in the
        // cast to a byte.
        for (int iValue : aiRgb)
            if (!m_bFailed && (iValue < 0 || iValue > 255))
                m_fn_vFail(std::string(_szName) + " out of range");
        if (!m_bFailed)
            oColor = {static_cast<std::uint8_t>(aiRgb[0]), static_cast<std::uint8_t>(aiRgb[1]), static_cast<std::uint8_t>(aiRgb[2])};
        return oColor;
    }

    // Seventeen numbers in [0, 128].
    std::vector<float> m_fn_vecMaterial(const char* _szName)
    {
        std::vector<float> vecValues;
        const char* szText = m_bFailed ? nullptr : m_oElement.Attribute(_szName);
        // The text is also null when the reader had failed before; m_fn_vFail then changes nothing
        // and the earlier fault stands.
        if (szText == nullptr)
        {
            m_fn_vFail(std::string("no material ") + _szName);
            return vecValues;
        }
        std::istringstream oStream(szText);
        // Fixes the decimal sign as a point, whatever global locale the program has set.
        oStream.imbue(std::locale::classic());
        float fValue = 0.0f;
        while (oStream >> fValue)
            vecValues.push_back(fValue);
        // The loop stops at the first thing that is no number, and only eof tells the end of the
        // text from such a word. Seventeen numbers followed by "x" have the right size but leave
        // eof unset, so they are refused.
        bool bGood = oStream.eof() && vecValues.size() == s_iMaterialFloats;
        for (float fMaterial : vecValues)
            bGood = bGood && std::isfinite(fMaterial) && fMaterial >= 0.0f && fMaterial <= 128.0f;
        if (!bGood)
            m_fn_vFail(std::string("material ") + _szName + " needs 17 numbers from 0 to 128");
        return vecValues;
    }

    // Marks this reader as failed, but writes the message only if no reader sharing the string has
    // written one. The fault told is therefore the first in the order of the calls in
    // TreeKit_fnParseSpecies, which need not be the order in the file.
    void m_fn_vFail(const std::string& _strWhy)
    {
        if (m_bFailed)
            return;
        m_bFailed = true;
        // The first fault found is the one told.
        if (m_pstrError->empty())
            *m_pstrError = std::string("<") + m_szTag + ">" + (m_oElement ? " line " + std::to_string(m_oElement.LineNum()) : std::string()) + ": " + _strWhy;
    }

    bool m_fn_bFailed() const { return m_bFailed; }

private:
    TiXmlElement m_oElement;
    const char* m_szTag;
    std::string* m_pstrError;
    bool m_bFailed = false;
};

// The shortest text that reads back as the same float.
std::string fnFloat(float _fValue)
{
    char acText[32];
    // Writes no terminating zero, which is why the string is built from the end pointer. The
    // locale plays no part, so 0.1f gives "0.1" with a point, as the material reader expects.
    const std::to_chars_result oResult = std::to_chars(acText, acText + sizeof(acText), _fValue);
    return std::string(acText, oResult.ptr);
}

void fnSetFloat(TiXmlElement& _roElement, const char* _szName, float _fValue) { _roElement.SetAttribute(_szName, fnFloat(_fValue).c_str()); }

std::string fnColor(const TreeKit_SColor& _roColor)
{
    return std::to_string(_roColor.r) + " " + std::to_string(_roColor.g) + " " + std::to_string(_roColor.b);
}

std::string fnMaterial(const std::vector<float>& _rvecMaterial)
{
    std::string strText;
    for (std::size_t i = 0; i < _rvecMaterial.size(); ++i)
        strText += (i == 0 ? "" : " ") + fnFloat(_rvecMaterial[i]);
    return strText;
}

// Branches of each generation, the trunk first.
std::vector<long long> fnBranchCounts(const TreeKit_SSpecies& _roSpecies)
{
    // Each count multiplies the one before, so levels with Count 10 and 5 give {1, 10, 50}. Entry
    // 0 is the trunk, which puts level i at entry i + 1. Four levels of 64 already make 16777216
    // branches, hence long long.
    std::vector<long long> vecCounts{1};
    for (const TreeKit_SBranchLevel& roLevel : _roSpecies.m_vecBranchLevels)
        vecCounts.push_back(vecCounts.back() * roLevel.m_iCount);
    return vecCounts;
}

int fnClampCount(long long _llCount)
{
    // Caps the total at 65535 x 16 = 1048560 so that it fits an int. The cap lies above
    // TREEKIT_MAX_VERTICES, so a species that is too big still fails the parser's comparison.
    return _llCount > TREEKIT_MAX_VERTICES * 16LL ? TREEKIT_MAX_VERTICES * 16 : static_cast<int>(_llCount);
}

} // namespace

int TreeKit_fnCountBranchVertices(const TreeKit_SSpecies& _roSpecies)
{
    const std::vector<long long> vecCounts = fnBranchCounts(_roSpecies);
    // A tube of n segments has n + 1 rings, each with one vertex more than it has sides. A trunk
    // of 8 segments and 6 sides gives 9 x 7 = 63; 10 branches of 4 segments and 3 sides add 10 x 5
    // x 4 = 200, together 263.
    long long llVertices = (_roSpecies.m_iTrunkSegments + 1LL) * (_roSpecies.m_iTrunkSides + 1LL);
    for (std::size_t i = 0; i < _roSpecies.m_vecBranchLevels.size(); ++i)
    {
        const TreeKit_SBranchLevel& roLevel = _roSpecies.m_vecBranchLevels[i];
        llVertices += vecCounts[i + 1] * (roLevel.m_iSegments + 1LL) * (roLevel.m_iSides + 1LL);
    }
    return fnClampCount(llVertices);
}

int TreeKit_fnCountFrondVertices(const TreeKit_SSpecies& _roSpecies)
{
    // Without a level there is no vecCounts[1] to read.
    if (_roSpecies.m_vecBranchLevels.empty())
        return 0;
    const std::vector<long long> vecCounts = fnBranchCounts(_roSpecies);
    // Fronds follow the first generation alone, with two vertices at each segment end: 10
    // branches, 2 fronds each and 4 segments give 10 x 2 x 5 x 2 = 200.
    return fnClampCount(vecCounts[1] * _roSpecies.m_iFrondsPerBranch * (_roSpecies.m_vecBranchLevels[0].m_iSegments + 1LL) * 2);
}

int TreeKit_fnCountLeafVertices(const TreeKit_SSpecies& _roSpecies)
{
    // Only the last generation carries leaves: 50 branches with 20 cards each give 50 x 20 x 4 =
    // 4000. Without levels the last count is the trunk's 1.
    return fnClampCount(fnBranchCounts(_roSpecies).back() * _roSpecies.m_iLeavesPerBranch * 4LL);
}

bool TreeKit_fnParseSpecies(const std::string& _strText, TreeKit_SSpecies* _poSpecies, std::string* _pstrError)
{
    // m_fn_vFail writes only into an empty string, so a message left from an earlier call would
    // hide the new one.
    _pstrError->clear();
    TiXmlDocument oDocument;
    if (!oDocument.Parse(_strText.c_str()))
    {
        *_pstrError = std::string("not XML: ") + oDocument.ErrorDesc();
        return false;
    }
    TiXmlElement oRoot = oDocument.RootElement();
    if (!oRoot || std::string(oRoot.Value()) != "TreeSpecies")
    {
        *_pstrError = "the root is not <TreeSpecies>";
        return false;
    }
    // Filled as a local and copied to the caller after the last check, so a fault found halfway
    // leaves no half-read species behind.
    TreeKit_SSpecies oSpecies;
    const char* szName = oRoot.Attribute("Name");
    oSpecies.m_strName = szName != nullptr ? szName : "";

    CReader oTree(oRoot, "TreeSpecies", _pstrError);
    oSpecies.m_fHeight = oTree.m_fn_fFloat("Height", 0.1f, 200.0f);
    oSpecies.m_fHeightVariance = oTree.m_fn_fFloat("HeightVariance", 0.0f, 100.0f);
    // Strictly below, so that Height less its variance stays above 0.
    if (!oTree.m_fn_bFailed() && oSpecies.m_fHeightVariance >= oSpecies.m_fHeight)
        oTree.m_fn_vFail("HeightVariance must stay below Height");

    CReader oTrunk(oRoot.FirstChildElement("Trunk"), "Trunk", _pstrError);
    oSpecies.m_fTrunkLength = oTrunk.m_fn_fFloat("Length", 0.05f, 1.0f);
    oSpecies.m_fTrunkRadius = oTrunk.m_fn_fFloat("Radius", 0.001f, 10.0f);
    oSpecies.m_iTrunkSides = oTrunk.m_fn_iInt("Sides", 3, 64);
    oSpecies.m_iTrunkSegments = oTrunk.m_fn_iInt("Segments", 1, 64);
    oSpecies.m_fTrunkLean = oTrunk.m_fn_fFloat("Lean", 0.0f, 45.0f);

    TiXmlElement oBranches = oRoot.FirstChildElement("Branches");
    CReader oBranchesReader(oBranches, "Branches", _pstrError);
    for (TiXmlElement oLevel = oBranches.FirstChildElement("Level"); oLevel; oLevel = oLevel.NextSiblingElement("Level"))
    {
        CReader oReader(oLevel, "Level", _pstrError);
        TreeKit_SBranchLevel oBranch;
        oBranch.m_iCount = oReader.m_fn_iInt("Count", 1, 64);
        oBranch.m_fLength = oReader.m_fn_fFloat("Length", 0.01f, 2.0f);
        oBranch.m_fAngle = oReader.m_fn_fFloat("Angle", 0.0f, 180.0f);
        oBranch.m_fStart = oReader.m_fn_fFloat("Start", 0.0f, 0.99f);
        oBranch.m_fRadius = oReader.m_fn_fFloat("Radius", 0.01f, 1.0f);
        oBranch.m_fBend = oReader.m_fn_fFloat("Bend", -2.0f, 2.0f);
        oBranch.m_iSides = oReader.m_fn_iInt("Sides", 3, 32);
        oBranch.m_iSegments = oReader.m_fn_iInt("Segments", 1, 32);
        // oReader ends with this pass and is not in the list checked at the end, so its failure
        // has to be acted on here. The message is already in _pstrError.
        if (oReader.m_fn_bFailed())
            return false;
        oSpecies.m_vecBranchLevels.push_back(oBranch);
    }
    if (!oBranchesReader.m_fn_bFailed() && oSpecies.m_vecBranchLevels.empty())
        oBranchesReader.m_fn_vFail("no branch <Level>");
    if (!oBranchesReader.m_fn_bFailed() && oSpecies.m_vecBranchLevels.size() > TREEKIT_MAX_BRANCH_LEVELS)
        oBranchesReader.m_fn_vFail("more than " + std::to_string(TREEKIT_MAX_BRANCH_LEVELS) + " levels");

    CReader oCrown(oRoot.FirstChildElement("Crown"), "Crown", _pstrError);
    const char* szShape = oRoot.FirstChildElement("Crown").Attribute("Shape");
    bool bShape = false;
    for (const SCrownName& roCrown : s_aoCrowns)
        if (szShape != nullptr && std::string(szShape) == roCrown.m_szName)
        {
            oSpecies.m_eCrown = roCrown.m_eCrown;
            bShape = true;
        }
    // Covers a missing Shape as well as a wrong word. If the whole Crown is missing, the message
    // about that stands and this one is dropped.
    if (!bShape)
        oCrown.m_fn_vFail("unknown Shape");
    oSpecies.m_fCrownWidth = oCrown.m_fn_fFloat("Width", 0.05f, 3.0f);

    CReader oLeaves(oRoot.FirstChildElement("Leaves"), "Leaves", _pstrError);
    oSpecies.m_iLeavesPerBranch = oLeaves.m_fn_iInt("PerBranch", 0, 256);
    oSpecies.m_fLeafSize = oLeaves.m_fn_fFloat("Size", 0.0f, 20.0f);
    oSpecies.m_fLeafSpread = oLeaves.m_fn_fFloat("Spread", 0.0f, 20.0f);

    CReader oFronds(oRoot.FirstChildElement("Fronds"), "Fronds", _pstrError);
    oSpecies.m_iFrondsPerBranch = oFronds.m_fn_iInt("PerBranch", 0, 8);
    oSpecies.m_fFrondWidth = oFronds.m_fn_fFloat("Width", 0.0f, 20.0f);

    CReader oColors(oRoot.FirstChildElement("Colors"), "Colors", _pstrError);
    oSpecies.m_oBarkColor = oColors.m_fn_oColor("Bark");
    oSpecies.m_oLeafColor = oColors.m_fn_oColor("Leaf");
    oSpecies.m_oFrondColor = oColors.m_fn_oColor("Frond");

    CReader oLod(oRoot.FirstChildElement("Lod"), "Lod", _pstrError);
    oSpecies.m_fLodNear = oLod.m_fn_fFloat("Near", 0.0f, 10000.0f);
    oSpecies.m_fLodFar = oLod.m_fn_fFloat("Far", 0.0f, 10000.0f);
    if (!oLod.m_fn_bFailed() && oSpecies.m_fLodFar <= oSpecies.m_fLodNear)
        oLod.m_fn_vFail("Far must lie beyond Near");
    oSpecies.m_iBranchLods = oLod.m_fn_iInt("Branches", 1, TREEKIT_MAX_LODS);
    oSpecies.m_iLeafLods = oLod.m_fn_iInt("Leaves", 1, TREEKIT_MAX_LODS);
    oSpecies.m_iFrondLods = oLod.m_fn_iInt("Fronds", 1, TREEKIT_MAX_LODS);

    CReader oMaterials(oRoot.FirstChildElement("Materials"), "Materials", _pstrError);
    oSpecies.m_vecBranchMaterial = oMaterials.m_fn_vecMaterial("Branch");
    oSpecies.m_vecLeafMaterial = oMaterials.m_fn_vecMaterial("Leaf");
    oSpecies.m_vecFrondMaterial = oMaterials.m_fn_vecMaterial("Frond");

    // Apart from the level readers, a reader made in this function has to stand in this list, or
    // its fault would fill _pstrError while the parse still returned true.
    for (const CReader* poReader : {&oTree, &oTrunk, &oBranchesReader, &oCrown, &oLeaves, &oFronds, &oColors, &oLod, &oMaterials})
        if (poReader->m_fn_bFailed())
            return false;

    // Every level of a kind draws from 16-bit indices.
    struct SCount
    {
        const char* m_szKind;
        int m_iVertices;
    };
    // Values that each keep their range can still multiply past the limit: levels of 64 and 64
    // with 20 leaves make 4096 x 20 x 4 = 327680 leaf vertices, and the file is refused.
    const SCount aoCounts[] = {{"branch", TreeKit_fnCountBranchVertices(oSpecies)},
                               {"frond", TreeKit_fnCountFrondVertices(oSpecies)},
                               {"leaf", TreeKit_fnCountLeafVertices(oSpecies)}};
    for (const SCount& roCount : aoCounts)
        if (roCount.m_iVertices > TREEKIT_MAX_VERTICES)
        {
            *_pstrError = std::string("the ") + roCount.m_szKind + " geometry would have " + std::to_string(roCount.m_iVertices) +
                          " vertices, more than " + std::to_string(TREEKIT_MAX_VERTICES);
            return false;
        }
    *_poSpecies = oSpecies;
    return true;
}

// The element and attribute names have to match those TreeKit_fnParseSpecies asks for. Nothing is
// checked here: a species outside the ranges is printed all the same and refused when read back.
std::string TreeKit_fnPrintSpecies(const TreeKit_SSpecies& _roSpecies)
{
    TiXmlDocument oDocument;
    TiXmlElement oRoot = oDocument.InsertNewChildElement("TreeSpecies");
    oRoot.SetAttribute("Name", _roSpecies.m_strName.c_str());
    fnSetFloat(oRoot, "Height", _roSpecies.m_fHeight);
    fnSetFloat(oRoot, "HeightVariance", _roSpecies.m_fHeightVariance);
    TiXmlElement oTrunk = oRoot.InsertNewChildElement("Trunk");
    fnSetFloat(oTrunk, "Length", _roSpecies.m_fTrunkLength);
    fnSetFloat(oTrunk, "Radius", _roSpecies.m_fTrunkRadius);
    oTrunk.SetAttribute("Sides", _roSpecies.m_iTrunkSides);
    oTrunk.SetAttribute("Segments", _roSpecies.m_iTrunkSegments);
    fnSetFloat(oTrunk, "Lean", _roSpecies.m_fTrunkLean);
    TiXmlElement oBranches = oRoot.InsertNewChildElement("Branches");
    // The order of the elements is the order of the generations, and the parser fills its vector
    // in the order it meets them.
    for (const TreeKit_SBranchLevel& roLevel : _roSpecies.m_vecBranchLevels)
    {
        TiXmlElement oLevel = oBranches.InsertNewChildElement("Level");
        oLevel.SetAttribute("Count", roLevel.m_iCount);
        fnSetFloat(oLevel, "Length", roLevel.m_fLength);
        fnSetFloat(oLevel, "Angle", roLevel.m_fAngle);
        fnSetFloat(oLevel, "Start", roLevel.m_fStart);
        fnSetFloat(oLevel, "Radius", roLevel.m_fRadius);
        fnSetFloat(oLevel, "Bend", roLevel.m_fBend);
        oLevel.SetAttribute("Sides", roLevel.m_iSides);
        oLevel.SetAttribute("Segments", roLevel.m_iSegments);
    }
    TiXmlElement oCrown = oRoot.InsertNewChildElement("Crown");
    for (const SCrownName& roCrown : s_aoCrowns)
        if (roCrown.m_eCrown == _roSpecies.m_eCrown)
            oCrown.SetAttribute("Shape", roCrown.m_szName);
    fnSetFloat(oCrown, "Width", _roSpecies.m_fCrownWidth);
    TiXmlElement oLeaves = oRoot.InsertNewChildElement("Leaves");
    oLeaves.SetAttribute("PerBranch", _roSpecies.m_iLeavesPerBranch);
    fnSetFloat(oLeaves, "Size", _roSpecies.m_fLeafSize);
    fnSetFloat(oLeaves, "Spread", _roSpecies.m_fLeafSpread);
    TiXmlElement oFronds = oRoot.InsertNewChildElement("Fronds");
    oFronds.SetAttribute("PerBranch", _roSpecies.m_iFrondsPerBranch);
    fnSetFloat(oFronds, "Width", _roSpecies.m_fFrondWidth);
    TiXmlElement oColors = oRoot.InsertNewChildElement("Colors");
    oColors.SetAttribute("Bark", fnColor(_roSpecies.m_oBarkColor).c_str());
    oColors.SetAttribute("Leaf", fnColor(_roSpecies.m_oLeafColor).c_str());
    oColors.SetAttribute("Frond", fnColor(_roSpecies.m_oFrondColor).c_str());
    TiXmlElement oLod = oRoot.InsertNewChildElement("Lod");
    fnSetFloat(oLod, "Near", _roSpecies.m_fLodNear);
    fnSetFloat(oLod, "Far", _roSpecies.m_fLodFar);
    oLod.SetAttribute("Branches", _roSpecies.m_iBranchLods);
    oLod.SetAttribute("Leaves", _roSpecies.m_iLeafLods);
    oLod.SetAttribute("Fronds", _roSpecies.m_iFrondLods);
    TiXmlElement oMaterials = oRoot.InsertNewChildElement("Materials");
    oMaterials.SetAttribute("Branch", fnMaterial(_roSpecies.m_vecBranchMaterial).c_str());
    oMaterials.SetAttribute("Leaf", fnMaterial(_roSpecies.m_vecLeafMaterial).c_str());
    oMaterials.SetAttribute("Frond", fnMaterial(_roSpecies.m_vecFrondMaterial).c_str());
    return oDocument.m_fn_strPrint();
}
