// The riders' outfits: each texture is composed from the parts of the composition table, the
// team's jersey and equipment first, then a leader's or champion's jersey over it, the pipings
// and the race number on its two patches. Part images are read once per world; the race-number
// digits once per program.
#include "raceclient/world/World.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/file/InstallationFiles.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientData.h"
#include "render/DdsReader.h"
#include "render/HardDriveCache.h"
#include "render/ImageReader.h"
#include "render/PictureReader.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "render/TextPicture.h"
#include "world/scenery/BlocManager.h"

#include <filesystem>
#include <vector>

namespace
{

// The folder constants end in a slash because paths are built from them by plain concatenation.
const std::string s_strTextureRoot = "TQ_Textures/cycliste/";
const std::string s_strClassificationFolder = s_strTextureRoot + "classements/";
const char* const s_szDigitsFile = "TQ_Textures/cycliste/dossard_numbers.tga";
// Widths in pixels of the digits 0 to 9 in the digits picture, where they stand side by side. The
// left edges below are the running sums of these widths: digit 4 starts at 11 + 10 + 10 + 10 = 41.
// A change to one table needs the same change in the other.
constexpr int s_iDigitWidths[10] = {11, 10, 10, 10, 11, 10, 11, 10, 11, 10};
constexpr int s_iDigitLefts[10] = {0, 11, 21, 31, 41, 52, 62, 73, 83, 94};
// A bound for the digit loop that a 32-bit number does not reach, since it has at most 10 digits.
constexpr int s_iMaxDigits = 15;
// The parts the composition treats apart.
constexpr int s_iJerseyPart = 0;
// This part lends its source rectangle as the place where a general leader's jersey is laid.
constexpr int s_iOverlayPart = 1;
// Left out once a champion's jersey has been drawn. This works because they come after the overlay
// part in the table and the parts are drawn in table order.
constexpr int s_aiSponsorParts[] = {2, 3};
constexpr int s_iRightPatchPart = 5;
constexpr int s_iSleevesPart = 12;
constexpr int s_iLegWarmersPart = 13;
constexpr int s_iKneeWarmersPart = 14;
// The jersey kinds.
constexpr int s_iKindWorldPiping = 12;

// The error code keeps the test from throwing: a path that cannot be examined counts as a missing
// file.
bool fnFileExists(const std::string& _strPath)
{
    std::error_code oError;
    return std::filesystem::is_regular_file(_strPath, oError);
}

// A missing part file is told only when the game runs with "-debug".
void fnDebugLog(const char* _szFormat, const std::string& _strPath)
{
    if (Basic_fnIsDebug())
        Log_fnPrintf(_szFormat, _strPath.c_str());
}

// Null both when the file does not open and when the reader cannot make a picture of it.
Render_PPixelData fnReadPicture(const std::string& _strPath)
{
    Render_CImageStream oStream = Render_CImageStream::m_fn_oOpen(_strPath);
    if (!oStream.m_fn_bIsOpen())
        return nullptr;
    return Render_CPictureReader().m_fn_poReadFile(oStream);
}

// The program's race-number digits, read on first use.
const Render_CPixelData* fnGetDigits()
{
    // The static is set once, whatever the result: after a failed read the null stays for the rest
    // of the program and the file is not tried again.
    static const Render_PPixelData s_poDigits = [] {
        Render_PPixelData poDigits = fnReadPicture(s_szDigitsFile);
        // Without them the numbers' patches stay blank.
        if (poDigits == nullptr)
            File_fnNoteIfInstallationFile(s_szDigitsFile, "jersey texture");
        return poDigits;
    }();
    return s_poDigits.get();
}

// The decimal digits of a number, most significant first; 0 is one digit.
std::vector<int> fnDigits(int _iNumber)
{
    std::vector<int> vecDigits;
    unsigned uNumber = _iNumber < 0 ? 0u : static_cast<unsigned>(_iNumber);
    // The body runs before the test so that 0 still gives one digit.
    do
    {
        vecDigits.insert(vecDigits.begin(), static_cast<int>(uNumber % 10));
        uNumber /= 10;
    } while (uNumber != 0 && vecDigits.size() < s_iMaxDigits);
    return vecDigits;
}

// The composed texture of a cache entry: DXT1 of the base's sides with every level down to 1 x 1;
// null when the entry does not read as one.
Render_PPixelData fnLoadCachedTexture(GFHardDriveCache& _roCache, const std::string& _strEntry, std::uint32_t _uiWidth,
                                      std::uint32_t _uiHeight)
{
    std::string strPath;
    if (!_roCache.GetEntryFile(_strEntry, strPath))
        return nullptr;
    Render_CImageStream oStream = Render_CImageStream::m_fn_oOpen(strPath);
    if (!oStream.m_fn_bIsOpen())
        return nullptr;
    Render_PPixelData poData = Render_CDDSReader().m_fn_poReadFile(oStream);
    // The entry must match what a fresh composition would give: the base's sides, the full chain
    // (nine levels for 256 x 256) and DXT1. An entry left from a base of another size fails here,
    // and the caller composes again.
    if (!poData || poData->m_fn_uiGetWidth() != _uiWidth || poData->m_fn_uiGetHeight() != _uiHeight ||
        poData->m_fn_uiGetNumLevels() != Render_CPixelData::m_fn_uiMaxLevels(_uiWidth, _uiHeight) ||
        !(poData->m_fn_roGetFormat() == Render_SPixelFormat::m_fn_oDXT1()))
        return nullptr;
    return poData;
}

// The DDS file of a block-compressed chain.
std::vector<std::uint8_t> fnEncodeDds(const Render_CPixelData& _roData)
{
    Pic_CDdsImage oImage;
    oImage.m_oHeader.m_uiWidth = _roData.m_fn_uiGetWidth();
    oImage.m_oHeader.m_uiHeight = _roData.m_fn_uiGetHeight();
    oImage.m_oHeader.m_uiLevels = _roData.m_fn_uiGetNumLevels();
    oImage.m_oHeader.m_eFormat = Pic_EDdsFormat::DXT1;
    for (std::uint32_t uiLevel = 0; uiLevel < oImage.m_oHeader.m_uiLevels; ++uiLevel)
    {
        const std::uint8_t* pui8Level = _roData.m_fn_pui8GetPixels(uiLevel);
        // The size follows from each level's own sides. DXT1 stores 4 x 4 pixels in 8 bytes, and a
        // level smaller than that still takes a whole block.
        const std::size_t uiSize = Pic_fnDdsLevelSize(Pic_EDdsFormat::DXT1, _roData.m_fn_uiGetWidth(uiLevel), _roData.m_fn_uiGetHeight(uiLevel));
        oImage.m_avecLevels.emplace_back(pui8Level, pui8Level + uiSize);
    }
    return Pic_fnEncodeDDSImage(oImage);
}

} // namespace

// Tells whether a part is not worn at a cold level. Level 0 leaves out all three cold parts, level
// 1 keeps the sleeves, level 2 keeps sleeves and knee warmers, and from 3 on nothing is left out.
// A negative level leaves out nothing either. The part is known by its index in the composition
// table.
bool IRC2_CWorld::s_fn_bLeavesOutColdPart(int _iPart, int _iColdLevel)
{
    switch (_iPart)
    {
    case s_iSleevesPart:
        return _iColdLevel == 0;
    case s_iLegWarmersPart:
        return _iColdLevel >= 0 && _iColdLevel <= 2;
    case s_iKneeWarmersPart:
        return _iColdLevel >= 0 && _iColdLevel <= 1;
    default:
        return false;
    }
}

// Sums the widths of the digits, without gaps between them: 105 takes 10 + 11 + 10 = 31 pixels. A
// negative number takes 0, while 0 itself takes the 11 pixels of its digit.
int IRC2_CWorld::s_fn_iGetRaceNumberWidth(int _iNumber)
{
    if (_iNumber < 0)
        return 0;
    int iWidth = 0;
    for (int iDigit : fnDigits(_iNumber))
        iWidth += s_iDigitWidths[iDigit];
    return iWidth;
}

// Draws the number centred in the given rectangle. The result is false only when the digits
// picture is missing; a digit that fails to copy is logged and the result stays true.
bool IRC2_CWorld::s_fn_bDrawRaceNumber(Render_CPixelData& _roTarget, int _iX, int _iY, int _iWidth, int _iHeight, int _iNumber)
{
    // A patch without a number (a negative one) stays blank.
    if (_iNumber < 0)
        return true;
    const Render_CPixelData* poDigits = fnGetDigits();
    if (poDigits == nullptr)
        return false;
    // For 105 on a patch 64 wide at x = 100 the start is 100 + (64 - 31) / 2 = 116, and the digits
    // land at 116, 126 and 137. A number wider than its patch starts left of the patch's edge.
    int iX = _iX + (_iWidth - s_fn_iGetRaceNumberWidth(_iNumber)) / 2;
    const int iY = _iY + (_iHeight - s_iDigitHeight) / 2;
    for (int iDigit : fnDigits(_iNumber))
    {
        if (TextureCompositionInfos::fn_vCopySubImage(*poDigits, _roTarget, iX, iY, s_iDigitWidths[iDigit], s_iDigitHeight, true,
                                                      s_iDigitLefts[iDigit], 0, nullptr) != 0)
            Log_fnPrintf("error while building number %i\n", _iNumber);
        // Moves on even after a failed copy, so the remaining digits keep their places.
        iX += s_iDigitWidths[iDigit];
    }
    return true;
}

// Gives the picture of a path from the world's map, reading it on the first request. The map keeps
// ownership, so the pointer is good only while its entry stays there.
const Render_CPixelData* IRC2_CWorld::m_fn_poLoadImage(const std::string& _strPath)
{
    // The lookup creates an empty entry for a new path, which is filled here or erased again
    // below.
    Render_PPixelData& rpoImage = m_mapImages[_strPath];
    if (!rpoImage)
        rpoImage = fnReadPicture(_strPath);
    // A failed read is not remembered, so a later request tries the file again.
    if (!rpoImage)
        m_mapImages.erase(_strPath);
    // Looked up anew because the reference above no longer refers to anything once its entry is
    // erased.
    auto itImage = m_mapImages.find(_strPath);
    return itImage != m_mapImages.end() ? itImage->second.get() : nullptr;
}

// Works in three steps: choose a file for each part, look for a finished texture in the disk
// cache, and otherwise draw the parts onto the base and compress the result. The base is drawn on
// in place, so the caller must pass a copy it can give up. The choices are also written into the
// shared composition table, whose values last until the next call.
Scene_TPointer<Scene_CTexture> IRC2_CWorld::m_fn_spGenerateTeamTextures(Render_CPixelData& _roBase, int _iCyclistID, int _iTeamID,
                                                                        int _iRaceNumber, int _iJerseyKind, int _iColdLevel,
                                                                        int _iRaceID)
{
    DBS_CDatabaseData* poDatabase = IRC2_fnGetClientDatabase();
    // A cyclist ID of -1 asks for a team's shirt without a rider, and then there is no team to
    // compare.
    VZ_ASSERT(_iCyclistID == -1 || _iTeamID == IRC2_fnGetIntByKey(poDatabase, DYN_cyclist_fkIDteam, _iCyclistID),
              Basic_fnFormat("team id problem (%d/%d) in generate texture", _iTeamID,
                             _iCyclistID == -1 ? -1 : IRC2_fnGetIntByKey(poDatabase, DYN_cyclist_fkIDteam, _iCyclistID)));
    const std::string strTeam = IRC2_fnGetStringByKey(poDatabase, DYN_team_gene_sz_texture, _iTeamID);
    const std::string strTeamPrefix = s_strTextureRoot + "team/" + strTeam + "/" + strTeam + "_";
    const std::string strRaceTexture = _iRaceID > 0 ? IRC2_fnGetStringByKey(poDatabase, STA_race_gene_sz_texture_prefix, _iRaceID) : "";
    const std::string strRacePrefix = s_strTextureRoot + "race/" + (_iRaceID > 0 ? strRaceTexture + "_" : "");
    const int iCountry = _iCyclistID != -1 ? IRC2_fnGetIntByKey(poDatabase, DYN_cyclist_fkIDcountry, _iCyclistID) : 0;
    // The kind serves as an index into the names and as a bit number in the parts' masks, so this
    // test guards both. A kind outside the range selects no part and leaves the base as it is.
    const bool bJerseyKind = _iJerseyKind >= 0 && _iJerseyKind < TextureCompositionInfos::s_iNumJerseyNames;
    const std::string strJersey = bJerseyKind ? m_oComposition.m_astrJerseyNames[static_cast<std::size_t>(_iJerseyKind)] : "";

    std::string strCacheName = "shirt_team_" + strTeam + "_cold" + std::to_string(_iColdLevel);
    std::string strPiping;
    bool bDependsOnRace = false;
    auto& raoParts = m_oComposition.m_aoParts;
    std::vector<std::string> vecPaths(raoParts.size());
    for (std::size_t i = 0; i < raoParts.size(); ++i)
    {
        TextureCompositionInfos_SPart& roPart = raoParts[i];
        // The table outlives the call, so what an earlier composition chose is cleared first.
        roPart.m_strFile.clear();
        roPart.m_iChampionOverlay = 0;
        // A part takes part only when the bit of the jersey kind is set in its mask: kind 3 tests
        // the value 8. The path of a part passed over stays empty, and the drawing loop skips it.
        if (!bJerseyKind || (roPart.m_iJerseyMask & (1 << _iJerseyKind)) == 0)
            continue;
        std::string& rstrPath = vecPaths[i];
        switch (roPart.m_iKind)
        {
        case TextureCompositionInfos::s_iKindLeaderJersey:
        {
            // Outside a race there is no leader's or champion's jersey to lay on.
            if (_iRaceID < 1)
                break;
            // Set before the kind is tested, so a shirt with this part stays out of the disk cache
            // even when no jersey file is chosen.
            bDependsOnRace = true;
            if (_iJerseyKind < 1 || _iJerseyKind > 10)
                break;
            // The team's own version of the jersey covers the whole jersey; a general one is
            // laid over its upper part.
            const auto fnOwn = [&](const std::string& _strPath) {
                rstrPath = _strPath;
                const bool bExists = fnFileExists(_strPath);
                roPart.m_oDestination = raoParts[bExists ? s_iJerseyPart : s_iOverlayPart].m_oSource;
                roPart.m_iBlend = bExists ? 0 : 1;
                if (!bExists)
                    fnDebugLog("file not found %s\n", _strPath);
                return bExists;
            };
            // Kinds 5 to 8 depend on neither race nor country: the team's file, then the general
            // one. The general file is not tested here, so its absence shows when it is loaded.
            if (_iJerseyKind >= 5 && _iJerseyKind <= 8)
            {
                if (!fnOwn(strTeamPrefix + strJersey + ".tga"))
                    rstrPath = s_strClassificationFolder + "default_" + strJersey + ".tga";
            }
            else if (_iJerseyKind >= 9)
            {
                // Kinds 9 and 10 are told apart by the rider's country. They have no general
                // picture to fall back on: without the team's file the part is dropped.
                const std::string strCode = IRC2_fnGetStringByKey(poDatabase, STA_country_gene_sz_jersey_code, iCountry);
                if (!fnOwn(strTeamPrefix + strJersey + "_" + strCode + ".tga"))
                    rstrPath.clear();
            }
            else if (!fnOwn(strTeamPrefix + strJersey + "_" + strRaceTexture + ".tga"))
            {
                // Kinds 1 to 4 try three files in turn: the team's for this race, the race's own,
                // then the general one.
                rstrPath = strRacePrefix + strJersey + ".tga";
                if (!fnFileExists(rstrPath))
                {
                    fnDebugLog("file not found %s\n", rstrPath);
                    rstrPath = s_strClassificationFolder + "default_" + strJersey + ".tga";
                }
            }
            // Marks jerseys of kind 5 and above, which hide the sponsor parts when drawn. Kinds 1
            // to 4 leave the sponsors visible.
            roPart.m_iChampionOverlay = !rstrPath.empty() && _iJerseyKind >= 5 ? 1 : 0;
            break;
        }
        case TextureCompositionInfos::s_iKindPiping:
            // This kind takes the world champion's piping whatever the rider's country, and the
            // file is not tested here.
            if (_iJerseyKind == s_iKindWorldPiping)
            {
                strPiping = "_lisereWorld";
                rstrPath = s_strClassificationFolder + "WorldChampion" + roPart.m_strSuffix;
                break;
            }
            {
                const std::string strCode = IRC2_fnGetStringByKey(poDatabase, STA_country_gene_sz_piping_code, iCountry);
                rstrPath = roPart.m_strFolder + strCode + roPart.m_strSuffix;
                // The piping enters the cache name only when its file exists. A rider whose
                // country has no piping files therefore shares the name of the shirt without
                // piping.
                if (fnFileExists(rstrPath))
                    strPiping = "_lisere" + strCode;
                else
                {
                    fnDebugLog("file not found %s\n", rstrPath);
                    rstrPath.clear();
                }
            }
            break;
        case TextureCompositionInfos::s_iKindOrdinary:
            // The index decides whether this is a cold part, so reordering the table would leave
            // out the wrong parts. A part without a suffix has no file.
            if (!s_fn_bLeavesOutColdPart(static_cast<int>(i), _iColdLevel) && !roPart.m_strSuffix.empty())
                rstrPath = roPart.m_strFolder + strTeam + "/" + strTeam + roPart.m_strSuffix;
            break;
        case TextureCompositionInfos::s_iKindRaceNumber:
            // Just the background of the patch is chosen here; the number is drawn over it after
            // the picture has been copied.
            rstrPath = s_strTextureRoot + (static_cast<int>(i) == s_iRightPatchPart ? "dossard_d.tga" : "dossard_g.tga");
            break;
        default:
            break;
        }
        roPart.m_strFile = rstrPath;
    }
    // For team "abc" at cold level 2, without piping and with number 15, the name is
    // "shirt_team_abc_cold2.dds" and the entry "shirt_team_abc_cold2_n15.dds". Both are set before
    // the cache is asked, so they hold for a cached result too.
    m_strLastCacheName = strCacheName + strPiping + ".dds";
    m_bLastDependsOnRace = bDependsOnRace;
    // The entry also tells the number drawn on the patches, which the name does not.
    m_strLastCacheEntry = _iRaceNumber < 0 ? m_strLastCacheName
                                           : strCacheName + strPiping + "_n" + std::to_string(_iRaceNumber) + ".dds";

    // With a renderer, a composition that does not depend on the race is kept in the disk cache.
    const std::uint32_t uiWidth = _roBase.m_fn_uiGetWidth();
    const std::uint32_t uiHeight = _roBase.m_fn_uiGetHeight();
    const bool bDevice = Render_CRenderer::GetCurrent() != nullptr;
    // The name tells neither the race nor the leader's jersey, so a race's shirt stored under it
    // would come back for another race or for the plain shirt.
    GFHardDriveCache* poCache = bDevice && !bDependsOnRace ? CBlocManager::GetHDCache() : nullptr;
    if (poCache != nullptr && poCache->IsCached(m_strLastCacheEntry))
    {
        // A hit returns before a part picture is read; the base passed in is then left undrawn.
        if (Render_PPixelData poCached = fnLoadCachedTexture(*poCache, m_strLastCacheEntry, uiWidth, uiHeight))
            return new Render_CDataTexture(std::move(poCached));
        Log_fnPrintf("cache entry %s does not load: composed again\n", m_strLastCacheEntry.c_str());
        // Removed so that the fresh composition can take its place at the end.
        poCache->Remove(m_strLastCacheEntry);
    }
    // Counts the shirts really composed; cache hits have returned above.
    ++m_iNumCompositions;

    const bool bDebug = Basic_fnIsDebug();
    if (bDebug)
        Log_fnPrintf("*********** blit start..\n");
    bool bChampionDrawn = false;
    // Table order is drawing order: later parts cover earlier ones.
    for (std::size_t k = 0; k < raoParts.size(); ++k)
    {
        const TextureCompositionInfos_SPart& roPart = raoParts[k];
        if (vecPaths[k].empty())
            continue;
        // The flag is set by an earlier part of this same loop, so the sponsors vanish only when
        // the champion's jersey was really drawn, not merely chosen.
        if (bChampionDrawn && (static_cast<int>(k) == s_aiSponsorParts[0] || static_cast<int>(k) == s_aiSponsorParts[1]))
            continue;
        const Render_CPixelData* poImage = m_fn_poLoadImage(vecPaths[k]);
        // The parts looked for were found beside their fallbacks above; a part that was to be
        // there and does not read leaves its place plain (a team without a texture code has no
        // folder to miss).
        if (poImage == nullptr && (roPart.m_iKind != TextureCompositionInfos::s_iKindOrdinary || !strTeam.empty()))
            File_fnNoteIfInstallationFile(vecPaths[k], "jersey texture");
        const TextureCompositionInfos_SRect& roRect = roPart.m_oDestination;
        // The destination gives the size copied, from the picture's upper left corner; a result
        // other than 0 is a failure. A failed part is skipped whole: no number goes on a patch
        // that was not drawn, and a failed champion's jersey does not hide the sponsors.
        if (poImage == nullptr || TextureCompositionInfos::fn_vCopySubImage(*poImage, _roBase, roRect.m_iX, roRect.m_iY, roRect.m_iWidth,
                                                                            roRect.m_iHeight, roPart.m_iBlend != 0, 0, 0, nullptr) != 0)
        {
            if (bDebug)
                Log_fnPrintf("blit file failed %s\n", vecPaths[k].c_str());
            continue;
        }
        // The digits must follow the patch's background, which would otherwise cover them.
        if (roPart.m_iKind == TextureCompositionInfos::s_iKindRaceNumber)
            s_fn_bDrawRaceNumber(_roBase, roRect.m_iX, roRect.m_iY, roRect.m_iWidth, roRect.m_iHeight, _iRaceNumber);
        if (roPart.m_iChampionOverlay)
            bChampionDrawn = true;
        if (bDebug)
            Log_fnPrintf("blit file %s\n", vecPaths[k].c_str());
    }
    if (bDebug)
        Log_fnPrintf("*********** blit end.\n");

    // Without a renderer (the null device) the texture keeps the composed pixels as they are.
    std::vector<std::uint32_t> vecPixels = Render_fnLevelToArgb(_roBase, 0);
    // When compression gives nothing, control falls through to the uncompressed texture at the
    // end.
    if (bDevice)
        if (Render_PPixelData poCompressed = Render_fnCompressDxtChain(Pic_EDxt::DXT1, vecPixels, uiWidth, uiHeight))
        {
            if (poCache != nullptr)
            {
                // Saved before the compressed data is moved into the texture; an empty encoding is
                // not stored.
                const std::vector<std::uint8_t> vecFile = fnEncodeDds(*poCompressed);
                if (!vecFile.empty())
                    poCache->SaveBuffer(m_strLastCacheEntry, vecFile.data(), static_cast<std::uint32_t>(vecFile.size()));
            }
            return new Render_CDataTexture(std::move(poCompressed));
        }
    // Reached without a renderer or after a failed compression. The pixels are still whole, since
    // they are moved away only here.
    return new Render_CPixelTexture(static_cast<int>(uiWidth), static_cast<int>(uiHeight), std::move(vecPixels));
}
