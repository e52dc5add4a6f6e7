// VabGameCenter: the link of a network game hosted here to the launcher beside it (the game
// centre). It tells the launcher of the game in XML messages, when the game starts and every
// 30 seconds after, and sends a small binary notice at the end of every stage. The link exists
// only while this process hosts a network game.
//
// The launcher listens on a Unix datagram socket, "gamecenter.sock" in $XDG_RUNTIME_DIR. Each
// datagram carries an 8-byte header, then the message: bytes 0 to 3 the message's number
// (little-endian; 0 for a binary notice), bytes 4 to 7 the sender's id (the game's process id),
// then the message's bytes (an XML message with its terminating zero, or the 5104-byte notice).
// A send never waits: a launcher that is gone or does not read is skipped with a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameManager_IGame;

// Where the link's messages go: the launcher's socket, or a test's recorder.
class App_IGameCenterPort
{
public:
    enum ESend
    {
        eSend_Sent,
        eSend_NoLauncher, // no launcher listens
        eSend_Refused,    // the launcher is there but takes nothing now (its queue is full)
    };
    virtual ~App_IGameCenterPort() = default;
    // Sends one message at once, never waiting.
    virtual ESend m_fn_eSend(std::uint32_t _uiNumber, const void* _pData, std::size_t _uiSize) = 0;
};

// The launcher's socket: "gamecenter.sock" in the folder (by default $XDG_RUNTIME_DIR; no
// folder: no launcher).
class App_CGameCenterSocket final : public App_IGameCenterPort
{
public:
    explicit App_CGameCenterSocket(std::string _strFolder);
    ~App_CGameCenterSocket() override;
    App_CGameCenterSocket(const App_CGameCenterSocket&) = delete;
    App_CGameCenterSocket& operator=(const App_CGameCenterSocket&) = delete;

    // The socket in $XDG_RUNTIME_DIR.
    static std::unique_ptr<App_CGameCenterSocket> s_fn_poCreateDefault();
    static constexpr const char* s_szSocketName = "gamecenter.sock";
    static constexpr std::size_t s_uiHeaderSize = 8;

    ESend m_fn_eSend(std::uint32_t _uiNumber, const void* _pData, std::size_t _uiSize) override;

private:
    std::string m_strPath;
    int m_iSocket = -1;
};

class VabGameCenter
{
public:
    // The binary notice's size, and its kinds (1: a stage ended).
    static constexpr std::size_t s_uiNoticeSize = 5104;
    static constexpr int s_iNumNoticeKinds = 3;
    // The XML text every message starts with.
    static constexpr const char* s_szXmlMark = "**XML**";
    // The text carried over while no launcher listens is at most this long; past it, it is
    // dropped with a warning and starts again.
    static constexpr std::size_t s_uiMaxCarriedText = 64 * 1024;

    // The link of the game to the launcher behind the port.
    VabGameCenter(GameManager_IGame* _poGame, std::unique_ptr<App_IGameCenterPort> _poPort);
    ~VabGameCenter();
    VabGameCenter(const VabGameCenter&) = delete;
    VabGameCenter& operator=(const VabGameCenter&) = delete;

    // The start message, once, when the game has a game manager.
    void m_fn_vSendStartGame();
    // A refresh message, when the game has a game manager.
    void m_fn_vSendRefreshGame();
    bool m_fn_bIsStartSent() const { return m_bStartSent != 0; }
    // The text not sent yet ("**XML**" and what no launcher took).
    const std::string& m_fn_strGetText() const { return m_strText; }

    // The refresh countdown of the game's fixed step (seconds).
    float m_fRefreshCountdown = 30.0f;

private:
    friend void fn_vSendGameCenterMessage(VabGameCenter* _poLink, int _iKind);

    // Appends the message of that name ("start_game", "refresh_game") to the text.
    void m_fn_vBuildMessage(const char* _szName);
    // Sends the text; false when it stays for the next message.
    bool m_fn_bSendXml();

    GameManager_IGame* m_poGame;
    std::vector<std::uint8_t> m_aucNotice;
    std::string m_strText = s_szXmlMark;
    std::unique_ptr<App_IGameCenterPort> m_poPort;
    int m_bStartSent = 0;
};

// Sends the binary notice of a kind (0, 1 or 2; 1 after a stage, with the product name from
// byte 4); another kind is reported and only the kind goes.
void fn_vSendGameCenterMessage(VabGameCenter* _poLink, int _iKind);
