// The game application's services to the rules: the answers of the game object, the version
// texts and the escape of texts for the game centre.
#include "services/AppSignals.h"
#include "services/FileVersion.h"
#include "services/GameServices.h"
#include "services/GameSwitches.h"
#include "services/XmlText.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/DatabaseData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The three databases are declared outside the inner block, so they outlive the services that hand
// out their addresses. The second half of the test runs after the services are gone and shows that
// a signal then answers null instead of an address held from before.
TEST(GameServices, TheGameObjectsAnswersLastAsLongAsTheServices)
{
    DBS_CDatabaseData oServer(nullptr);
    DBS_CDatabaseData oLocal(nullptr);
    DBS_CDatabaseData oClient(nullptr);
    {
        Svc_CGameServices oServices;
        // Null is the answer while the services exist but have no databases yet. Callers of these
        // signals have to expect it during start as well as after the end.
        EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), nullptr);
        EXPECT_EQ(RegFire0(GetGameCenterLink()), nullptr);
        oServices.m_fn_vSetDatabases(&oServer, &oLocal, &oClient);
        EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), &oServer);
        EXPECT_EQ(RegFire0(GetLocalDatabase()), &oLocal);
        EXPECT_EQ(RegFire0(fn_poEvent_GetClientDatabase()), &oClient);

        EXPECT_EQ(RegFire0(IsLadderSignal()), 0);
        Svc_SGameSwitches oSwitches;
        oSwitches.m_bLadder = true;
        Svc_fnSetGameSwitches(oSwitches);
        EXPECT_EQ(RegFire0(IsLadderSignal()), 1);
        // The switches are set through a free function and not through the services object, so
        // leaving the block would not put them back. Without this line the ladder would stay on
        // for tests that run later in the same process.
        Svc_fnSetGameSwitches(Svc_SGameSwitches{});

        RegFire5(UpdateProgress(), 0, 1, 0.0f, 1.0f, "day turn");
        // The progress is step 1 of 4 inside the range from 0.5 to 1.0, which gives 0.5 + 1/4 *
        // (1.0 - 0.5) = 0.625. The call before it gives 0 + 0/1 * 1.0 = 0.
        RegFire5(UpdateProgress(), 1, 4, 0.5f, 1.0f, "riders");
        RegFire0(EndProgressSignal());
        RegFire0(NotifyGameCenter());
        EXPECT_EQ(oServices.m_fn_iGetNumProgressUpdates(), 2);
        EXPECT_FLOAT_EQ(oServices.m_fn_fGetLastProgress(), 0.625f);
        EXPECT_EQ(oServices.m_fn_strGetLastProgressText(), "riders");
        EXPECT_EQ(oServices.m_fn_iGetNumProgressEnds(), 1);
        EXPECT_EQ(oServices.m_fn_iGetNumGameCenterNotices(), 1);
    }
    EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), nullptr);
    EXPECT_EQ(RegFire0(GetLocalDatabase()), nullptr);
    EXPECT_EQ(UpdateProgress()->m_fn_iGetNumPeers(), 0);
}

TEST(FileVersion, TheVersionResourcesPartsAreJoinedByPoints)
{
    struct SCase
    {
        const char* m_szRaw;
        const char* m_szVersion;
    };
    // The parts are cut at commas and lose their blanks and tabs. A text without a comma gives an
    // empty version, even when it already has points, and an empty last part still leaves its
    // point, as in "7,".
    const SCase aoCases[] = {
        {"1, 0, 0, 12", "1.0.0.12"}, {"2, 1, 0, 7", "2.1.0.7"}, {"2107", ""}, {"2,1", "2.1"}, {" 3 ,\t4 , 5", "3.4.5"}, {"1.0.0.12", ""}, {"", ""}, {"7,", "7."},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(CFileVersion::s_fn_strJoinParts(roCase.m_szRaw), roCase.m_szVersion) << roCase.m_szRaw;
    // The program's own fits the 31 characters the scripts' buffer holds.
    EXPECT_FALSE(CFileVersion::GetFileVersion().empty());
    EXPECT_LT(CFileVersion::GetFileVersion().size(), 32u);
    EXPECT_EQ(CFileVersion::GetProductName(), "Vazuvav");
}

TEST(XmlText, EveryByteButDigitsAndLettersIsACharacterReference)
{
    struct SCase
    {
        const char* m_szText;
        const char* m_szEscaped;
    };
    // The bytes above 127 must be read as unsigned: \xe9 has to give 233, where a signed char
    // would give -23.
    const SCase aoCases[] = {
        {"Eddy42", "Eddy42"},
        {"Jean-Luc <b>", "Jean&#45;Luc&#32;&#60;b&#62;"},
        {"Dupr\xe9", "Dupr&#233;"},
        {"\xff", "&#255;"},
        {"", ""},
    };
    for (const SCase& roCase : aoCases)
    {
        // In the longest case each byte of the text becomes a full reference, so the buffer has
        // that many bytes and one more for the closing zero. The empty text still gets a buffer of
        // one byte.
        std::vector<char> aszOut(std::string(roCase.m_szText).size() * FN_XML_ESCAPE_MAX_BYTES + 1);
        fn_vEscapeXmlText(roCase.m_szText, aszOut.data(), aszOut.size());
        EXPECT_STREQ(aszOut.data(), roCase.m_szEscaped) << roCase.m_szText;
    }
}

TEST(XmlText, ASmallBufferKeepsTheWholeItemsThatFitAndIsReported)
{
    LogCapture oLog;
    // Eight bytes hold "ab&#60;", which is seven characters, and the closing zero. Nothing is left
    // for the "c".
    char szOut[8];
    fn_vEscapeXmlText("ab<cd", szOut, sizeof szOut);
    EXPECT_STREQ(szOut, "ab&#60;");
    EXPECT_TRUE(oLog.m_fn_bContains("escaped text cut to its buffer"));
    // A null text counts as an empty one and still writes the closing zero, so the text of the
    // call before does not stay in the buffer.
    fn_vEscapeXmlText(nullptr, szOut, sizeof szOut);
    EXPECT_STREQ(szOut, "");
}
