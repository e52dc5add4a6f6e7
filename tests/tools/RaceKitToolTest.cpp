// The race kit tool (vzracekit): every model the race view loads is made, loads, and holds the
// parts the race looks for, every shape's texture painted beside it; two builds give the same
// bytes; a bad source stops the tool with its file and line and writes nothing.
#include "scene/SourceTexture.h"
#include "scene/Stream.h"
#include "scene/TexturingProperty.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

SCommandRun fnRunKit(const std::filesystem::path& _oKit, const std::filesystem::path& _oRun)
{
    return fnRunCommand(std::string("'") + VZRACEKIT_PATH + "' '" + _oKit.string() + "' '" + _oRun.string() + "'");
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
