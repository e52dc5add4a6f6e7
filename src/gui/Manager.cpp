// The GUI manager: the root and the pop-ups, the pools, the frame and the game's messages.
#include "gui/Manager.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "devices/video/Windows.h"
#include "gui/ComponentDebugData.h"
#include "gui/Container.h"
#include "gui/Object.h"
#include "gui/menu/MenuEngine.h"

#include <algorithm>

namespace {

// Makes, routes to and recycles the components of one GUI tree. One list owns them; the pools, the
// pop-ups, the root and the debug component are plain pointers to them. Deleting takes a component
// out of its parent, posts Destroy while its handlers are still set, then resets and pools it, and
// the next request may hand it out again. Memory is freed only by the pool purge of edition mode
// and by the destructor. Input goes to the pop-ups while one is registered, else to the root, and
// m_fn_vInit sets the screen rectangle that rescaling and debug coordinates are measured against.
constexpr std::size_t GUI_POOL_RESERVE = 1024;
constexpr std::size_t GUI_POPUP_STEP = 16;

} // namespace

Gui_CManager::Gui_CManager(int _bEditionMode) : Gui_CTreeContext(_bEditionMode)
{
    // Room for pointers only, no component is made here; a pool reallocates once it holds more
    // than 1024.
    m_apoObjectPool.reserve(GUI_POOL_RESERVE);
    m_apoContainerPool.reserve(GUI_POOL_RESERVE);
    // The first frame's time runs from here.
    m_oFrameTimer.m_fn_vStart();
}

Gui_CManager::~Gui_CManager()
{
    // Destroy is posted while the whole tree is still allocated, so a handler can still reach the
    // other components.
    Net_CMessage& roDestroy = m_fn_roGetNumberTemplate(Gui_eEvent_Destroy);
    if (m_poObject != nullptr)
        m_poObject->m_fn_iPostMessage(&roDestroy);
    // The pointer is read after the root's handlers ran: if they recycled the debug component it
    // is null by now. When it is the root itself, it must not get Destroy twice.
    if (m_poDebugComponent != nullptr && m_poDebugComponent != m_poObject)
        m_poDebugComponent->m_fn_iPostMessage(&roDestroy);
    m_poObject = nullptr;
    m_poDebugComponent = nullptr;
    m_apoPopUps.clear();
    // The tree goes as a whole: nothing stays mounted or linked to a component freed before it.
    for (const std::unique_ptr<Gui_CComponent>& roComponent : m_apoComponents)
    {
        // Detaching and resetting must not make a component, as that would grow the list being
        // walked here.
        roComponent->m_fn_iDetach();
        roComponent->m_fn_vReset();
    }
    m_iComponentCount -= static_cast<int>(m_apoComponents.size());
    m_apoComponents.clear();
}

void Gui_CManager::m_fn_vInit(Menu_CEngine* _poMenuEngine, Plat_HWindow _hWindow)
{
    m_poMenuEngine = _poMenuEngine;
    m_hWindow = _hWindow;
    // Drops the draw record that an earlier m_fn_vSetObject stored, while m_poObject stays as it
    // was; the root has to be set after this call for the tree to be drawn.
    m_oDisplayRecord = MultiAPI_CCommand{};
    if (m_poMenuEngine != nullptr)
    {
        m_oScreenRect = Gui_SRect{0.0f, 0.0f, static_cast<float>(m_poMenuEngine->m_fn_iGetViewportWidth()),
                                  static_cast<float>(m_poMenuEngine->m_fn_iGetViewportHeight())};
    }
    else
    {
        Plat_SRect oClient;
        // If the query fails, the screen rectangle keeps the value it had.
        if (Plat_fnGetClientRect(_hWindow, &oClient))
            m_oScreenRect = Gui_SRect{0.0f, 0.0f, static_cast<float>(oClient.m_iRight), static_cast<float>(oClient.m_iBottom)};
    }
    // Mouse coordinates are window client pixels.
    m_fMouseFactorX = 1.0f;
    m_fMouseFactorY = 1.0f;
    m_fn_vBuildTemplates();
}

void Gui_CManager::m_fn_vFollowScreenSize(float _fWidth, float _fHeight)
{
    const float fOldWidth = m_oScreenRect.m_fRight - m_oScreenRect.m_fLeft;
    const float fOldHeight = m_oScreenRect.m_fBottom - m_oScreenRect.m_fTop;
    // A zero size would collapse every component, and no later resize could scale it back, so the
    // old frame is kept.
    if (!VZ_CHECK(_fWidth > 0.0f && _fHeight > 0.0f, "Gui : a screen of no size"))
        return;
    // The factors need the old size, so the components are scaled before the rectangle is
    // replaced. From 800 x 600 to 1600 x 900 they are 2 and 1.5. Pooled components are in the list
    // and scale too. Without an old size there is no ratio, and only the rectangle is taken.
    if (fOldWidth > 0.0f && fOldHeight > 0.0f)
        for (const std::unique_ptr<Gui_CComponent>& rpoComponent : m_apoComponents)
            rpoComponent->m_fn_vScaleGeometry(_fWidth / fOldWidth, _fHeight / fOldHeight);
    m_oScreenRect = Gui_SRect{0.0f, 0.0f, _fWidth, _fHeight};
}

int Gui_CManager::m_fn_iGetKeyState(int /*_iKey: the base reads no keyboard*/)
{
    return 0;
}

void Gui_CManager::m_fn_vSetCursorPos(int /*_iX*/, int /*_iY: the base has no cursor*/)
{
}

const Plat_SPoint* Gui_CManager::m_fn_poGetCursorPos()
{
    return nullptr;
}

void Gui_CManager::m_fn_vUpdate()
{
    if (m_oFrameTimer.m_fn_bIsRunning())
        m_oFrameTimer.m_fn_vStop();
    Net_CMessage& roLoop = m_fn_roGetNumberTemplate(Gui_eEvent_Loop);
    // The Loop template is one shared message, so its time is written anew just before each post.
    roLoop.m_fn_poGetArg(1)->Set_f32Value(m_oFrameTimer.m_fn_fGetElapsedMs());
    // Pop-ups get Loop through the tree only.
    if (m_poObject != nullptr)
        m_poObject->m_fn_iPostMessage(&roLoop);
    // The purge waits until the Loop handlers have returned, because one of them may have deleted
    // the very component it runs on.
    if (m_bEditionMode)
        m_fn_vFreePools();
    m_oFrameTimer.m_fn_vReset();
    m_oFrameTimer.m_fn_vStart();
}

void Gui_CManager::m_fn_vSetObject(Gui_CComponent* _poComponent)
{
    Log_fnWriteLine("m_fn_vSetObject");
    m_poObject = _poComponent;
    // The record points into the root's own draw record, so both change together. This is why
    // recycling the root comes through here with null instead of just clearing m_poObject.
    m_oDisplayRecord.m_fn_vSet(MultiAPI_ECommand_Execute,
                               _poComponent != nullptr ? _poComponent->m_fn_poGetDrawRecord() : nullptr, nullptr);
    Log_fnWriteLine("m_fn_vSetObject OK");
}

// ---- Pools ------------------------------------------------------------------------------------

Gui_CObject* Gui_CManager::m_fn_poNewObject(Gui_CInterface* _poInterface)
{
    Gui_CObject* poObject = nullptr;
    if (!m_apoObjectPool.empty() && !m_bEditionMode)
    {
        // The component that has been pooled longest is reused first.
        poObject = m_apoObjectPool.front();
        VZ_ASSERT(poObject->m_fn_iGetNumValidInterfaces() == 0, "Bad object pool");
        VZ_ASSERT(poObject->m_fn_poGetPrimaryData() == nullptr, "Bad object pool");
        poObject->m_fn_vSetFreed(false);
        m_apoObjectPool.erase(m_apoObjectPool.begin());
    }
    else
    {
        // The list is the owner. The plain pointer stays good when the vector grows, since only
        // the owning pointers move.
        m_apoComponents.push_back(std::make_unique<Gui_CObject>(this));
        poObject = static_cast<Gui_CObject*>(m_apoComponents.back().get());
        // Counted when allocated, not when reused: the count covers pooled components as well and
        // drops only when memory is freed.
        ++m_iComponentCount;
    }
    poObject->m_fn_vSetInterface(_poInterface);
    return poObject;
}

Gui_CContainer* Gui_CManager::m_fn_poNewContainer(Gui_CInterface* _poInterface)
{
    Gui_CContainer* poContainer = nullptr;
    if (!m_apoContainerPool.empty() && !m_bEditionMode)
    {
        poContainer = m_apoContainerPool.front();
        VZ_ASSERT(poContainer->m_fn_iGetNumValidInterfaces() == 0, "Bad container pool");
        VZ_ASSERT(poContainer->m_fn_poGetPrimaryData() == nullptr, "Bad container pool");
        poContainer->m_fn_vSetFreed(false);
        m_apoContainerPool.erase(m_apoContainerPool.begin());
    }
    else
    {
        m_apoComponents.push_back(std::make_unique<Gui_CContainer>(this));
        poContainer = static_cast<Gui_CContainer*>(m_apoComponents.back().get());
        ++m_iComponentCount;
    }
    // In edition mode the pool branch is never taken, so the container is always a new one. It
    // gets the edition list set at this moment, which is null before m_fn_vSetMouseEditionList.
    if (m_bEditionMode)
        poContainer->m_fn_vSetDebugData(Gui_fnNewDebugData(poContainer, m_poMouseEditionList));
    poContainer->m_fn_vSetInterface(_poInterface);
    return poContainer;
}

bool Gui_CManager::m_fn_bOwns(const Gui_CComponent* _poComponent) const
{
    return std::any_of(m_apoComponents.begin(), m_apoComponents.end(),
                       [&](const std::unique_ptr<Gui_CComponent>& _roOwned) { return _roOwned.get() == _poComponent; });
}

void Gui_CManager::m_fn_vDeleteComponent(Gui_CComponent* _poComponent)
{
    if (!VZ_CHECK(_poComponent != nullptr, "Gui : Bad Parameters"))
        return;
    // A second delete of a pooled component does nothing; pooled twice, it would be handed out to
    // two users.
    if (_poComponent->m_fn_bIsFreed())
        return;
    if (!VZ_CHECK(m_fn_bOwns(_poComponent), "Gui : not a component of the manager (m_fn_vDeleteComponent)"))
        return;
    // Out of its parent first, so that the parent's routing never reaches a pooled component.
    if (Gui_CComponent* poParent = _poComponent->m_fn_poGetParent(); poParent != nullptr && poParent->m_fn_bIsObject())
        static_cast<Gui_CObject*>(poParent)->m_fn_poUnmountComponent(_poComponent->m_fn_iGetId());
    else
        _poComponent->m_fn_iDetach();
    _poComponent->m_fn_iPostMessage(&m_fn_roGetNumberTemplate(Gui_eEvent_Destroy));
    m_fn_vRecycleComponent(_poComponent);
}

void Gui_CManager::m_fn_vRecycleComponent(Gui_CComponent* _poComponent)
{
    // Its Destroy handler may have deleted it already.
    if (_poComponent == nullptr || _poComponent->m_fn_bIsFreed())
        return;
    // A pooled component must keep nothing's input: it leaves the pop-ups, and it stops being
    // the root or the debug component.
    std::erase(m_apoPopUps, _poComponent);
    // Through the setter, so that the display record lets go of the draw record too.
    if (m_poObject == _poComponent)
        m_fn_vSetObject(nullptr);
    if (m_poDebugComponent == _poComponent)
        m_poDebugComponent = nullptr;
    _poComponent->m_fn_vReset();
    // From here on deleting, recycling and pop-up registration ignore the component, until a pool
    // hands it out and clears the mark.
    _poComponent->m_fn_vSetFreed(true);
    // The scripts' handles to it now name nothing, and never its next use.
    _poComponent->m_fn_vRenewHandle();
    VZ_ASSERT(_poComponent->m_fn_iGetNumValidInterfaces() == 0, "Bad component pool");
    VZ_ASSERT(_poComponent->m_fn_poGetPrimaryData() == nullptr, "Bad component pool");
    if (_poComponent->m_fn_bIsContainer())
        m_apoContainerPool.push_back(static_cast<Gui_CContainer*>(_poComponent));
    else
        m_apoObjectPool.push_back(static_cast<Gui_CObject*>(_poComponent));
}

std::unique_ptr<Gui_CComponent> Gui_CManager::m_fn_poRelease(Gui_CComponent* _poComponent)
{
    const auto itFound = std::find_if(m_apoComponents.begin(), m_apoComponents.end(),
                                      [&](const std::unique_ptr<Gui_CComponent>& _roOwned) {
                                          return _roOwned.get() == _poComponent;
                                      });
    if (itFound == m_apoComponents.end())
        return nullptr;
    // The owner is moved out before the erase, which would otherwise destroy the component here.
    std::unique_ptr<Gui_CComponent> poReleased = std::move(*itFound);
    m_apoComponents.erase(itFound);
    return poReleased;
}

void Gui_CManager::m_fn_vFreePools()
{
    for (Gui_CObject* poObject : m_apoObjectPool)
    {
        poObject->m_fn_iDetach();
        // The returned owner is dropped at once, which frees the component; the pool's pointer to
        // it dangles until the pools are cleared below.
        m_fn_poRelease(poObject);
        --m_iComponentCount;
    }
    for (Gui_CContainer* poContainer : m_apoContainerPool)
    {
        poContainer->m_fn_iDetach();
        m_fn_poRelease(poContainer);
        --m_iComponentCount;
    }
    m_apoObjectPool.clear();
    m_apoContainerPool.clear();
}

// ---- Pop-ups and messages ---------------------------------------------------------------------

void Gui_CManager::m_fn_vRegisterPopUp(Gui_CComponent* _poComponent)
{
    if (!VZ_CHECK(_poComponent != nullptr, "Gui : Bad Parameters"))
        return;
    // Registered twice, a pop-up would get every event twice.
    if (_poComponent->m_fn_bIsFreed() ||
        std::find(m_apoPopUps.begin(), m_apoPopUps.end(), _poComponent) != m_apoPopUps.end())
        return;
    // The input goes to the pop-ups from now on: a press begun beneath ends there, and its
    // release must not click what it began on later.
    if (m_apoPopUps.empty() && m_poObject != nullptr && m_poObject->m_fn_bIsObject())
        static_cast<Gui_CObject*>(m_poObject)->m_fn_vReleaseCapture();
    if (m_apoPopUps.size() == m_apoPopUps.capacity())
        m_apoPopUps.reserve(m_apoPopUps.capacity() + GUI_POPUP_STEP);
    m_apoPopUps.push_back(_poComponent);
}

void Gui_CManager::m_fn_vUnregisterPopups()
{
    // Only the registrations go: the components live on, and the next event reaches the root
    // again.
    m_apoPopUps.clear();
}

int Gui_CManager::m_fn_iDispatchEvent(Net_CMessage* _poMessage)
{
    if (!m_apoPopUps.empty())
    {
        // By index: a pop-up's handler may register or unregister pop-ups, or delete one.
        int iResult = 0;
        // The size is read again at each step, so a pop-up registered by a handler gets this same
        // message, and clearing the list ends the loop.
        for (std::size_t i = 0; i < m_apoPopUps.size(); ++i)
            iResult = m_apoPopUps[i]->m_fn_iPostMessage(_poMessage);
        // The root is not asked even when the pop-ups answer 0; that is what makes them modal.
        return iResult;
    }
    if (m_poObject == nullptr)
    {
        VZ_WARNING(m_poObject, "Gui : Can't send extern message !");
        return 0;
    }
    return m_poObject->m_fn_iPostMessage(_poMessage);
}

int Gui_CManager::m_fn_iSendExternMessage(Net_CMessage* _poMessage)
{
    if (!VZ_CHECK(_poMessage != nullptr, "Gui : Bad Parameters"))
        return 0;
    if (m_poObject == nullptr)
    {
        VZ_WARNING(m_poObject, "Gui : Can't send extern message !");
        return 0;
    }
    // Straight to the root, past any pop-ups, so a modal dialog does not hold back the game's own
    // messages.
    return m_poObject->m_fn_iPostMessage(_poMessage);
}

void Gui_CManager::m_fn_vSendDebugEvent(int _iEvent, Plat_SPoint _oTopLeft, Plat_SPoint _oBottomRight)
{
    const Gui_SEventInfo* poEvent = Gui_fnGetEventInfo(_iEvent);
    // Without a debug component nothing is reported, even for an unknown event, because the first
    // test ends the condition.
    if (m_poDebugComponent == nullptr || !VZ_CHECK(poEvent != nullptr, "Gui : Bad Parameters"))
        return;
    // GUI pixels to the 1024 x 768 design screen; a screen of no size is taken as that screen.
    const float fWidth = m_oScreenRect.m_fRight - m_oScreenRect.m_fLeft;
    const float fHeight = m_oScreenRect.m_fBottom - m_oScreenRect.m_fTop;
    const auto fnDesignX = [&](int _iX) {
        // On a screen 1280 wide, pixel 640 gives 640 * 1024 / 1280 = 512, and 641 gives 512.8, cut
        // to 512.
        return Net_fnTruncateToI32(fWidth > 0.0f ? static_cast<float>(_iX) * 1024.0f / fWidth : static_cast<float>(_iX));
    };
    const auto fnDesignY = [&](int _iY) {
        return Net_fnTruncateToI32(fHeight > 0.0f ? static_cast<float>(_iY) * 768.0f / fHeight : static_cast<float>(_iY));
    };
    // The template is shared between calls; all five values are overwritten, so nothing of the
    // previous event remains.
    Net_CMessage& roDebug = m_fn_roGetNameTemplate(Gui_eEvent_Debug);
    roDebug.m_fn_poGetArg(1)->Set_szValue(poEvent->m_szName);
    roDebug.m_fn_poGetArg(2)->Set_i32Value(fnDesignX(_oTopLeft.m_iX));
    roDebug.m_fn_poGetArg(3)->Set_i32Value(fnDesignY(_oTopLeft.m_iY));
    roDebug.m_fn_poGetArg(4)->Set_i32Value(fnDesignX(_oBottomRight.m_iX));
    roDebug.m_fn_poGetArg(5)->Set_i32Value(fnDesignY(_oBottomRight.m_iY));
    m_poDebugComponent->m_fn_iPostMessage(&roDebug);
}
