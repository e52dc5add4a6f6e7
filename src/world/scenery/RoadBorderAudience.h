// The audience records of the road borders: one 56-byte record per spectator spot the border
// builders placed, kept in the disk cache next to the stage's border part so that a later
// build of the same stage finds them again; and the network of per-road border builders, which
// a stage starts empty.
#pragma once

#include "scene/Node.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One spectator spot as the cache keeps it: a rotation (nine floats, row by row), a position
// (three floats), the audience model number (a signed byte: -1 for none drawn yet) and five
// bytes of the spot's settings, then two bytes of padding; little-endian.
struct RoadBorderAudienceRecord
{
    static constexpr std::size_t s_uiSize = 56;
    static constexpr std::size_t s_uiModelOffset = 48;

    std::array<float, 9> m_afRotation = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> m_afPosition = {0.0f, 0.0f, 0.0f};
    std::int8_t m_iModel = -1;
    std::array<std::uint8_t, 5> m_aucSettings = {255, 255, 0, 1, 3};

    // The record's bytes at _pucBytes (s_uiSize of them).
    void Write(std::uint8_t* _pucBytes) const;
    void Read(const std::uint8_t* _pucBytes);
};

class RoadBorderAudienceData
{
public:
    // The cache entry of the current stage's records: the stage's cache key, its file name and
    // ".audience".
    static std::string GetCacheKey();

    // Writes the records to the disk cache as one buffer under the key; whether it was stored.
    bool SaveToCache(const std::string& _strKey) const;
    // Reads the records back, each model number brought within the models loaded now. False,
    // the records left as they were, without an entry or without any model loaded; trailing
    // bytes short of a record are left out.
    bool LoadFromCache(const std::string& _strKey);
    // Sets the number of records; new ones are made by default.
    void Resize(std::size_t _uiCount) { m_vecRecords.resize(_uiCount); }

    std::vector<RoadBorderAudienceRecord>& GetRecords() { return m_vecRecords; }
    const std::vector<RoadBorderAudienceRecord>& GetRecords() const { return m_vecRecords; }
    // The audience models loaded; their count bounds the model numbers.
    std::vector<Scene_TPointer<Scene_CNode>>& GetModels() { return m_vecModels; }

private:
    std::vector<Scene_TPointer<Scene_CNode>> m_vecModels;
    std::vector<RoadBorderAudienceRecord> m_vecRecords;
};

class RoadBorderBuilder;

// The border builders of a stage, one list per road; a stage starts with none.
class RoadBorderBuilderNetwork
{
public:
    RoadBorderBuilderNetwork() = default;
    std::size_t GetNumRoads() const { return m_vecRoads.size(); }

private:
    std::vector<std::vector<RoadBorderBuilder*>> m_vecRoads; // not held
};
