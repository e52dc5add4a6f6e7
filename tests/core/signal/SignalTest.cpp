// Signals, slots and delegates: firing order, combiners, connections kept on both sides, and
// peers that disconnect or connect while a signal fires.
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tdIntSignal = Reg_CEvent<int(int)>;
using tdIntSlot = Reg_CSlot<int(int)>;

// A listener with one slot; what it does when called is set by the test.
class SListener
{
public:
    // The slot's delegate holds the address of this object, so a listener must not be copied or
    // moved once it is made.
    SListener(std::string _strName, std::vector<std::string>* _poCalls, int _iAnswer)
        : m_strName(std::move(_strName)), m_poCalls(_poCalls), m_iAnswer(_iAnswer)
    {
        m_oSlot.m_fn_vSetDelegate(this, &SListener::m_fn_iOnFire);
    }

    // The call is recorded before the hook runs, so the order stays right when the hook fires the
    // signal again. The answer is read after the hook, which therefore must not destroy its own
    // listener.
    int m_fn_iOnFire(int _iValue)
    {
        m_poCalls->push_back(m_strName);
        m_iLastValue = _iValue;
        if (m_fnDuringCall)
            m_fnDuringCall();
        return m_iAnswer;
    }

    tdIntSlot m_oSlot;
    std::string m_strName;
    std::vector<std::string>* m_poCalls;
    int m_iAnswer;
    int m_iLastValue = 0;
    std::function<void()> m_fnDuringCall;
};

class SignalTest : public ::testing::Test
{
protected:
    // Connects a new listener at the back of the given signal, or of the fixture's own when none
    // is given. The returned reference stays valid while more are added, because the vector holds
    // pointers and the listeners themselves do not move.
    SListener& m_fn_roAdd(const std::string& _strName, int _iAnswer, tdIntSignal* _poSignal = nullptr)
    {
        m_oListeners.push_back(std::make_unique<SListener>(_strName, &m_oCalls, _iAnswer));
        Reg_fnConnect(_poSignal ? _poSignal : &m_oSignal, &m_oListeners.back()->m_oSlot);
        return *m_oListeners.back();
    }

    std::vector<std::string> m_oCalls;
    tdIntSignal m_oSignal;
    std::vector<std::unique_ptr<SListener>> m_oListeners;
};

using tdNames = std::vector<std::string>;

} // namespace

TEST(Signal, WithoutPeersASignalAnswersItsEmptyResult)
{
    Reg_CEvent<int()> oInt;
    Reg_CEvent<float(int, float)> oFloat;
    Reg_CEvent<const char*(const char*)> oText;
    EXPECT_EQ(RegFire0(&oInt), 0);
    EXPECT_EQ(RegFire2(&oFloat, 1, 2.5f), 0.0f);
    EXPECT_EQ(RegFire1(&oText, "any"), nullptr);
    // The second argument is the value the fold starts from, so it is also the answer when no slot
    // changes it.
    Reg_CEvent<int()> oStartingAtSeven(&Reg_fnCombineLast<int>, 7);
    EXPECT_EQ(RegFire0(&oStartingAtSeven), 7);
}

TEST_F(SignalTest, CombinersFoldTheAnswersInConnectionOrder)
{
    struct SCase
    {
        const char* m_szName;
        tdIntSignal::tdfnCombiner m_pfnCombiner;
        std::vector<int> m_oAnswers;
        int m_iResult;
        // The listeners expected to be called, which shows where a combiner ended the firing.
        tdNames m_oCalls;
    };
    // In the second case listener 0 answers 0 and the firing goes on; listener 1 answers 5, which
    // ends it, so listener 2 with its 7 is not called.
    const SCase aoCases[] = {
        {"last", &Reg_fnCombineLast<int>, {1, 2, 3}, 3, {"0", "1", "2"}},
        {"until non-zero", &Reg_fnCombineUntilNonZero<int>, {0, 5, 7}, 5, {"0", "1"}},
        {"until non-zero, none", &Reg_fnCombineUntilNonZero<int>, {0, 0, 0}, 0, {"0", "1", "2"}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        // This signal dies at the end of each round, while its listeners live until the next round
        // clears them. The slots must therefore outlive their signal without harm.
        tdIntSignal oSignal(roCase.m_pfnCombiner);
        m_oCalls.clear();
        m_oListeners.clear();
        for (std::size_t i = 0; i < roCase.m_oAnswers.size(); ++i)
            m_fn_roAdd(std::to_string(i), roCase.m_oAnswers[i], &oSignal);
        EXPECT_EQ(RegFire1(&oSignal, 9), roCase.m_iResult);
        EXPECT_EQ(m_oCalls, roCase.m_oCalls);
    }
}

TEST(Signal, FloatSignalsKeepTheLastFloatAnswer)
{
    struct SAnswer
    {
        float m_fValue;
        float m_fn_fAnswer(float _fScale, int _iCount) const { return m_fValue * _fScale + static_cast<float>(_iCount); }
    };
    Reg_CEvent<float(float, int)> oSignal(Reg_fnCombineLastFloat);
    SAnswer oFirst{1.0f};
    SAnswer oSecond{2.0f};
    Reg_CSlot<float(float, int)> oFirstSlot;
    Reg_CSlot<float(float, int)> oSecondSlot;
    oFirstSlot.m_fn_vSetDelegate(&oFirst, &SAnswer::m_fn_fAnswer);
    oSecondSlot.m_fn_vSetDelegate(&oSecond, &SAnswer::m_fn_fAnswer);
    Reg_fnConnect(&oSignal, &oFirstSlot);
    Reg_fnConnect(&oSignal, &oSecondSlot);
    // The first slot answers 1 * 0.5 + 3 = 3.5 and the second 2 * 0.5 + 3 = 4. The last one wins;
    // a sum would be 7.5.
    EXPECT_FLOAT_EQ(RegFire2(&oSignal, 0.5f, 3), 4.0f);
}

TEST_F(SignalTest, ASlotThatDisconnectsItselfLetsTheOthersRunAndIsNotCalledAgain)
{
    m_fn_roAdd("a", 1);
    SListener& roLeaving = m_fn_roAdd("b", 2);
    m_fn_roAdd("c", 3);
    // The link is removed while the signal is stepping through its peers and stands on this very
    // one. The step to c must not depend on it.
    roLeaving.m_fnDuringCall = [&] { m_oSignal.m_fn_vDisconnect(&roLeaving.m_oSlot); };
    EXPECT_EQ(RegFire1(&m_oSignal, 0), 3);
    EXPECT_EQ(m_oCalls, (tdNames{"a", "b", "c"}));

    m_oCalls.clear();
    EXPECT_EQ(RegFire1(&m_oSignal, 0), 3);
    EXPECT_EQ(m_oCalls, (tdNames{"a", "c"}));
}

TEST_F(SignalTest, ASlotDestroyedDuringItsOwnCallLetsTheFiringGoOn)
{
    struct SSelfDestroying
    {
        SSelfDestroying() { m_oSlot.m_fn_vSetDelegate(this, &SSelfDestroying::m_fn_iOnFire); }
        int m_fn_iOnFire(int)
        {
            // The slot goes with the object, so after this call the firing may not touch the peer
            // it has just called. The answer below is a constant because no member can be read any
            // more.
            delete this;
            return 5;
        }
        tdIntSlot m_oSlot;
    };
    m_fn_roAdd("a", 1);
    // Nothing else owns this object: it deletes itself when the signal is fired.
    Reg_fnConnect(&m_oSignal, &(new SSelfDestroying)->m_oSlot);
    m_fn_roAdd("c", 3);
    EXPECT_EQ(RegFire1(&m_oSignal, 0), 3);
    EXPECT_EQ(m_oCalls, (tdNames{"a", "c"}));
    // Only a and c are left, so the destroyed slot took its own link out of the signal.
    EXPECT_EQ(m_oSignal.m_fn_iGetNumPeers(), 2);
}

TEST_F(SignalTest, ASlotThatDisconnectsTheNextOneStopsItInThisFiring)
{
    SListener& roFirst = m_fn_roAdd("a", 1);
    SListener& roSecond = m_fn_roAdd("b", 2);
    m_fn_roAdd("c", 3);
    // b is the next peer in line when a removes it, here from the slot's side. The firing must
    // move on to c instead of following the link it would have taken.
    roFirst.m_fnDuringCall = [&] { roSecond.m_oSlot.m_fn_vDisconnectAll(); };
    EXPECT_EQ(RegFire1(&m_oSignal, 0), 3);
    EXPECT_EQ(m_oCalls, (tdNames{"a", "c"}));
    EXPECT_EQ(roSecond.m_oSlot.m_fn_iGetNumPeers(), 0);
}

TEST_F(SignalTest, PeersConnectedDuringAFiringAreReachedOnlyFromTheBack)
{
    SListener& roFirst = m_fn_roAdd("a", 1);
    m_fn_roAdd("b", 2);
    SListener oBack("back", &m_oCalls, 10);
    SListener oFront("front", &m_oCalls, 20);
    bool bLinked = false;
    roFirst.m_fnDuringCall = [&] {
        // The hook runs again in the second firing, where the two peers are already linked.
        if (bLinked)
            return;
        bLinked = true;
        // True links at the back and false at the front. The firing stands on a, so the back is
        // still ahead of it and is reached, while the front is already behind it and has to wait
        // for the next firing.
        m_oSignal.m_fn_vLinkBoth(&oBack.m_oSlot, true);
        m_oSignal.m_fn_vLinkBoth(&oFront.m_oSlot, false);
    };
    // The last answer comes from the newly linked back, so the result is 10 and not b's 2.
    EXPECT_EQ(RegFire1(&m_oSignal, 0), 10);
    EXPECT_EQ(m_oCalls, (tdNames{"a", "b", "back"}));
    m_oCalls.clear();
    RegFire1(&m_oSignal, 0);
    EXPECT_EQ(m_oCalls, (tdNames{"front", "a", "b", "back"}));
}

TEST_F(SignalTest, ANestedFiringOfTheSameSignalEndsTheOuterOneAfterTheSlotThatFiredIt)
{
    m_fn_roAdd("a", 1);
    SListener& roNesting = m_fn_roAdd("b", 2);
    m_fn_roAdd("c", 3);
    int iNestedResult = -1;
    bool bNested = false;
    roNesting.m_fnDuringCall = [&] {
        if (bNested)
            return;
        // Set before firing, because the nested firing calls b and so this hook again; without the
        // flag it would never end.
        bNested = true;
        iNestedResult = RegFire1(&m_oSignal, 5);
    };
    // The nested firing runs every slot and leaves the shared cursor at the end, so the
    // outer firing stops after b and answers b's value.
    EXPECT_EQ(RegFire1(&m_oSignal, 4), 2);
    EXPECT_EQ(iNestedResult, 3);
    // The first a and b belong to the outer firing, the other three to the nested one. c appears
    // once, as the outer firing never gets to it.
    EXPECT_EQ(m_oCalls, (tdNames{"a", "b", "a", "b", "c"}));
}

TEST_F(SignalTest, LinkingTwiceLeavesOneLink)
{
    SListener& roListener = m_fn_roAdd("a", 1);
    // The same pair is linked again from the signal, from the slot and with either placement. Both
    // sides must still count one peer, or the slot would be called twice in a firing.
    Reg_fnConnect(&m_oSignal, &roListener.m_oSlot);
    m_oSignal.m_fn_vLinkBoth(&roListener.m_oSlot, false);
    roListener.m_oSlot.m_fn_vLinkBoth(&m_oSignal, true);
    EXPECT_EQ(m_oSignal.m_fn_iGetNumPeers(), 1);
    EXPECT_EQ(roListener.m_oSlot.m_fn_iGetNumPeers(), 1);
    RegFire1(&m_oSignal, 0);
    EXPECT_EQ(m_oCalls, (tdNames{"a"}));

    // Linking oneself does nothing.
    m_oSignal.m_fn_vLinkBoth(&m_oSignal, true);
    EXPECT_EQ(m_oSignal.m_fn_iGetNumPeers(), 1);
}

TEST_F(SignalTest, RebindingASlotPlacesItAtTheBackOrFrontOnce)
{
    m_fn_roAdd("a", 1);
    SListener oFront("front", &m_oCalls, 2);
    SListener oBack("back", &m_oCalls, 3);
    // Rebinding works from the slot's side and places it as linking does: false puts it before a,
    // true puts it after.
    oFront.m_oSlot.m_fn_vRebind(&m_oSignal, false);
    oBack.m_oSlot.m_fn_vRebind(&m_oSignal, true);
    // A second rebind neither duplicates the link nor moves it.
    oFront.m_oSlot.m_fn_vRebind(&m_oSignal, true);
    EXPECT_EQ(m_oSignal.m_fn_iGetNumPeers(), 3);
    // Had the second rebind moved the front slot to the back, it would be called last and the
    // answer would be 2, not 3.
    EXPECT_EQ(RegFire1(&m_oSignal, 0), 3);
    EXPECT_EQ(m_oCalls, (tdNames{"front", "a", "back"}));

    oFront.m_oSlot.m_fn_vDisconnectAll();
    m_oCalls.clear();
    RegFire1(&m_oSignal, 0);
    EXPECT_EQ(m_oCalls, (tdNames{"a", "back"}));
}

TEST_F(SignalTest, DestroyingASlotDisconnectsItFromEverySignal)
{
    tdIntSignal oOther;
    SListener& roListener = m_fn_roAdd("a", 1);
    m_fn_roAdd("b", 2);
    Reg_fnConnect(&oOther, &roListener.m_oSlot);
    ASSERT_EQ(roListener.m_oSlot.m_fn_iGetNumPeers(), 2);
    // Destroys the listener, so roListener must not be used after this line. Its slot has to take
    // itself out of both signals, which would otherwise call a dead object.
    m_oListeners.erase(m_oListeners.begin());
    EXPECT_EQ(m_oSignal.m_fn_iGetNumPeers(), 1);
    EXPECT_EQ(oOther.m_fn_iGetNumPeers(), 0);
    EXPECT_EQ(RegFire1(&m_oSignal, 0), 2);
    // With its only peer gone, the signal answers its empty result again.
    EXPECT_EQ(RegFire1(&oOther, 0), 0);
}

TEST_F(SignalTest, DestroyingASignalDisconnectsItFromEverySlot)
{
    SListener oListener("a", &m_oCalls, 1);
    {
        // The signals die first here, the reverse of the test above. The slot must forget them, or
        // its own destruction would reach for signals that no longer exist.
        tdIntSignal oFirst;
        tdIntSignal oSecond;
        Reg_fnConnect(&oFirst, &oListener.m_oSlot);
        Reg_fnConnect(&oSecond, &oListener.m_oSlot);
        EXPECT_EQ(oListener.m_oSlot.m_fn_iGetNumPeers(), 2);
    }
    EXPECT_EQ(oListener.m_oSlot.m_fn_iGetNumPeers(), 0);
}

TEST_F(SignalTest, ASignalConnectedToAnotherForwardsItsFiringOneWay)
{
    auto poRelay = std::make_unique<tdIntSignal>();
    SListener& roDirect = m_fn_roAdd("direct", 1);
    SListener& roRelayed = m_fn_roAdd("relayed", 2, poRelay.get());
    // A signal can itself be a peer: firing the first one calls direct, then the relay, which
    // fires its own peers and hands their answer back as its own.
    Reg_fnConnect(&m_oSignal, poRelay.get());
    // Linking the other way round keeps the first direction instead of making a circle.
    poRelay->m_fn_vLinkBoth(&m_oSignal, true);
    // The relay comes last, so its answer 2 is the result. If the second link had been added the
    // other way, each signal would keep firing the other.
    EXPECT_EQ(RegFire1(&m_oSignal, 8), 2);
    EXPECT_EQ(m_oCalls, (tdNames{"direct", "relayed"}));
    EXPECT_EQ(roDirect.m_iLastValue, 8);
    EXPECT_EQ(roRelayed.m_iLastValue, 8);

    m_oCalls.clear();
    // Firing the relay reaches only its own peers; nothing travels back up to the signal it is
    // connected to.
    EXPECT_EQ(RegFire1(poRelay.get(), 9), 2);
    EXPECT_EQ(m_oCalls, (tdNames{"relayed"}));

    // Destroying the relay removes it from the first signal. The relayed listener still exists but
    // is no longer reached, so the answer is direct's 1.
    poRelay.reset();
    m_oCalls.clear();
    EXPECT_EQ(RegFire1(&m_oSignal, 8), 1);
    EXPECT_EQ(m_oCalls, (tdNames{"direct"}));
}

TEST(Signal, FiveArgumentsOfEveryKindReachTheSlot)
{
    struct SRecord
    {
        int m_aiValues[7];
    };
    // Seven ints of four bytes each: the first argument is a whole block passed by value, not a
    // single number.
    static_assert(sizeof(SRecord) == 28);
    struct SReceiver
    {
        int m_fn_iReceive(SRecord _oRecord, int _iCount, float _fFrom, float _fTo, const char* _szText)
        {
            // Reads the last element, so a record that was only partly passed on would show.
            // std::to_string writes floats with six decimals, hence 0.250000 in the expected text.
            m_strSeen = std::to_string(_oRecord.m_aiValues[6]) + " " + std::to_string(_iCount) + " " +
                        std::to_string(_fFrom) + " " + std::to_string(_fTo) + " " + _szText;
            _oRecord.m_aiValues[6] = 0; // a copy: the caller's record stays as it was
            return 1;
        }
        std::string m_strSeen;
    };
    Reg_CEvent<int(SRecord, int, float, float, const char*)> oSignal;
    Reg_CSlot<int(SRecord, int, float, float, const char*)> oSlot;
    SReceiver oReceiver;
    oSlot.m_fn_vSetDelegate(&oReceiver, &SReceiver::m_fn_iReceive);
    Reg_fnConnect(&oSignal, &oSlot);
    const SRecord oRecord{{1, 2, 3, 4, 5, 6, 7}};
    EXPECT_EQ(RegFire5(&oSignal, oRecord, 3, 0.25f, 0.5f, "stage"), 1);
    EXPECT_EQ(oReceiver.m_strSeen, "7 3 0.250000 0.500000 stage");
    EXPECT_EQ(oRecord.m_aiValues[6], 7);
}

// The named fire and bind operations exist only on signals and delegates of their shape.
template <typename TSignal>
concept CanFire1Float = requires(TSignal _oSignal) { _oSignal.m_fn_iFire1Float(1.0f); };
template <typename TSignal>
concept CanFire2 = requires(TSignal _oSignal) { _oSignal.m_fn_iFire2(1, 2); };
// Checked at compile time. The call passes 1.0f, which would also convert to int, so the second
// line holds only because the operation itself requires a float argument; the third shows that the
// result must be int as well.
static_assert(CanFire1Float<Reg_CEvent<int(float)>>);
static_assert(!CanFire1Float<Reg_CEvent<int(int)>>);
static_assert(!CanFire1Float<Reg_CEvent<float(float)>>);
// The same for two arguments: a float result or a third argument takes the operation away.
static_assert(CanFire2<Reg_CEvent<int(int, int)>>);
static_assert(!CanFire2<Reg_CEvent<float(int, int)>>);
static_assert(!CanFire2<Reg_CEvent<int(int, int, int)>>);

TEST(Signal, TheNamedFireOperationsCallThePeersWithTheirArguments)
{
    struct SReceiver
    {
        int m_fn_iProgress(int _iStep, int _iCount, float _fFrom, float _fTo, const char* _szText)
        {
            m_strSeen = std::to_string(_iStep) + "/" + std::to_string(_iCount) + " " + std::to_string(_fFrom) + " " +
                        std::to_string(_fTo) + " " + _szText;
            return _iStep;
        }
        float m_fn_fScale(float _fValue, int _iTimes) { return _fValue * static_cast<float>(_iTimes); }
        std::string m_strSeen;
    };
    SReceiver oReceiver;
    Reg_CEvent<int(int, int, float, float, const char*)> oProgress;
    Reg_CSlot<int(int, int, float, float, const char*)> oProgressSlot;
    oProgressSlot.m_fn_vSetDelegate(&oReceiver, &SReceiver::m_fn_iProgress);
    Reg_fnConnect(&oProgress, &oProgressSlot);
    {
        // The lock is held by the caller around the firing, which works because the signal's mutex
        // is recursive.
        CMutexLock oLock(oProgress.m_fn_poGetMutex());
        EXPECT_EQ(oProgress.m_fn_iFire5IntIntFloatFloatString(4, 13, 0.0f, 1.0f, "creating roads"), 4);
    }
    EXPECT_EQ(oReceiver.m_strSeen, "4/13 0.000000 1.000000 creating roads");

    Reg_CEvent<float(float, int)> oScale;
    Reg_CSlot<float(float, int)> oScaleSlot;
    oScaleSlot.m_fn_vSetDelegate(&oReceiver, &SReceiver::m_fn_fScale);
    Reg_fnConnect(&oScale, &oScaleSlot);
    // 1.5 * 3 = 4.5, and 2 * 2 = 4 below. The factors and products have exact binary forms, so
    // they can be compared exactly. The operation named after its argument types and the one named
    // only after their number call the same slot.
    EXPECT_EQ(oScale.m_fn_fFire2FloatInt(1.5f, 3), 4.5f);
    EXPECT_EQ(oScale.m_fn_fFire2(2.0f, 2), 4.0f);

    Reg_CDelegate<float(float, int)> oDelegate;
    oDelegate.m_fn_vBind2(&oReceiver, &SReceiver::m_fn_fScale);
    EXPECT_EQ(oDelegate.m_fn_rInvoke(0.5f, 4), 2.0f);
}

TEST(Signal, AQuerySignalAnswersWithATypedObject)
{
    struct SDatabase
    {
        int m_iRows = 12;
    };
    struct SOwner
    {
        SDatabase* m_fn_poGetDatabase() { return &m_oDatabase; }
        SDatabase m_oDatabase;
        Reg_CSlot<SDatabase*()> m_oSlot;
    };
    Reg_CEvent<SDatabase*()> oGetDatabase;
    EXPECT_EQ(RegFire0(&oGetDatabase), nullptr);
    {
        SOwner oOwner;
        oOwner.m_oSlot.m_fn_vSetDelegate(&oOwner, &SOwner::m_fn_poGetDatabase);
        Reg_fnConnect(&oGetDatabase, &oOwner.m_oSlot);
        // Has to hold before the next line, which reads through the answered pointer.
        ASSERT_EQ(RegFire0(&oGetDatabase), &oOwner.m_oDatabase);
        EXPECT_EQ(RegFire0(&oGetDatabase)->m_iRows, 12);
    }
    EXPECT_EQ(RegFire0(&oGetDatabase), nullptr);
}

TEST(Signal, DelegatesBindMembersOfBaseClassesAndConstMembers)
{
    struct SBase
    {
        int m_iBase = 10;
        int m_fn_iFromBase(int _iValue) { return m_iBase + _iValue; }
    };
    struct SPadding
    {
        int m_aiFill[5] = {};
    };
    // SPadding comes first, so the SBase part does not start where the object starts. Binding must
    // shift the object pointer to that part: unshifted, m_iBase would be read from the zeros of
    // the padding and the first answer would be 5, not 10 + 5 = 15.
    struct SDerived : SPadding, SBase
    {
        int m_fn_iConst(int _iValue) const { return m_iBase * _iValue; }
    };
    SDerived oDerived;
    Reg_CDelegate<int(int)> oDelegate;
    EXPECT_FALSE(oDelegate.m_fn_bIsBound());
    oDelegate.m_fn_vBind(&oDerived, &SBase::m_fn_iFromBase);
    EXPECT_EQ(oDelegate.m_fn_rInvoke(5), 15);
    // Binding again replaces the earlier target, and a const member is accepted: 10 * 3 = 30.
    oDelegate.m_fn_vBind(&oDerived, &SDerived::m_fn_iConst);
    EXPECT_EQ(oDelegate.m_fn_rInvoke(3), 30);
}

TEST(Signal, NullSignalsAndSlotsAreReportedAndChangeNothing)
{
    LogCapture oLog;
    tdIntSignal oSignal;
    Reg_fnConnect(&oSignal, nullptr);
    EXPECT_EQ(oSignal.m_fn_iGetNumPeers(), 0);
    // The cast gives the null pointer a signal type, from which the result type follows; the
    // answer is that type's empty value.
    EXPECT_EQ(RegFire1(static_cast<tdIntSignal*>(nullptr), 1), 0);
    oSignal.m_fn_vLinkBoth(nullptr, true);
    EXPECT_EQ(oSignal.m_fn_iGetNumPeers(), 0);

    // A slot whose delegate was never bound answers 0 and lets the firing go on.
    tdIntSlot oUnbound;
    Reg_fnConnect(&oSignal, &oUnbound);
    EXPECT_EQ(RegFire1(&oSignal, 1), 0);
    for (const char* szReport : {"Reg : connecting a null signal or slot", "Reg : firing a null signal",
                                 "Reg : linking a null peer", "Reg : calling a delegate bound to nothing"})
        EXPECT_TRUE(oLog.m_fn_bContains(szReport)) << szReport;

    // Disconnecting what is not connected does nothing.
    tdIntSlot oStranger;
    oSignal.m_fn_vDisconnect(&oStranger);
    // The one peer is oUnbound: a slot with no delegate still counts as connected.
    EXPECT_EQ(oSignal.m_fn_iGetNumPeers(), 1);
}

TEST(Signal, TheLockIsRecursiveAndHeldForTheWholeFiring)
{
    struct SLocker
    {
        int m_fn_iLockAgain()
        {
            // Runs inside the firing, on the thread that already holds this mutex. With a lock
            // that is not recursive the test would hang here instead of failing.
            CMutexLock oLock(m_poSignal->m_fn_poGetMutex());
            return 4;
        }
        Reg_CEvent<int()>* m_poSignal;
    };
    Reg_CEvent<int()> oSignal;
    SLocker oLocker{&oSignal};
    Reg_CSlot<int()> oSlot;
    oSlot.m_fn_vSetDelegate(&oLocker, &SLocker::m_fn_iLockAgain);
    Reg_fnConnect(&oSignal, &oSlot);
    EXPECT_EQ(RegFire0(&oSignal), 4);
}
