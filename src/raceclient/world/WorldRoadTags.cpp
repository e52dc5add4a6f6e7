// The race world's road paintings: the textures of the names and slogans, the shapes of every
// climb behind their levels of detail, the finish banner, and the tags files.
#include "raceclient/world/World.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/common/SplineInfo.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/world/RoadTags.h"
#include "render/DdsReader.h"
#include "render/Font.h"
#include "render/ImageConverter.h"
#include "render/RenderTextures.h"
#include "render/TextPicture.h"
#include "scene/AlphaProperty.h"
#include "scene/LODNode.h"
#include "scene/MaterialProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "scene/ZBufferProperty.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "world/scenery/BlocManager.h"

#include <algorithm>
#include <cmath>

namespace
{

// Added to a shape's bounding radius, so a climb's paintings appear 100 units before the viewer
// reaches the edge of their bounding sphere, whatever their extent.
constexpr float s_fLODMargin = 100.0f;
// Ten plain names plus seven styles of five favourites: 10 + 7 * 5 = 45. It must change together
// with fnStyleOfTexture.
constexpr int s_iNumNameTextures = 45;
// Also the number of favourite columns read and the size of the name array, so the three have to
// agree.
constexpr int s_iNumNameSlots = 10;
constexpr const char* s_szFont = "./TQ_Gui/FGKlara20_A.NFF";
constexpr const char* s_szTagsFolder = "./TQ_Textures/tags/";

// The styled paintings after the plain names: styles 0 to 6 of the five favourites.
int fnStyleOfTexture(int _iTexture) { return _iTexture < s_iNumNameSlots ? -1 : _iTexture / 5 - 2; }

// Gives 0 when no race spline is current, so callers need no null test of their own.
float fnRaceLength()
{
    const CRaceSpline* poSpline = IRC2_fnGetClientContext().m_poCurrentRaceSpline;
    return poSpline != nullptr ? poSpline->fnGetLength() : 0.0f;
}

} // namespace

// Adds the file's names to the two sets without clearing them, which is left to the caller. On
// failure it reports, returns false and leaves both sets as they were. Being sets, they drop
// duplicates and hand the names back sorted.
bool IRC2_CWorld::m_fn_bLoadStageXml(const std::string& _strPath, std::set<std::string>& _rsetPrefixes, std::set<std::string>& _rsetSlogans)
{
    Log_fnPrintf("loading %s\n", _strPath.c_str());
    // Numbers are read without the locale: nothing to switch.
    m_spTagsDocument = std::make_unique<TiXmlDocument>();
    // A file that parses but has no root element counts as a failure too, since the loop below
    // starts from the root.
    const bool bLoaded = m_spTagsDocument->LoadFile(_strPath.c_str()) && m_spTagsDocument->RootElement();
    if (!bLoaded)
    {
        VZ_REPORT("falsex", Basic_fnFormat("Failed to load stage xml file %s", _strPath.c_str()));
        return false;
    }
    TiXmlElement oFirst = m_spTagsDocument->RootElement().FirstChildElement();
    for (TiXmlElement oEntry = oFirst; oEntry; oEntry = oEntry.NextSiblingElement())
    {
        const char* szName = oEntry.Attribute("name");
        if (szName == nullptr)
            continue;
        // Only the root's direct children are looked at, and their element names must match
        // exactly, including the spelling "independant". Other kinds are skipped.
        const std::string strKind = oEntry.Value();
        if (strKind == "prefix")
            _rsetPrefixes.insert(szName);
        else if (strKind == "independant")
            _rsetSlogans.insert(szName);
    }
    return true;
}

// Turns a text into a compressed texture: convert, lay out, fold, measure, draw, compress. A
// missing font, a text without area or a failed compression gives null, which the callers skip.
Scene_TPointer<Scene_CTexture> IRC2_CWorld::m_fn_spCreateTextTexture(const Render_CFont* _poFont, const std::string& _strText, int _iStyle,
                                                                    const std::set<std::string>* _psetPrefixes)
{
    if (_poFont == nullptr)
        return nullptr;
    CRandom& roRandom = *fn_poGetRandom();
    // The steps depend on this order: layout works on the converted text, and folding to the font
    // comes last so that it also covers whatever the layout put in.
    std::string strText = IRC2_fn_strTagTextTo1252(_strText);
    strText = IRC2_fn_strLayoutTagText(strText, _iStyle, _psetPrefixes, roRandom);
    strText = IRC2_fn_strFoldTagText(strText, *_poFont);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    _poFont->GetTextExtent(strText, fWidth, fHeight);
    // Written as a negation so that an extent that is not a number is refused along with zero.
    if (!(fWidth * fHeight > 0.0f))
        return nullptr;
    // Drawing and compression must be given the same two sides, or the pixel buffer would be read
    // with the wrong row length.
    const int iWidth = IRC2_fn_iTagTextureSide(fWidth);
    const int iHeight = IRC2_fn_iTagTextureSide(fHeight);
    const std::vector<std::uint32_t> vecPixels = Render_fnDrawTextPixels(*_poFont, strText, IRC2_fn_oTagStyleColor(_iStyle), iWidth, iHeight);
    // DXT5 keeps an alpha channel with the colours, which the alpha test and blending of the
    // paintings need.
    Render_PPixelData poData = Render_fnCompressDxt5Chain(vecPixels, static_cast<std::uint32_t>(iWidth), static_cast<std::uint32_t>(iHeight));
    if (!poData)
        return nullptr;
    return new Render_CDataTexture(std::move(poData));
}

// Builds one shape holding all the quads of one texture. For the finish it lays blocks of six
// around _fDistance and ignores the placements; for climbs it uses the placements whose texture
// index is _iTexture and ignores _fDistance and _iCount. The shape comes back updated but not
// attached; null means nothing to draw.
Scene_TPointer<Scene_CTriShape> IRC2_CWorld::m_fn_spBuildTagGeometry(Scene_CTexture* _poTexture, float _fDistance, int _iCount, bool _bFinish,
                                                                     const std::vector<IRC2_STagPlacement>& _vecPlacements, int _iTexture)
{
    // The height is a divisor just below, so zero has to be stopped here.
    if (_poTexture == nullptr || _poTexture->GetHeight() <= 0)
        return nullptr;
    const float a = static_cast<float>(_poTexture->GetWidth()) / static_cast<float>(_poTexture->GetHeight());
    IRC2_STagBuffer oBuffer;
    int iQuads = 0;
    if (_bFinish)
    {
        VZ_ASSERT(_iCount < IRC2_STagBuffer::s_iMaxQuads, "Too Much Tags!");
        // Spacing follows the painted length. With a road 6 wide and an aspect of 0.5, h is 6 *
        // 0.9 * 0.5 = 2.7, which puts the quads 5.4, 10.8 and 16.2 before the line and 8.1, 13.5
        // and 18.9 after it.
        const float h = IRC2_fn_fGetTagRoadWidth(_fDistance) * 0.9f * a;
        // Quads are added six at a time, so a count of 7 would give 12; the second condition keeps
        // a block from overrunning the buffer.
        for (int iBlock = 0; iBlock < _iCount && iBlock + 6 <= IRC2_STagBuffer::s_iMaxQuads; iBlock += 6)
        {
            for (const float fSteps : {-2.0f, -4.0f, -6.0f})
                IRC2_fn_vAddTagQuad(oBuffer, _fDistance + fSteps * h, 0.5f, 0.9f, iQuads++, a / 2.0f, true, false);
            for (const float fSteps : {3.0f, 5.0f, 7.0f})
                IRC2_fn_vAddTagQuad(oBuffer, _fDistance + fSteps * h, 0.5f, 0.9f, iQuads++, a / 2.0f, true, true);
        }
    }
    else
    {
        CRandom& roRandom = *fn_poGetRandom();
        for (std::size_t i = 0; i < _vecPlacements.size() && iQuads < IRC2_STagBuffer::s_iMaxQuads; ++i)
        {
            const IRC2_STagPlacement& roPlacement = _vecPlacements[i];
            // The list covers all textures of the climb, but a shape has a single base map, so
            // each call picks out its own.
            if (roPlacement.m_iTexture != _iTexture)
                continue;
            const float d = roPlacement.m_fDistance;
            VZ_ASSERT(std::fabs(d) < 100000.0f, "abs(fPosition<100000.0f)");
            // 200 values out of 1000: one painting in five is a candidate for being repeated three
            // times.
            const bool bTriple = roRandom.m_fn_uiNext() % 1000u < 200u;
            // Three quads need three free places, hence the limit less 2: with a limit of 100, 97
            // used quads still pass and fill places 97 to 99. Only narrow textures qualify, such
            // as 64 by 256 with its aspect of 0.25.
            if (bTriple && iQuads < IRC2_STagBuffer::s_iMaxQuads - 2 && a < 0.3f)
            {
                // Drawn once for all three, so the copies line up along the road at d, d + 0.8 and
                // d + 1.6. They use 0.45 where a single painting uses 0.9.
                const float fLine = roRandom.m_fn_fGetFloatRange(0.25f, 0.75f);
                for (const float fStep : {0.0f, 0.8f, 1.6f})
                    IRC2_fn_vAddTagQuad(oBuffer, d + fStep, fLine, 0.45f, iQuads++, a, false, false);
            }
            else
                IRC2_fn_vAddTagQuad(oBuffer, d, roRandom.m_fn_fGetFloatRange(0.4f, 0.6f), 0.9f, iQuads++, a, false, false);
        }
    }
    Scene_TPointer<Scene_CTriShape> spShape = IRC2_fn_spCreateTagShape(oBuffer, iQuads);
    if (!spShape)
        return nullptr;
    CBlocManager::AttachFixedFunctionShaders(spShape.get());
    Scene_TPointer<Scene_CTexturingProperty> spTexturing = new Scene_CTexturingProperty;
    Scene_CTextureMap oMap;
    oMap.m_spTexture = _poTexture;
    oMap.m_eFilter = Scene_CTextureMap::eTrilinear;
    spTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    spShape->AttachProperty(spTexturing.get());
    spShape->UpdateProperties();
    // The world bound must be ready now: m_fn_vLoadRoadTags reads it for the level of detail
    // before the shape hangs under any root.
    spShape->Update(0.0f);
    return spShape;
}

namespace
{

// Alpha test passing above 0, with or without blending, and a white material.
void fnAttachTagProperties(Scene_CNode& _roRoot, bool _bBlending, bool _bDepth)
{
    Scene_TPointer<Scene_CAlphaProperty> spAlpha = new Scene_CAlphaProperty;
    spAlpha->m_bBlending = _bBlending;
    // Fully transparent texels are dropped altogether, so on the finish banner, which writes
    // depth, they leave no mark in the depth buffer.
    spAlpha->m_bTesting = true;
    spAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
    spAlpha->m_ucReference = 0;
    _roRoot.AttachProperty(spAlpha.get());
    // The finish banner asks for depth without blending, the climbs for blending without a depth
    // property of their own.
    if (_bDepth)
    {
        Scene_TPointer<Scene_CZBufferProperty> spDepth = new Scene_CZBufferProperty;
        spDepth->m_bTest = true;
        spDepth->m_bWrite = true;
        spDepth->m_eFunction = Scene_CAlphaProperty::eLessEqual;
        _roRoot.AttachProperty(spDepth.get());
    }
    Scene_TPointer<Scene_CMaterialProperty> spMaterial = new Scene_CMaterialProperty;
    spMaterial->m_oAmbient = {1.0f, 1.0f, 1.0f};
    spMaterial->m_oDiffuse = {1.0f, 1.0f, 1.0f};
    spMaterial->m_oSpecular = {1.0f, 1.0f, 1.0f};
    _roRoot.AttachProperty(spMaterial.get());
}

// Meant to run once everything is attached; a node added afterwards is not covered by it.
void fnUpdateRoot(Scene_CNode& _roRoot)
{
    _roRoot.UpdateProperties();
    _roRoot.UpdateEffects();
    _roRoot.Update(0.0f);
}

// Building a std::string from a null pointer is undefined, so a null database text becomes an
// empty one.
std::string fnString(const char* _szText) { return _szText != nullptr ? _szText : ""; }

} // namespace

// Gathers the texts for the paintings: the favourites' names, the host country, its riders in this
// race and its tags file. Without a database the result keeps its defaults.
IRC2_SRoadTagTexts IRC2_CWorld::s_fn_oReadRoadTagTexts(DBS_CDatabaseData* _poDatabase, int _iStageID)
{
    IRC2_SRoadTagTexts oTexts;
    if (_poDatabase == nullptr)
        return oTexts;
    for (int i = 0; i < s_iNumNameSlots; ++i)
    {
        // Relies on the ten favourite columns having consecutive identifiers, starting with the
        // first.
        const int iColumn = DYN_stage_favorite_fkIDcyclist_favorite_1 + i;
        if (!IRC2_fnHasColumn(_poDatabase, iColumn))
            continue;
        DBS_CAccessor oFavourite(_poDatabase, iColumn);
        // Only the first row is read; with no rows the key is 0.
        const int iRider = oFavourite.GetNumRows() > 0 ? oFavourite.iGet(EROW_Index, 0) : 0;
        oTexts.m_aFavourites[static_cast<std::size_t>(i)] = IRC2_fnGetStringByKey(_poDatabase, DYN_cyclist_gene_sz_lastname, iRider);
    }
    // The chain runs from stage to race to host country, and the country then selects both the
    // riders and the tags file.
    const int iRace = IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDrace, _iStageID);
    oTexts.m_iHostCountry = IRC2_fnGetIntByKey(_poDatabase, STA_race_fkIDcountry, iRace);
    if (IRC2_fnHasColumn(_poDatabase, DYN_cyclist_fkIDcountry) && IRC2_fnHasColumn(_poDatabase, DYN_cyclist_fkIDrace) &&
        IRC2_fnHasColumn(_poDatabase, DYN_cyclist_gene_sz_lastname))
    {
        // Three accessors of their own: the database's join accessor serves one column at a time.
        DBS_CAccessor oCountry(_poDatabase, DYN_cyclist_fkIDcountry);
        DBS_CAccessor oRace(_poDatabase, DYN_cyclist_fkIDrace);
        DBS_CAccessor oName(_poDatabase, DYN_cyclist_gene_sz_lastname);
        const int iRows = oCountry.GetNumRows();
        // Row i stands for the same cyclist in all three columns, so one row count serves them
        // all. A rider needs both the host country and this race to be kept.
        for (int i = 0; i < iRows; ++i)
            if (oCountry.iGet(EROW_Index, i) == oTexts.m_iHostCountry && oRace.iGet(EROW_Index, i) == iRace)
                oTexts.m_vecHostRiders.push_back(fnString(oName.szGet(EROW_Index, i)));
    }
    oTexts.m_strTagsFile = IRC2_fnGetStringByKey(_poDatabase, STA_country_gene_sz_tags_file, oTexts.m_iHostCountry);
    return oTexts;
}

void IRC2_CWorld::m_fn_vLoadRoadTags(const SplineInfo* _poZones, int _iStageID, const CStageData* _poStage)
{
    m_fn_vLoadRoadTags(_poZones, s_fn_oReadRoadTagTexts(IRC2_fnGetClientDatabase(), _iStageID), _poStage);
}

// Makes the textures first, then walks the climbs, placing paintings and building one shape per
// texture behind its own level of detail. A texture is known everywhere by its index in
// m_vecTagTextures, so that list must not change once placing has begun.
void IRC2_CWorld::m_fn_vLoadRoadTags(const SplineInfo* _poZones, const IRC2_SRoadTagTexts& _roTexts, const CStageData* _poStage)
{
    if (!m_spRoadTagsRoot)
        return;
    const Scene_TPointer<Render_CFont> spFont = Render_CFont::Create(s_szFont);
    CRandom& roRandom = *fn_poGetRandom();
    const std::array<std::string, 10> aNames = IRC2_fn_aGetTagNames(_roTexts.m_aFavourites, _roTexts.m_vecHostRiders, roRandom);
    // Cleared here because m_fn_bLoadStageXml only inserts. Its result is not needed: after a
    // failed load the sets are empty, and the names are still painted, without prefixes or
    // slogans.
    m_setTagPrefixes.clear();
    m_setTagSlogans.clear();
    m_fn_bLoadStageXml(s_szTagsFolder + _roTexts.m_strTagsFile, m_setTagPrefixes, m_setTagSlogans);

    m_vecTagTextures.clear();
    for (int i = 0; i < s_iNumNameTextures; ++i)
    {
        // The first ten textures take the ten names in turn, the rest cycle through the first
        // five: 10 is name 0 in style 0, 44 is name 4 in style 44 / 5 - 2 = 6.
        const std::string& rstrText = aNames[static_cast<std::size_t>(i < s_iNumNameSlots ? i : i % 5)];
        Scene_TPointer<Scene_CTexture> spTexture =
            m_fn_spCreateTextTexture(spFont.get(), rstrText, fnStyleOfTexture(i), i < s_iNumNameSlots ? nullptr : &m_setTagPrefixes);
        // Failed textures are left out, so from here on an index counts the textures that exist,
        // not the value of i.
        if (spTexture)
            m_vecTagTextures.push_back(spTexture);
    }
    for (const std::string& rstrSlogan : m_setTagSlogans)
        if (Scene_TPointer<Scene_CTexture> spTexture = m_fn_spCreateTextTexture(spFont.get(), rstrSlogan, -1, nullptr))
            m_vecTagTextures.push_back(spTexture);
    if (m_vecTagTextures.empty())
        return;

    fnAttachTagProperties(*m_spRoadTagsRoot, true, false);
    std::vector<float> vecAspects;
    // Kept parallel to m_vecTagTextures, since placements refer to both by the same index.
    for (const Scene_TPointer<Scene_CTexture>& rspTexture : m_vecTagTextures)
        vecAspects.push_back(static_cast<float>(rspTexture->GetWidth()) / static_cast<float>(std::max(rspTexture->GetHeight(), 1)));
    const float fRaceLength = fnRaceLength();
    // On a circuit the zones are divided by the laps, so 12 zones over 4 laps leave the first 3
    // and a climb is not painted again for each lap. With no zones the count is 0 and the loop
    // never touches the null pointer.
    int iZones = _poZones != nullptr ? _poZones->m_fn_iGetNumZones() : 0;
    if (_poStage != nullptr && _poStage->fnIsCircuit() && _poStage->fnGetNumLaps() > 0)
        iZones /= _poStage->fnGetNumLaps();
    const IRC2_STagRoad oRoad = IRC2_fn_oGetCurrentTagRoad();
    std::vector<IRC2_STagPlacement> vecPlacements;
    for (int iZone = iZones - 1; iZone >= 0; --iZone)
    {
        if (_poZones->m_fn_eGetType(iZone) != eZoneType_Climb)
            continue;
        IRC2_fn_vPlaceClimbTags(oRoad, _poZones->m_fn_fGetStart(iZone), _poZones->m_fn_fGetEnd(iZone), fRaceLength, vecAspects, roRandom,
                                vecPlacements);
        for (std::size_t j = 0; j < m_vecTagTextures.size(); ++j)
        {
            Scene_TPointer<Scene_CTriShape> spShape =
                m_fn_spBuildTagGeometry(m_vecTagTextures[j].get(), 0.0f, 0, false, vecPlacements, static_cast<int>(j));
            if (!spShape)
                continue;
            const Scene_CBound& roBound = spShape->GetWorldBound();
            Scene_TPointer<Scene_CLODNode> spLOD = new Scene_CLODNode;
            spLOD->SetCenter(roBound.GetCenter());
            // The single child is drawn from 0 up to this distance from its centre; farther away
            // the node has nothing to show.
            spLOD->SetRange(0, 0.0f, roBound.GetRadius() + s_fLODMargin);
            spLOD->AttachChild(spShape.get());
            m_spRoadTagsRoot->AttachChild(spLOD.get());
        }
        // Without this the next climb would build the paintings of this one a second time.
        vecPlacements.clear();
    }
    fnUpdateRoot(*m_spRoadTagsRoot);
}

// Reads an image file into a texture, also for the dust and the flashes. The DDS reader is used
// only when there is no converter, not as a second try after a converter that failed. Failure is
// reported and gives null.
Scene_TPointer<Scene_CTexture> IRC2_CWorld::s_fn_spReadTexture(const char* _szFile)
{
    // The renderer's converter reads it; without a renderer (a headless race) the DDS reader does.
    Render_CImageConverter* poConverter = Render_CImageConverter::m_fn_poGetCurrent();
    Render_PPixelData poData;
    if (poConverter != nullptr)
        poData = poConverter->m_fn_poReadImageFile(_szFile);
    else if (Render_CImageStream oStream = Render_CImageStream::m_fn_oOpen(_szFile); oStream.m_fn_bIsOpen())
        poData = Render_CDDSReader().m_fn_poReadFile(oStream);
    if (poData)
        return new Render_CDataTexture(std::move(poData));
    VZ_REPORT("bTexture", Basic_fnFormat("Cannot CreateTextureFromFile %s", _szFile));
    return nullptr;
}

// Paints the banner around the end of the race, taking the race length as the distance of the line
// and asking for one block of six quads. Does nothing without its root.
void IRC2_CWorld::m_fn_vBuildFinishTags()
{
    if (!m_spFinishRoadTagsRoot)
        return;
    fnAttachTagProperties(*m_spFinishRoadTagsRoot, false, true);
    Scene_TPointer<Scene_CTexture> spBanner = s_fn_spReadTexture(s_szFinishBanner);
    const float fRaceLength = fnRaceLength();
    // Without its texture the banner makes no shape and draws nothing.
    if (Scene_TPointer<Scene_CTriShape> spShape = m_fn_spBuildTagGeometry(spBanner.get(), fRaceLength, 6, true, {}, 0))
        m_spFinishRoadTagsRoot->AttachChild(spShape.get());
    fnUpdateRoot(*m_spFinishRoadTagsRoot);
}
