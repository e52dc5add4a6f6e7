// The ladder check of a stage file: its digest scrambled by the stage checksums' key, compared
// with the text the stage table keeps, all 32 bytes of it.
#include "app/GameVazuvav.h"
#include "core/basic/Assert.h"
#include "services/StageChecksum.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// "abc"'s MD5 digest, as the digest's reference vectors give it.
const char* const g_szAbcDigest = "900150983cd24fb0d6963f7d28e17f72";

// Works the expected text out in the test: the digest's characters are XORed in turn with the
// key's four bytes, so character 5 meets key byte 1. XOR undoes itself, hence the same loop would
// also turn a scrambled text back.
std::string fnScrambledByHand(const std::string& _strDigest)
{
    std::string strScrambled = _strDigest;
    for (std::size_t i = 0; i < strScrambled.size(); ++i)
        strScrambled[i] = static_cast<char>(strScrambled[i] ^ Svc_g_acStageChecksumKey[i % 4]);
    return strScrambled;
}

class LadderCheckTest : public ::testing::Test
{
protected:
    LadderCheckTest() : m_oFolder("ladder-check") { Basic_fnSetAssertMode(Assert_eMode_Log); }

    std::string m_fn_strWrite(const char* _szName, const std::string& _strContent)
    {
        const fs::path oPath = m_oFolder.m_fn_oGetPath() / _szName;
        // Binary mode keeps the bytes as given, since a digest would change with a translated line
        // end, and the temporary stream closes the file at the end of the statement, before it is
        // read.
        std::ofstream(oPath, std::ios::binary) << _strContent;
        return oPath.string();
    }

    ScratchFolder m_oFolder;
    LogCapture m_oLog;
};

} // namespace

TEST_F(LadderCheckTest, TheScrambleIsThirtyTwoBytesAndAZeroThatTheKeyTurnsBack)
{
    char szOut[33];
    // Filling the buffer with '#' first means that a length of 32 can come just from a zero the
    // function wrote itself at index 32.
    std::memset(szOut, '#', sizeof(szOut));
    Game_Vazuvav::fn_vGetModifiedChecksum(g_szAbcDigest, szOut);
    ASSERT_EQ(std::strlen(szOut), 32u);
    EXPECT_EQ(std::string(szOut), fnScrambledByHand(g_szAbcDigest));
    EXPECT_NE(std::string(szOut), g_szAbcDigest);
}

TEST_F(LadderCheckTest, AKnownFileMatchesItsKeyAndAFileChangedByOneByteOrMissingFails)
{
    Game_Vazuvav oGame(Game_Vazuvav::SServices{});
    const std::string strStage = m_fn_strWrite("stage.xml", "abc");
    const std::string strExpected = fnScrambledByHand(g_szAbcDigest);
    EXPECT_TRUE(oGame.m_fn_bCheckLadderMd5(strStage.c_str(), strExpected.c_str()));
    // The pre-process stores the same text for the same file.
    EXPECT_EQ(Svc_fnGetStageChecksum(strStage), strExpected);

    const std::string strChanged = m_fn_strWrite("changed.xml", "abd");
    EXPECT_FALSE(oGame.m_fn_bCheckLadderMd5(strChanged.c_str(), strExpected.c_str()));
    const std::string strLonger = m_fn_strWrite("longer.xml", "abc ");
    EXPECT_FALSE(oGame.m_fn_bCheckLadderMd5(strLonger.c_str(), strExpected.c_str()));

    // A path that was not written, an empty one and a null one give no digest to compare: they
    // fail by returning false, and the log must show that the length assertion was not raised on
    // the way.
    const std::string strMissing = (m_oFolder.m_fn_oGetPath() / "missing.xml").string();
    EXPECT_FALSE(oGame.m_fn_bCheckLadderMd5(strMissing.c_str(), strExpected.c_str()));
    EXPECT_FALSE(oGame.m_fn_bCheckLadderMd5("", strExpected.c_str()));
    EXPECT_FALSE(oGame.m_fn_bCheckLadderMd5(nullptr, strExpected.c_str()));
    EXPECT_FALSE(m_oLog.m_fn_bContains("strlen(szCryptedMd5)=="));
}

TEST_F(LadderCheckTest, AllThirtyTwoBytesAreComparedWhateverTheStoredTextsLength)
{
    Game_Vazuvav oGame(Game_Vazuvav::SServices{});
    const std::string strStage = m_fn_strWrite("stage.xml", "abc");
    const std::string strExpected = fnScrambledByHand(g_szAbcDigest);
    std::string strLastByte = strExpected;
    // XOR with 1 flips the lowest bit, so this byte surely differs from the right one while the
    // other 31 stay equal.
    strLastByte[31] = static_cast<char>(strLastByte[31] ^ 1);
    std::string strFirstByte = strExpected;
    strFirstByte[0] = static_cast<char>(strFirstByte[0] ^ 1);
    // Shorter texts end early at their zero, and the 33-byte one has 32 matching bytes before its
    // extra "x"; it must fail as well, so the texts' lengths have to agree too.
    const struct
    {
        const char* m_szCase;
        std::string m_strExpected;
    } aoCases[] = {
        {"empty", ""},
        {"the first byte only", strExpected.substr(0, 1)},
        {"31 bytes", strExpected.substr(0, 31)},
        {"33 bytes", strExpected + "x"},
        {"the last byte changed", strLastByte},
        {"the first byte changed", strFirstByte},
        {"the digest unscrambled", g_szAbcDigest},
    };
    for (const auto& roCase : aoCases)
        EXPECT_FALSE(oGame.m_fn_bCheckLadderMd5(strStage.c_str(), roCase.m_strExpected.c_str())) << roCase.m_szCase;
    EXPECT_FALSE(oGame.m_fn_bCheckLadderMd5(strStage.c_str(), nullptr));
}
