// The audience records of the road borders: one 56-byte record per spectator spot the border
// builders placed, kept in the disk cache next to the stage's border part so that a later
// build of the same stage finds them again.
#pragma once

#include "scene/Node.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CStageData;
struct World_SBuiltStage;

// One spectator spot as the cache keeps it: a rotation (nine floats, row by row), a position
// (three floats), the audience model number (a signed byte: -1 for none drawn yet) and five
// bytes of the spot's settings, then two bytes of padding; little-endian.
struct RoadBorderAudienceRecord
{
    static constexpr std::size_t s_uiSize = 56;
    static constexpr std::size_t s_uiModelOffset = 48;
    // The model number and side byte of a spot with none.
    static constexpr std::uint8_t s_ucNone = 255;
    // The settings bytes, in order: road side (1 for side 1, 0 for side 2, 255 none), a byte
    // handed on to the spectator (always 255), the front flag (the spot may hold a spectator who
    // steps to the road or runs), the calm flag (no climb at the spot) and the object's space x 20.
    enum ESetting
    {
        eSide,
        eSpot,
        eFront,
        eCalm,
        eSpace,
    };

    // A record from its fields; a side of 2 is stored as 0.
    static RoadBorderAudienceRecord Make(const Scene_CPoint3& _roPosition, const Scene_CMatrix3& _roRotation, std::uint8_t _ucModel,
                                         int _iSide, bool _bFront, bool _bCalm, float _fSpace);
    std::uint8_t GetModel() const { return static_cast<std::uint8_t>(m_iModel); }
    std::uint8_t GetSide() const { return m_aucSettings[eSide]; }
    void SetSide(std::uint8_t _ucSide) { m_aucSettings[eSide] = _ucSide; }
    bool IsFront() const { return m_aucSettings[eFront] != 0; }
    bool IsCalm() const { return m_aucSettings[eCalm] == 1; }
    // The space byte, which the spectator reads as a signed value.
    std::int8_t GetSpaceByte() const { return static_cast<std::int8_t>(m_aucSettings[eSpace]); }
    Scene_CPoint3 GetPosition() const { return {m_afPosition[0], m_afPosition[1], m_afPosition[2]}; }
    Scene_CMatrix3 GetRotation() const;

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
    // Reads the records back, each model number brought within the models loaded now; without
    // any model loaded the numbers stay as read and the data remembers it (such records make no
    // spectator). False, the records left as they were, without an entry; trailing bytes short of
    // a record are left out.
    bool LoadFromCache(const std::string& _strKey);
    // Whether the records were read from the cache with no model to name.
    bool IsWithoutModels() const { return m_bWithoutModels; }
    // Sets the number of records; new ones are made by default.
    void Resize(std::size_t _uiCount) { m_vecRecords.resize(_uiCount); }

    std::vector<RoadBorderAudienceRecord>& GetRecords() { return m_vecRecords; }
    const std::vector<RoadBorderAudienceRecord>& GetRecords() const { return m_vecRecords; }
    // The audience models loaded; their count bounds the model numbers.
    std::vector<Scene_TPointer<Scene_CNode>>& GetModels() { return m_vecModels; }
    // Records the model of an id: appended when the id is the count of models, replaced when
    // below; an id further on is refused (reported: the ids would leave a gap).
    bool SetAudienceGfxObject(std::uint32_t _uiId, Scene_CNode* _poModel);

private:
    std::vector<Scene_TPointer<Scene_CNode>> m_vecModels;
    std::vector<RoadBorderAudienceRecord> m_vecRecords;
    bool m_bWithoutModels = false;
};

using AudienceRecord = RoadBorderAudienceRecord;

// Writes every pending part of the built stage to the disk cache in order, with the stage's
// border part the audience records too, and empties the list.
void World_fnSavePendingCacheObjects(const CStageData& _roStage, World_SBuiltStage& _roBuilt);
