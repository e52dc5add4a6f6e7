// The game-centre link: its messages as a launcher receives them, behind a recording port and
// through the launcher's socket, and what happens when no launcher listens or one is slow.
#include "app/GameVazuvav.h"
#include "app/VabGameCenter.h"
#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/DatabaseData.h"
#include "manager/modes/GameManagerFactory.h"
#include "services/AppSignals.h"
#include "services/GameServices.h"
#include "services/XmlText.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "DatabaseText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The launcher as a test sees it: every message it took, or the answer it gives.
class CLauncher final : public App_IGameCenterPort
{
public:
    struct SMessage
    {
        std::uint32_t m_uiNumber;
        std::string m_strBytes;
    };
    ESend m_fn_eSend(std::uint32_t _uiNumber, const void* _pData, std::size_t _uiSize) override
    {
        if (m_eAnswer == eSend_Sent)
            m_paoMessages->push_back({_uiNumber, std::string(static_cast<const char*>(_pData), _uiSize)});
        return m_eAnswer;
    }
    std::vector<SMessage>* m_paoMessages = nullptr;
    ESend m_eAnswer = eSend_Sent;
};

class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two active users (one with a blank and an accent in his name) and one who left.
        fs::create_directories("db");
        std::ofstream("db/_database.txt") << "71\tGAM_config\n78\tGAM_user\n";
        std::ofstream("db/GAM_config.txt") << "0:int\t1:int\n_IDconfig\t_gene_i_game_mode\n1\t4\n";
        std::ofstream("db/GAM_user.txt") << "0:int\t1:string\t7:int\n_ID\t_game_sz_login\t_game_i_active\n"
                                            "1\tEddy M\t1\n2\tGone\t0\n3\tJos\xc3\xa9\t1\n";
        std::string strError;
        ASSERT_TRUE(Vzdb_fnReadFolder("db", m_oDatabase, &strError)) << strError;
        m_oServices.m_fn_vSetDatabases(&m_oDatabase, nullptr, nullptr);
        Basic_fnSetAssertMode(Assert_eMode_Log);
        Basic_fnSetWarningMode(Assert_eMode_Log);
    }
    void TearDown() override
    {
        Basic_fnSetWarningMode(Assert_eMode_Off);
        Assert_fnResetSites();
    }

    Game_Vazuvav::SServices m_fn_oGameServices()
    {
        Game_Vazuvav::SServices oServices;
        oServices.m_poGameServices = &m_oServices;
        oServices.m_poServerDatabase = &m_oDatabase;
        return oServices;
    }

    // A link of the game to the recording launcher.
    VabGameCenter* m_fn_poLink(Game_Vazuvav& _roGame)
    {
        auto poLauncher = std::make_unique<CLauncher>();
        poLauncher->m_paoMessages = &m_aoMessages;
        m_poLauncher = poLauncher.get();
        _roGame.m_fn_vSetGameCenterLink(std::make_unique<VabGameCenter>(&_roGame, std::move(poLauncher)));
        return _roGame.m_fn_poGetGameCenterLink();
    }

    static std::string fnXml(const char* _szName)
    {
        return std::string("**XML**<message name=\"") + _szName +
               "\"><game product=\"Vazuvav\"><players><player>Eddy&#32;M</player><player>Jos&#233;</player></players>"
               "</game></message>";
    }

    LogCapture m_oLog;
    DBS_CDatabaseData m_oDatabase{nullptr};
    Svc_CGameServices m_oServices;
    std::vector<CLauncher::SMessage> m_aoMessages;
    CLauncher* m_poLauncher = nullptr;
};

} // namespace

TEST(GameCenterText, LettersAndDigitsStayAndEveryOtherByteIsANumberedReference)
{
    char szOut[64];
    fn_vEscapeXmlText("a b", szOut, sizeof szOut);
    EXPECT_STREQ(szOut, "a&#32;b");
    fn_vEscapeXmlText("Zz09<\xff", szOut, sizeof szOut);
    EXPECT_STREQ(szOut, "Zz09&#60;&#255;");
}

TEST_F(GameCenterTest, StartOnceRefreshEveryThirtySecondsAndANoticeAfterEachStage)
{
    Game_Vazuvav oGame(m_fn_oGameServices());
    VabGameCenter* poLink = m_fn_poLink(oGame);
    // Without a game manager there is no game to tell of.
    oGame.m_fn_vSendStartGameToGameCenter();
    for (int i = 0; i < 100; ++i)
        oGame.m_fn_vStepGameCenterLink(0.5f);
    EXPECT_TRUE(m_aoMessages.empty());
    EXPECT_FALSE(poLink->m_fn_bIsStartSent());

    oGame.m_fn_vSetGameManager(GM2_fnNewGameManager(4, &m_oDatabase));
    ASSERT_NE(oGame.m_fn_poGetGameManager(), nullptr);
    poLink->m_fRefreshCountdown = VabGameCenter(nullptr, nullptr).m_fRefreshCountdown;
    oGame.m_fn_vSendStartGameToGameCenter();
    oGame.m_fn_vSendStartGameToGameCenter();
    ASSERT_EQ(m_aoMessages.size(), 1u);
    EXPECT_EQ(m_aoMessages[0].m_strBytes, fnXml("start_game") + '\0');
    EXPECT_TRUE(m_oLog.m_fn_bContains("Message start_game sent to Halvern GameCenter"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("#           SENDING A WINDOWS MESSAGE                        #"));

    // 30 s of fixed steps: one refresh, at the last of them.
    for (int i = 0; i < 59; ++i)
        oGame.m_fn_vStepGameCenterLink(0.5f);
    EXPECT_EQ(m_aoMessages.size(), 1u);
    oGame.m_fn_vStepGameCenterLink(0.5f);
    ASSERT_EQ(m_aoMessages.size(), 2u);
    EXPECT_EQ(m_aoMessages[1].m_strBytes, fnXml("refresh_game") + '\0');
    EXPECT_EQ(m_aoMessages[1].m_uiNumber, m_aoMessages[0].m_uiNumber + 1);

    // A stage ends: the classification asks the link and the game sends the notice.
    RegFire0(NotifyGameCenter());
    ASSERT_EQ(m_aoMessages.size(), 3u);
    const std::string& rstrNotice = m_aoMessages[2].m_strBytes;
    EXPECT_EQ(m_aoMessages[2].m_uiNumber, 0u);
    ASSERT_EQ(rstrNotice.size(), 5104u);
    EXPECT_EQ(rstrNotice.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_STREQ(rstrNotice.c_str() + 4, "Vazuvav");
    EXPECT_EQ(rstrNotice.find_first_not_of('\0', 4 + 8), std::string::npos);

    // An unknown kind is reported and only its kind goes.
    fn_vSendGameCenterMessage(poLink, 7);
    EXPECT_TRUE(m_oLog.m_fn_bContains("type de message inconnu pour le game center"));
    ASSERT_EQ(m_aoMessages.size(), 4u);
    EXPECT_EQ(m_aoMessages[3].m_strBytes.find_first_not_of('\0', 4), std::string::npos);
}

TEST_F(GameCenterTest, WithoutALauncherTheTextWaitsForTheNextAndABusyOneDropsIt)
{
    Game_Vazuvav oGame(m_fn_oGameServices());
    oGame.m_fn_vSetGameManager(GM2_fnNewGameManager(4, &m_oDatabase));
    VabGameCenter* poLink = m_fn_poLink(oGame);

    m_poLauncher->m_eAnswer = App_IGameCenterPort::eSend_NoLauncher;
    poLink->m_fn_vSendStartGame();
    fn_vSendGameCenterMessage(poLink, 1);
    EXPECT_EQ(fnCountOccurrences(m_oLog.m_fn_strText(), "impossible de recuperer le handle du game center (HWNDGameCenter)"), 2u);
    EXPECT_EQ(poLink->m_fn_strGetText(), fnXml("start_game"));

    // The launcher is back: one message carries both after one mark.
    m_poLauncher->m_eAnswer = App_IGameCenterPort::eSend_Sent;
    poLink->m_fn_vSendRefreshGame();
    ASSERT_EQ(m_aoMessages.size(), 1u);
    EXPECT_EQ(m_aoMessages[0].m_strBytes, fnXml("start_game") + fnXml("refresh_game").substr(7) + '\0');
    EXPECT_EQ(poLink->m_fn_strGetText(), "**XML**");

    // A launcher that takes nothing now: the message is dropped, said, and the game goes on.
    m_poLauncher->m_eAnswer = App_IGameCenterPort::eSend_Refused;
    poLink->m_fn_vSendRefreshGame();
    EXPECT_TRUE(m_oLog.m_fn_bContains("the game centre took no message now: this one is dropped"));
    EXPECT_EQ(poLink->m_fn_strGetText(), "**XML**");

    // Carried text stops growing at its bound.
    m_poLauncher->m_eAnswer = App_IGameCenterPort::eSend_NoLauncher;
    for (int i = 0; i < 1000 && poLink->m_fn_strGetText().size() <= VabGameCenter::s_uiMaxCarriedText; ++i)
        poLink->m_fn_vSendRefreshGame();
    poLink->m_fn_vSendRefreshGame();
    EXPECT_EQ(poLink->m_fn_strGetText(), fnXml("refresh_game"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("took no message for"));
}

TEST_F(GameCenterTest, TheLaunchersSocketGetsEachMessageWithItsHeaderAndNeverHoldsTheGame)
{
    ScratchFolder oRuntime("runtime");
    const std::string strFolder = oRuntime.m_fn_oGetPath().string();
    App_CGameCenterSocket oNoLauncher(strFolder);
    const char acText[] = "**XML**";
    EXPECT_EQ(oNoLauncher.m_fn_eSend(3, acText, sizeof acText), App_IGameCenterPort::eSend_NoLauncher);
    EXPECT_EQ(App_CGameCenterSocket("").m_fn_eSend(3, acText, sizeof acText), App_IGameCenterPort::eSend_NoLauncher);

    // A launcher that binds the socket and does not read yet.
    const int iLauncher = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(iLauncher, 0);
    sockaddr_un oAddress = {};
    oAddress.sun_family = AF_UNIX;
    const std::string strPath = strFolder + "/gamecenter.sock";
    ASSERT_LT(strPath.size(), sizeof oAddress.sun_path);
    std::strcpy(oAddress.sun_path, strPath.c_str());
    ASSERT_EQ(bind(iLauncher, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress), 0);

    App_CGameCenterSocket oSocket(strFolder);
    ASSERT_EQ(oSocket.m_fn_eSend(3, acText, sizeof acText), App_IGameCenterPort::eSend_Sent);
    char acReceived[64] = {};
    ASSERT_EQ(recv(iLauncher, acReceived, sizeof acReceived, 0), static_cast<ssize_t>(8 + sizeof acText));
    EXPECT_EQ(std::string(acReceived, 4), std::string("\x03\0\0\0", 4));
    std::uint32_t uiSender = 0;
    for (int i = 0; i < 4; ++i)
        uiSender |= static_cast<std::uint32_t>(static_cast<unsigned char>(acReceived[4 + i])) << (8 * i);
    EXPECT_EQ(uiSender, static_cast<std::uint32_t>(getpid()));
    EXPECT_STREQ(acReceived + 8, "**XML**");

    // The launcher does not read: the queue fills and a send is refused at once, never waited on.
    const std::vector<char> acNotice(5104, 'n');
    App_IGameCenterPort::ESend eSend = App_IGameCenterPort::eSend_Sent;
    for (int i = 0; i < 100000 && eSend == App_IGameCenterPort::eSend_Sent; ++i)
        eSend = oSocket.m_fn_eSend(0, acNotice.data(), acNotice.size());
    EXPECT_EQ(eSend, App_IGameCenterPort::eSend_Refused);
    close(iLauncher);
}
