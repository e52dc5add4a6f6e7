// The forest description and its file.
#include "stage/ForestDesc.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/xml/XmlDocument.h"

#include <algorithm>
#include <clocale>
#include <cstring>

// Reads a forest description from XML, either a file or a text, and answers queries about its
// trees and kits. Both loaders clear the old content, set the number notation, parse, and pass the
// root to m_fn_vRead. A kit keeps each tree name once, and its climates refer to those names by
// index. A climate's proportions become running shares, so that a single draw picks a tree.
const char* const ForestDesc::s_aszSpecies[ForestDesc::s_iNumSpecies] = {
    "LiveOak",       "EnglishOak", "CommonOlive",      "OrangeTree",  "HoneyLocust",         "LondonPlane", "EuropeanAspen",
    "RiverBirch",    "WeepingWillow", "Sycamore",      "EuropeanLinden", "QueenPalm",        "Mulga",       "WhiteBeam",
    "ItalianStonePine", "AmericanElm", "FraserFir",    "ChristmasScotchPine", "DouglasFir",  "Beech",       "WhitePine",
};

namespace {

// Scene units per metre of altitude, and density per unit of the file's density.
constexpr float g_fAltitudeScale = 0.2f;
// A Density of 30 in the file gives 0.15, the same as the default for a kit without one.
constexpr float g_fDensityScale = 0.005f;
constexpr float g_fDefaultDensity = 0.15f;
constexpr float g_fDefaultZoneArea = 50000.0f;

// The numbers of the file are read with the program's own notation, whatever the user's locale.
class CNumericLocale
{
public:
    CNumericLocale()
    {
        const char* szLocale = std::setlocale(LC_NUMERIC, nullptr);
        // The text setlocale returns may be overwritten by its next call, so it is copied before
        // the switch.
        m_strSaved = szLocale != nullptr ? szLocale : "C";
        std::setlocale(LC_NUMERIC, "C");
    }
    // Runs on each way out of a loader, failed parses included, so the caller gets its own
    // notation back.
    ~CNumericLocale() { std::setlocale(LC_NUMERIC, m_strSaved.c_str()); }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    std::string m_strSaved;
};

int fnIntAttribute(const TiXmlElement& _roElement, const char* _szName, int _iDefault)
{
    int iValue = _iDefault;
    // Any result but success gives the default, whatever the query may have left in iValue.
    if (_roElement.QueryIntAttribute(_szName, &iValue) != TIXML_SUCCESS)
        return _iDefault;
    return iValue;
}

} // namespace

// The rates are running shares, so the first one above the draw wins: with 0.25 and 1, a draw of
// 0.1 takes the first tree, and 0.25 or 0.9 the second. The result is an index into the kit's tree
// list, not the climate's. A draw of 1 or more passes every share and gives -1, as does a climate
// without trees.
int ForestDesc::KitClimat::fnChoose(float _fDraw) const
{
    for (std::size_t i = 0; i < m_vecRates.size() && i < m_vecTrees.size(); ++i)
        if (m_vecRates[i] > _fDraw)
            return m_vecTrees[i];
    return -1;
}

int ForestDesc::KitDesc::FindTree(const std::string& _strTree) const
{
    const auto oTree = std::find(m_vecTrees.begin(), m_vecTrees.end(), _strTree);
    if (!VZ_CHECK(oTree != m_vecTrees.end(), Basic_fnFormat("tree %s not found", _strTree.c_str())))
        return -1;
    return static_cast<int>(oTree - m_vecTrees.begin());
}

void ForestDesc::m_fn_vClear()
{
    m_TreesDesc.clear();
    m_mapKits.clear();
    m_strDefaultKit.clear();
}

bool ForestDesc::LoadXml(const std::string& _strPath)
{
    // Clearing comes before parsing, so a failed load leaves an empty description, not the
    // previous one.
    m_fn_vClear();
    const CNumericLocale oLocale;
    TiXmlDocument oDocument;
    if (!oDocument.LoadFile(_strPath.c_str()) || !oDocument.RootElement())
    {
        VZ_REPORT("bLoaded", Basic_fnFormat("Unable to read the forest description %s: %s", _strPath.c_str(), oDocument.ErrorDesc()));
        return false;
    }
    m_fn_vRead(oDocument.RootElement());
    return true;
}

bool ForestDesc::LoadXmlText(const char* _szText)
{
    m_fn_vClear();
    const CNumericLocale oLocale;
    TiXmlDocument oDocument;
    // The null test stands first so that Parse is not given a null text.
    if (_szText == nullptr || !oDocument.Parse(_szText) || !oDocument.RootElement())
    {
        VZ_REPORT("bLoaded", Basic_fnFormat("Unable to read the forest description: %s", oDocument.ErrorDesc()));
        return false;
    }
    m_fn_vRead(oDocument.RootElement());
    return true;
}

void ForestDesc::m_fn_vRead(const TiXmlElement& _roRoot)
{
    if (const char* szDefault = _roRoot.Attribute("DefaultKit"))
        m_strDefaultKit = szDefault;
    // Children are read in document order. Climates look their trees up in the list read so far,
    // so Trees has to come before Kits or each name is reported as not registered.
    for (TiXmlElement oChild = _roRoot.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        if (std::strcmp(oChild.Value(), "Trees") == 0)
            m_fn_vReadTrees(oChild);
        else if (std::strcmp(oChild.Value(), "Kits") == 0)
        {
            // A kit without a name is skipped here because m_fn_vReadKit builds a string from the
            // attribute without testing it for null.
            for (TiXmlElement oKit = oChild.FirstChildElement("Kit"); oKit; oKit = oKit.NextSiblingElement("Kit"))
                if (oKit.Attribute("Name") != nullptr)
                    m_fn_vReadKit(oKit);
        }
    }
}

void ForestDesc::m_fn_vReadTrees(const TiXmlElement& _roTrees)
{
    for (TiXmlElement oTree = _roTrees.FirstChildElement("Tree"); oTree; oTree = oTree.NextSiblingElement("Tree"))
    {
        const char* szName = oTree.Attribute("Name");
        if (szName == nullptr)
            continue;
        TreeDesc oDesc;
        oDesc.m_strName = szName;
        if (const char* szUKName = oTree.Attribute("UKName"))
            oDesc.m_strUKName = szUKName;
        // A missing radius is reported and becomes 0; the tree itself is kept. Shadow is treated
        // the same way.
        if (oTree.QueryDoubleAttribute("Radius", &oDesc.m_dRadius) != TIXML_SUCCESS)
        {
            VZ_REPORT("Radius", Basic_fnFormat("Radius non d\xe9" "fini (%s)", szName));
            oDesc.m_dRadius = 0.0;
        }
        if (oTree.QueryDoubleAttribute("Shadow", &oDesc.m_dShadow) != TIXML_SUCCESS)
        {
            VZ_REPORT("Shadow", Basic_fnFormat("Shadow non d\xe9" "fini (%s)", szName));
            oDesc.m_dShadow = 0.0;
        }
        // A seed that can't be read is left out, not stored as 0. The list therefore holds none,
        // one or two, and a lone Seed2 sits at index 0.
        for (const char* szSeed : {"Seed1", "Seed2"})
        {
            int iSeed = 0;
            if (oTree.QueryIntAttribute(szSeed, &iSeed) == TIXML_SUCCESS)
                oDesc.m_iSeeds.push_back(iSeed);
        }
        // A later tree of the same name replaces the earlier one.
        m_TreesDesc[oDesc.m_strName] = std::move(oDesc);
    }
}

void ForestDesc::m_fn_vReadKit(const TiXmlElement& _roKit)
{
    KitDesc oKit;
    oKit.m_strName = _roKit.Attribute("Name");
    int iDensity = 0;
    oKit.m_fDensity = _roKit.QueryIntAttribute("Density", &iDensity) == TIXML_SUCCESS ? iDensity * g_fDensityScale : g_fDefaultDensity;
    int iZoneArea = 0;
    // Without a positive ZoneArea the kit keeps the value it was constructed with.
    if (_roKit.QueryIntAttribute("ZoneArea", &iZoneArea) == TIXML_SUCCESS)
    {
        if (VZ_CHECK(iZoneArea > 0, Basic_fnFormat("Kit %s: ZoneArea must be positive", oKit.m_strName.c_str())))
            oKit.m_fZoneArea = static_cast<float>(iZoneArea);
    }
    // The kit is passed along to each climate, which adds its new trees to the kit's list; indices
    // handed out by earlier climates stay valid because the list only grows at its end.
    for (TiXmlElement oChild = _roKit.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        if (std::strcmp(oChild.Value(), "KitCity") == 0)
        {
            if (const char* szCity = oChild.Attribute("Name"))
                oKit.m_setCityKits.insert(szCity);
        }
        else if (std::strcmp(oChild.Value(), "KitClimat") == 0)
            oKit.m_vecClimats.push_back(m_fn_oReadClimat(oChild, oKit));
    }
    // As with trees, the last kit of a given name wins.
    m_mapKits[oKit.m_strName] = std::move(oKit);
}

ForestDesc::KitClimat ForestDesc::m_fn_oReadClimat(const TiXmlElement& _roClimat, KitDesc& _roKit) const
{
    KitClimat oClimat;
    // An AltitudeMin of 500 becomes 100 scene units.
    oClimat.m_fAltitudeMin = fnIntAttribute(_roClimat, "AltitudeMin", 0) * g_fAltitudeScale;
    oClimat.m_fAltitudeMax = fnIntAttribute(_roClimat, "AltitudeMax", 0) * g_fAltitudeScale;
    for (TiXmlElement oTree = _roClimat.FirstChildElement("Tree"); oTree; oTree = oTree.NextSiblingElement("Tree"))
    {
        const char* szName = oTree.Attribute("Name");
        if (szName == nullptr)
            continue;
        const std::string strName = szName;
        const int iProportion = fnIntAttribute(oTree, "Proportion", 0);
        auto oKnown = std::find(_roKit.m_vecTrees.begin(), _roKit.m_vecTrees.end(), strName);
        // For a new name the search ends at end(), so the index equals the present size, exactly
        // where push_back then puts the name. It is computed before the push because growing the
        // vector can invalidate the iterator.
        const int iIndex = static_cast<int>(oKnown - _roKit.m_vecTrees.begin());
        if (oKnown == _roKit.m_vecTrees.end())
            _roKit.m_vecTrees.push_back(strName);
        // A tree repeated within one climate is reported and skipped, so its first proportion
        // stands. Trees and rates are pushed together below and must stay parallel for fnChoose.
        if (!VZ_CHECK(std::find(oClimat.m_vecTrees.begin(), oClimat.m_vecTrees.end(), iIndex) == oClimat.m_vecTrees.end(),
                      Basic_fnFormat("Tree 2x specified in a climate (%s, kit %s)", szName, _roKit.m_strName.c_str())))
            continue;
        oClimat.m_vecTrees.push_back(iIndex);
        oClimat.m_vecRates.push_back(static_cast<float>(iProportion));
        // This only reports: a tree missing from the tree list still stays in the climate.
        VZ_CHECK(m_TreesDesc.end() != m_TreesDesc.find(strName), Basic_fnFormat("Tree '%s' not registered in the tree list", szName));
    }

    // A lone tree with proportion 0, or with none given, takes the whole band instead of failing
    // the sum check below.
    if (oClimat.m_vecRates.size() == 1 && oClimat.m_vecRates[0] == 0.0f)
        oClimat.m_vecRates[0] = 1.0f;
    float fSummedProps = 0.0f;
    for (float fProportion : oClimat.m_vecRates)
        fSummedProps += fProportion;
    // A zero sum can't be divided by, so the climate goes back with its proportions as read. A
    // climate without trees also ends here.
    if (!VZ_CHECK(fSummedProps != 0.0f, Basic_fnFormat("Kit with 0 sum proportion trees (kit %s)", _roKit.m_strName.c_str())))
        return oClimat;
    float fRunning = 0.0f;
    for (float& rfRate : oClimat.m_vecRates)
    {
        // Proportions 1, 1 and 2 sum to 4 and become 0.25, 0.5 and 1; the width of each step is
        // that tree's chance.
        fRunning += rfRate;
        rfRate = fRunning / fSummedProps;
    }
    // The running sum may stop a hair short of the total: the last species closes the band.
    if (!oClimat.m_vecRates.empty())
        oClimat.m_vecRates.back() = 1.0f;
    return oClimat;
}

// The pointer leads into the map, so the next load, which clears it, leaves it dangling. The same
// holds for GetKit.
const ForestDesc::TreeDesc* ForestDesc::GetTree(const std::string& _strTree) const
{
    const auto oTree = m_TreesDesc.find(_strTree);
    return oTree != m_TreesDesc.end() ? &oTree->second : nullptr;
}

const ForestDesc::KitDesc* ForestDesc::GetKit(const std::string& _strKit) const
{
    const auto oKit = m_mapKits.find(_strKit);
    return oKit != m_mapKits.end() ? &oKit->second : nullptr;
}

// When several kits list the city kit, the first in map order is returned; when none does, an
// empty string.
std::string ForestDesc::GetKitOfCityKit(const std::string& _strCityKit) const
{
    for (const auto& [rstrName, roKit] : m_mapKits)
        if (roKit.m_setCityKits.count(_strCityKit) != 0)
            return rstrName;
    return std::string();
}

// The kit number is its position in the map's iteration order, so it holds only for the present
// set of kits. A tree found in several kits gives the first of them, and both outputs stay
// untouched when the answer is false.
bool ForestDesc::GetKitOfTree(const std::string& _strTree, int& _riKit, int& _riTreeIndex) const
{
    int iKit = 0;
    for (const auto& [rstrName, roKit] : m_mapKits)
    {
        const auto oTree = std::find(roKit.m_vecTrees.begin(), roKit.m_vecTrees.end(), _strTree);
        if (oTree != roKit.m_vecTrees.end())
        {
            _riKit = iKit;
            _riTreeIndex = static_cast<int>(oTree - roKit.m_vecTrees.begin());
            return true;
        }
        ++iKit;
    }
    return false;
}
