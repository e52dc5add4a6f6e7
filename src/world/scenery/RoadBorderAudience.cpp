/*
 * Turns spectator spots into fixed 56-byte little-endian records and carries them through the disk
 * cache. On saving, each record is written at its own offset in one buffer; on loading, the buffer
 * is cut back into records and their model numbers are fitted to the model list, so the models
 * have to be registered first. The records are saved along with the stage's pending cache objects,
 * when the border part comes up among them. Without a disk cache, saving and loading the records
 * both answer false.
 */
#include "world/scenery/RoadBorderAudience.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "render/HardDriveCache.h"
#include "scene/Stream.h"
#include "stage/StageBuilder.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BuiltStage.h"

#include <bit>

namespace {

// Writes the lowest byte first whatever the machine's own order, and moves the caller's pointer on
// by four: 1.0, bits 0x3F800000, becomes 00 00 80 3F.
void fnWriteFloat(std::uint8_t*& _rpucAt, float _fValue)
{
    const auto uiBits = std::bit_cast<std::uint32_t>(_fValue);
    for (int i = 0; i < 4; ++i)
        *_rpucAt++ = static_cast<std::uint8_t>(uiBits >> (8 * i));
}

// An object's bytes as the disk cache stores it.
bool fnStreamBytes(Scene_CObject* _poObject, std::vector<std::uint8_t>& _rvecBytes)
{
    Scene_CStream oStream;
    oStream.InsertObject(_poObject);
    return oStream.SaveToMemory(_rvecBytes);
}

float fnReadFloat(const std::uint8_t*& _rpucAt)
{
    std::uint32_t uiBits = 0;
    // The byte is widened before the shift: as a plain int, a byte of 0x80 or more moved up by 24
    // would run into the sign bit.
    for (int i = 0; i < 4; ++i)
        uiBits |= static_cast<std::uint32_t>(*_rpucAt++) << (8 * i);
    return std::bit_cast<float>(uiBits);
}

} // namespace

RoadBorderAudienceRecord RoadBorderAudienceRecord::Make(const Scene_CPoint3& _roPosition, const Scene_CMatrix3& _roRotation,
                                                        std::uint8_t _ucModel, int _iSide, bool _bFront, bool _bCalm, float _fSpace)
{
    RoadBorderAudienceRecord oRecord;
    for (int i = 0; i < 9; ++i)
        oRecord.m_afRotation[i] = _roRotation.m[i / 3][i % 3];
    oRecord.m_afPosition = {_roPosition.x, _roPosition.y, _roPosition.z};
    // 255, the number of a spot without a model, turns into -1 here and back into 255 in GetModel.
    oRecord.m_iModel = static_cast<std::int8_t>(_ucModel);
    oRecord.m_aucSettings[eSide] = _iSide == 1 ? 1 : _iSide == 2 ? 0 : s_ucNone;
    oRecord.m_aucSettings[eSpot] = s_ucNone;
    oRecord.m_aucSettings[eFront] = _bFront ? 1 : 0;
    oRecord.m_aucSettings[eCalm] = _bCalm ? 1 : 0;
    // The fraction is cut, so the space is kept in steps of 0.05: 1.52 gives 30.4, stored as 30.
    // GetSpaceByte reads the byte as signed, which holds for spaces below 6.4.
    oRecord.m_aucSettings[eSpace] = static_cast<std::uint8_t>(static_cast<int>(_fSpace * 20.0f));
    return oRecord;
}

Scene_CMatrix3 RoadBorderAudienceRecord::GetRotation() const
{
    Scene_CMatrix3 oRotation;
    for (int i = 0; i < 9; ++i)
        oRotation.m[i / 3][i % 3] = m_afRotation[i];
    return oRotation;
}

bool RoadBorderAudienceData::SetAudienceGfxObject(std::uint32_t _uiId, Scene_CNode* _poModel)
{
    if (_uiId < m_vecModels.size())
        m_vecModels[_uiId] = _poModel;
    else if (_uiId == m_vecModels.size())
        m_vecModels.emplace_back(_poModel);
    else
    {
        VZ_ASSERT(m_vecModels.size() - 1 == _uiId, "Border object error: audience arrays corrupted.");
        return false;
    }
    return true;
}

// The order here is the stored format and Read has to follow it: rotation at 0, position at 36,
// model at 48, settings at 49 to 53, zeros at 54 and 55.
void RoadBorderAudienceRecord::Write(std::uint8_t* _pucBytes) const
{
    std::uint8_t* pucAt = _pucBytes;
    for (const float fValue : m_afRotation)
        fnWriteFloat(pucAt, fValue);
    for (const float fValue : m_afPosition)
        fnWriteFloat(pucAt, fValue);
    *pucAt++ = static_cast<std::uint8_t>(m_iModel);
    for (const std::uint8_t ucValue : m_aucSettings)
        *pucAt++ = ucValue;
    *pucAt++ = 0;
    *pucAt++ = 0;
}

void RoadBorderAudienceRecord::Read(const std::uint8_t* _pucBytes)
{
    const std::uint8_t* pucAt = _pucBytes;
    for (float& rfValue : m_afRotation)
        rfValue = fnReadFloat(pucAt);
    for (float& rfValue : m_afPosition)
        rfValue = fnReadFloat(pucAt);
    m_iModel = static_cast<std::int8_t>(*pucAt++);
    for (std::uint8_t& rucValue : m_aucSettings)
        rucValue = *pucAt++;
}

// Takes the stage from the stage builder's present state, so a save and a later load meet only
// when both run for the same stage.
std::string RoadBorderAudienceData::GetCacheKey()
{
    return StageBuilder_GetCacheKey() + StageBuilder_GetStageCacheName() + ".audience";
}

bool RoadBorderAudienceData::SaveToCache(const std::string& _strKey) const
{
    GFHardDriveCache* poCache = CBlocManager::GetHDCache();
    if (poCache == nullptr)
        return false;
    std::vector<std::uint8_t> vecBuffer(m_vecRecords.size() * RoadBorderAudienceRecord::s_uiSize);
    for (std::size_t i = 0; i < m_vecRecords.size(); ++i)
        m_vecRecords[i].Write(vecBuffer.data() + i * RoadBorderAudienceRecord::s_uiSize);
    return poCache->SaveBuffer(_strKey, vecBuffer.data(), static_cast<std::uint32_t>(vecBuffer.size()));
}

bool RoadBorderAudienceData::LoadFromCache(const std::string& _strKey)
{
    GFHardDriveCache* poCache = CBlocManager::GetHDCache();
    if (poCache == nullptr)
        return false;
    std::vector<std::uint8_t> vecBuffer;
    if (!poCache->LoadBuffer(_strKey, vecBuffer))
        return false;
    // The division rounds down: 120 bytes make 2 records and the last 8 bytes are not read.
    const std::size_t uiCount = vecBuffer.size() / RoadBorderAudienceRecord::s_uiSize;
    VZ_ASSERT(vecBuffer.size() % RoadBorderAudienceRecord::s_uiSize == 0,
              Basic_fnFormat("audience cache entry of %u bytes: not whole records", static_cast<unsigned>(vecBuffer.size())));
    // Dropped only now that the entry has been read, so a failed load keeps the former records.
    m_vecRecords.clear();
    m_vecRecords.resize(uiCount);
    const auto uiNumModels = static_cast<std::uint32_t>(m_vecModels.size());
    // The model numbers are taken modulo the models loaded: without any they stay as read.
    m_bWithoutModels = uiNumModels == 0;
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        RoadBorderAudienceRecord& roRecord = m_vecRecords[i];
        roRecord.Read(vecBuffer.data() + i * RoadBorderAudienceRecord::s_uiSize);
        // Also keeps the remainder below from dividing by zero.
        if (m_bWithoutModels)
            continue;
        // A record saved with more models still names one of those loaded now.
        const auto uiModel = static_cast<std::uint32_t>(static_cast<std::int32_t>(roRecord.m_iModel));
        // With 5 models loaded, 12 becomes 2; -1 widens to 4294967295 and becomes 0, so a spot
        // stored without a model names one too.
        roRecord.m_iModel = static_cast<std::int8_t>(uiModel % uiNumModels);
    }
    return true;
}

void World_fnSavePendingCacheObjects(const CStageData& _roStage, World_SBuiltStage& _roBuilt)
{
    GFHardDriveCache* poCache = CBlocManager::GetHDCache();
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    RoadBorderAudienceData* poAudienceData = _roBuilt.m_poAudienceData;
    const Scene_TPointer<Scene_CNode> spBorder =
        poNetwork != nullptr ? poNetwork->GetScenePart(6, false) : Scene_TPointer<Scene_CNode>();
    for (const World_SBuiltStage::SPendingCacheObject& roPending : _roBuilt.m_vecPendingCacheObjects)
    {
        // Nothing is written without a cache, but the list is still emptied below.
        if (poCache == nullptr)
            break;
        // The object's bytes, then the file: the loading screen may draw a frame between them.
        RegFire1(BuildSlice(), "cache: object's bytes");
        std::vector<std::uint8_t> vecBytes;
        if (!poCache->IsInitialized() || !poCache->GetWriteAccess() || roPending.m_spObject == nullptr)
            poCache->SaveObject(roPending.m_strIdentifier, roPending.m_spObject.get());
        else if (!fnStreamBytes(roPending.m_spObject.get(), vecBytes))
            // The entry's former content no longer stands for the object.
            poCache->Remove(roPending.m_strIdentifier);
        else
        {
            RegFire1(BuildSlice(), "cache: file");
            poCache->SaveBuffer(roPending.m_strIdentifier, vecBytes.data(), static_cast<std::uint32_t>(vecBytes.size()));
        }
        // The border part is recognised by identity, not by its identifier. The records are saved
        // whatever became of the part's own entry, and not at all when the part is not pending.
        if (spBorder != nullptr && roPending.m_spObject.get() == spBorder.get() && poAudienceData != nullptr)
        {
            RegFire1(BuildSlice(), "cache: spectators");
            poAudienceData->SaveToCache(RoadBorderAudienceData::GetCacheKey());
        }
    }
    _roBuilt.m_vecPendingCacheObjects.clear();
}
