// The stage builder's small utilities.
#include "world/scenery/StageBuilderUtils.h"

#include "scene/Optimize.h"
#include "world/scenery/ShaderLib.h"

#include <charconv>
#include <chrono>
#include <limits>

namespace {

// One start for all callers: a second TickStart before the first is read replaces it.
std::uint32_t g_uiTickStart = 0;

std::uint32_t fnTicks()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

std::string StageBuilder_RightString(int _iCount, const std::string& _strText)
{
    if (_iCount <= 0)
        return {};
    const std::size_t uiCount = static_cast<std::size_t>(_iCount);
    // The length is compared first because the unsigned subtraction would wrap: 3 of "road12"
    // gives "d12", 9 gives the whole text.
    return uiCount >= _strText.size() ? _strText : _strText.substr(_strText.size() - uiCount);
}

std::string StageBuilder_LeftString(int _iCount, const std::string& _strText)
{
    if (_iCount <= 0)
        return {};
    return _strText.substr(0, static_cast<std::size_t>(_iCount));
}

std::string StageBuilder_UInt64ToString(std::uint64_t _uiValue)
{
    char acText[24];
    // The largest value has 20 digits, so the buffer suffices. No terminator is written, hence the
    // end pointer below.
    const std::to_chars_result oResult = std::to_chars(acText, acText + sizeof(acText), _uiValue);
    return std::string(acText, oResult.ptr);
}

void StageBuilder_TickStart() { g_uiTickStart = fnTicks(); }

std::uint32_t StageBuilder_TickAccumulate(std::uint32_t& _ruiTotal)
{
    // Unsigned subtraction stays right when the 32-bit count wraps: from 4294967290 to 10 is 16.
    const std::uint32_t uiElapsed = fnTicks() - g_uiTickStart;
    // The start is not moved, so reading at 10 and again at 25 milliseconds adds 35 in all.
    _ruiTotal += uiElapsed;
    return uiElapsed;
}

void StageBuilder_InitBoundingBox(StageBuilder_SBoundingBox& _roBox)
{
    const float fMax = std::numeric_limits<float>::max();
    _roBox.m_oMin = Scene_CPoint3(fMax, fMax, fMax);
    // With the corners crossed over, the first point taken in by minimum and maximum sets both.
    _roBox.m_oMax = Scene_CPoint3(-fMax, -fMax, -fMax);
}

void StageBuilder_ReleaseShaderLibrary() { TQ_ShaderLib_Release(); }

StageBuilder_NodeCollector::StageBuilder_NodeCollector(Scene_CNode* _poNode) : m_spNode(_poNode)
{
    m_spNode->SetTranslate(Scene_CPoint3(0.0f, 0.0f, 0.0f));
    m_spNode->Update(0.0f);
}

void StageBuilder_NodeCollector::Apply()
{
    // Attached before the clean-up, so that nodes left empty by the move are removed with the
    // rest. The list is kept: a second Apply attaches the same objects again.
    for (const Scene_TPointer<Scene_CObject>& rspObject : m_vecObjects)
        m_spNode->AttachChild(rspObject.get());
    m_spNode->SetRotate(Scene_CMatrix3());
    m_spNode->Update(0.0f);
    Scene_fnRemoveChildlessNodes(m_spNode.get());
    m_spNode->CompactChildren();
}
