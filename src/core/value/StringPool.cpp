// The program-wide string pool of the tagged values.
#include "core/value/StringPool.h"

#include "core/basic/Assert.h"

#include <algorithm>
#include <cstring>

namespace {

// A buffer for a text of _uiCapacity bytes and its zero byte.
char* fnNewBuffer(std::size_t _uiCapacity)
{
    return new char[_uiCapacity + 1];
}

// The capacity a buffer grows to for a text of _uiSize bytes: at least twice the old one, so
// that a text built piece by piece is copied a few times, not once per piece.
std::size_t fnGrownCapacity(std::size_t _uiCapacity, std::size_t _uiSize)
{
    return std::max(_uiSize, 2 * _uiCapacity);
}

} // namespace

Net_CStringPool::SSlot::~SSlot()
{
    if (m_pcText != m_acShort)
        delete[] m_pcText;
}

void Net_CStringPool::s_fn_vAssignGrown(SSlot& _roSlot, std::string_view _oText)
{
    // The text is copied before the old buffer goes: it may lie in it.
    const std::size_t uiCapacity = fnGrownCapacity(_roSlot.m_uiCapacity, _oText.size());
    char* pcBuffer = fnNewBuffer(uiCapacity);
    std::memcpy(pcBuffer, _oText.data(), _oText.size());
    if (_roSlot.m_pcText != _roSlot.m_acShort)
        delete[] _roSlot.m_pcText;
    _roSlot.m_pcText = pcBuffer;
    _roSlot.m_uiCapacity = uiCapacity;
    _roSlot.m_uiSize = _oText.size();
    _roSlot.m_pcText[_oText.size()] = '\0';
}

std::int32_t Net_CStringPool::m_fn_iTakeNew(std::string_view _oText)
{
    // A new block never moves the others, so the text may point into the pool.
    if (m_iNumSlots == static_cast<std::int32_t>(m_apoBlocks.size()) * SLOTS_PER_BLOCK)
        m_apoBlocks.push_back(std::make_unique<SSlot[]>(SLOTS_PER_BLOCK));
    s_fn_vAssign(m_fn_roSlot(m_iNumSlots), _oText);
    m_aucFree.push_back(0);
    return m_iNumSlots++;
}

void Net_CStringPool::m_fn_vReplace(std::int32_t _iSlot, std::string_view _oText)
{
    if (!VZ_CHECK(m_fn_bIsSlot(_iSlot), "no such string slot"))
        return;
    s_fn_vAssign(m_fn_roSlot(_iSlot), _oText);
}

void Net_CStringPool::m_fn_vAppend(std::int32_t _iSlot, std::string_view _oText)
{
    if (!VZ_CHECK(m_fn_bIsSlot(_iSlot), "no such string slot"))
        return;
    SSlot& roSlot = m_fn_roSlot(_iSlot);
    const std::size_t uiSize = roSlot.m_uiSize + _oText.size();
    if (uiSize > roSlot.m_uiCapacity)
    {
        // Both parts are copied before the old buffer goes: the text may be the slot's own.
        const std::size_t uiCapacity = fnGrownCapacity(roSlot.m_uiCapacity, uiSize);
        char* pcBuffer = fnNewBuffer(uiCapacity);
        std::memcpy(pcBuffer, roSlot.m_pcText, roSlot.m_uiSize);
        std::memcpy(pcBuffer + roSlot.m_uiSize, _oText.data(), _oText.size());
        if (roSlot.m_pcText != roSlot.m_acShort)
            delete[] roSlot.m_pcText;
        roSlot.m_pcText = pcBuffer;
        roSlot.m_uiCapacity = uiCapacity;
    }
    else if (!_oText.empty())
    {
        // The slot's own text lies before the place it is copied to: no overlap.
        std::memcpy(roSlot.m_pcText + roSlot.m_uiSize, _oText.data(), _oText.size());
    }
    roSlot.m_uiSize = uiSize;
    roSlot.m_pcText[uiSize] = '\0';
}

void Net_CStringPool::m_fn_vRefuseRelease(std::int32_t _iSlot) const
{
    if (!VZ_CHECK(m_fn_bIsSlot(_iSlot), "no such string slot"))
        return;
    VZ_CHECK(m_aucFree[static_cast<std::size_t>(_iSlot)] == 0, "string slot released twice");
}

const char* Net_CStringPool::m_fn_szNoSlot()
{
    VZ_REPORT("m_fn_bIsSlot(_iSlot)", "no such string slot");
    return "";
}

std::int32_t Net_CStringPool::m_fn_iGetNumFree() const
{
    return static_cast<std::int32_t>(m_aiFreeIndexes.size());
}

std::int32_t Net_CStringPool::m_fn_iGetNextFree() const
{
    return m_aiFreeIndexes.empty() ? -1 : m_aiFreeIndexes.back();
}
