// Hostile peers against a real program over loopback on the game's port, on the null devices.
// The host runs the career save: a connection that never logs in sends it every message of the
// game, host's and player's, and replays a synchronisation recorded by a player it admitted; a
// player who logged in asks for another team, sends numbers that are not finite or out of
// range, keys the rules do not let him name, a value of another type, and a login of 16,000
// characters. The host's game database is the same byte for byte afterwards, no dialog opens,
// each refusal is logged once, and the day still turns. A player's program is given by its host
// the messages only a player sends: it ignores them, and still takes its host's own word.
#include "CareerSave.h"
#include "DatabaseText.h"
#include "HarnessDisplays.h"
#include "NewGameWalk.h"

#include "core/value/NetMessage.h"
#include "services/FileVersion.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using TWire = std::vector<std::uint8_t>;

// The game's port of the program under test: this build tree's (VZV_GAME_PORT, which the
// program reads too), else the game's own.
std::uint16_t fnGamePort()
{
    const char* szPort = std::getenv("VZV_GAME_PORT");
    return static_cast<std::uint16_t>(szPort != nullptr && *szPort != '\0' ? std::atoi(szPort) : 3032);
}
constexpr int g_iJoinFrames = 600;
constexpr int g_iDayFrames = 2400;
// Frames the program is given to take what a peer sent.
constexpr int g_iSettleFrames = 20;
constexpr const char* g_szDatabase = "DATABASE_SERVER";
constexpr int g_iRefusedLogin = 5209;
constexpr int g_iRefusedName = 5216;
constexpr int g_iRoleScout = 6;
// A contract's change: a rider's request for a new contract refused.
constexpr int g_iContractRefuse = 2;

// One value of a message: a 32-bit integer, a float or a text.
struct SWireValue
{
    char m_cType = 'i';
    std::int32_t m_iValue = 0;
    float m_fValue = 0.0f;
    std::string m_strValue;
};

SWireValue fnI32(std::int32_t _iValue)
{
    return SWireValue{'i', _iValue, 0.0f, ""};
}

SWireValue fnF32(float _fValue)
{
    return SWireValue{'f', 0, _fValue, ""};
}

SWireValue fnSz(std::string _strValue)
{
    return SWireValue{'s', 0, 0.0f, std::move(_strValue)};
}

// The wire form of a named message.
TWire fnWire(const std::string& _strName, const std::vector<SWireValue>& _aoValues)
{
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString(_strName.c_str());
    for (const SWireValue& roValue : _aoValues)
    {
        if (roValue.m_cType == 'i')
            oMessage.m_fn_vAddInt(roValue.m_iValue);
        else if (roValue.m_cType == 'f')
            oMessage.m_fn_vAddFloat(roValue.m_fValue);
        else
            oMessage.m_fn_vAddString(roValue.m_strValue.c_str());
    }
    TWire aucWire(NET_MSGSIZEMAX);
    aucWire.resize(static_cast<std::size_t>(oMessage.m_fn_iWrite(aucWire.data(), static_cast<unsigned>(aucWire.size()))));
    return aucWire;
}

// The version a player says at his login: the program's own.
std::string fnVersion()
{
    return CFileVersion::GetFileVersion().substr(0, 31);
}

// A peer of the test's: a plain socket on loopback, never blocking once connected.
class SRawPeer
{
public:
    SRawPeer() = default;
    explicit SRawPeer(int _iSocket) : m_iSocket(_iSocket) { fcntl(m_iSocket, F_SETFL, O_NONBLOCK); }
    ~SRawPeer() { m_fn_vClose(); }
    SRawPeer(const SRawPeer&) = delete;
    SRawPeer& operator=(const SRawPeer&) = delete;

    // Connects to the game's port; false when nothing listens there.
    bool m_fn_bConnect()
    {
        m_fn_vClose();
        m_iSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in oAddress{};
        oAddress.sin_family = AF_INET;
        oAddress.sin_port = htons(fnGamePort());
        oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_iSocket < 0 || connect(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof(oAddress)) != 0)
        {
            m_fn_vClose();
            return false;
        }
        fcntl(m_iSocket, F_SETFL, O_NONBLOCK);
        sockaddr_in oLocal{};
        socklen_t uiSize = sizeof(oLocal);
        getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&oLocal), &uiSize);
        m_strAddress = "(127.0.0.1:" + std::to_string(ntohs(oLocal.sin_port)) + ")";
        return true;
    }

    // Sends every byte (a loopback peer that reads takes them at once); false when it cannot.
    bool m_fn_bSend(const TWire& _raucBytes)
    {
        std::size_t uiSent = 0;
        for (int iTries = 0; uiSent < _raucBytes.size() && iTries < 2000; ++iTries)
        {
            const ssize_t iSent = send(m_iSocket, _raucBytes.data() + uiSent, _raucBytes.size() - uiSent, MSG_NOSIGNAL);
            if (iSent > 0)
                uiSent += static_cast<std::size_t>(iSent);
            else if (iSent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            else
                usleep(1000);
        }
        return uiSent == _raucBytes.size();
    }

    // Reads what has arrived; notes when the other end has closed.
    void m_fn_vRead()
    {
        std::uint8_t aucBuffer[65536];
        for (;;)
        {
            const ssize_t iRead = recv(m_iSocket, aucBuffer, sizeof(aucBuffer), 0);
            if (iRead > 0)
                m_aucReceived.insert(m_aucReceived.end(), aucBuffer, aucBuffer + iRead);
            else
            {
                if (iRead == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                    m_bClosed = true;
                return;
            }
        }
    }

    void m_fn_vClose()
    {
        if (m_iSocket >= 0)
            close(m_iSocket);
        m_iSocket = -1;
    }

    int m_iSocket = -1;
    // As the program names the connection in its log.
    std::string m_strAddress;
    TWire m_aucReceived;
    bool m_bClosed = false;
};

// A listening socket on the game's port, for a player's program to reach.
class SRawListener
{
public:
    SRawListener()
    {
        m_iSocket = socket(AF_INET, SOCK_STREAM, 0);
        const int iYes = 1;
        setsockopt(m_iSocket, SOL_SOCKET, SO_REUSEADDR, &iYes, sizeof(iYes));
        sockaddr_in oAddress{};
        oAddress.sin_family = AF_INET;
        oAddress.sin_port = htons(fnGamePort());
        oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bListening = bind(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof(oAddress)) == 0 && listen(m_iSocket, 4) == 0;
        fcntl(m_iSocket, F_SETFL, O_NONBLOCK);
    }
    ~SRawListener() { close(m_iSocket); }
    SRawListener(const SRawListener&) = delete;
    SRawListener& operator=(const SRawListener&) = delete;

    // The connection waiting, if one is (-1: none).
    int m_fn_iAccept() { return accept(m_iSocket, nullptr, nullptr); }

    int m_iSocket = -1;
    bool m_bListening = false;
};

// Lines of the run's log that hold every part; the assertion report's copy of a line (a
// peer's connection closed is reported as well as logged) is not one of its own.
int fnLogLines(AppTestkit_CProgramHarness& _roRun, const std::vector<std::string>& _astrParts)
{
    std::istringstream oLog(_roRun.m_fn_strGetRunLog());
    int iLines = 0;
    for (std::string strLine; std::getline(oLog, strLine);)
    {
        if (strLine.find("ASSERT ! ") != std::string::npos)
            continue;
        bool bAll = true;
        for (const std::string& strPart : _astrParts)
            bAll = bAll && strLine.find(strPart) != std::string::npos;
        iLines += bAll ? 1 : 0;
    }
    return iLines;
}

// The host's game database as vzdb dumps it, into a folder of the test's.
std::string fnDumpGame(AppTestkit_CProgramHarness& _roRun, const std::string& _strFolder)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return "no game";
    std::error_code oError;
    std::filesystem::remove_all(_strFolder, oError);
    std::string strError;
    return Vzdb_fnWriteFolder(*poDatabase, _strFolder, &strError) ? "" : "not dumped: " + strError;
}

std::string fnFileBytes(const std::filesystem::path& _oFile)
{
    std::ifstream oFile(_oFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// The files of two dumps that differ in any byte, or that one of them lacks.
std::string fnDumpsDiffer(const std::string& _strBefore, const std::string& _strAfter)
{
    std::vector<std::string> astrNames;
    std::error_code oError;
    for (const std::string& strFolder : {_strBefore, _strAfter})
        for (const auto& oEntry : std::filesystem::directory_iterator(strFolder, oError))
            astrNames.push_back(oEntry.path().filename().string());
    if (astrNames.empty())
        return "no dump";
    std::sort(astrNames.begin(), astrNames.end());
    astrNames.erase(std::unique(astrNames.begin(), astrNames.end()), astrNames.end());
    std::string strDiffer;
    for (const std::string& strName : astrNames)
    {
        const std::filesystem::path oBefore = std::filesystem::path(_strBefore) / strName;
        const std::filesystem::path oAfter = std::filesystem::path(_strAfter) / strName;
        if (!std::filesystem::exists(oBefore) || !std::filesystem::exists(oAfter) || fnFileBytes(oBefore) != fnFileBytes(oAfter))
            strDiffer += strName + " ";
    }
    return strDiffer;
}

// No dialog is open on the program's screens.
std::string fnNoDialog(AppTestkit_CProgramHarness& _roRun)
{
    for (const char* szDialog : {"net.refused", "net.refused.ok", "lobby.refused", "lobby.refused.ok"})
        if (_roRun.m_fn_poFindControl(szDialog) != nullptr)
            return std::string("a dialog is open: ") + szDialog;
    return "";
}

// The GAM_user key of a login on the host (0: none).
int fnUserOf(AppTestkit_CProgramHarness& _roRun, const std::string& _strLogin)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return 0;
    DBS_CAccessor oLogin(poDatabase, GAM_user_game_sz_login);
    for (int i = 0; i < oLogin.GetNumRows(); ++i)
        if (_strLogin == oLogin.szGet(EROW_Index, i))
            return fnGameInt(_roRun, GAM_user_ID, i);
    return 0;
}

// The team the host's own user runs.
int fnHostTeam(AppTestkit_CProgramHarness& _roRun)
{
    return fnGameInt(_roRun, GAM_user_fkIDteam, 0);
}

// The key of the first row of a table whose columns each pass their test (0: none).
int fnFirstKey(AppTestkit_CProgramHarness& _roRun, int _iKey,
               const std::vector<std::pair<int, std::function<bool(int)>>>& _aoTests)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return 0;
    DBS_CAccessor oKey(poDatabase, _iKey);
    std::vector<DBS_CAccessor> aoColumns;
    for (const auto& roTest : _aoTests)
        aoColumns.emplace_back(poDatabase, roTest.first);
    for (int i = 0; i < oKey.GetNumRows(); ++i)
    {
        bool bPasses = true;
        for (std::size_t j = 0; j < aoColumns.size() && bPasses; ++j)
            bPasses = _aoTests[j].second(aoColumns[j].iGet(EROW_Index, i));
        if (bPasses)
            return oKey.iGet(EROW_Index, i);
    }
    return 0;
}

// A rider of a team (0: none).
int fnRiderOf(AppTestkit_CProgramHarness& _roRun, int _iTeam)
{
    return fnFirstKey(_roRun, DYN_cyclist_IDcyclist, {{DYN_cyclist_fkIDteam, [_iTeam](int _iValue) { return _iValue == _iTeam; }}});
}

// A staff member of a team who is no scout (0: none).
int fnNoScoutOf(AppTestkit_CProgramHarness& _roRun, int _iTeam)
{
    return fnFirstKey(_roRun, DYN_staff_IDstaff,
                      {{DYN_staff_fkIDteam, [_iTeam](int _iValue) { return _iValue == _iTeam; }},
                       {DYN_staff_fkIDstaff_role, [](int _iValue) { return _iValue != g_iRoleScout; }}});
}

// A sponsor bound to a team other than the one given (0: none).
int fnSponsorBoundOutside(AppTestkit_CProgramHarness& _roRun, int _iTeam)
{
    return fnFirstKey(_roRun, DYN_secondary_sponsor_IDsecondary_sponsor,
                      {{DYN_secondary_sponsor_fkIDteam, [_iTeam](int _iValue) { return _iValue > 0 && _iValue != _iTeam; }}});
}

// What the host's game holds that the cases name: the host's team, a free team, a rider of
// each, a staff member of the free team who is no scout, a sponsor bound to another team.
struct SGameKeys
{
    int m_iHostTeam = 0;
    int m_iFreeTeam = 0;
    int m_iHostRider = 0;
    int m_iFreeRider = 0;
    int m_iFreeNoScout = 0;
    int m_iBoundSponsor = 0;
    // The logged-in player's connection, as the host's log names it.
    std::string m_strPlayer;
};

// Continue pressed on the host and, when a player is in, by him, till the date moved on by a
// day; whatever the day holds (a race prepared, results) is gone through the same way.
AppTestkit_CProgramHarness::FCheck fnDayTurns(const int* _piDate, SRawPeer* _poPlayer)
{
    auto piFrames = std::make_shared<int>(0);
    return [_piDate, _poPlayer, piFrames](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
        if (iDate >= *_piDate + 86400)
            return "";
        if (_roRun.m_fn_iCallScript("UiTest_NetHostWaits") == 0)
            _roRun.m_fn_iCallScript("UiTest_NetContinue");
        if (_poPlayer != nullptr)
        {
            _poPlayer->m_fn_vRead();
            if (++*piFrames % 20 == 1)
                _poPlayer->m_fn_bSend(fnWire("Net_Continue", {fnI32(_roRun.m_fn_iGetState())}));
        }
        return "the date is " + std::to_string(iDate) + ", kept " + std::to_string(*_piDate);
    };
}

// A case of a peer's: what it sends and the words of the one log line its refusal writes, both
// made when the case runs (they name the game's keys).
struct SHostileCase
{
    std::string m_strLabel;
    std::function<TWire()> m_fnWire;
    std::function<std::vector<std::string>()> m_fnRefusal;
};

// Each case from a connection of its own that never logs in, its message twice; the connection
// is dropped once its refusal is logged (the host closes some itself).
void fnAddStrangerCase(AppTestkit_CProgramHarness& _roRun, const SHostileCase& _roCase)
{
    auto poPeer = std::make_shared<SRawPeer>();
    _roRun.m_fn_vCheck(_roCase.m_strLabel + "-sent", [poPeer, _roCase](AppTestkit_CProgramHarness&) -> std::string {
        if (!poPeer->m_fn_bConnect())
            return "the host does not listen";
        const TWire aucWire = _roCase.m_fnWire();
        if (aucWire.empty())
            return "nothing to send";
        // The host may close the connection after the first.
        return poPeer->m_fn_bSend(aucWire) ? (poPeer->m_fn_bSend(aucWire), "") : "not sent";
    });
    // The refusal's words, and the connection's name.
    auto fnWords = [poPeer, _roCase] {
        std::vector<std::string> astrWords = _roCase.m_fnRefusal();
        astrWords.push_back(poPeer->m_strAddress);
        return astrWords;
    };
    _roRun.m_fn_vWaitUntil(_roCase.m_strLabel + "-refused", [fnWords](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnLogLines(_roHarness, fnWords()) > 0 ? "" : "no refusal logged";
    }, 300);
    _roRun.m_fn_vWaitFrames(_roCase.m_strLabel + "-settled", g_iSettleFrames);
    _roRun.m_fn_vCheck(_roCase.m_strLabel + "-logged-once", [fnWords](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iLines = fnLogLines(_roHarness, fnWords());
        return iLines == 1 ? fnNoDialog(_roHarness) : "logged " + std::to_string(iLines) + " times";
    });
    _roRun.m_fn_vDo(_roCase.m_strLabel + "-gone", [poPeer](AppTestkit_CProgramHarness&) { poPeer->m_fn_vClose(); });
}

// A message's values, made from the game's keys when the case runs.
using FValues = std::function<std::vector<SWireValue>(const SGameKeys&)>;

// The stranger's cases: every message of the game, with values of its declared types.
std::vector<SHostileCase> fnStrangerCases(const SGameKeys* _poKeys)
{
    struct SMessage
    {
        const char* m_szName;
        FValues m_fnValues;
        bool m_bHostSide;
    };
    const std::vector<SMessage> aoMessages = {
        {"Net_Refused", [](const SGameKeys&) { return std::vector<SWireValue>{fnI32(g_iRefusedLogin)}; }, true},
        {"Net_TeamRefused", [](const SGameKeys& _roKeys) { return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam)}; }, true},
        {"Net_RequestRefused", [](const SGameKeys& _roKeys) { return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam)}; }, true},
        {"Database_Data", [](const SGameKeys&) { return std::vector<SWireValue>{fnSz(g_szDatabase)}; }, true},
        {"Database_Sync", [](const SGameKeys&) { return std::vector<SWireValue>{fnSz(g_szDatabase)}; }, true},
        {"Database_UpdateOK", [](const SGameKeys&) { return std::vector<SWireValue>{fnSz(g_szDatabase)}; }, true},
        {"Net_AskTeam", [](const SGameKeys& _roKeys) { return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam)}; }, false},
        {"Net_Continue", [](const SGameKeys&) { return std::vector<SWireValue>{fnI32(g_iStateCalendar)}; }, false},
        {"Net_Offer",
         [](const SGameKeys& _roKeys) {
             return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(_roKeys.m_iFreeRider), fnI32(8), fnF32(1000.0f),
                                            fnI32(1), fnI32(0), fnI32(0), fnF32(0.0f)};
         },
         false},
        {"Net_RosterChange",
         [](const SGameKeys& _roKeys) {
             return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(1), fnI32(_roKeys.m_iHostRider), fnI32(0)};
         },
         false},
        {"Net_Training",
         [](const SGameKeys& _roKeys) {
             return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(_roKeys.m_iHostRider), fnI32(0), fnI32(3), fnF32(40.0f),
                                            fnI32(0)};
         },
         false},
        {"Net_Staff", [](const SGameKeys& _roKeys) { return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(2), fnI32(1)}; }, false},
        {"Net_Scout",
         [](const SGameKeys& _roKeys) {
             return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(0), fnI32(_roKeys.m_iFreeRider), fnI32(1), fnI32(2)};
         },
         false},
        {"Net_Camp",
         [](const SGameKeys& _roKeys) {
             return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(1), fnI32(1), fnI32(7), fnI32(1),
                                            fnSz(std::to_string(_roKeys.m_iHostRider))};
         },
         false},
        {"Net_Negotiation",
         [](const SGameKeys& _roKeys) { return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(1), fnI32(0), fnF32(1000.0f)}; },
         false},
        {"Net_Contract",
         [](const SGameKeys& _roKeys) {
             return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(1), fnI32(_roKeys.m_iHostRider), fnF32(0.0f)};
         },
         false},
        {"Net_Sponsor", [](const SGameKeys& _roKeys) { return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(1), fnI32(1), fnI32(1)}; },
         false},
        {"Net_FollowRider",
         [](const SGameKeys& _roKeys) {
             return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(_roKeys.m_iFreeRider), fnI32(1)};
         },
         false},
    };
    std::vector<SHostileCase> aoCases;
    for (const SMessage& roMessage : aoMessages)
    {
        const std::string strName = roMessage.m_szName;
        const std::string strWhy = roMessage.m_bHostSide ? "sent a message only a host sends" : "sent a request before its login was accepted";
        const FValues fnValues = roMessage.m_fnValues;
        aoCases.push_back(SHostileCase{"stranger-" + strName, [_poKeys, strName, fnValues] { return fnWire(strName, fnValues(*_poKeys)); },
                                       [strName, strWhy] { return std::vector<std::string>{strWhy, "(\"" + strName + "\")"}; }});
    }
    return aoCases;
}

// The logged-in player's cases (he runs the free team): each refused, with the line its
// refusal writes.
std::vector<SHostileCase> fnPlayerCases(const SGameKeys* _poKeys)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInfinity = std::numeric_limits<float>::infinity();
    auto fnCase = [_poKeys](std::string _strLabel, const char* _szName, FValues _fnValues,
                            std::function<std::vector<std::string>(const SGameKeys&)> _fnLine) {
        const std::string strName = _szName;
        return SHostileCase{std::move(_strLabel), [_poKeys, strName, _fnValues] { return fnWire(strName, _fnValues(*_poKeys)); },
                            [_poKeys, _fnLine] { return _fnLine(*_poKeys); }};
    };
    auto fnNotFinite = [](const char* _szName) {
        return [strName = std::string(_szName)](const SGameKeys& _roKeys) {
            return std::vector<std::string>{"sent a number that is not finite", "(\"" + strName + "\")", _roKeys.m_strPlayer};
        };
    };
    return {
        fnCase("another-teams-staff", "Net_Staff",
               [](const SGameKeys& _roKeys) { return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(1), fnI32(1)}; },
               [](const SGameKeys& _roKeys) {
                   return std::vector<std::string>{"[network] a staff change for team " + std::to_string(_roKeys.m_iHostTeam) + " refused to P"};
               }),
        fnCase("another-teams-offer", "Net_Offer",
               [](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(_roKeys.m_iFreeRider), fnI32(8), fnF32(1000.0f),
                                                  fnI32(1), fnI32(0), fnI32(0), fnF32(0.0f)};
               },
               [](const SGameKeys& _roKeys) {
                   return std::vector<std::string>{"[network] an offer for team " + std::to_string(_roKeys.m_iHostTeam) + " refused to P"};
               }),
        fnCase("another-teams-rider-fired", "Net_Contract",
               [](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iHostTeam), fnI32(1), fnI32(_roKeys.m_iHostRider), fnF32(0.0f)};
               },
               [](const SGameKeys& _roKeys) {
                   return std::vector<std::string>{"[network] a contract's change for team " + std::to_string(_roKeys.m_iHostTeam) +
                                                   " refused to P"};
               }),
        fnCase("compensation-nan", "Net_Contract",
               [fNaN](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam), fnI32(1), fnI32(_roKeys.m_iFreeRider), fnF32(fNaN)};
               },
               fnNotFinite("Net_Contract")),
        fnCase("salary-infinite", "Net_Offer",
               [fInfinity](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam), fnI32(_roKeys.m_iHostRider), fnI32(8), fnF32(fInfinity),
                                                  fnI32(1), fnI32(0), fnI32(0), fnF32(0.0f)};
               },
               fnNotFinite("Net_Offer")),
        fnCase("price-minus-infinite", "Net_Negotiation",
               [fInfinity](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam), fnI32(1), fnI32(0), fnF32(-fInfinity)};
               },
               fnNotFinite("Net_Negotiation")),
        fnCase("training-out-of-range", "Net_Training",
               [](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam), fnI32(_roKeys.m_iFreeRider), fnI32(0), fnI32(3),
                                                  fnF32(500.0f), fnI32(0)};
               },
               [](const SGameKeys& _roKeys) {
                   return std::vector<std::string>{"a training plan with a number out of its range for team " +
                                                   std::to_string(_roKeys.m_iFreeTeam) + " refused"};
               }),
        fnCase("salary-negative", "Net_Offer",
               [](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam), fnI32(_roKeys.m_iHostRider), fnI32(8), fnF32(-1.0e8f),
                                                  fnI32(1), fnI32(0), fnI32(0), fnF32(0.0f)};
               },
               [](const SGameKeys& _roKeys) {
                   return std::vector<std::string>{"an offer with a number out of its range for team " + std::to_string(_roKeys.m_iFreeTeam) +
                                                   " refused"};
               }),
        fnCase("offer-status-unknown", "Net_Offer",
               [](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam), fnI32(_roKeys.m_iFreeRider),
                                                  fnI32(std::numeric_limits<std::int32_t>::max()), fnF32(1000.0f), fnI32(1), fnI32(0),
                                                  fnI32(0), fnF32(0.0f)};
               },
               [](const SGameKeys& _roKeys) {
                   return std::vector<std::string>{"an offer of a status the form does not offer for team " +
                                                   std::to_string(_roKeys.m_iFreeTeam) + " refused"};
               }),
        fnCase("another-teams-sponsor-asked", "Net_Sponsor",
               [](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam), fnI32(1), fnI32(_roKeys.m_iBoundSponsor), fnI32(0)};
               },
               [](const SGameKeys& _roKeys) {
                   return std::vector<std::string>{"a sponsor's deal the rules do not allow for team " + std::to_string(_roKeys.m_iFreeTeam) +
                                                   " refused"};
               }),
        fnCase("no-scout-sent-scouting", "Net_Scout",
               [](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam), fnI32(1), fnI32(1), fnI32(_roKeys.m_iFreeNoScout), fnI32(2)};
               },
               [](const SGameKeys& _roKeys) {
                   return std::vector<std::string>{"a scout's mission the rules do not allow for team " + std::to_string(_roKeys.m_iFreeTeam) +
                                                   " refused"};
               }),
        fnCase("request-never-made-answered", "Net_Contract",
               [](const SGameKeys& _roKeys) {
                   return std::vector<SWireValue>{fnI32(_roKeys.m_iFreeTeam), fnI32(g_iContractRefuse), fnI32(_roKeys.m_iFreeRider),
                                                  fnF32(0.0f)};
               },
               [](const SGameKeys& _roKeys) {
                   return std::vector<std::string>{"a contract's change the rules do not allow for team " +
                                                   std::to_string(_roKeys.m_iFreeTeam) + " refused"};
               }),
        fnCase("team-as-text", "Net_AskTeam",
               [](const SGameKeys& _roKeys) { return std::vector<SWireValue>{fnSz(std::to_string(_roKeys.m_iFreeTeam))}; },
               [](const SGameKeys& _roKeys) { return std::vector<std::string>{"refused: its peer", "(\"Net_AskTeam\")", _roKeys.m_strPlayer}; }),
    };
}

// A login from a connection of its own: refused, said to it, and no user made.
void fnAddLoginCase(AppTestkit_CProgramHarness& _roRun, const std::string& _strLabel, const std::string& _strLogin)
{
    auto poPeer = std::make_shared<SRawPeer>();
    _roRun.m_fn_vCheck(_strLabel + "-sent", [poPeer, _strLogin](AppTestkit_CProgramHarness&) -> std::string {
        if (!poPeer->m_fn_bConnect())
            return "the host does not listen";
        const TWire aucLogin = fnWire("Net_Login", {fnSz(_strLogin), fnSz(fnVersion())});
        if (aucLogin.empty())
            return "the login does not fit a message";
        return poPeer->m_fn_bSend(aucLogin) ? "" : "not sent";
    });
    _roRun.m_fn_vWaitUntil(_strLabel + "-refused", [poPeer](AppTestkit_CProgramHarness&) -> std::string {
        poPeer->m_fn_vRead();
        return poPeer->m_aucReceived.size() >= 2 ? "" : "no answer";
    }, 300);
    _roRun.m_fn_vCheck(_strLabel + "-said-why", [poPeer, _strLogin](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const TWire aucRefusal = fnWire("Net_Refused", {fnI32(g_iRefusedName)});
        const TWire& raucAnswer = poPeer->m_aucReceived;
        if (std::search(raucAnswer.begin(), raucAnswer.end(), aucRefusal.begin(), aucRefusal.end()) == raucAnswer.end())
            return "the answer is not the refusal of the name (" + std::to_string(raucAnswer.size()) + " bytes)";
        if (fnUserOf(_roHarness, _strLogin) != 0)
            return "a user was made";
        return fnLogLines(_roHarness, {"[network] login L"}) > 0 ? "" : "not logged";
    });
    _roRun.m_fn_vDo(_strLabel + "-gone", [poPeer](AppTestkit_CProgramHarness&) { poPeer->m_fn_vClose(); });
}

AppTestkit_SHarnessSetup fnHostileSetup(const char* _szRun, std::vector<std::string> _astrArguments)
{
    AppTestkit_SHarnessSetup oSetup = fnWalkSetup(_szRun);
    for (std::string& strArgument : _astrArguments)
        oSetup.m_astrArguments.push_back(std::move(strArgument));
    oSetup.m_iMaxFrames = 20000;
    oSetup.m_iFramesAfterSteps = 10;
    return oSetup;
}

} // namespace

TEST(NetworkHostile, NoStrangerAndNoPlayerChangesTheHostsGameAndTheDayStillTurns)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnHostileSetup("hostile-host", {"-host", "-login", "H"});
    fnStartOnCareerSave(oSetup);
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    const std::string strBefore = (std::filesystem::current_path() / "before").string();
    const std::string strAfter = (std::filesystem::current_path() / "after").string();
    SGameKeys oKeys;
    int iDate = 0;

    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, g_iJoinFrames);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    oRun.m_fn_vCheck("keys", [&oKeys](AppTestkit_CProgramHarness& _roRun) -> std::string {
        oKeys.m_iHostTeam = fnHostTeam(_roRun);
        oKeys.m_iHostRider = fnRiderOf(_roRun, oKeys.m_iHostTeam);
        DBS_CAccessor oRunner(fnGameDatabase(_roRun), DYN_team_fkIDuser);
        for (int iTeam : fnPlayableTeams(_roRun))
            if (oKeys.m_iFreeTeam == 0 && iTeam != oKeys.m_iHostTeam && oRunner.iGet(EROW_Key, iTeam) == 0)
                oKeys.m_iFreeTeam = iTeam;
        oKeys.m_iFreeRider = fnRiderOf(_roRun, oKeys.m_iFreeTeam);
        oKeys.m_iFreeNoScout = fnNoScoutOf(_roRun, oKeys.m_iFreeTeam);
        oKeys.m_iBoundSponsor = fnSponsorBoundOutside(_roRun, oKeys.m_iFreeTeam);
        return oKeys.m_iHostTeam > 0 && oKeys.m_iFreeTeam > 0 && oKeys.m_iHostRider > 0 && oKeys.m_iFreeRider > 0 &&
                       oKeys.m_iFreeNoScout > 0 && oKeys.m_iBoundSponsor > 0
                   ? ""
                   : "the save lacks a team, a rider, a staff member or a bound sponsor";
    });

    // A player admitted, who records what the host sends him while a day turns; then he goes.
    auto poRecorder = std::make_shared<SRawPeer>();
    oRun.m_fn_vCheck("recorder-logs-in", [poRecorder](AppTestkit_CProgramHarness&) -> std::string {
        if (!poRecorder->m_fn_bConnect())
            return "the host does not listen";
        return poRecorder->m_fn_bSend(fnWire("Net_Login", {fnSz("R"), fnSz(fnVersion())})) ? "" : "not sent";
    });
    oRun.m_fn_vWaitUntil("recorder-admitted", [poRecorder](AppTestkit_CProgramHarness& _roRun) -> std::string {
        poRecorder->m_fn_vRead();
        return fnLogLines(_roRun, {"[network] R joins as user"}) == 1 && !poRecorder->m_aucReceived.empty() ? "" : "not admitted";
    }, g_iJoinFrames);
    oRun.m_fn_vDo("recorder-date", [&iDate](AppTestkit_CProgramHarness& _roRun) { iDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0); });
    oRun.m_fn_vWaitUntil("recorded-day-turns", fnDayTurns(&iDate, poRecorder.get()), g_iDayFrames);
    oRun.m_fn_vWaitFrames("recorder-settles", g_iSettleFrames);
    oRun.m_fn_vCheck("recorder-goes", [poRecorder](AppTestkit_CProgramHarness&) -> std::string {
        poRecorder->m_fn_vRead();
        poRecorder->m_fn_vClose();
        return poRecorder->m_aucReceived.size() > 16 ? "" : "nothing recorded";
    });
    oRun.m_fn_vWaitUntil("recorder-left", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnLogLines(_roRun, {"[network] R left"}) == 1 ? "" : "the recorder is still in";
    }, 120);
    oRun.m_fn_vWaitFrames("host-settles", g_iSettleFrames);

    // A stranger: every message of the game.
    oRun.m_fn_vCheck("before-strangers", [strBefore](AppTestkit_CProgramHarness& _roRun) { return fnDumpGame(_roRun, strBefore); });
    for (const SHostileCase& roCase : fnStrangerCases(&oKeys))
        fnAddStrangerCase(oRun, roCase);
    oRun.m_fn_vCheck("after-strangers", [strAfter](AppTestkit_CProgramHarness& _roRun) { return fnDumpGame(_roRun, strAfter); });
    oRun.m_fn_vCheck("strangers-changed-nothing", [strBefore, strAfter](AppTestkit_CProgramHarness&) { return fnDumpsDiffer(strBefore, strAfter); });
    oRun.m_fn_vDo("date-after-strangers", [&iDate](AppTestkit_CProgramHarness& _roRun) {
        iDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
    });
    oRun.m_fn_vWaitUntil("day-turns-after-strangers", fnDayTurns(&iDate, nullptr), g_iDayFrames);
    oRun.m_fn_vWaitFrames("host-settles-again", g_iSettleFrames);
    // The recording replayed a day later, from its whole database on: its first message is the
    // host's word, which closes the connection before anything else is read; applied, it would
    // take the game back to the recorded day.
    oRun.m_fn_vCheck("before-replay", [strBefore](AppTestkit_CProgramHarness& _roRun) { return fnDumpGame(_roRun, strBefore); });
    fnAddStrangerCase(oRun, SHostileCase{"stranger-replays-a-synchronisation", [poRecorder] { return poRecorder->m_aucReceived; },
                                         [] { return std::vector<std::string>{"sent a message only a host sends"}; }});
    oRun.m_fn_vCheck("after-replay", [strAfter](AppTestkit_CProgramHarness& _roRun) { return fnDumpGame(_roRun, strAfter); });
    oRun.m_fn_vCheck("replay-changed-nothing", [strBefore, strAfter](AppTestkit_CProgramHarness&) { return fnDumpsDiffer(strBefore, strAfter); });

    // A player who logged in and runs a team of his own: nothing he may not ask is made.
    auto poPlayer = std::make_shared<SRawPeer>();
    oRun.m_fn_vCheck("player-logs-in", [poPlayer, &oKeys](AppTestkit_CProgramHarness&) -> std::string {
        if (!poPlayer->m_fn_bConnect())
            return "the host does not listen";
        oKeys.m_strPlayer = poPlayer->m_strAddress;
        const bool bSent = poPlayer->m_fn_bSend(fnWire("Net_Login", {fnSz("P"), fnSz(fnVersion())})) &&
                           poPlayer->m_fn_bSend(fnWire("Net_AskTeam", {fnI32(oKeys.m_iFreeTeam)}));
        return bSent ? "" : "not sent";
    });
    oRun.m_fn_vWaitUntil("player-runs-his-team", [poPlayer, &oKeys](AppTestkit_CProgramHarness& _roRun) -> std::string {
        poPlayer->m_fn_vRead();
        const int iUser = fnUserOf(_roRun, "P");
        const int iRunner = DBS_CAccessor(fnGameDatabase(_roRun), DYN_team_fkIDuser).iGet(EROW_Key, oKeys.m_iFreeTeam);
        return iUser > 0 && iRunner == iUser ? "" : "team " + std::to_string(oKeys.m_iFreeTeam) + " is run by " + std::to_string(iRunner);
    }, g_iJoinFrames);
    oRun.m_fn_vWaitFrames("player-settles", g_iSettleFrames);
    oRun.m_fn_vCheck("before-player", [strBefore](AppTestkit_CProgramHarness& _roRun) { return fnDumpGame(_roRun, strBefore); });
    for (const SHostileCase& roCase : fnPlayerCases(&oKeys))
    {
        oRun.m_fn_vCheck(roCase.m_strLabel + "-sent", [poPlayer, roCase](AppTestkit_CProgramHarness&) -> std::string {
            const TWire aucWire = roCase.m_fnWire();
            return poPlayer->m_fn_bSend(aucWire) && poPlayer->m_fn_bSend(aucWire) ? "" : "not sent";
        });
        oRun.m_fn_vWaitUntil(roCase.m_strLabel + "-refused", [poPlayer, roCase](AppTestkit_CProgramHarness& _roRun) -> std::string {
            poPlayer->m_fn_vRead();
            return fnLogLines(_roRun, roCase.m_fnRefusal()) > 0 ? "" : "no refusal logged";
        }, 300);
        oRun.m_fn_vWaitFrames(roCase.m_strLabel + "-settled", g_iSettleFrames);
        oRun.m_fn_vCheck(roCase.m_strLabel + "-logged-once", [roCase](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const int iLines = fnLogLines(_roRun, roCase.m_fnRefusal());
            return iLines == 1 ? fnNoDialog(_roRun) : "logged " + std::to_string(iLines) + " times";
        });
    }
    fnAddLoginCase(oRun, "login-16000", std::string(16000, 'L'));
    fnAddLoginCase(oRun, "login-control", "L\x01L");
    oRun.m_fn_vCheck("after-player", [strAfter](AppTestkit_CProgramHarness& _roRun) { return fnDumpGame(_roRun, strAfter); });
    oRun.m_fn_vCheck("player-changed-nothing", [strBefore, strAfter](AppTestkit_CProgramHarness&) { return fnDumpsDiffer(strBefore, strAfter); });
    oRun.m_fn_vCheck("player-still-in", [poPlayer](AppTestkit_CProgramHarness& _roRun) -> std::string {
        poPlayer->m_fn_vRead();
        return poPlayer->m_bClosed || fnLogLines(_roRun, {"[network] P left"}) != 0 ? "the player's connection was closed" : "";
    });
    oRun.m_fn_vDo("date-with-player", [&iDate](AppTestkit_CProgramHarness& _roRun) { iDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0); });
    oRun.m_fn_vWaitUntil("day-turns-with-player", fnDayTurns(&iDate, poPlayer.get()), g_iDayFrames);
    // The player replays the recording: his connection is closed for the host's word, and the
    // game stays on its day with the host's team his.
    oRun.m_fn_vDo("date-before-players-replay", [&iDate](AppTestkit_CProgramHarness& _roRun) {
        iDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
    });
    oRun.m_fn_vCheck("player-replays", [poPlayer, poRecorder](AppTestkit_CProgramHarness&) -> std::string {
        return poPlayer->m_fn_bSend(poRecorder->m_aucReceived) ? "" : "not sent";
    });
    oRun.m_fn_vWaitUntil("players-replay-refused", [poPlayer](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnLogLines(_roRun, {"closed: its peer sent a message only a host sends", poPlayer->m_strAddress}) == 1 &&
                       fnLogLines(_roRun, {"[network] P left"}) == 1
                   ? ""
                   : "the player's connection is open";
    }, 300);
    oRun.m_fn_vCheck("game-on-its-day", [&iDate, &oKeys](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iNow = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
        const int iRunner = DBS_CAccessor(fnGameDatabase(_roRun), DYN_team_fkIDuser).iGet(EROW_Key, oKeys.m_iHostTeam);
        if (iNow != iDate)
            return "the date is " + std::to_string(iNow) + ", was " + std::to_string(iDate);
        return iRunner == fnGameInt(_roRun, GAM_user_ID, 0) ? fnNoDialog(_roRun) : "the host's team is run by " + std::to_string(iRunner);
    });

    EXPECT_EQ(oRun.m_fn_iRun(), 0);
    EXPECT_EQ(oRun.m_fn_strGetFailures(), "");
}

// Messages only a player sends, from a player's host: ignored and logged once each; the
// player still waits for the host's game, and takes the host's own word after them.
TEST(NetworkHostile, APlayersProgramTakesNoPlayersMessageFromItsHost)
{
    SRawListener oHost;
    ASSERT_TRUE(oHost.m_bListening) << "the game's port is taken";
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnHostileSetup("hostile-player", {"-join", "127.0.0.1", "-login", "C"}), oDisplay);
    auto poConnection = std::make_shared<std::unique_ptr<SRawPeer>>();

    oRun.m_fn_vWaitForScreen("waiting", "net_join", g_iJoinFrames);
    oRun.m_fn_vWaitUntil("connected", [&oHost, poConnection](AppTestkit_CProgramHarness&) -> std::string {
        if (*poConnection == nullptr)
        {
            const int iSocket = oHost.m_fn_iAccept();
            if (iSocket >= 0)
                *poConnection = std::make_unique<SRawPeer>(iSocket);
        }
        if (*poConnection == nullptr)
            return "the player has not connected";
        (*poConnection)->m_fn_vRead();
        return (*poConnection)->m_aucReceived.empty() ? "no login" : "";
    }, g_iJoinFrames);
    struct SPlayerSide
    {
        const char* m_szName;
        std::vector<SWireValue> m_aoValues;
    };
    const std::vector<SPlayerSide> aoMessages = {
        {"Net_Login", {fnSz("X"), fnSz(fnVersion())}},
        {"Net_AskTeam", {fnI32(1)}},
        {"Net_Continue", {fnI32(g_iStateCalendar)}},
        {"Net_Offer", {fnI32(1), fnI32(1), fnI32(8), fnF32(1000.0f), fnI32(1), fnI32(0), fnI32(0), fnF32(0.0f)}},
        {"Net_Staff", {fnI32(1), fnI32(1), fnI32(1)}},
        {"Net_Contract", {fnI32(1), fnI32(1), fnI32(1), fnF32(0.0f)}},
        {"Net_FollowRider", {fnI32(1), fnI32(1), fnI32(1)}},
    };
    for (const SPlayerSide& roMessage : aoMessages)
    {
        const std::string strName = roMessage.m_szName;
        const TWire aucWire = fnWire(strName, roMessage.m_aoValues);
        oRun.m_fn_vCheck(strName + "-sent", [poConnection, aucWire](AppTestkit_CProgramHarness&) -> std::string {
            return (*poConnection)->m_fn_bSend(aucWire) && (*poConnection)->m_fn_bSend(aucWire) ? "" : "not sent";
        });
        oRun.m_fn_vWaitUntil(strName + "-ignored", [strName](AppTestkit_CProgramHarness& _roRun) -> std::string {
            return fnLogLines(_roRun, {"sent a message only a player sends", "(\"" + strName + "\")"}) > 0 ? "" : "not logged";
        }, 120);
        oRun.m_fn_vWaitFrames(strName + "-settled", g_iSettleFrames);
        oRun.m_fn_vCheck(strName + "-once", [strName](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const int iLines = fnLogLines(_roRun, {"sent a message only a player sends", "(\"" + strName + "\")"});
            if (iLines != 1)
                return "logged " + std::to_string(iLines) + " times";
            if (_roRun.m_fn_strCurrentScreen() != "net_join")
                return "the screen is " + _roRun.m_fn_strCurrentScreen();
            return fnNoDialog(_roRun);
        });
    }
    oRun.m_fn_vCheck("still-waiting", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strStatus = _roRun.m_fn_strControlText("net.status");
        if (strStatus != "Waiting for the host's game...")
            return "the status says \"" + strStatus + "\"";
        return fnLogLines(_roRun, {"[network] login X"}) == 0 ? "" : "a login was handled";
    });
    // The host's own word still reaches him.
    oRun.m_fn_vCheck("host-refuses", [poConnection](AppTestkit_CProgramHarness&) -> std::string {
        return (*poConnection)->m_fn_bSend(fnWire("Net_Refused", {fnI32(g_iRefusedLogin)})) ? "" : "not sent";
    });
    oRun.m_fn_vWaitUntil("refusal-taken", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strStatus = _roRun.m_fn_strControlText("net.status");
        return strStatus == "Refused by the host: this login is in use." ? "" : "the status says \"" + strStatus + "\"";
    }, 120);

    EXPECT_EQ(oRun.m_fn_iRun(), 0);
    EXPECT_EQ(oRun.m_fn_strGetFailures(), "");
}
