// The program started as a new player starts it: from a copy of the run folder the build makes,
// on a display (SDL's offscreen driver), with no profile. The first start measures the machine
// and chooses the window and the levels; a later start keeps what the player chose in between;
// the copy is the installation, and nothing is written into the build's own run folder.
#include "support/CommandRun.h"
#include "RecordingProject.h"

#include "core/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every file of a folder with its size and last write.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> fnListFolder(const fs::path& _oFolder)
{
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> oFiles;
    std::error_code oError;
    for (auto oIt = fs::recursive_directory_iterator(_oFolder, oError); !oError && oIt != fs::recursive_directory_iterator();
         oIt.increment(oError))
        if (oIt->is_regular_file())
            oFiles[fs::relative(oIt->path(), _oFolder).string()] = {oIt->file_size(), oIt->last_write_time()};
    return oFiles;
}

std::string fnReadText(const fs::path& _oFile)
{
    std::ifstream oFile(_oFile, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// An attribute of the first element of that name below the root of an XML file; "" when missing.
std::string fnAttribute(const fs::path& _oFile, const char* _szElement, const char* _szName)
{
    TiXmlDocument oDocument(_oFile.string().c_str());
    if (!oDocument.LoadFile())
        return "";
    const TiXmlElement oElement = oDocument.RootElement().FirstChildElement(_szElement);
    const char* szValue = oElement.Attribute(_szName);
    return szValue != nullptr ? szValue : "";
}

// Attributes of the first element of that name below the root, as the options screen writes
// them, or as they are expected to read.
using AttributeList = std::vector<std::pair<const char*, int>>;
bool fnSetAttributes(const fs::path& _oFile, const char* _szElement, const AttributeList& _aoAttributes)
{
    TiXmlDocument oDocument(_oFile.string().c_str());
    if (!oDocument.LoadFile())
        return false;
    TiXmlElement oElement = oDocument.RootElement().FirstChildElement(_szElement);
    for (const auto& [szName, iValue] : _aoAttributes)
        oElement.SetAttribute(szName, iValue);
    return oDocument.SaveFile();
}

void fnExpectAttributes(const fs::path& _oFile, const char* _szElement, const AttributeList& _aoAttributes)
{
    for (const auto& [szName, iValue] : _aoAttributes)
        EXPECT_EQ(fnAttribute(_oFile, _szElement, szName), std::to_string(iValue)) << _oFile.filename() << " " << szName;
}

int fnInt(const std::string& _strText)
{
    return _strText.empty() ? -1 : std::stoi(_strText);
}

class FirstStartDisplayTest : public ::testing::Test
{
protected:
    FirstStartDisplayTest()
    {
        // The run folder as a player copies it; the project's scripts ask the program to quit on
        // their first timer, the options' work being done by then.
        fs::copy(VZV_GAME_DIR, "copy", fs::copy_options::recursive);
        fnWriteRecordingProject("project", VZV_SCRIPTS_DIR "/natives.cn");
        fs::create_directories("home");
        m_oProfile = fs::current_path() / "home" / ".local" / "share" / "Vazuvav";
    }

    // One start of the program in the copy, as from a desktop: its home is the test's.
    SCommandRun m_fn_oStart()
    {
        return fnRunCommand("cd copy && env -u VZV_INSTALL_DIR -u XDG_DATA_HOME HOME='" + (fs::current_path() / "home").string() +
                            "' VZV_SCRIPTS_DIR='" + (fs::current_path() / "project").string() + "' timeout 300 '" VZV_PROGRAM "'");
    }

    fs::path m_oProfile;
};

} // namespace

TEST_F(FirstStartDisplayTest, TheFirstStartMeasuresTheMachineALaterOneKeepsThePlayersChoices)
{
    const auto oBuiltBefore = fnListFolder(VZV_GAME_DIR);

    const SCommandRun oFirst = m_fn_oStart();
    ASSERT_EQ(oFirst.m_iExitCode, 0) << oFirst.m_strOutput;
    EXPECT_NE(oFirst.m_strOutput.find("with its window"), std::string::npos) << oFirst.m_strOutput;
    const fs::path oOptions = m_oProfile / "Config" / "Options.xml";
    const fs::path oGraphic = m_oProfile / "Config" / "GraphicConfig.xml";
    const fs::path oStageBuilder = m_oProfile / "Config" / "StageBuilder.xml";
    ASSERT_TRUE(fs::exists(oOptions)) << oFirst.m_strOutput;
    const std::string strLog = fnReadText(m_oProfile / "Vazuvav.log");
    // The copy is the installation, found where the program was started.
    EXPECT_NE(strLog.find("INSTALLATION   = " + (fs::current_path() / "copy").string() + "/ (the folder the program was started in)"),
              std::string::npos)
        << strLog;
    // The driver made a 3.3 context: the 2.0 shaders, and the shadows they draw.
    EXPECT_EQ(fnAttribute(oOptions, "param", "vertex_shader"), "2") << strLog;
    EXPECT_EQ(fnAttribute(oOptions, "param", "pixel_shader"), "2") << strLog;
    EXPECT_EQ(fnAttribute(oOptions, "param", "shadows"), "1");
    EXPECT_EQ(fnAttribute(oOptions, "param", "autodetect"), "0");
    EXPECT_EQ(fnAttribute(oGraphic, "shadermodel", "psprofile"), "ps_2_0");
    EXPECT_EQ(fnAttribute(oGraphic, "shadows", "enabled"), "1");
    // The window the desktop holds, never less than 1024 x 768 where the desktop has it.
    const int iWidth = fnInt(fnAttribute(oOptions, "param", "width"));
    const int iHeight = fnInt(fnAttribute(oOptions, "param", "height"));
    EXPECT_GE(iWidth, 1024);
    EXPECT_GE(iHeight, 768);
    EXPECT_NE(strLog.find("[game] window " + std::to_string(iWidth) + "x" + std::to_string(iHeight) + " open"), std::string::npos)
        << strLog;
    // Forests, spectators and towns.
    for (const char* szLevel : {"forests", "audience", "city"})
        EXPECT_GT(fnInt(fnAttribute(oStageBuilder, "generate", szLevel)), 0) << szLevel << "\n" << strLog;
    // What the detection chose is what the start used and wrote: no later step of the same start
    // took any of it back.
    std::smatch oDetected;
    ASSERT_TRUE(std::regex_search(strLog, oDetected,
                                  std::regex(R"(options detected: window (\d+) x (\d+), shaders [0-9.]+, forests (\d+), audience (\d+), towns (\d+))")))
        << strLog;
    EXPECT_EQ(oDetected[1].str() + "x" + oDetected[2].str(), std::to_string(iWidth) + "x" + std::to_string(iHeight));
    EXPECT_EQ(oDetected[3].str(), fnAttribute(oStageBuilder, "generate", "forests"));
    EXPECT_EQ(oDetected[4].str(), fnAttribute(oStageBuilder, "generate", "audience"));
    EXPECT_EQ(oDetected[5].str(), fnAttribute(oStageBuilder, "generate", "city"));
    EXPECT_EQ(strLog.find("the options were set for"), std::string::npos) << strLog;

    // The player chooses a smaller window, no shadows, fewer trees and spectators; then the most
    // of every level, above what the detection gives this card. A later start keeps each as he
    // set it.
    const struct
    {
        AttributeList m_aoOptions, m_aoLevels;
    } aoChoices[] = {
        {{{"width", 800}, {"height", 600}, {"shadows", 0}}, {{"forests", 2}, {"audience", 1}}},
        {{{"width", 800}, {"height", 600}}, {{"forests", 3}, {"audience", 4}, {"city", 1}}},
    };
    for (const auto& roChoice : aoChoices)
    {
        ASSERT_TRUE(fnSetAttributes(oOptions, "param", roChoice.m_aoOptions));
        ASSERT_TRUE(fnSetAttributes(oStageBuilder, "generate", roChoice.m_aoLevels));
        const SCommandRun oLater = m_fn_oStart();
        ASSERT_EQ(oLater.m_iExitCode, 0) << oLater.m_strOutput;
        fnExpectAttributes(oOptions, "param", roChoice.m_aoOptions);
        fnExpectAttributes(oStageBuilder, "generate", roChoice.m_aoLevels);
        EXPECT_EQ(fnAttribute(oOptions, "param", "autodetect"), "0");
        EXPECT_EQ(fnAttribute(oOptions, "param", "pixel_shader"), "2");
        EXPECT_NE(fnReadText(m_oProfile / "Vazuvav.log").find("[game] window 800x600 open"), std::string::npos);
    }

    // Nothing was written into the build's run folder.
    EXPECT_TRUE(fnListFolder(VZV_GAME_DIR) == oBuiltBefore);
}
