// Test support of the tree kit: the text of a small species file, any attribute replaced, and a
// hash of what a computed tree would draw.
#pragma once

#include "world/treekit/TreeKit.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

// A small broadleaf: two branch generations, three branch levels, two leaf levels, no fronds.
// Each "{Key}" of the template takes the value given for it, else its default.
inline std::string fnSpeciesText(const std::map<std::string, std::string>& _rmapValues = {})
{
    std::map<std::string, std::string> mapValues = {{"Height", "10"},      {"Variance", "2"},   {"Count1", "6"},  {"Count2", "3"},
                                                    {"BranchLods", "3"},   {"LeafLods", "2"},   {"FrondLods", "2"}, {"Fronds", "0"},
                                                    {"Leaves", "4"},       {"Near", "20"},      {"Far", "100"},     {"Crown", "Sphere"}};
    for (const auto& [rstrKey, rstrValue] : _rmapValues)
        mapValues[rstrKey] = rstrValue;
    std::string strText = R"(<TreeSpecies Name="Little" Height="{Height}" HeightVariance="{Variance}">
  <Trunk Length="0.5" Radius="0.3" Sides="6" Segments="4" Lean="4"/>
  <Branches>
    <Level Count="{Count1}" Length="1" Angle="50" Start="0.4" Radius="0.5" Bend="0.1" Sides="5" Segments="3"/>
    <Level Count="{Count2}" Length="0.5" Angle="40" Start="0.2" Radius="0.5" Bend="0" Sides="3" Segments="2"/>
  </Branches>
  <Crown Shape="{Crown}" Width="0.8"/>
  <Leaves PerBranch="{Leaves}" Size="1.5" Spread="0.5"/>
  <Fronds PerBranch="{Fronds}" Width="1"/>
  <Colors Bark="100 90 80" Leaf="60 110 40" Frond="70 120 50"/>
  <Lod Near="{Near}" Far="{Far}" Branches="{BranchLods}" Leaves="{LeafLods}" Fronds="{FrondLods}"/>
  <Materials Branch="1 1 1 1 0.5 0.5 0.5 1 0 0 0 1 0 0 0 1 5" Leaf="1 1 1 1 0.5 0.5 0.5 1 0 0 0 1 0 0 0 1 5" Frond="1 1 1 1 0.5 0.5 0.5 1 0 0 0 1 0 0 0 1 5"/>
</TreeSpecies>
)";
    for (const auto& [rstrKey, rstrValue] : mapValues)
        for (std::size_t uiAt = strText.find("{" + rstrKey + "}"); uiAt != std::string::npos; uiAt = strText.find("{" + rstrKey + "}"))
            strText.replace(uiAt, rstrKey.size() + 2, rstrValue);
    return strText;
}

// FNV-1a over the bytes of every position, strip index and leaf card a computed tree draws.
inline std::uint64_t fnTreeHash(const TreeKit_CTree& _roTree)
{
    std::uint64_t uiHash = 14695981039346656037ull;
    auto fnMix = [&uiHash](const void* _pvData, std::size_t _uiBytes) {
        const auto* pucBytes = static_cast<const unsigned char*>(_pvData);
        for (std::size_t i = 0; i < _uiBytes; ++i)
            uiHash = (uiHash ^ pucBytes[i]) * 1099511628211ull;
    };
    for (int iLevel = 0; iLevel < _roTree.GetNumBranchLods(); ++iLevel)
    {
        const TreeKit_SStripGeometry oGeometry = _roTree.GetBranchGeometry(iLevel);
        fnMix(oGeometry.m_poPositions->data(), oGeometry.m_poPositions->size() * sizeof(Basic_CVector));
        fnMix(oGeometry.m_poStrip->data(), oGeometry.m_poStrip->size() * sizeof(std::uint16_t));
    }
    for (int iLevel = 0; iLevel < _roTree.GetNumLeafLods(); ++iLevel)
        for (const TreeKit_SLeafCard& roCard : *_roTree.GetLeafGeometry(iLevel).m_poCards)
        {
            fnMix(&roCard.m_oCenter, sizeof(roCard.m_oCenter));
            fnMix(&roCard.m_ucTableIndex, 1);
        }
    return uiHash;
}
