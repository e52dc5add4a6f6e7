// The race kit tool (vzracekit): every model the race view loads is made, loads, and holds the
// parts the race looks for; two builds give the same bytes; a bad source stops the tool with its
// file and line and writes nothing.
#include "scene/Stream.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    };
    for (const auto& roCase : aoCases)
    {
        const std::filesystem::path oKit = fnScratch("kit");
        const std::filesystem::path oFolder = fnScratch("run");
        std::ofstream(oKit / "a.kit") << "library TQ_Meshes/good.nif\nbloc body\nbox b m - 0 0 0 1 1 1\nend\n";
        std::ofstream(oKit / "bad.kit") << roCase.m_szText;
        const SCommandRun oRun = fnRunKit(oKit, oFolder);
        EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find(roCase.m_szReport), std::string::npos) << oRun.m_strOutput;
        EXPECT_TRUE(std::filesystem::is_empty(oFolder)) << roCase.m_szText;
    }
    EXPECT_EQ(fnRunCommand(std::string("'") + VZRACEKIT_PATH + "' only-one").m_iExitCode, 2);
}
