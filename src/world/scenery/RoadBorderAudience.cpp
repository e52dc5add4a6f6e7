#include "world/scenery/RoadBorderAudience.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "render/HardDriveCache.h"
#include "stage/StageBuilder.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"
#include "world/scenery/BlocManager.h"

#include <bit>

namespace {

void fnWriteFloat(std::uint8_t*& _rpucAt, float _fValue)
{
    const auto uiBits = std::bit_cast<std::uint32_t>(_fValue);
    for (int i = 0; i < 4; ++i)
        *_rpucAt++ = static_cast<std::uint8_t>(uiBits >> (8 * i));
}

float fnReadFloat(const std::uint8_t*& _rpucAt)
{
    std::uint32_t uiBits = 0;
    for (int i = 0; i < 4; ++i)
        uiBits |= static_cast<std::uint32_t>(*_rpucAt++) << (8 * i);
    return std::bit_cast<float>(uiBits);
}

} // namespace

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

std::string RoadBorderAudienceData::GetCacheKey()
{
    return StageBuilder_GetCacheKey() + StageBuilder_GetCurrentStageFile() + ".audience";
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
    // The model numbers are taken modulo the models loaded: without any there is nothing to name.
    if (!VZ_CHECK(!m_vecModels.empty(), "audience records loaded before the audience models"))
        return false;
    std::vector<std::uint8_t> vecBuffer;
    if (!poCache->LoadBuffer(_strKey, vecBuffer))
        return false;
    const std::size_t uiCount = vecBuffer.size() / RoadBorderAudienceRecord::s_uiSize;
    VZ_ASSERT(vecBuffer.size() % RoadBorderAudienceRecord::s_uiSize == 0,
              Basic_fnFormat("audience cache entry of %u bytes: not whole records", static_cast<unsigned>(vecBuffer.size())));
    m_vecRecords.clear();
    m_vecRecords.resize(uiCount);
    const auto uiNumModels = static_cast<std::uint32_t>(m_vecModels.size());
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        RoadBorderAudienceRecord& roRecord = m_vecRecords[i];
        roRecord.Read(vecBuffer.data() + i * RoadBorderAudienceRecord::s_uiSize);
        // A record saved with more models still names one of those loaded now.
        const auto uiModel = static_cast<std::uint32_t>(static_cast<std::int32_t>(roRecord.m_iModel));
        roRecord.m_iModel = static_cast<std::int8_t>(uiModel % uiNumModels);
    }
    return true;
}

void CStageData::SavePendingCacheObjects()
{
    GFHardDriveCache* poCache = CBlocManager::GetHDCache();
    const Scene_TPointer<Scene_CNode> spBorder =
        m_poRoadNetwork != nullptr ? m_poRoadNetwork->GetScenePart(6, false) : Scene_TPointer<Scene_CNode>();
    for (const SPendingCacheObject& roPending : m_vecPendingCacheObjects)
    {
        if (poCache == nullptr)
            break;
        poCache->SaveObject(roPending.m_strIdentifier, roPending.m_spObject.get());
        if (spBorder != nullptr && roPending.m_spObject.get() == spBorder.get() && m_poAudienceData != nullptr)
            m_poAudienceData->SaveToCache(RoadBorderAudienceData::GetCacheKey());
    }
    m_vecPendingCacheObjects.clear();
}
