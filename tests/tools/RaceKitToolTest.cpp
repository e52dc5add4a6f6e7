// The race kit tool (vzracekit): every model the race view loads is made, loads, and holds the
// parts the race looks for, every shape's texture painted beside it; two builds give the same
// bytes; a bad source stops the tool with its file and line and writes nothing. The riders'
// model holds its pieces, body levels and a sequence for every animation code; the pictures are
// DDS files with their mipmaps.
#include "ArtFlags.h"
#include "ArtPainter.h"
#include "picture/DdsPicture.h"
#include "scene/ActorManager.h"
#include "scene/Geometry.h"
#include "scene/LODNode.h"
#include "scene/Node.h"
#include "scene/SkinInstance.h"
#include "scene/SourceTexture.h"
#include "scene/Stream.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::filesystem::path fnScratch(const char* _szName)
{
    const char* szTemp = std::getenv("TMPDIR");
    const std::filesystem::path oFolder = std::filesystem::path(szTemp != nullptr ? szTemp : "/tmp") / "race_kit_tool" / _szName;
    std::filesystem::remove_all(oFolder);
    std::filesystem::create_directories(oFolder);
    return oFolder;
}

std::string fnBytes(const std::filesystem::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// The texture files the shapes of a model name.
std::set<std::string> fnTexturesOf(Scene_CObject& _roModel)
{
    std::set<std::string> setFiles;
    _roModel.Walk([&](Scene_CObject& _roObject) {
        const auto* poTexturing =
            static_cast<const Scene_CTexturingProperty*>(_roObject.GetProperty(Scene_CProperty::eTexturing));
        const Scene_CTextureMap* poBase = poTexturing ? poTexturing->GetMap(Scene_CTexturingProperty::eBase) : nullptr;
        if (const auto* poSource = poBase ? dynamic_cast<const Scene_CSourceTexture*>(poBase->m_spTexture.get()) : nullptr)
            setFiles.insert(poSource->GetFile());
        return true;
    });
    return setFiles;
}

std::vector<std::uint32_t> fnTopLevel(const Pic_CDdsImage& _roImage)
{
    const std::vector<std::uint8_t>& rvecLevel = _roImage.m_fn_rvecLevel(0, 0);
    return Pic_fnDdsLevelPixels(_roImage.m_oHeader.m_eFormat, rvecLevel.data(), rvecLevel.size(), _roImage.m_oHeader.m_uiWidth,
                                _roImage.m_oHeader.m_uiHeight);
}

SCommandRun fnRunKit(const std::filesystem::path& _oKit, const std::filesystem::path& _oRun)
{
    return fnRunCommand(std::string("'") + VZRACEKIT_PATH + "' '" + _oKit.string() + "' '" + _oRun.string() + "'");
}

// A column of a reference table (vzdb's text form) of data/db/content, by row key.
std::map<std::string, std::string> fnContentColumn(const char* _szTable, const char* _szKey, const char* _szColumn)
{
    const std::string strTable = std::string(VZV_DB_CONTENT_DIR) + "/" + _szTable + ".txt";
    std::vector<Vzart_SCell> vecKeys, vecValues;
    std::string strError;
    EXPECT_TRUE(Vzart_fnReadTableColumn(strTable, _szKey, &vecKeys, &strError)) << strError;
    EXPECT_TRUE(Vzart_fnReadTableColumn(strTable, _szColumn, &vecValues, &strError)) << strError;
    std::map<std::string, std::string> mapColumn;
    for (std::size_t i = 0; i < vecKeys.size() && i < vecValues.size(); ++i)
        mapColumn[vecKeys[i].m_strValue] = vecValues[i].m_strValue;
    return mapColumn;
}

} // namespace

TEST(RaceKitTool, EveryModelOfTheRaceViewIsMadeLoadsAndTwoBuildsAreIdentical)
{
    const std::filesystem::path oFirst = fnScratch("first");
    const std::filesystem::path oSecond = fnScratch("second");
    const SCommandRun oRun = fnRunKit(VZRACEKIT_SOURCE_DIR, oFirst);
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    ASSERT_EQ(fnRunKit(VZRACEKIT_SOURCE_DIR, oSecond).m_iExitCode, 0);

    const std::vector<std::string> vecMarkers = {"TQ_Meshes/Selection/Picked.nif", "TQ_Meshes/Selection/NotSelected.nif",
                                                 "TQ_Meshes/Selection/Selected.nif", "TQ_Meshes/Selection/Counter_Tutorial.nif",
                                                 "TQ_Meshes/Selection/wind.nif"};
    std::vector<std::string> vecVehicles = {"TQ_Meshes/Motos/TV/moto_press.nif", "TQ_Meshes/Cars/Director/car_director.nif",
                                            "TQ_Meshes/Cars/Help/car_help01.nif", "TQ_Meshes/Cars/Help/car_help02.nif"};
    for (const char* szLivery : {"ES", "IT", "FR", "CO"})
        for (const char* szWeather : {"GW", "BW"})
            vecVehicles.push_back(std::string("TQ_Meshes/Motos/Police/moto_police_") + szLivery + "_" + szWeather + ".nif");
    std::vector<std::string> vecAll = vecMarkers;
    vecAll.insert(vecAll.end(), vecVehicles.begin(), vecVehicles.end());
    for (const std::string& rstrFile : vecAll)
    {
        Scene_CStream oStream;
        ASSERT_TRUE(oStream.Load((oFirst / rstrFile).string().c_str())) << rstrFile;
        ASSERT_GT(oStream.GetObjectCount(), 0) << rstrFile;
        EXPECT_EQ(fnBytes(oFirst / rstrFile), fnBytes(oSecond / rstrFile)) << rstrFile;
        // Every part is painted: its texture is written below the run folder, the same each time.
        const std::set<std::string> setTextures = fnTexturesOf(*oStream.GetObjectAt(0));
        EXPECT_FALSE(setTextures.empty()) << rstrFile;
        for (const std::string& rstrTexture : setTextures)
        {
            EXPECT_TRUE(std::filesystem::is_regular_file(oFirst / rstrTexture)) << rstrFile << " " << rstrTexture;
            EXPECT_EQ(fnBytes(oFirst / rstrTexture), fnBytes(oSecond / rstrTexture)) << rstrTexture;
        }
    }
    for (const std::string& rstrFile : vecVehicles)
    {
        Scene_CStream oStream;
        ASSERT_TRUE(oStream.Load((oFirst / rstrFile).string().c_str()));
        for (const char* szWheel : {"wheel01", "wheel02", "wheel03", "wheel04"})
            EXPECT_NE(oStream.GetObjectAt(0)->GetObjectByName(szWheel), nullptr) << rstrFile << " " << szWheel;
        // Its rider or driver: the kit's rider seated, one body level in the vehicle's livery, no
        // bicycle, and no box left where he sits; a helmet on a motorbike only.
        Scene_CObject* poFigure = oStream.GetObjectAt(0)->GetObjectByName("figure");
        ASSERT_NE(poFigure, nullptr) << rstrFile;
        EXPECT_EQ(oStream.GetObjectAt(0)->GetObjectByName("rider"), nullptr) << rstrFile;
        EXPECT_EQ(oStream.GetObjectAt(0)->GetObjectByName("helmet"), nullptr) << rstrFile;
        ASSERT_NE(poFigure->GetObjectByName("cycliste_LOD2"), nullptr) << rstrFile;
        const auto* poLevels = dynamic_cast<const Scene_CLODNode*>(poFigure->GetObjectByName("LODGroup01"));
        ASSERT_NE(poLevels, nullptr) << rstrFile;
        ASSERT_EQ(poLevels->GetChildCount(), 1) << rstrFile;
        EXPECT_EQ(poLevels->GetRanges().at(0).m_fNear, 0.0f) << rstrFile;
        EXPECT_GE(poLevels->GetRanges().at(0).m_fFar, 10000.0f) << rstrFile;
        EXPECT_EQ(poFigure->GetObjectByName("cycliste_LOD1"), nullptr) << rstrFile;
        for (const char* szBike : {"cadre_LOD_1", "Dummy_Velo", "Pedalier"})
            EXPECT_EQ(poFigure->GetObjectByName(szBike), nullptr) << rstrFile << " " << szBike;
        EXPECT_EQ(poFigure->GetObjectByName("Casque_LOD1") != nullptr, rstrFile.find("/Motos/") != std::string::npos) << rstrFile;
        const std::set<std::string> setBody = fnTexturesOf(*poFigure);
        EXPECT_TRUE(setBody.count(rstrFile.find("_BW") != std::string::npos   ? "TQ_Meshes/Textures/rider_suit_rain.tga"
                                  : rstrFile.find("/Motos/") != std::string::npos ? "TQ_Meshes/Textures/rider_suit.tga"
                                  : rstrFile.find("Director") != std::string::npos ? "TQ_Meshes/Textures/driver_shirt.tga"
                                                                                  : "TQ_Meshes/Textures/driver_team.tga"))
            << rstrFile;
    }
    // The pictures: DXT5 with every level, the same bytes twice, drawn where their layers lie.
    for (const char* szPicture : {"TQ_Textures/LensFlare/flare_sun.dds", "TQ_Textures/LensFlare/flare_ring.dds",
                                  "TQ_Textures/LensFlare/flare_hexagon.dds", "TQ_Textures/LensFlare/flare_spot.dds",
                                  "TQ_Textures/LensFlare/flare_halo.dds", "Blocs/Borders/Vazuvav_Ad_11_Banner.dds"})
    {
        Pic_CDdsImage oImage;
        ASSERT_EQ(Pic_fnLoadDDSImage((oFirst / szPicture).string(), oImage), Pic_eDds_OK) << szPicture;
        EXPECT_EQ(oImage.m_oHeader.m_eFormat, Pic_EDdsFormat::DXT5) << szPicture;
        EXPECT_EQ(Pic_fnDdsLevelSide(std::max(oImage.m_oHeader.m_uiWidth, oImage.m_oHeader.m_uiHeight), oImage.m_oHeader.m_uiLevels - 1), 1u)
            << szPicture;
        EXPECT_EQ(fnBytes(oFirst / szPicture), fnBytes(oSecond / szPicture)) << szPicture;
    }
    Pic_CDdsImage oSun;
    ASSERT_EQ(Pic_fnLoadDDSImage((oFirst / "TQ_Textures/LensFlare/flare_sun.dds").string(), oSun), Pic_eDds_OK);
    const std::vector<std::uint32_t> vecSun = fnTopLevel(oSun);
    // Bright and opaque at the centre, clear in the corner.
    EXPECT_GT(vecSun[64 * 128 + 64] >> 24, 240u);
    EXPECT_LT(vecSun[0] >> 24, 8u);
    Pic_CDdsImage oBanner;
    ASSERT_EQ(Pic_fnLoadDDSImage((oFirst / "Blocs/Borders/Vazuvav_Ad_11_Banner.dds").string(), oBanner), Pic_eDds_OK);
    const std::vector<std::uint32_t> vecBanner = fnTopLevel(oBanner);
    // Opaque all over; yellow edges, a blue band, white letters in the middle.
    std::size_t uiWhite = 0;
    for (const std::uint32_t uiPixel : vecBanner)
    {
        EXPECT_EQ(uiPixel >> 24, 255u);
        uiWhite += (uiPixel & 0xFFFFFFu) > 0xE0E0E0u ? 1u : 0u;
    }
    EXPECT_GT((vecBanner[2 * 256 + 128] >> 16) & 0xFFu, 200u);
    EXPECT_GT(vecBanner[32 * 256 + 2] & 0xFFu, 120u);
    EXPECT_GT(uiWhite, 500u);
}

namespace {

// How a face of four corners lays its picture: the way the picture's rows read (u rising) and
// the way down it (v rising), in the model's space, with the face's outward normal.
struct SFaceLayout
{
    Scene_CPoint3 m_oReading;
    Scene_CPoint3 m_oDown;
    Scene_CPoint3 m_oNormal;
};

SFaceLayout fnFaceLayout(const Scene_CGeometryData& _roData, std::size_t _uiFirst)
{
    const std::vector<Scene_CTexCoord>& rvecUVs = _roData.m_vecUVSets.front();
    const Scene_CPoint3 oE1 = _roData.m_vecPositions[_uiFirst + 1] - _roData.m_vecPositions[_uiFirst];
    const Scene_CPoint3 oE2 = _roData.m_vecPositions[_uiFirst + 3] - _roData.m_vecPositions[_uiFirst];
    const float fU1 = rvecUVs[_uiFirst + 1].u - rvecUVs[_uiFirst].u, fV1 = rvecUVs[_uiFirst + 1].v - rvecUVs[_uiFirst].v;
    const float fU2 = rvecUVs[_uiFirst + 3].u - rvecUVs[_uiFirst].u, fV2 = rvecUVs[_uiFirst + 3].v - rvecUVs[_uiFirst].v;
    const float fDet = fU1 * fV2 - fU2 * fV1;
    SFaceLayout oLayout{(oE1 * fV2 - oE2 * fV1) * (1.0f / fDet), (oE2 * fU1 - oE1 * fU2) * (1.0f / fDet), _roData.m_vecNormals[_uiFirst]};
    oLayout.m_oReading.Unitize();
    oLayout.m_oDown.Unitize();
    return oLayout;
}

} // namespace

// The vehicles' liveries read as painted lettering does: on each side of a box the picture is
// upright and its rows read left to right for one looking at that side (so the press motorbike's
// "TV" runs from the back to the front on its left, x, and from the front to the back on its
// right), never mirrored; on the top, its top row towards the front.
TEST(RaceKitTool, TheLiveriesReadUprightAndUnmirroredOnEverySideOfTheVehicles)
{
    const std::filesystem::path oRun = fnScratch("liveries");
    ASSERT_EQ(fnRunKit(VZRACEKIT_SOURCE_DIR, oRun).m_iExitCode, 0);
    for (const char* szFile : {"TQ_Meshes/Motos/TV/moto_press.nif", "TQ_Meshes/Motos/Police/moto_police_FR_GW.nif",
                               "TQ_Meshes/Cars/Director/car_director.nif"})
    {
        Scene_CStream oStream;
        ASSERT_TRUE(oStream.Load((oRun / szFile).string().c_str())) << szFile;
        Scene_CObject* poBody = oStream.GetObjectAt(0)->GetObjectByName("body");
        ASSERT_NE(poBody, nullptr) << szFile;
        int iSides[2] = {0, 0};
        // The body's boxes: six faces of four corners each.
        poBody->Walk([&](Scene_CObject& _roObject) {
            const auto* poShape = dynamic_cast<const Scene_CTriShape*>(&_roObject);
            const Scene_CGeometryData* poData = poShape != nullptr ? poShape->GetModelData() : nullptr;
            if (poData == nullptr || poData->GetVertexCount() != 24 || poData->m_vecUVSets.empty() || poShape->GetSkinInstance() != nullptr)
                return true;
            for (std::size_t uiFace = 0; uiFace < 6; ++uiFace)
            {
                const SFaceLayout oFace = fnFaceLayout(*poData, 4 * uiFace);
                const std::string strWhere = std::string(szFile) + " " + poShape->GetName() + " face " + std::to_string(uiFace);
                if (std::fabs(oFace.m_oNormal.z) < 0.1f)
                {
                    // Right for one facing the side: up x outward.
                    const Scene_CPoint3 oRight(-oFace.m_oNormal.y, oFace.m_oNormal.x, 0.0f);
                    EXPECT_GT(oFace.m_oReading.Dot(oRight), 0.99f) << strWhere;
                    EXPECT_LT(oFace.m_oDown.z, -0.99f) << strWhere;
                    if (std::fabs(oFace.m_oNormal.x) > 0.9f)
                    {
                        // Forward (y) on the left side, backward on the right.
                        EXPECT_NEAR(oFace.m_oReading.y, oFace.m_oNormal.x > 0.0f ? 1.0f : -1.0f, 0.01f) << strWhere;
                        ++iSides[oFace.m_oNormal.x > 0.0f ? 0 : 1];
                    }
                }
                else if (oFace.m_oNormal.z > 0.9f)
                {
                    EXPECT_GT(oFace.m_oReading.x, 0.99f) << strWhere;
                    EXPECT_LT(oFace.m_oDown.y, -0.99f) << strWhere;
                }
            }
            return true;
        });
        EXPECT_GT(iSides[0], 0) << szFile;
        EXPECT_EQ(iSides[0], iSides[1]) << szFile;
    }
}

TEST(RaceKitTool, ABadSourceStopsTheToolWithItsFileAndLineAndWritesNothing)
{
    const struct
    {
        const char* m_szText;
        const char* m_szReport;
    } aoCases[] = {
        {"library TQ_Meshes/a.nif\nbloc body\nsphere s m - 1 2 3\nend\n", "bad.kit:3"},
        {"library TQ_Meshes/a.nif\nbloc body\nbox b m - 0 0 x 1 1 1\nend\n", "bad.kit:3"},
        // A texture no picture of the kit paints would show blank in the race.
        {"library TQ_Meshes/a.nif\nbloc body\nbox b m TQ_Meshes/Textures/none.tga 0 0 0 1 1 1\nend\n",
         "the shape 'b' names the texture 'TQ_Meshes/Textures/none.tga'"},
        {"library TQ_Meshes/a.nif\nbloc body\nbox b m - 0 0 0 1 1 1\nend\n", "paint.art"},
    };
    const struct
    {
        const char* m_szText;
        const char* m_szReport;
    } aoPictureCases[] = {
        {"picture a.dds 8 8\nglow 255 255 255 256 1 1\nend\n", "bad.pictures:2"},
        {"picture a.dds 8 8\nglow 255 255 255 255 0 1\nend\n", "bad.pictures:2"},
        {"picture a.dds 0 8\nend\n", "bad.pictures:1"},
        {"picture a.dds 8 8\ntext 1 1 1 1 0 0 1 1 HELLO\nend\n", "bad.pictures:2"},
        {"picture a.dds 8 8\nfill 1 1 1 1 0 0 1 1\n", "bad.pictures:2"},
        {"sparkle 1 1 1 1\n", "bad.pictures:1"},
    };
    for (const auto& roCase : aoPictureCases)
    {
        const std::filesystem::path oKit = fnScratch("kit");
        const std::filesystem::path oFolder = fnScratch("run");
        std::ofstream(oKit / "a.kit") << "library TQ_Meshes/good.nif\nbloc body\nbox b m - 0 0 0 1 1 1\nend\n";
        std::ofstream(oKit / "a.pictures") << "picture good.dds 8 8\nfill 1 1 1 1 0 0 1 1\nend\n";
        std::ofstream(oKit / "bad.pictures") << roCase.m_szText;
        const SCommandRun oRun = fnRunKit(oKit, oFolder);
        EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find(roCase.m_szReport), std::string::npos) << oRun.m_strOutput;
        EXPECT_TRUE(std::filesystem::is_empty(oFolder)) << roCase.m_szText;
    }
    for (const auto& roCase : aoCases)
    {
        const std::filesystem::path oKit = fnScratch("kit");
        const std::filesystem::path oFolder = fnScratch("run");
        std::ofstream(oKit / "a.kit") << "library TQ_Meshes/good.nif\nbloc body\nbox b m - 0 0 0 1 1 1\nend\n";
        std::ofstream(oKit / "bad.kit") << roCase.m_szText;
        // The kit's pictures: a good one, and a bad one for the last case.
        std::ofstream(oKit / "paint.art") << (std::string(roCase.m_szReport) == "paint.art" ? "picture a.tga 4 4\n  fill #nothing\n"
                                                                                            : "picture a.tga 4 4\n  fill #102030\n");
        const SCommandRun oRun = fnRunKit(oKit, oFolder);
        EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find(roCase.m_szReport), std::string::npos) << oRun.m_strOutput;
        EXPECT_TRUE(std::filesystem::is_empty(oFolder)) << roCase.m_szText;
    }
    EXPECT_EQ(fnRunCommand(std::string("'") + VZRACEKIT_PATH + "' only-one").m_iExitCode, 2);
}

TEST(RaceKitTool, TheRiderIsMadeWithItsPiecesLevelsAndEveryCodeAndTheHostessWithHerSequence)
{
    const std::filesystem::path oFirst = fnScratch("rider_first");
    const std::filesystem::path oSecond = fnScratch("rider_second");
    ASSERT_EQ(fnRunKit(VZRACEKIT_SOURCE_DIR, oFirst).m_iExitCode, 0);
    ASSERT_EQ(fnRunKit(VZRACEKIT_SOURCE_DIR, oSecond).m_iExitCode, 0);
    for (const auto& roEntry : std::filesystem::recursive_directory_iterator(oFirst / "TQ_Meshes/Cycliste"))
        EXPECT_EQ(fnBytes(roEntry.path()), fnBytes(oSecond / std::filesystem::relative(roEntry.path(), oFirst))) << roEntry.path();

    const Scene_TPointer<Scene_CActorManager> spRider = Scene_CActorManager::Create((oFirst / "TQ_Meshes/Cycliste/cycliste2.kfm").string().c_str());
    ASSERT_TRUE(spRider);
    for (int iCode : {0, 2, 3, 5, 6, 7, 15, 16, 19, 20, 22, 23, 25, 26, 27, 28, 29, 31, 32, 33, 34, 38, 45, 46, 47, 48, 54, 55, 56, 57, 58})
    {
        const Scene_CControllerSequence* poSequence = spRider->GetSequence(static_cast<std::uint32_t>(iCode));
        ASSERT_NE(poSequence, nullptr) << iCode;
        EXPECT_GE(poSequence->GetLength(), 0.25f) << iCode;
    }
    // Every piece under its carrier (the name the shapes take once each is named after it).
    Scene_CObject* poRoot = spRider->GetModelRoot();
    const std::pair<const char*, const char*> aoPieces[] = {
        {"Pedalier", "Editable Poly"}, {"Pedale_G", "Editable Poly"}, {"Pedale_D", "Editable Poly"},
        {"LODGroup01", "cycliste_LOD1"}, {"LODGroup01", "cycliste_LOD2"}, {"LODGroup01", "cycliste_LOD3"},
        {"LODGroup01", "cycliste_LOD4"}, {"LODGroup01", "cycliste_LOD5"}, {"cadre_LOD_1", "Editable Poly"},
        {"cadre_LOD_2", "Editable Mesh"}, {"cadre_LOD_3", "Editable Mesh"}, {"Dummy_Velo", "cadreCLM_LOD1"},
        {"Dummy_Velo", "cadreCLM_LOD2"}, {"Casque_LOD1", "Editable Poly"}, {"Casque_LOD2", "Editable Mesh"},
        {"casqueCLM_LOD1", "Editable Poly"}, {"casqueCLM_LOD2", "Editable Mesh"}, {"BidonDummy01", "Bidon_LOD1"},
        {"Bidon_LOD2", "Editable Mesh"}};
    for (const auto& [szCarrier, szShape] : aoPieces)
    {
        Scene_CObject* poCarrier = poRoot->GetObjectByName(szCarrier);
        ASSERT_NE(poCarrier, nullptr) << szCarrier;
        Scene_CObject* poShape = poCarrier->GetObjectByName(szShape);
        ASSERT_NE(poShape, nullptr) << szCarrier << "/" << szShape;
        EXPECT_EQ(static_cast<Scene_CObject*>(poShape->GetParent()), poCarrier) << szCarrier << "/" << szShape;
        ASSERT_NE(poShape->AsGeometry(), nullptr);
    }
    // The body's levels are drawn one at a time, the finer the nearer: each range starts where
    // the one before ends, from the rider himself out to as far as one sees.
    const auto* poLevels = dynamic_cast<const Scene_CLODNode*>(poRoot->GetObjectByName("LODGroup01"));
    ASSERT_NE(poLevels, nullptr) << "a level switch, not a plain node";
    ASSERT_EQ(poLevels->GetChildCount(), 5);
    ASSERT_EQ(poLevels->GetRanges().size(), 5u);
    for (int iLevel = 0; iLevel < 5; ++iLevel)
    {
        EXPECT_EQ(poLevels->GetAt(iLevel)->GetName(), "cycliste_LOD" + std::to_string(iLevel + 1));
        const Scene_CLODRange& roRange = poLevels->GetRanges()[static_cast<std::size_t>(iLevel)];
        EXPECT_EQ(roRange.m_fNear, iLevel == 0 ? 0.0f : poLevels->GetRanges()[static_cast<std::size_t>(iLevel - 1)].m_fFar) << iLevel;
        EXPECT_GT(roRange.m_fFar, roRange.m_fNear) << iLevel;
    }
    EXPECT_GE(poLevels->GetRanges().back().m_fFar, 10000.0f);
    // The body levels coarsen, the finest under 1800 vertices, each skinned and fitting its skin.
    int iPrevious = 1800; // vertices: an intended literal
    for (int iLevel = 1; iLevel <= 5; ++iLevel)
    {
        Scene_CGeometry* poBody = poRoot->GetObjectByName("cycliste_LOD" + std::to_string(iLevel))->AsGeometry();
        const int iVertices = poBody->GetModelData()->GetVertexCount();
        EXPECT_LT(iVertices, iPrevious) << iLevel;
        iPrevious = iVertices;
        ASSERT_NE(poBody->GetSkinInstance(), nullptr);
        EXPECT_TRUE(poBody->GetSkinInstance()->IsValid(iVertices)) << iLevel;
    }
    for (const char* szNode : {"RourAvDummy", "RoueArDummy", "Bip01 Head"})
        EXPECT_NE(poRoot->GetObjectByName(szNode), nullptr) << szNode;

    Scene_CStream oWheel;
    ASSERT_TRUE(oWheel.Load((oFirst / "TQ_Meshes/Cycliste/roue2.nif").string().c_str()));
    EXPECT_NE(oWheel.GetObjectAt(0)->GetObjectByName("Roue_av_LOD3"), nullptr);
    const Scene_TPointer<Scene_CActorManager> spHostess =
        Scene_CActorManager::Create((oFirst / "TQ_Meshes/Hotesse/Hotesse.kfm").string().c_str());
    ASSERT_TRUE(spHostess);
    EXPECT_NE(spHostess->GetSequence(0), nullptr);
}

TEST(RaceKitTool, ABadRiderSourceStopsTheToolWithItsLine)
{
    const struct
    {
        const char* m_szText;
        const char* m_szReport;
    } aoCases[] = {
        {"rider TQ_Meshes/Cycliste/c.kfm\ncode 0 pedal 1000\ncode 0 sprint 1000\n", "bad.rider:3"},
        {"rider TQ_Meshes/Cycliste/c.kfm\ncode 0 hop 1000\n", "bad.rider:2"},
        {"rider TQ_Meshes/Cycliste/c.kfm\ncode 0 pedal 0\n", "bad.rider:2"},
        {"code 0 pedal 1000\n", "bad.rider: no rider"},
    };
    for (const auto& roCase : aoCases)
    {
        const std::filesystem::path oKit = fnScratch("rider_kit");
        const std::filesystem::path oFolder = fnScratch("rider_run");
        std::ofstream(oKit / "a.kit") << "library TQ_Meshes/good.nif\nbloc body\nbox b m - 0 0 0 1 1 1\nend\n";
        std::ofstream(oKit / "bad.rider") << roCase.m_szText;
        const SCommandRun oRun = fnRunKit(oKit, oFolder);
        EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find(roCase.m_szReport), std::string::npos) << oRun.m_strOutput;
        EXPECT_TRUE(std::filesystem::is_empty(oFolder)) << roCase.m_szText;
    }
}

TEST(RaceKitTool, TheWheelIsADiscOfSixteenSegmentsAndEveryWheelModelHasItsPicture)
{
    const std::filesystem::path oRun = fnScratch("wheel");
    ASSERT_EQ(fnRunKit(VZRACEKIT_SOURCE_DIR, oRun).m_iExitCode, 0);
    Scene_CStream oWheel;
    ASSERT_TRUE(oWheel.Load((oRun / "TQ_Meshes/Cycliste/roue2.nif").string().c_str()));
    const auto* poShape = dynamic_cast<Scene_CTriShape*>(oWheel.GetObjectAt(0)->GetObjectByName("Roue_av_LOD3"));
    ASSERT_NE(poShape, nullptr);
    const Scene_CTriShapeData* poData = poShape->GetTriData();
    ASSERT_NE(poData, nullptr);
    ASSERT_EQ(poData->m_vecUVSets.size(), 1u);
    // Every vertex is the hub or on the rim (radius 0.34, in the plane across x), its texture
    // coordinate at the same place of the picture's circle; the rim's corners lie every 22.5
    // degrees, sixteen round the wheel.
    std::set<int> setCorners;
    for (int i = 0; i < poData->GetVertexCount(); ++i)
    {
        const Scene_CPoint3& roAt = poData->m_vecPositions[static_cast<std::size_t>(i)];
        const Scene_CTexCoord& roUV = poData->m_vecUVSets[0][static_cast<std::size_t>(i)];
        EXPECT_NEAR(roAt.x, 0.0f, 1e-6f) << i;
        const float fRadius = std::hypot(roAt.y, roAt.z);
        if (fRadius < 1e-6f)
        {
            EXPECT_NEAR(roUV.u, 0.5f, 1e-6f) << i;
            EXPECT_NEAR(roUV.v, 0.5f, 1e-6f) << i;
            continue;
        }
        EXPECT_NEAR(fRadius, 0.34f, 1e-5f) << i;
        EXPECT_NEAR(roUV.u, 0.5f + 0.5f * roAt.y / fRadius, 1e-5f) << i;
        EXPECT_NEAR(roUV.v, 0.5f - 0.5f * roAt.z / fRadius, 1e-5f) << i;
        const float fDegrees = std::atan2(roAt.z, roAt.y) * 180.0f / 3.14159265f;
        const float fStep = fDegrees / 22.5f;
        EXPECT_NEAR(fStep, std::round(fStep), 1e-3f) << i;
        setCorners.insert((static_cast<int>(std::lround(fStep)) + 16) % 16);
    }
    EXPECT_EQ(setCorners.size(), 16u);
    // Each side a fan round the hub, one triangle per segment, both sides seen.
    int aiSides[2] = {0, 0};
    for (const auto& roTriangle : poData->GetTriangles())
    {
        const Scene_CPoint3& roA = poData->m_vecPositions[roTriangle[0]];
        EXPECT_TRUE(std::any_of(roTriangle.begin(), roTriangle.end(),
                                [&](std::uint16_t _uiVertex) { return poData->m_vecPositions[_uiVertex].Length() < 1e-6f; }));
        const Scene_CPoint3 oNormal = (poData->m_vecPositions[roTriangle[1]] - roA).Cross(poData->m_vecPositions[roTriangle[2]] - roA);
        ++aiSides[oNormal.x > 0.0f ? 0 : 1];
    }
    EXPECT_EQ(aiSides[0], 16);
    EXPECT_EQ(aiSides[1], 16);

    // Every wheel of the equipment table names a picture of its own (its row of STA_TGA and
    // the folder's row), painted by the kit: the wheel in a circle touching the edges, the hub
    // solid, the corners clear; spokes let the background through, a disc does not.
    const auto mapTypes = fnContentColumn("STA_equipment", "ID", "fkIDtype_equipment");
    const auto mapTextures = fnContentColumn("STA_equipment", "ID", "fkIDwheel_texture");
    const auto mapDiscs = fnContentColumn("STA_equipment", "ID", "gene_b_is_lenticulaire");
    const auto mapFolderKeys = fnContentColumn("STA_TGA", "IDTGA", "fkIDdirectory");
    const auto mapFiles = fnContentColumn("STA_TGA", "IDTGA", "gene_sz_file");
    const auto mapFolders = fnContentColumn("STA_directory", "IDdirectory", "gene_sz_folder");
    std::set<std::string> setPictures;
    for (const auto& [strWheel, strType] : mapTypes)
    {
        if (strType != "2") // wheels
            continue;
        const std::string& strKey = mapTextures.at(strWheel);
        ASSERT_TRUE(mapFiles.count(strKey) != 0 && mapFolders.count(mapFolderKeys.at(strKey)) != 0) << strWheel << ": " << strKey;
        const std::string strFile = mapFolders.at(mapFolderKeys.at(strKey)) + "/" + mapFiles.at(strKey);
        EXPECT_TRUE(setPictures.insert(strFile).second) << strWheel << ": " << strFile;
        Vzart_SCanvas oPicture;
        std::string strError;
        ASSERT_TRUE(Vzart_fnLoadPicture((oRun / strFile).string(), &oPicture, &strError)) << strWheel << ": " << strError;
        const int iSide = oPicture.m_iWidth;
        ASSERT_EQ(oPicture.m_iHeight, iSide) << strFile;
        EXPECT_EQ(oPicture.m_fn_uiAt(0, 0) >> 24, 0u) << strFile;
        EXPECT_EQ(oPicture.m_fn_uiAt(iSide / 2, iSide / 2) >> 24, 255u) << strFile;
        EXPECT_EQ(oPicture.m_fn_uiAt(iSide / 2, 1) >> 24, 255u) << strFile << ": the tyre";
        bool bSeeThrough = false;
        for (int iY = iSide / 4; iY < iSide * 3 / 4; ++iY)
            for (int iX = iSide / 4; iX < iSide * 3 / 4; ++iX)
                bSeeThrough = bSeeThrough || (oPicture.m_fn_uiAt(iX, iY) >> 24) < 128;
        EXPECT_EQ(bSeeThrough, mapDiscs.at(strWheel) != "1") << strFile;
    }
    EXPECT_FALSE(setPictures.empty());
}
