// The content tools' command-line reader: options with values, switches and one folder.
#include "ToolOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SRead
{
    bool m_bRead = false;
    std::string m_strSeed;
    bool m_bProfiles = false;
    std::string m_strFolder;
};

SRead fnRead(const std::vector<std::string>& _oArgs)
{
    SRead oRead;
    oRead.m_bRead = Vzdb_fnReadToolOptions(_oArgs, 1, {{"--seed", &oRead.m_strSeed}},
                                           {{"--profiles", &oRead.m_bProfiles}}, &oRead.m_strFolder);
    return oRead;
}

TEST(ToolOptions, ReadsOptionsSwitchesAndOneFolderInAnyOrder)
{
    const SRead oRead = fnRead({"generate", "out", "--profiles", "--seed", "7"});
    EXPECT_TRUE(oRead.m_bRead);
    EXPECT_EQ(oRead.m_strSeed, "7");
    EXPECT_TRUE(oRead.m_bProfiles);
    EXPECT_EQ(oRead.m_strFolder, "out");
}

TEST(ToolOptions, RefusesWhatIsNotAnOptionASwitchOrTheOneFolder)
{
    const std::vector<std::vector<std::string>> aoRefused = {
        {"generate", "--seed"},              // no value
        {"generate", "--seed", "", "out"},   // an empty value
        {"generate", "out", "again"},        // a second folder
        {"generate", "--colour", "red"},     // an unknown option
        {"generate", "-", "out"},            // a dash is no folder
        {"generate", "", "out"},             // nor is an empty argument
    };
    for (const auto& roArgs : aoRefused)
        EXPECT_FALSE(fnRead(roArgs).m_bRead) << roArgs[1];
}

} // namespace
