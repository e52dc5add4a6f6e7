// The game-centre link: the XML messages and binary notices, and the launcher's socket.
#include "app/VabGameCenter.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "natives/manager/GameInterface.h"
#include "services/FileVersion.h"
#include "services/XmlText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The XML messages' numbers, in the order they are sent.
std::uint32_t g_uiMessageCounter = 0;

constexpr int g_iMaxUsers = 20;

void fnWarnNoLauncher()
{
    const void* HWNDGameCenter = nullptr;
    VZ_WARNING(HWNDGameCenter, "impossible de recuperer le handle du game center");
}

// Shifting fixes the byte order whatever the host's: 0x01020304 is stored as 04 03 02 01. The
// caller provides four writable bytes.
void fnPutLittleEndian(std::uint8_t* _pucAt, std::uint32_t _uiValue)
{
    for (int i = 0; i < 4; ++i)
        _pucAt[i] = static_cast<std::uint8_t>(_uiValue >> (8 * i));
}

// The framed block the log receives for each XML message sent.
void fnLogXmlMessage(std::uint32_t _uiNumber, const std::string& _strText)
{
    // The rule is 62 characters wide to match the empty line's 1 + 60 + 1, so the frame closes
    // evenly.
    const std::string strRule(62, '#');
    const std::string strEmpty = "#" + std::string(60, ' ') + "#";
    Log_fnText("");
    Log_fnText(strRule);
    Log_fnText(strEmpty);
    Log_fnText("#           SENDING A WINDOWS MESSAGE                        #");
    Log_fnText(strEmpty);
    Log_fnText(strEmpty);
    Log_fnText(Basic_fnFormat("# iCounter :  %u", _uiNumber));
    // The extra byte is the terminating zero, which m_fn_bSendXml sends along with the text.
    Log_fnText(Basic_fnFormat("# Length (+1 already counted) :  %zu", _strText.size() + 1));
    Log_fnText("# Sending XML message :  " + _strText);
    Log_fnText(strEmpty);
    Log_fnText(strEmpty);
    Log_fnText(strRule);
}

} // namespace

// ---- The launcher's socket ------------------------------------------------------------------

App_CGameCenterSocket::App_CGameCenterSocket(std::string _strFolder)
{
    // Without a folder no path is built and no socket is opened.
    if (_strFolder.empty())
        return;
    if (_strFolder.back() != '/')
        _strFolder += '/';
    m_strPath = _strFolder + s_szSocketName;
    // A datagram socket that never waits: a launcher that does not read refuses the message.
    m_iSocket = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    VZ_CHECK(m_iSocket >= 0, Basic_fnFormat("no socket for the game centre: %s", std::strerror(errno)));
}

// Only the descriptor is released. This end never binds to the path, so the socket file there is
// not its to remove.
App_CGameCenterSocket::~App_CGameCenterSocket()
{
    if (m_iSocket >= 0)
        close(m_iSocket);
}

// An unset variable still gives an object, never null: the empty folder makes the constructor
// return early.
std::unique_ptr<App_CGameCenterSocket> App_CGameCenterSocket::s_fn_poCreateDefault()
{
    const char* szFolder = std::getenv("XDG_RUNTIME_DIR");
    return std::make_unique<App_CGameCenterSocket>(szFolder != nullptr ? szFolder : "");
}

// One datagram carries the number in bytes 0 to 3, this process's id in bytes 4 to 7, both
// little-endian, then the payload from s_uiHeaderSize on. The address is given on each send rather
// than by a connection, so a launcher that starts or restarts between two messages is reached
// without reopening anything.
App_IGameCenterPort::ESend App_CGameCenterSocket::m_fn_eSend(std::uint32_t _uiNumber, const void* _pData, std::size_t _uiSize)
{
    sockaddr_un oAddress = {};
    // The path must fit with its terminating zero, hence >= and not >: with a 108-byte sun_path,
    // 107 characters pass and 108 do not. The memcpy below relies on this.
    if (m_iSocket < 0 || m_strPath.size() >= sizeof oAddress.sun_path)
        return eSend_NoLauncher;
    oAddress.sun_family = AF_UNIX;
    std::memcpy(oAddress.sun_path, m_strPath.c_str(), m_strPath.size() + 1);
    std::vector<std::uint8_t> aucDatagram(s_uiHeaderSize + _uiSize);
    fnPutLittleEndian(aucDatagram.data(), _uiNumber);
    fnPutLittleEndian(aucDatagram.data() + 4, static_cast<std::uint32_t>(getpid()));
    if (_uiSize > 0)
        std::memcpy(aucDatagram.data() + s_uiHeaderSize, _pData, _uiSize);
    const ssize_t iSent = sendto(m_iSocket, aucDatagram.data(), aucDatagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&oAddress), sizeof oAddress);
    if (iSent == static_cast<ssize_t>(aucDatagram.size()))
        return eSend_Sent;
    // Nobody listens at the path (no file, or a file without a reader).
    if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR || errno == ENOTSOCK || errno == EPROTOTYPE)
        return eSend_NoLauncher;
    // Other failures, such as a full queue on the launcher's side, mean that this message was not
    // taken, not that nobody is there. The callers then drop it.
    return eSend_Refused;
}

// ---- The link -------------------------------------------------------------------------------

VabGameCenter::VabGameCenter(GameManager_IGame* _poGame, std::unique_ptr<App_IGameCenterPort> _poPort)
    : m_poGame(_poGame), m_aucNotice(s_uiNoticeSize, 0), m_poPort(std::move(_poPort))
{
}

VabGameCenter::~VabGameCenter() = default;

// The start is announced once per link. The flag is set whatever the send answered: with no
// launcher the text stays in m_strText and leaves with a later message, so building it again would
// announce the start twice.
void VabGameCenter::m_fn_vSendStartGame()
{
    if (m_poGame == nullptr || m_poGame->m_fn_poGetGameManager() == nullptr || m_bStartSent != 0)
        return;
    m_fn_vBuildMessage("start_game");
    m_fn_bSendXml();
    Log_fnText("Message start_game sent to Halvern GameCenter");
    m_bStartSent = 1;
}

void VabGameCenter::m_fn_vSendRefreshGame()
{
    if (m_poGame == nullptr || m_poGame->m_fn_poGetGameManager() == nullptr)
        return;
    m_fn_vBuildMessage("refresh_game");
    m_fn_bSendXml();
    Log_fnText("Message refresh_game sent to Halvern GameCenter");
}

// Appends to m_strText instead of replacing it. If start_game found no launcher, the following
// refresh_game is added behind it and both go out as one text, under one number.
void VabGameCenter::m_fn_vBuildMessage(const char* _szName)
{
    // What no launcher took is carried to the next message, up to a bound.
    if (m_strText.size() > s_uiMaxCarriedText)
    {
        // The condition is already known to be false here, so this reports each time. It must come
        // before the reset, since it quotes the size being dropped.
        VZ_WARNING(m_strText.size() <= s_uiMaxCarriedText,
                   Basic_fnFormat("the game centre took no message for %zu bytes: they are dropped", m_strText.size()));
        m_strText = s_szXmlMark;
    }
    m_strText += Basic_fnFormat("<message name=\"%s\">", _szName);
    m_strText += "<game product=\"" + CFileVersion::GetProductName() + "\">";
    m_strText += "<players>";
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    int iNumUsers = 0;
    if (poDatabase != nullptr)
    {
        // Both columns are read with the same row index, so a login belongs to the active flag
        // tested beside it.
        DBS_CAccessor oActive(poDatabase, GAM_user_game_i_active);
        DBS_CAccessor oLogin(poDatabase, GAM_user_game_sz_login);
        for (int i = 0; i < oActive.GetNumRows(); ++i)
        {
            if (oActive.iGet(EROW_Index, i) != 1)
                continue;
            const char* szLogin = oLogin.szGet(EROW_Index, i);
            const std::string strLogin = szLogin != nullptr ? szLogin : "";
            // Sized for the worst case, every byte growing to the longest escape, plus the
            // terminating zero. An empty login still gets one byte.
            std::vector<char> acEscaped(strLogin.size() * FN_XML_ESCAPE_MAX_BYTES + 1);
            fn_vEscapeXmlText(strLogin.c_str(), acEscaped.data(), acEscaped.size());
            m_strText += Basic_fnFormat("<player>%s</player>", acEscaped.data());
            ++iNumUsers;
        }
    }
    VZ_ASSERT(iNumUsers > 0, "No user in game ?");
    VZ_ASSERT(iNumUsers <= g_iMaxUsers, Basic_fnFormat("Invalid number of users ( num users = %d )", iNumUsers));
    m_strText += "</players></game></message>";
}

bool VabGameCenter::m_fn_bSendXml()
{
    // The number advances only when a launcher was found. If 5 meets no launcher, the next attempt
    // is 5 again; if 5 is refused, the next is 6 and the launcher can see the gap.
    const std::uint32_t uiNumber = g_uiMessageCounter;
    const App_IGameCenterPort::ESend eSend =
        m_poPort != nullptr ? m_poPort->m_fn_eSend(uiNumber, m_strText.c_str(), m_strText.size() + 1)
                            : App_IGameCenterPort::eSend_NoLauncher;
    if (eSend == App_IGameCenterPort::eSend_NoLauncher)
    {
        // The text stays: the next message carries it.
        fnWarnNoLauncher();
        return false;
    }
    ++g_uiMessageCounter;
    // Logged for refused messages too, and before the reset below, which discards the text.
    fnLogXmlMessage(uiNumber, m_strText);
    VZ_WARNING(eSend == App_IGameCenterPort::eSend_Sent, "the game centre took no message now: this one is dropped");
    m_strText = s_szXmlMark;
    return eSend == App_IGameCenterPort::eSend_Sent;
}

void fn_vSendGameCenterMessage(VabGameCenter* _poLink, int _iKind)
{
    if (!VZ_CHECK(_poLink != nullptr, "no game-centre link to send through"))
        return;
    std::vector<std::uint8_t>& raucNotice = _poLink->m_aucNotice;
    // The buffer is reused between notices, so clearing it keeps an earlier product name out of a
    // later one.
    std::fill(raucNotice.begin(), raucNotice.end(), 0);
    fnPutLittleEndian(raucNotice.data(), static_cast<std::uint32_t>(_iKind));
    if (_iKind == 1)
    {
        const std::string& rstrProduct = CFileVersion::GetProductName();
        // The name starts after the four bytes of the kind and is cut to leave at least one zero
        // at the end: a 64-byte buffer would take 59 characters, in bytes 4 to 62.
        std::memcpy(raucNotice.data() + 4, rstrProduct.c_str(), std::min(rstrProduct.size(), raucNotice.size() - 5));
    }
    else
        VZ_ASSERT(_iKind >= 0 && _iKind < VabGameCenter::s_iNumNoticeKinds, "type de message inconnu pour le game center");
    // Notices go out under number 0 and leave g_uiMessageCounter alone, so they make no gaps in
    // the XML numbering.
    const App_IGameCenterPort::ESend eSend =
        _poLink->m_poPort != nullptr ? _poLink->m_poPort->m_fn_eSend(0, raucNotice.data(), raucNotice.size())
                                     : App_IGameCenterPort::eSend_NoLauncher;
    // Unlike the XML text, an undelivered notice is not carried over: the next call overwrites it.
    if (eSend == App_IGameCenterPort::eSend_NoLauncher)
        fnWarnNoLauncher();
    else
        VZ_WARNING(eSend == App_IGameCenterPort::eSend_Sent, "the game centre took no notice now: this one is dropped");
}
