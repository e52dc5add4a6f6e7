// ForestDesc: the tree species a stage may plant (footprint, shade, the seeds of their variants)
// and the forest kits of the world's regions: the city kits each serves, a density and altitude
// bands with their species mix. Data only, read from "Blocs/Trees/ForestDesc.xml".
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class TiXmlElement;

class ForestDesc
{
public:
    // Where the description lives under the data folder.
    static constexpr const char* s_szFileName = "Blocs/Trees/ForestDesc.xml";
    // The species the game's tree models are made for, in their fixed order.
    static constexpr int s_iNumSpecies = 21;
    static const char* const s_aszSpecies[s_iNumSpecies];

    struct TreeDesc
    {
        std::string m_strName;
        std::string m_strUKName;
        std::vector<int> m_iSeeds;
        double m_dRadius = 0.0;
        double m_dShadow = 0.0;
    };

    // One altitude band of a kit: the species (indices into the kit's tree list) and, once
    // loaded, their cumulative rates, the last one 1 (all 0 when the band's proportions sum to 0).
    struct KitClimat
    {
        float m_fAltitudeMin = 0.0f;
        float m_fAltitudeMax = 0.0f;
        std::vector<int> m_vecTrees;
        std::vector<float> m_vecRates;

        // The species index for a draw in [0, 1): the first whose rate is above it; -1 for none.
        int fnChoose(float _fDraw) const;
    };

    struct KitDesc
    {
        std::string m_strName;
        std::set<std::string> m_setCityKits;
        std::vector<KitClimat> m_vecClimats;
        float m_fDensity = 0.15f;
        // The ground one automatic forest zone claims, in square units.
        float m_fZoneArea = 50000.0f;
        std::vector<std::string> m_vecTrees;

        // The index of a tree in the kit's list; -1, reported, when the kit has none of that name.
        int FindTree(const std::string& _strTree) const;
    };

    ForestDesc() = default;
    // Reads the file; one that cannot be read leaves the description empty (reported).
    explicit ForestDesc(const std::string& _strPath) { LoadXml(_strPath); }

    // Replaces the description with the file's; false (reported) when it cannot be read, the
    // description then empty.
    bool LoadXml(const std::string& _strPath);
    // The same from the text of a description.
    bool LoadXmlText(const char* _szText);

    const std::map<std::string, TreeDesc>& fnGetTrees() const { return m_TreesDesc; }
    const std::map<std::string, KitDesc>& fnGetKits() const { return m_mapKits; }
    const std::string& fnGetDefaultKit() const { return m_strDefaultKit; }
    const TreeDesc* GetTree(const std::string& _strTree) const;
    const KitDesc* GetKit(const std::string& _strKit) const;
    // The first kit, by name, serving the city kit; empty when none does.
    std::string GetKitOfCityKit(const std::string& _strCityKit) const;
    // The first kit, by name, whose tree list holds the tree: its position among the kits and
    // the tree's index in its list; false for a tree of no kit.
    bool GetKitOfTree(const std::string& _strTree, int& _riKit, int& _riTreeIndex) const;

private:
    void m_fn_vClear();
    void m_fn_vRead(const TiXmlElement& _roRoot);
    void m_fn_vReadTrees(const TiXmlElement& _roTrees);
    void m_fn_vReadKit(const TiXmlElement& _roKit);
    KitClimat m_fn_oReadClimat(const TiXmlElement& _roClimat, KitDesc& _roKit) const;

    std::map<std::string, TreeDesc> m_TreesDesc;
    std::map<std::string, KitDesc> m_mapKits;
    std::string m_strDefaultKit;
};
