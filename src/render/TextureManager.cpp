/*
 * Turns scene textures into GPU handles on demand and keeps one map entry for each texture it
 * handles. Both getters go through m_fn_roMake, which tells the kind by dynamic_cast, builds or
 * refreshes the GPU objects and hands back the entry; a failure is remembered there and the
 * handles stay 0. An entry holds a counted reference to its texture, so it lives until
 * m_fn_vPurgeUnused finds that reference alone or the manager is destroyed. Both paths call
 * m_fn_vRelease, because plain handles free nothing by themselves. The device is held by reference
 * and must outlive the manager.
 */
#include "render/TextureManager.h"

#include "render/RenderTextures.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "scene/SourceTexture.h"

#include <algorithm>

Render_CTextureManager::~Render_CTextureManager()
{
    for (auto& [poTexture, roEntry] : m_mapEntries)
        m_fn_vRelease(roEntry);
}

void Render_CTextureManager::m_fn_vRelease(SEntry& _roEntry)
{
    // The target goes first, as it was created from the two textures released after it.
    m_roDevice.m_fn_vReleaseTarget(_roEntry.m_hTarget);
    m_roDevice.m_fn_vReleaseTexture(_roEntry.m_hDepth);
    // With a source image, m_hTexture is only a copy of the image's own handle, so the image
    // releases it and the device is not asked a second time.
    if (_roEntry.m_poSource != nullptr)
        _roEntry.m_poSource->m_fn_vRelease();
    else
        m_roDevice.m_fn_vReleaseTexture(_roEntry.m_hTexture);
    _roEntry.m_hTarget = 0;
    _roEntry.m_hDepth = 0;
    _roEntry.m_hTexture = 0;
}

Render_CTextureManager::SEntry& Render_CTextureManager::m_fn_roMake(Scene_CTexture& _roTexture)
{
    // Creates a blank entry at the first request. The reference taken next keeps the texture
    // alive, so its address, which is the key, cannot come to mean another texture while the entry
    // exists.
    SEntry& roEntry = m_mapEntries[&_roTexture];
    if (!roEntry.m_spTexture)
        roEntry.m_spTexture = &_roTexture;
    // A failure is final for the entry: no file is read and no report made again until the entry
    // is purged.
    if (roEntry.m_bFailed)
        return roEntry;
    if (auto* poSource = dynamic_cast<Scene_CSourceTexture*>(&_roTexture))
    {
        if (roEntry.m_poSource == nullptr)
        {
            // The file found for the name, else the name as the scene gives it.
            const std::string& strFile = poSource->GetFoundFile().empty() ? poSource->GetFile() : poSource->GetFoundFile();
            roEntry.m_poSource = Render_CSourceTexture::m_fn_poCreateFromFile(strFile);
            if (roEntry.m_poSource == nullptr || !roEntry.m_poSource->m_fn_bUpload(m_roDevice))
            {
                roEntry.m_bFailed = true;
                return roEntry;
            }
            roEntry.m_hTexture = roEntry.m_poSource->m_fn_hGetTexture();
            if (const Render_CPixelData* poData = roEntry.m_poSource->m_fn_poGetPixelData())
                _roTexture.SetSize(static_cast<int>(poData->m_fn_uiGetWidth()), static_cast<int>(poData->m_fn_uiGetHeight()));
        }
    }
    else if (auto* poPixels = dynamic_cast<Render_CPixelTexture*>(&_roTexture))
    {
        // The sides are clamped before the cast because negative ones would wrap: -4 by -4 would
        // multiply to 16 and look valid.
        if (roEntry.m_hTexture == 0 || roEntry.m_uiRevision != poPixels->GetRevision())
        {
            // One level of the pixels' sides, made again when they changed size.
            const std::size_t uiCount =
                static_cast<std::size_t>(std::max(poPixels->GetWidth(), 0)) * static_cast<std::size_t>(std::max(poPixels->GetHeight(), 0));
            Plat_SGpuTextureDesc oDesc;
            oDesc.m_iWidth = poPixels->GetWidth();
            oDesc.m_iHeight = poPixels->GetHeight();
            const Plat_SGpuTextureDesc oHeld = m_roDevice.m_fn_oGetTextureDesc(roEntry.m_hTexture);
            // With unchanged sides the texture and its handle are kept and only the texels are
            // overwritten; otherwise the release zeroes the handle and a new texture is made
            // below.
            if (roEntry.m_hTexture != 0 && (oHeld.m_iWidth != oDesc.m_iWidth || oHeld.m_iHeight != oDesc.m_iHeight))
                m_fn_vRelease(roEntry);
            // Guards the upload, which reads uiCount * 4 bytes from the pixels: 64 x 32 needs 2048
            // pixels, 8192 bytes.
            if (!VZ_CHECK(uiCount > 0 && poPixels->GetPixels().size() == uiCount,
                          Basic_fnFormat("Renderer : a texture of %dx%d with %zu pixels", poPixels->GetWidth(), poPixels->GetHeight(),
                                         poPixels->GetPixels().size())))
            {
                m_fn_vRelease(roEntry);
                roEntry.m_bFailed = true;
                return roEntry;
            }
            if (roEntry.m_hTexture == 0)
                roEntry.m_hTexture = m_roDevice.m_fn_hCreateTextureOf(oDesc);
            if (roEntry.m_hTexture != 0)
                m_roDevice.m_fn_bUploadTextureLevel(roEntry.m_hTexture, 0, 0, poPixels->GetPixels().data(), uiCount * 4u);
            roEntry.m_uiRevision = poPixels->GetRevision();
            roEntry.m_bFailed = roEntry.m_hTexture == 0;
        }
    }
    else if (auto* poData = dynamic_cast<Render_CDataTexture*>(&_roTexture))
    {
        if (roEntry.m_poSource == nullptr)
        {
            roEntry.m_poSource = Render_CSourceTexture::m_fn_poCreateFromPixelData(poData->GetData());
            if (roEntry.m_poSource == nullptr || !roEntry.m_poSource->m_fn_bUpload(m_roDevice))
            {
                roEntry.m_bFailed = true;
                return roEntry;
            }
            roEntry.m_hTexture = roEntry.m_poSource->m_fn_hGetTexture();
        }
    }
    else if (dynamic_cast<Render_CRenderedTexture*>(&_roTexture) != nullptr)
    {
        if (roEntry.m_hTarget == 0)
        {
            Plat_SGpuTextureDesc oDesc;
            oDesc.m_iWidth = _roTexture.GetWidth();
            oDesc.m_iHeight = _roTexture.GetHeight();
            roEntry.m_hTexture = m_roDevice.m_fn_hCreateTextureOf(oDesc);
            oDesc.m_eFormat = Plat_EGpuFormat::Depth24Stencil8;
            // Each step runs only if the one before gave a handle, so a target of 0 stands for a
            // failure at any of the three.
            roEntry.m_hDepth = roEntry.m_hTexture != 0 ? m_roDevice.m_fn_hCreateTextureOf(oDesc) : 0;
            roEntry.m_hTarget = roEntry.m_hDepth != 0 ? m_roDevice.m_fn_hCreateTarget(roEntry.m_hTexture, roEntry.m_hDepth) : 0;
            if (roEntry.m_hTarget == 0)
            {
                // Frees what was made before the failing step, so the getter does not return a
                // colour texture that has no target.
                m_fn_vRelease(roEntry);
                roEntry.m_bFailed = true;
            }
        }
    }
    else
    {
        VZ_REPORT("bKnownTexture", "Renderer : a texture of a kind the renderer cannot make, drawn untextured");
        roEntry.m_bFailed = true;
    }
    return roEntry;
}

Plat_HGpuTexture Render_CTextureManager::m_fn_hGetTexture(Scene_CTexture& _roTexture)
{
    // A texture of the device is its owner's: nothing is made or kept for it.
    if (const auto* poDevice = dynamic_cast<const Render_CDeviceTexture*>(&_roTexture))
        return poDevice->GetHandle();
    return m_fn_roMake(_roTexture).m_hTexture;
}

Plat_HGpuTarget Render_CTextureManager::m_fn_hGetTarget(Render_CRenderedTexture& _roTexture)
{
    return m_fn_roMake(_roTexture).m_hTarget;
}

void Render_CTextureManager::m_fn_vPurgeUnused()
{
    for (auto it = m_mapEntries.begin(); it != m_mapEntries.end();)
    {
        // The entry's own reference is the last one.
        if (it->second.m_spTexture->GetRefCount() <= 1)
        {
            // Must come before the erase, which drops the last reference and the handles with it.
            m_fn_vRelease(it->second);
            it = m_mapEntries.erase(it);
        }
        else
            ++it;
    }
}
