// The named message and its wire form.
#include "core/value/NetMessage.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "platform/Endian.h"

#include <bit>
#include <cstring>

namespace {

// The wire codes of the argument types that travel.
enum EWireType : std::uint8_t
{
    // The numbers equal those of eNoType, szt, i32t, f32t and dynamict. pointert and debugtype
    // have no wire code, so m_fn_iWrite refuses a message that holds one.
    EWireType_Uninitialized = 0,
    EWireType_String = 1,
    EWireType_Int = 2,
    EWireType_Float = 3,
    EWireType_Dynamic = 5,
};

// The stated length counts this word too: a message without arguments is 2 bytes long and says 2.
constexpr unsigned g_uiLengthWordSize = 2;
constexpr unsigned g_uiValueSize = 4;
// The largest length the 16-bit length word can state.
constexpr std::size_t g_uiMaxWireLength = 0xFFFF;

// Writes fields at a running length, storing each one only while it ends below the buffer
// size, so that a message too large for the buffer is still measured in full.
class SWireWriter
{
public:
    SWireWriter(std::uint8_t* _pucBuffer, unsigned _uiSize) : m_pucBuffer(_pucBuffer), m_uiSize(_uiSize) {}

    void m_fn_vByte(std::uint8_t _ucValue)
    {
        if (m_fn_bFits(1))
            m_pucBuffer[m_uiLength] = _ucValue;
        m_uiLength += 1;
    }
    void m_fn_vU16(std::uint16_t _usValue)
    {
        if (m_fn_bFits(2))
            Plat_fnWriteU16(m_pucBuffer + m_uiLength, _usValue);
        m_uiLength += 2;
    }
    void m_fn_vU32(std::uint32_t _uiValue)
    {
        if (m_fn_bFits(4))
            Plat_fnWriteU32(m_pucBuffer + m_uiLength, _uiValue);
        m_uiLength += 4;
    }
    void m_fn_vBytes(const char* _pcBytes, std::size_t _uiCount)
    {
        if (m_fn_bFits(_uiCount))
            std::memcpy(m_pucBuffer + m_uiLength, _pcBytes, _uiCount);
        m_uiLength += _uiCount;
    }
    std::size_t m_fn_uiGetLength() const { return m_uiLength; }

private:
    // The test is strict: with a size of 10 and 6 bytes so far, a 4-byte field would end at 10 and
    // is not stored. Once a field is left out, the length has reached the size, so no later field
    // is stored either.
    bool m_fn_bFits(std::size_t _uiCount) const { return m_uiLength + _uiCount < m_uiSize; }

    std::uint8_t* m_pucBuffer;
    std::size_t m_uiSize;
    // Starts behind the length word, which m_fn_iWrite fills in once the total is known.
    std::size_t m_uiLength = g_uiLengthWordSize;
};

} // namespace

// The result can always index m_aoArgs, so a write through a bad index lands in argument 31 and
// replaces what it held.
int Net_CMessage::s_fn_iCheckIndex(int _iIndex)
{
    if (_iIndex >= 0 && _iIndex < static_cast<int>(NET_MAX_ARGS))
        return _iIndex;
    VZ_REPORT("0", "ERROR: OUT OF ARRAY BOUND !");
    return NET_MAX_ARGS - 1;
}

Net_CArgument* Net_CMessage::m_fn_poGetArg(int _iIndex)
{
    return &m_aoArgs[s_fn_iCheckIndex(_iIndex)];
}

const Net_CArgument* Net_CMessage::m_fn_poGetArgConst(int _iIndex) const
{
    return &m_aoArgs[s_fn_iCheckIndex(_iIndex)];
}

void Net_CMessage::m_fn_vSetArgCount(unsigned _uiCount)
{
    // A count of 32 is reported although it is still kept. The clamp below comes before the
    // narrowing to 8 bits, where a count of 256 would turn into 0.
    if (_uiCount >= NET_MAX_ARGS)
        VZ_REPORT("uiCount<NET_MAX_ARGS", Basic_fnFormat("NET_MAX_ARGS is too small (%d:%d)", static_cast<int>(_uiCount), static_cast<int>(NET_MAX_ARGS)));
    // Never more than the slots there are: every loop over the count stays inside them.
    m_uiArgCount = static_cast<std::uint8_t>(_uiCount < NET_MAX_ARGS ? _uiCount : NET_MAX_ARGS);
}

bool Net_CMessage::m_fn_bAppend()
{
    // From 31 the new count is 32: reported, but kept, and the value still gets the last slot.
    // From 32 it would be 33: the count stays 32, and false keeps the caller from overwriting the
    // last argument.
    const unsigned uiCount = m_uiArgCount + 1u;
    m_fn_vSetArgCount(uiCount);
    return uiCount <= NET_MAX_ARGS;
}

// m_fn_bAppend has already raised the count when the value is stored, so the new argument sits at
// the count minus one. The float and string forms work the same way.
void Net_CMessage::m_fn_vAddInt(std::int32_t _iValue)
{
    if (m_fn_bAppend())
        m_aoArgs[m_uiArgCount - 1].Set_i32Value(_iValue);
}

void Net_CMessage::m_fn_vAddFloat(float _fValue)
{
    if (m_fn_bAppend())
        m_aoArgs[m_uiArgCount - 1].Set_f32Value(_fValue);
}

void Net_CMessage::m_fn_vAddString(const char* _szText)
{
    if (m_fn_bAppend())
        m_aoArgs[m_uiArgCount - 1].Set_szValue(_szText);
}

// The type is tested first because Get_szValue would turn an untyped argument 0 into an empty
// string, and a log line must not change the message.
const char* Net_CMessage::m_fn_szGetName()
{
    return m_aoArgs[0].GetType() == szt ? m_aoArgs[0].Get_szValue() : "";
}

// Makes one pass over the arguments, in which the writer stores what fits and measures everything,
// then decides from the total whether the message can go. Fields may already stand in the buffer
// when 0 is returned.
int Net_CMessage::m_fn_iWrite(std::uint8_t* _pucBuffer, unsigned _uiSize)
{
    if (!VZ_CHECK(_pucBuffer != nullptr, "no buffer to write the message into"))
        return 0;
    // Later returns of 0 leave this word as it is, and m_fn_bRead refuses a message whose length
    // word is 0.
    if (_uiSize >= g_uiLengthWordSize)
        Plat_fnWriteU16(_pucBuffer, 0);
    if (m_uiArgCount >= NET_MAX_ARGS)
        VZ_REPORT("m_uiArgCount<NET_MAX_ARGS", "This message have way too much arguments!!!!");

    SWireWriter oWriter(_pucBuffer, _uiSize);
    for (unsigned uiIndex = 0; uiIndex < m_uiArgCount; ++uiIndex)
    {
        Net_CArgument& roArg = m_aoArgs[uiIndex];
        switch (roArg.GetType())
        {
        case szt:
        {
            const char* szText = roArg.Get_szValue();
            // Measured in full: a text too long for the 16-bit field makes the whole message
            // too long, so its cut-down field is never sent.
            const std::size_t uiCount = std::strlen(szText) + 1;
            // The count includes the zero byte, so the text "abc" takes 1 + 2 + 4 = 7 bytes.
            oWriter.m_fn_vByte(EWireType_String);
            oWriter.m_fn_vU16(static_cast<std::uint16_t>(uiCount));
            oWriter.m_fn_vBytes(szText, uiCount);
            break;
        }
        case i32t:
            oWriter.m_fn_vByte(EWireType_Int);
            oWriter.m_fn_vU32(static_cast<std::uint32_t>(roArg.Get_i32Value()));
            break;
        case dynamict:
            oWriter.m_fn_vByte(EWireType_Dynamic);
            // The cell's number fills the four bytes, but m_fn_bRead does not use it.
            oWriter.m_fn_vU32(static_cast<std::uint32_t>(roArg.Get_i32Value()));
            break;
        case f32t:
            oWriter.m_fn_vByte(EWireType_Float);
            // The float's bits travel unchanged; a numeric cast would lose the fraction.
            oWriter.m_fn_vU32(std::bit_cast<std::uint32_t>(roArg.Get_f32Value()));
            break;
        case eNoType:
            if (uiIndex == 0)
                Log_fnPrintf("sending uninitialized arg 0\n");
            else
                Log_fnPrintf("sending uninitialized arg %d in %s\n", static_cast<int>(uiIndex), m_fn_szGetName());
            // An untyped argument still takes five bytes, so the arguments after it keep their
            // indexes on the other side.
            oWriter.m_fn_vByte(EWireType_Uninitialized);
            oWriter.m_fn_vU32(0);
            break;
        default:
            if (uiIndex == 0)
                Log_fnPrintf("unrecognized argument 0 \n");
            else
                Log_fnPrintf("unrecognized argument %d in %s \n", static_cast<int>(uiIndex), m_fn_szGetName());
            // One such argument stops the whole message; the length word is still the 0 written at
            // the start.
            return 0;
        }
    }

    const std::size_t uiLength = oWriter.m_fn_uiGetLength();
    // NET_MSGSIZEMAX takes part in the report only; the test that returns 0 looks at the buffer
    // size and at what the length word can hold.
    if (uiLength >= NET_MSGSIZEMAX || uiLength >= _uiSize)
        VZ_REPORT("((uiLength<NET_MSGSIZEMAX) && (uiLength<_uiSize))",
                  Basic_fnFormat("FUCK!!! The message is way too big!!!! (%s)\n", m_fn_szGetName()));
    // A length the word cannot state is refused too: cut to 16 bits it would announce a
    // shorter message than the bytes that were measured.
    if (uiLength >= _uiSize || uiLength > g_uiMaxWireLength)
        return 0;
    // Written last, so a nonzero length stands only before a complete message. The name "abc" and
    // one integer give 2 + 7 + 5 = 14.
    Plat_fnWriteU16(_pucBuffer, static_cast<std::uint16_t>(uiLength));
    return static_cast<int>(uiLength);
}

bool Net_CMessage::m_fn_bRead(const std::uint8_t* _pucBytes, unsigned _uiSize)
{
    // Cleared before the checks, so bytes refused at once leave a message without arguments.
    m_uiArgCount = 0;
    // The stated length must equal the size exactly, so cut-off bytes and trailing bytes are both
    // refused. The size is tested before the word is read.
    if (_pucBytes == nullptr || _uiSize < g_uiLengthWordSize || Plat_fnReadU16(_pucBytes) != _uiSize)
        return false;

    const std::uint8_t* pucCurrent = _pucBytes + g_uiLengthWordSize;
    const std::uint8_t* const pucEnd = _pucBytes + _uiSize;
    // How many bytes remain after pucCurrent; every read below checks it first.
    const auto fnRemaining = [&]() { return static_cast<std::size_t>(pucEnd - pucCurrent); };

    while (pucCurrent < pucEnd)
    {
        // Tested before the array is indexed: a 33rd argument has no slot.
        if (m_uiArgCount >= NET_MAX_ARGS)
        {
            VZ_REPORT("m_uiArgCount<NET_MAX_ARGS", "received message has too many arguments");
            return false;
        }
        const unsigned uiIndex = m_uiArgCount;
        Net_CArgument& roArg = m_aoArgs[uiIndex];
        // Gives back the slot of an old string and clears the type, so the setters below see an
        // untyped argument and report no type change.
        roArg.Reset();
        const std::uint8_t ucType = *pucCurrent++;

        switch (ucType)
        {
        case EWireType_String:
        {
            if (fnRemaining() < 2)
            {
                VZ_REPORT("pcCurrent+2<=pcEnd", "received string has no length");
                return false;
            }
            const std::size_t uiCount = Plat_fnReadU16(pucCurrent);
            pucCurrent += 2;
            // The count includes the zero byte, so even an empty text has 1. Comparing it with the
            // remaining bytes avoids forming a pointer past the end.
            if (uiCount == 0 || uiCount > fnRemaining())
            {
                VZ_REPORT("uiSize>0 && pcCurrent+uiSize<=pcEnd", "received string runs past the end of the message");
                return false;
            }
            // This zero lets Set_szValue look for the end of the text without leaving the message.
            // A zero earlier in the text cuts it short, but pucCurrent still moves by the full
            // count, so the next argument is found.
            if (pucCurrent[uiCount - 1] != 0)
            {
                VZ_REPORT("pcCurrent[uiSize-1]==0", "invalid string");
                return false;
            }
            roArg.Set_szValue(reinterpret_cast<const char*>(pucCurrent));
            pucCurrent += uiCount;
            break;
        }
        case EWireType_Uninitialized:
        case EWireType_Int:
        case EWireType_Float:
        case EWireType_Dynamic:
        {
            // One check serves the four types because each takes four bytes, used or not.
            if (fnRemaining() < g_uiValueSize)
            {
                VZ_REPORT("pcCurrent+4<=pcEnd", "received value runs past the end of the message");
                return false;
            }
            if (ucType == EWireType_Int)
                roArg.Set_i32Value(Plat_fnReadI32(pucCurrent));
            else if (ucType == EWireType_Float)
                roArg.Set_f32Value(Plat_fnReadF32(pucCurrent));
            else if (ucType == EWireType_Dynamic)
                // An object of the sender's process means nothing here: it arrives as null.
                roArg.m_fn_vSetDynamic(nullptr);
            else
            {
                // An untyped argument arrives as the integer 0, not as an untyped one.
                roArg.Set_i32Value(0);
                if (uiIndex == 0)
                    Log_fnPrintf("receiving uninitialized arg 0\n");
                else
                    Log_fnPrintf("receiving uninitialized arg %d in %s\n", static_cast<int>(uiIndex), m_fn_szGetName());
            }
            pucCurrent += g_uiValueSize;
            break;
        }
        default:
            if (uiIndex == 0)
                Log_fnPrintf("receiving unrecognized arg 0\n");
            else
                Log_fnPrintf("receiving unrecognized arg %d in %s\n", static_cast<int>(uiIndex), m_fn_szGetName());
            // The size of an unknown type's value is not known, so nothing after it could be
            // located.
            return false;
        }
        // Raised only once the argument is complete; after a fault the count leaves out the
        // argument that failed.
        ++m_uiArgCount;
    }
    return true;
}
