// The base network object.
#include "core/net/Network.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/net/NetHolders.h"
#include "core/value/NetArgument.h"
#include "core/value/NetMessage.h"

#include <cstdint>
#include <cstdio>

// Gives network objects their registration, message sending, deferred closing, counters and links
// to the client lists that hold them, plus text helpers for logs. Messages are written to a
// per-object buffer and go out through the virtual m_fn_iSendData, so derived classes decide how
// bytes leave. Destruction unlinks the lists first and unregisters from the manager last.
void Net_fnFormatAddress(std::uint32_t _uiAddress, char* _szBuffer)
{
    std::snprintf(_szBuffer, NET_ADDRESS_TEXT_SIZE, "%d.%d.%d.%d", static_cast<int>((_uiAddress >> 24) & 0xFF),
                  static_cast<int>((_uiAddress >> 16) & 0xFF), static_cast<int>((_uiAddress >> 8) & 0xFF),
                  static_cast<int>(_uiAddress & 0xFF));
}

void Net_fnLogError(int _iError, const char* _szText)
{
    Log_fnPrintf("(NET) Error %d : %s\n", _iError, _szText);
}

bool Net_fnIsNamedMessage(const Net_CMessage& _roMessage)
{
    // The count is tested first, so argument 0 is only asked for when it exists.
    return _roMessage.m_fn_uiGetArgCount() > 0 && _roMessage.m_fn_poGetArgConst(0)->GetType() == szt;
}

std::string Net_fnPrintable(const char* _szText, int _iMaxLength)
{
    std::string strText = _szText != nullptr ? _szText : "";
    // The dots come on top of the limit: "abcdef" with limit 4 gives "abcd...", 7 bytes. A
    // negative limit cuts nothing.
    if (_iMaxLength >= 0 && strText.size() > static_cast<std::size_t>(_iMaxLength))
        strText = strText.substr(0, static_cast<std::size_t>(_iMaxLength)) + "...";
    // The unsigned cast keeps bytes from 0x80 up; as signed values they would be negative and turn
    // into '?'.
    for (char& rcCharacter : strText)
        if (static_cast<unsigned char>(rcCharacter) < 0x20 || rcCharacter == 0x7F)
            rcCharacter = '?';
    return strText;
}

Net_CNetwork::Net_CNetwork(Net_COwner* _poManager, Net_EType _eType) : m_poManager(_poManager), m_eType(_eType)
{
    if (m_poManager == nullptr)
        VZ_REPORT("_poNetManager!=NULL", "ancestor is null");
    else
        m_poManager->m_fn_vRegister(this);
}

Net_CNetwork::~Net_CNetwork()
{
    // Each list takes itself out of the array through m_fn_iRemoveParentList.
    while (m_iNumClientLists > 0)
    {
        // Working from the end means no entry has to move. The second removal does nothing if the
        // list has already taken itself out.
        Net_CParentList* poList = m_apoClientLists[m_iNumClientLists - 1];
        poList->m_fn_bRemoveNoNotify(this);
        m_fn_iRemoveParentList(poList);
    }
    if (m_poManager != nullptr)
        m_poManager->m_fn_vUnregister(this);
}

void Net_CNetwork::m_fn_vClose(int)
{
}

int Net_CNetwork::m_fn_iSendData(const std::uint8_t*, int _iLength)
{
    return _iLength;
}

void Net_CNetwork::m_fn_vOnSocketEvent(Plat_tdSocket, std::uint32_t)
{
}

void Net_CNetwork::m_fn_vForget(Net_CMessageReceiver*, Net_CCurrentSender*)
{
}

int Net_CNetwork::m_fn_iSendMessage(Net_CMessage* _poMessage)
{
    if (m_aucSendBuffer.empty())
        m_aucSendBuffer.resize(NET_SEND_BUFFER_SIZE);
    // A null message counts as 0 bytes, yet it is still counted as sent and still reaches
    // m_fn_iSendData.
    const int iLength = _poMessage != nullptr ? _poMessage->m_fn_iWrite(m_aucSendBuffer.data(), NET_SEND_BUFFER_SIZE) : 0;
    m_fn_vCountMessageSent();
    m_iLastMessageLength = iLength;
    return m_fn_iSendData(m_aucSendBuffer.data(), iLength);
}

void Net_CNetwork::m_fn_vRequestClose()
{
    if (m_bCloseRequested)
        return;
    // Nothing here resets the flag, so repeated requests add the object to the close list once.
    m_bCloseRequested = true;
    if (m_poManager != nullptr)
        m_poManager->m_fn_bAddToCloseList(this);
}

bool Net_CNetwork::m_fn_bAddParentList(Net_CParentList* _poList)
{
    if (!VZ_CHECK(m_iNumClientLists < NET_MAX_CLIENTLISTS, "too many parent client list"))
        return false;
    m_apoClientLists[m_iNumClientLists++] = _poList;
    return true;
}

int Net_CNetwork::m_fn_iRemoveParentList(Net_CParentList* _poList)
{
    for (int i = 0; i < m_iNumClientLists; ++i)
        if (m_apoClientLists[i] == _poList)
        {
            // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B and returns 0.
            m_apoClientLists[i] = m_apoClientLists[--m_iNumClientLists];
            m_apoClientLists[m_iNumClientLists] = nullptr;
            return i;
        }
    return m_iNumClientLists;
}

void Net_CNetwork::m_fn_vCountBytesSent(int _iBytes)
{
    m_aiCounters[Net_eCounter_BytesSent] += _iBytes;
    m_aiCounters[Net_eCounter_PeriodBytesSent] += _iBytes;
}

void Net_CNetwork::m_fn_vCountBytesReceived(int _iBytes)
{
    m_aiCounters[Net_eCounter_BytesReceived] += _iBytes;
    m_aiCounters[Net_eCounter_PeriodBytesReceived] += _iBytes;
}

void Net_CNetwork::m_fn_vCountMessageSent()
{
    ++m_aiCounters[Net_eCounter_MessagesSent];
    ++m_aiCounters[Net_eCounter_PeriodMessagesSent];
}

void Net_CNetwork::m_fn_vCountMessageReceived()
{
    ++m_aiCounters[Net_eCounter_MessagesReceived];
    ++m_aiCounters[Net_eCounter_PeriodMessagesReceived];
}

int Net_CNetwork::m_fn_iTakePeriod(Net_ECounter _eCounter)
{
    // Reading restarts the period: after 300 bytes and then 50 more, two reads give 300 and 50,
    // while the total stands at 350.
    const int iValue = m_aiCounters[_eCounter];
    m_aiCounters[_eCounter] = 0;
    return iValue;
}
