// The bake of the ground's textures: the landscape's heights refined four times over by
// diamond-square, the shade of the forests, and the climates blended texel by texel into the
// colour texture and (for cards with pixel shaders) the climate weight layers, kept in the disk
// cache under names of the build and the stage.
#include "world/landscape/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "render/GFContext.h"
#include "render/HardDriveCache.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "stage/StageBuilder.h"
#include "world/scenery/BlocManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The refinement grid, (size + 1) x (size + 1) floats indexed [x][y].
class RefineGrid
{
public:
    // m_iSide is declared before m_vecValues and so is set first; the size of the vector depends
    // on that order.
    explicit RefineGrid(int _iSize) : m_iSide(_iSize + 1), m_vecValues(static_cast<std::size_t>(m_iSide) * static_cast<std::size_t>(m_iSide), 0.0f) {}
    float& operator()(int _iX, int _iY) { return m_vecValues[static_cast<std::size_t>(_iX) * static_cast<std::size_t>(m_iSide) + static_cast<std::size_t>(_iY)]; }

private:
    int m_iSide;
    std::vector<float> m_vecValues;
};

float fnSignedDraw(CRandom& _roRandom, float _fAmplitude)
{
    return (2.0f * _roRandom.m_fn_fGetFloat() - 1.0f) * _fAmplitude;
}

// One diamond step: the centre of the diamond whose top-left corner of its square is (row,
// column) becomes the mean of its neighbours inside the grid plus a draw.
void DiamondStep(int _iSize, int _iRow, int _iColumn, int _iStep, float _fAmplitude, RefineGrid& _roGrid, CRandom& _roRandom)
{
    // Row and column may be negative: for a point on the low edge the caller passes -iHalf, and
    // the neighbour beyond the grid is skipped. In the bake's calls at most one of the four is
    // missing, so the mean is taken over 3 or 4.
    const int iHalf = _iStep / 2;
    float fSum = 0.0f;
    int iCount = 0;
    if (_iRow >= 0)
    {
        fSum += _roGrid(_iRow, _iColumn + iHalf);
        ++iCount;
    }
    if (_iColumn >= 0)
    {
        fSum += _roGrid(_iRow + iHalf, _iColumn);
        ++iCount;
    }
    if (_iRow + _iStep <= _iSize)
    {
        fSum += _roGrid(_iRow + _iStep, _iColumn + iHalf);
        ++iCount;
    }
    if (_iColumn + _iStep <= _iSize)
    {
        fSum += _roGrid(_iRow + iHalf, _iColumn + _iStep);
        ++iCount;
    }
    _roGrid(_iRow + iHalf, _iColumn + iHalf) = fSum / static_cast<float>(iCount) + fnSignedDraw(_roRandom, _fAmplitude);
}

} // namespace

// The order of the suffixes matters: the bake takes name n for block n and stores the picture in
// slot n.
std::vector<std::string> CLandscape::GetLandscapeTextureNames()
{
    const std::string strStem = StageBuilder_BuildCacheKey() + StageBuilder_GetStageCacheName();
    std::vector<std::string> vecNames;
    for (const char* szSuffix : LANDSCAPE_TEXTURE_SUFFIXES)
        vecNames.push_back(strStem + szSuffix);
    return vecNames;
}

bool CLandscape::IsInTerrainLocal(float _fX, float _fY) const
{
    // The upper bounds are excluded, so the truncated coordinates that the bake tests here are
    // valid texel indices.
    return _fX >= 0.0f && _fX < static_cast<float>(m_iNumCellsX) && _fY >= 0.0f && _fY < static_cast<float>(m_iNumCellsY);
}

void CLandscape::CreateLandscapeTextureLayers()
{
    m_fn_vBakeTextures(true);
}

void CLandscape::CreateLandscapeTexture()
{
    m_fn_vBakeTextures(false);
}

void CLandscape::CreateGroundTextures()
{
    // Below pixel shader profile 2 the ground gets the one blended colour texture; from 2 on it
    // gets the three further layers as well.
    if (GFContext::GetInstance().m_iPixelShaderProfile < 2)
        CreateLandscapeTexture();
    else
        CreateLandscapeTextureLayers();
}

// Refines the heights into a temporary landscape, lays down the trees' shade, colours each texel
// from that finer terrain, then turns the pixel blocks into textures. There is one texel per
// refined cell, so 100 cells a side give a picture of 400 by 400. A grid that is not square, or
// has no heights, leaves the textures as they were.
void CLandscape::m_fn_vBakeTextures(bool _bLayers)
{
    const std::vector<std::string> vecNames = GetLandscapeTextureNames();
    const int iCells = m_iNumCellsX;
    if (!VZ_CHECK(iCells > 0 && m_iNumCellsY == iCells && m_spHeights != nullptr, "Bake of the ground's textures without a square grid"))
        return;

    // The heights refined four times over. The refinement runs over the whole grid (4 n), for
    // every cell count and not only powers of two.
    const int iSize = 4 * iCells;
    auto poGrid = std::make_unique<RefineGrid>(iSize);
    RefineGrid& roGrid = *poGrid;
    // The known heights land on every fourth point. The loops below fill the others, and the two
    // steps of 4 and 2 are enough to reach each point.
    for (int iI = 0; iI <= iCells; ++iI)
        for (int iJ = 0; iJ <= iCells; ++iJ)
            roGrid(4 * iI, 4 * iJ) = GetHeight(iI, iJ);
    {
        CRandomUnique oRandom(14);
        float fAmplitude = 1.0f;
        for (int iStep = 4; iStep >= 2; iStep /= 2)
        {
            RegFire1(BuildSlice(), "Landscape::Texture: heights");
            const int iHalf = iStep / 2;
            // The centres of the squares must all be set before the diamond loop, which reads them
            // as neighbours.
            for (int iX = 0; iX < iSize; iX += iStep)
                for (int iY = 0; iY < iSize; iY += iStep)
                    roGrid(iX + iHalf, iY + iHalf) =
                        (roGrid(iX, iY) + roGrid(iX + iStep, iY) + roGrid(iX + iStep, iY + iStep) + roGrid(iX, iY + iStep)) * 0.25f +
                        fnSignedDraw(oRandom, fAmplitude);
            RegFire1(BuildSlice(), "Landscape::Texture: heights");
            // The start of iY alternates so that only points that are neither corners nor centres
            // are visited. With iStep 4, iX = 0 takes 2, 6 and so on, and iX = 2 takes 0, 4 and so
            // on.
            for (int iX = 0; iX <= iSize; iX += iHalf)
                for (int iY = (iX + iHalf) % iStep; iY <= iSize; iY += iStep)
                    DiamondStep(iSize, iX - iHalf, iY - iHalf, iStep, fAmplitude, roGrid, oRandom);
            // The finer step disturbs the heights less: 1.0 at step 4, 0.55 at step 2.
            fAmplitude *= 0.55f;
        }
    }

    RegFire1(BuildSlice(), "Landscape::Texture: heights");
    CLandscape oScaledTerrain(fnGetStage(), true);
    oScaledTerrain.m_pScene = m_pScene;
    // The temporary terrain covers the same bounds with iSize cells a side, so its vertices match
    // the refinement grid one to one.
    oScaledTerrain.RegenTerrain(m_oBoundMin.x, m_oBoundMin.y, m_fMinZ, m_oBoundMax.x, m_oBoundMax.y, m_fMaxZ, 17.0f, 0,
                                static_cast<std::uint16_t>(iSize));
    RegFire1(BuildSlice(), "Landscape::Texture: heights");
    for (int iX = 0; iX <= iSize; ++iX)
        for (int iY = 0; iY <= iSize; ++iY)
            oScaledTerrain.SetHeight(iX, iY, roGrid(iX, iY));
    poGrid.reset();
    RegFire1(BuildSlice(), "Landscape::Texture: normals");
    oScaledTerrain.ComputeCellNormals();
    RegFire1(BuildSlice(), "Landscape::Texture: colours");

    const std::size_t uiTexels = static_cast<std::size_t>(iSize) * static_cast<std::size_t>(iSize);
    // Without layers the last three blocks stay empty, and the shade marking below tests for that.
    std::vector<std::uint8_t> avecBlocks[4];
    for (int iBlock = 0; iBlock < (_bLayers ? 4 : 1); ++iBlock)
        avecBlocks[iBlock].assign(uiTexels * 4, 0);
    std::vector<std::uint8_t>& rvecMain = avecBlocks[0];
    std::vector<std::uint8_t>& rvecA1 = avecBlocks[1];

    // The forests' shade.
    for (std::size_t uiModel = 0; uiModel < m_vecStaticTrees.size(); ++uiModel)
    {
        const int iShadeSize = m_poForestController != nullptr ? m_poForestController->GetTreeShadeSize(static_cast<int>(uiModel)) : 70;
        // Half the shade size is used, so the default of 70 adds 35 per tree.
        const int iShade = static_cast<int>(static_cast<float>(iShadeSize) * 50.0f / 100.0f);
        const auto fnMark = [&](const Scene_CPoint3& _roTree) {
            const Math_CPoint2D oLocal = oScaledTerrain.GetGridCell(_roTree.x, _roTree.y);
            const Math_CPoint2D oPoint(static_cast<float>(static_cast<int>(oLocal.x)), static_cast<float>(static_cast<int>(oLocal.y)));
            if (!VZ_CHECK(oScaledTerrain.IsInTerrainLocal(oPoint.x, oPoint.y), " Ecriture \xe0 l'ext\xe9rieur de la texture pas bien!!!!"))
                return;
            // Four bytes a texel, y picking the row: the same layout that the colour loop walks
            // with its running uiByte.
            const std::size_t uiByte = (static_cast<std::size_t>(oPoint.y) * static_cast<std::size_t>(iSize) + static_cast<std::size_t>(oPoint.x)) * 4;
            for (std::vector<std::uint8_t>* pvecBlock : {&rvecMain, &rvecA1})
            {
                if (pvecBlock->empty())
                    continue;
                // The sum is made as an int and held at 50, so crowded trees cannot wrap the byte:
                // two trees of 35 give 70, stored as 50.
                const int iShaded = (*pvecBlock)[uiByte] + iShade;
                (*pvecBlock)[uiByte] = static_cast<std::uint8_t>(iShaded >= 51 ? 50 : iShaded);
            }
        };
        for (const Scene_CPoint3& roTree : m_vecStaticTrees[uiModel])
            fnMark(roTree);
        if (uiModel < m_vecLiveTrees.size())
            for (const Scene_CPoint3& roTree : m_vecLiveTrees[uiModel])
                fnMark(roTree);
    }

    const auto oStart = std::chrono::steady_clock::now();
    // From profile 2 on, a layered bake leaves the colour undarkened, and the shade travels in the
    // alpha of the main block and the first byte of the last one.
    const bool bDarken = !_bLayers || GFContext::GetInstance().m_iPixelShaderProfile < 2;
    const Scene_CPoint3* poNormals = oScaledTerrain.GetCellNormals();
    const float fSpanX = m_oBoundMax.x - m_oBoundMin.x;
    const float fSpanY = m_oBoundMax.y - m_oBoundMin.y;
    // An index that is negative or past the end of m_vclimats counts as weight 0.
    const auto fnWeight = [this](int _iKind) -> std::uint8_t {
        return static_cast<std::size_t>(_iKind) < m_vclimats.size() ? m_vclimats[static_cast<std::size_t>(_iKind)].m_ui8Weight : 0;
    };
    CRandomUnique oRandom;
    std::uint32_t uiClimatesUsed = 0;
    // Rounded up so that a partly filled block at the edge has its entry: 100 texels in blocks of
    // 32 would need 4.
    const int iBlocks = (iSize + s_iClimateBlock - 1) / s_iClimateBlock;
    std::vector<std::uint8_t> vecClimateBlocks(_bLayers ? static_cast<std::size_t>(iBlocks) * static_cast<std::size_t>(iBlocks) : 0, 0);
    std::size_t uiByte = 0;
    // The rows are worked in bands, each a slice of the build's work.
    constexpr int iSliceRows = 32;
    for (int iY = 0; iY < iSize; ++iY)
        for (int iX = 0; iX < iSize; ++iX, uiByte += 4)
        {
            // Fires once in the last row of each full band, rows 31, 63 and so on.
            if (iX == 0 && iY % iSliceRows == iSliceRows - 1)
                RegFire1(BuildSlice(), "Landscape::Texture: colours");
            // The mean of the refined cell's four corners. The random offset of up to 10 either
            // way goes into the sampled position only; the terrain itself is not altered.
            const float fHeight = (oScaledTerrain.GetHeight(iX, iY) + oScaledTerrain.GetHeight(iX + 1, iY) +
                                   oScaledTerrain.GetHeight(iX, iY + 1) + oScaledTerrain.GetHeight(iX + 1, iY + 1)) /
                                      4.0f +
                                  oRandom.m_fn_fGetFloatRange(-10.0f, 10.0f);
            const Scene_CPoint3 oPosition(m_oBoundMin.x + fSpanX * static_cast<float>(iX) / static_cast<float>(iSize),
                                          m_oBoundMin.y + fSpanY * static_cast<float>(iY) / static_cast<float>(iSize), fHeight);
            // The normals are indexed as x * iSize + y, whereas the pixels go by y * iSize + x.
            // Mixing the two would pair a texel with the normal of the transposed cell.
            const Scene_CPoint3& roNormal = poNormals[static_cast<std::size_t>(iY) + static_cast<std::size_t>(iX) * static_cast<std::size_t>(iSize)];
            // Both shades are read before the writes below, which reuse the same bytes for red and
            // for the first climate weight.
            const std::uint8_t ui8ShadeA1 = _bLayers ? rvecA1[uiByte] : 0;
            const std::uint8_t ui8ShadeMain = rvecMain[uiByte];
            LandscapeColour oColour;
            SampleColour(oColour, oPosition, roNormal, 255.0f, _bLayers);
            if (ui8ShadeMain != 0 && bDarken)
            {
                // At the cap of 50 the colour keeps 1 - 50 / 255, about 80 per cent.
                const float fKeep = 1.0f - static_cast<float>(ui8ShadeMain) / 255.0f;
                oColour.r *= fKeep;
                oColour.g *= fKeep;
                oColour.b *= fKeep;
            }
            rvecMain[uiByte] = static_cast<std::uint8_t>(static_cast<int>(oColour.r));
            rvecMain[uiByte + 1] = static_cast<std::uint8_t>(static_cast<int>(oColour.g));
            rvecMain[uiByte + 2] = static_cast<std::uint8_t>(static_cast<int>(oColour.b));
            rvecMain[uiByte + 3] = ui8ShadeMain;
            if (!_bLayers)
                continue;
            // Bit k stands for a non-zero weight of climate k: weights on 1 and 6 alone give 0x42.
            // The masks are joined by OR, so a block's entry holds each of these climates met in
            // any of its texels.
            std::uint32_t uiHere = 0;
            for (int iK = 0; iK < 4; ++iK)
            {
                avecBlocks[1][uiByte + static_cast<std::size_t>(iK)] = fnWeight(iK);
                avecBlocks[2][uiByte + static_cast<std::size_t>(iK)] = fnWeight(4 + iK);
                uiHere |= (fnWeight(iK) != 0 ? 1u << iK : 0u) | (fnWeight(4 + iK) != 0 ? 1u << (4 + iK) : 0u);
            }
            uiClimatesUsed |= uiHere;
            vecClimateBlocks[static_cast<std::size_t>(iY / s_iClimateBlock) * static_cast<std::size_t>(iBlocks) +
                             static_cast<std::size_t>(iX / s_iClimateBlock)] |= static_cast<std::uint8_t>(uiHere);
            avecBlocks[3][uiByte] = ui8ShadeA1;
            avecBlocks[3][uiByte + 1] = fnWeight(CLIMAT_FIELD1);
            avecBlocks[3][uiByte + 2] = fnWeight(CLIMAT_FIELD2);
            avecBlocks[3][uiByte + 3] = 0;
        }
    const long long llMilliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - oStart).count();
    Log_fnText(Basic_fnFormat("CreateLandscapeTexture:Time=%3.3f s", static_cast<double>(llMilliseconds) * 0.001));
    if (_bLayers)
    {
        // Only a layered bake refreshes these members; a plain one leaves their earlier values.
        m_uiClimatesUsed = uiClimatesUsed;
        m_iClimateBlocks = iBlocks;
        m_iClimateTexels = iSize;
        m_vecClimateBlocks = std::move(vecClimateBlocks);
        Log_fnText(Basic_fnFormat("CreateLandscapeTexture:climates used 0x%02x", uiClimatesUsed));
    }

    Scene_TPointer<Scene_CTexture>* apspSlots[4] = {&m_spTexture, &m_spTextureA1, &m_spTextureA2, &m_spTextureA3};
    for (int iBlock = 0; iBlock < (_bLayers ? 4 : 1); ++iBlock)
    {
        RegFire1(BuildSlice(), "Landscape::Texture: pictures");
        *apspSlots[iBlock] = CreateTextureFromPixels(vecNames[static_cast<std::size_t>(iBlock)], avecBlocks[iBlock], iSize);
    }
}

// Makes the picture in memory first and then, if there is a renderer, its device texture, which is
// what goes into the disk cache. Without a renderer or a device texture the picture is still
// returned, but nothing is saved and the cache flag stays as it was.
Scene_TPointer<Scene_CTexture> CLandscape::CreateTextureFromPixels(const std::string& _strName, const std::vector<std::uint8_t>& _rvecPixels,
                                                                   int _iSide)
{
    // The texture keeps 0xAARRGGBB words; the block holds R, G, B, A bytes.
    std::vector<std::uint32_t> vecWords(_rvecPixels.size() / 4);
    // Bytes 0x11, 0x22, 0x33, 0x44 become the word 0x44112233.
    for (std::size_t i = 0; i < vecWords.size(); ++i)
    {
        const std::uint8_t* pui8Texel = &_rvecPixels[4 * i];
        vecWords[i] = static_cast<std::uint32_t>(pui8Texel[3]) << 24 | static_cast<std::uint32_t>(pui8Texel[0]) << 16 |
                      static_cast<std::uint32_t>(pui8Texel[1]) << 8 | static_cast<std::uint32_t>(pui8Texel[2]);
    }
    Scene_TPointer<Render_CPixelTexture> spTexture(new Render_CPixelTexture(_iSide, _iSide, std::move(vecWords)));
    if (Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent(); poRenderer != nullptr)
    {
        // The renderer's texture manager makes (and owns) the device's texture.
        const Plat_HGpuTexture hTexture = poRenderer->GetTextureManager().m_fn_hGetTexture(*spTexture);
        if (hTexture != 0)
        {
            if (GFHardDriveCache* poCache = CBlocManager::GetHDCache(); poCache != nullptr)
                poCache->SaveTexture(_strName, poRenderer->GetDevice(), hTexture);
            // Clears bit 0 alone; bit 1 must survive, as it tells BuildSeaAndJunction to rebuild
            // the junction.
            m_uiCacheFlags &= ~1u;
        }
    }
    return Scene_TPointer<Scene_CTexture>(spTexture.get());
}
