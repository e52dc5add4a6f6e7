// The global signals of the game's rules: every one answers its empty result until something
// answers it, the last answer connected counts, an answer goes with its owner, roster answers
// are copies, and firing with objects allocates nothing.
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "database/DatabaseData.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"
#include "manager/base/SolvedOffer.h"
#include "support/AllocationCount.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <type_traits>

namespace {

// The signal's result type picks the overload, so a catalogue signal whose result converts to none
// of these three types needs an overload of its own before the catalogue check compiles.
bool fnIsEmpty(int _iValue) { return _iValue == 0; }
bool fnIsEmpty(float _fValue) { return _fValue == 0.0f; }
// Only the rider count decides; whatever the array still holds is ignored.
bool fnIsEmpty(const GM2_CRoster& _roRoster) { return _roRoster.m_fn_iGetNumCyclists() == 0; }

// Fires the signal with empty arguments (out-values are locals).
template <typename TResult, typename... TArgs>
bool fnAnswersEmpty(Reg_CEvent<TResult(TArgs...)>* _poSignal)
{
    // Stripping const and references makes the tuple own plain values, and the braces set them to
    // zero or null, so no signal is fired with an indeterminate argument.
    std::tuple<std::remove_cvref_t<TArgs>...> oArguments{};
    // The tuple's elements are handed on as named variables, which lets a signal taking int& or
    // float& bind to them; temporaries would not compile there.
    return std::apply([&](auto&... _rArguments) { return fnIsEmpty(Reg_fnFire(_poSignal, _rArguments...)); },
                      oArguments);
}

// An answer of SpareSignal that says who it is.
struct SSpareAnswer
{
    // The slot keeps a pointer to this object, so an instance has to stay where it was built: a
    // copy's slot could still call the first one.
    explicit SSpareAnswer(int _iValue) : m_iValue(_iValue)
    {
        m_oSlot.m_fn_vSetDelegate(this, &SSpareAnswer::m_fn_iAnswer);
        Reg_fnConnect(SpareSignal(), &m_oSlot);
    }
    int m_fn_iAnswer() { return m_iValue; }
    int m_iValue;
    // Destroying this member is what takes the answer off the signal; the struct needs no
    // destructor for it.
    Reg_CSlot<int()> m_oSlot;
};

} // namespace

TEST(ManagerSignals, TheCatalogueHoldsOneHundredAndTwentySixSignalsOfDistinctNames)
{
    // A set keeps one copy of a repeated name, so a duplicate entry lowers the size just as a
    // missing one does. Adding a signal to the catalogue means raising the expected count.
    std::set<std::string> oNames;
#define COLLECT_NAME(name, ...) oNames.insert(#name);
    REG_MANAGER_EVENTS(COLLECT_NAME)
#undef COLLECT_NAME
    EXPECT_EQ(oNames.size(), 126u);
}

TEST(ManagerSignals, EverySignalAnswersItsEmptyResultUntilSomethingAnswersIt)
{
// This holds only while no answer is connected. The other tests keep their slots in local objects,
// so nothing they connect outlasts them, whatever order the tests run in.
#define CHECK_EMPTY_ANSWER(name, ...) EXPECT_TRUE(fnAnswersEmpty(name())) << #name;
    REG_MANAGER_EVENTS(CHECK_EMPTY_ANSWER)
#undef CHECK_EMPTY_ANSWER
}

TEST(ManagerSignals, TheLastAnswerConnectedCountsAndAnAnswerGoesWithItsOwner)
{
    EXPECT_EQ(RegFire0(SpareSignal()), 0);
    SSpareAnswer oFirst(7);
    EXPECT_EQ(RegFire0(SpareSignal()), 7);
    {
        // Both answers are connected inside this block, and the newer one gives 9 while the older
        // stays on the signal as the second peer.
        SSpareAnswer oLater(9);
        EXPECT_EQ(RegFire0(SpareSignal()), 9);
        EXPECT_EQ(SpareSignal()->m_fn_iGetNumPeers(), 2);
    }
    EXPECT_EQ(SpareSignal()->m_fn_iGetNumPeers(), 1);
    // The earlier answer takes over again without being reconnected.
    EXPECT_EQ(RegFire0(SpareSignal()), 7);
}

TEST(ManagerSignals, ARosterAnswerIsACopyOfTheAnswersRoster)
{
    struct SRosterStore
    {
        GM2_CRoster m_fn_oGetRoster(int _iRace, int _iTeam)
        {
            // Each call overwrites the same stored roster: race 3 with team 4 writes 304, then
            // race 5 with team 6 writes 506 over it.
            m_oShared.m_aiCyclists[0] = _iRace * 100 + _iTeam;
            m_oShared.m_iNumCyclists = 1;
            return m_oShared;
        }
        GM2_CRoster m_oShared;
        Reg_CSlot<GM2_CRoster(int, int)> m_oSlot;
    } oStore;
    oStore.m_oSlot.m_fn_vSetDelegate(&oStore, &SRosterStore::m_fn_oGetRoster);
    Reg_fnConnect(GetRoster(), &oStore.m_oSlot);

    const GM2_CRoster oFirst = RegFire2(GetRoster(), 3, 4);
    const GM2_CRoster oSecond = RegFire2(GetRoster(), 5, 6);
    // Had the first result shared the store's memory, it would read 506 here.
    EXPECT_EQ(oFirst.m_aiCyclists[0], 304);
    EXPECT_EQ(oSecond.m_aiCyclists[0], 506);
    // Emptying the store after both calls checks the count too: the first result must keep its one
    // rider.
    oStore.m_oShared.m_iNumCyclists = 0;
    EXPECT_EQ(oFirst.m_fn_iGetNumCyclists(), 1);
}

TEST(ManagerSignals, FiringWithObjectsAllocatesNothing)
{
    struct SAnswers
    {
        int m_fn_iSetRoster(int, int, const GM2_CRoster& _roRoster) { return m_iSeen = _roRoster.m_fn_iGetNumCyclists(); }
        GM2_CRoster m_fn_oGetRosterRow(int _iRow)
        {
            GM2_CRoster oRoster;
            oRoster.m_iNumCyclists = _iRow;
            return oRoster;
        }
        // The rider's key comes back only if the database pointer arrived unchanged; otherwise the
        // total is -1.
        float m_fn_fGetTotal(int _iCyclist, DBS_CDatabaseData* _poDatabase) { return _poDatabase == m_poDatabase ? _iCyclist : -1.0f; }
        int m_fn_iSolved(const SSolvedOffer& _roOffer) { return _roOffer.iCyclist; }
        // The three results are written through references, so the caller's own variables must
        // change for the later checks on 2, 4 and 1500 to pass.
        int m_fn_iWishes(int, int, int& _riLength, int& _riStatus, float& _rfSalary)
        {
            _riLength = 2;
            _riStatus = 4;
            _rfSalary = 1500.0f;
            return 1;
        }
        int m_fn_iText(int, const char* _szText) { return _szText[0]; }

        DBS_CDatabaseData* m_poDatabase = nullptr;
        int m_iSeen = 0;
        Reg_CSlot<int(int, int, const GM2_CRoster&)> m_oSetRoster;
        Reg_CSlot<GM2_CRoster(int)> m_oGetRosterRow;
        Reg_CSlot<float(int, DBS_CDatabaseData*)> m_oTotal;
        Reg_CSlot<int(const SSolvedOffer&)> m_oSolved;
        Reg_CSlot<int(int, int, int&, int&, float&)> m_oWishes;
        Reg_CSlot<int(int, const char*)> m_oText;
    } oAnswers;
    DBS_CDatabaseData oDatabase(nullptr);
    oAnswers.m_poDatabase = &oDatabase;
    // All delegates are set and all slots connected before the counter is read, so whatever
    // connecting costs stays out of the measurement.
    oAnswers.m_oSetRoster.m_fn_vSetDelegate(&oAnswers, &SAnswers::m_fn_iSetRoster);
    oAnswers.m_oGetRosterRow.m_fn_vSetDelegate(&oAnswers, &SAnswers::m_fn_oGetRosterRow);
    oAnswers.m_oTotal.m_fn_vSetDelegate(&oAnswers, &SAnswers::m_fn_fGetTotal);
    oAnswers.m_oSolved.m_fn_vSetDelegate(&oAnswers, &SAnswers::m_fn_iSolved);
    oAnswers.m_oWishes.m_fn_vSetDelegate(&oAnswers, &SAnswers::m_fn_iWishes);
    oAnswers.m_oText.m_fn_vSetDelegate(&oAnswers, &SAnswers::m_fn_iText);
    Reg_fnConnect(SetRoster(), &oAnswers.m_oSetRoster);
    Reg_fnConnect(GetRosterRow(), &oAnswers.m_oGetRosterRow);
    Reg_fnConnect(GetCyclistTotalCarac(), &oAnswers.m_oTotal);
    Reg_fnConnect(TransferOfferSolved(), &oAnswers.m_oSolved);
    Reg_fnConnect(TransferGetCyclistWishes(), &oAnswers.m_oWishes);
    Reg_fnConnect(SetNewsText(), &oAnswers.m_oText);

    GM2_CRoster oRoster;
    oRoster.m_iNumCyclists = 2;
    SSolvedOffer oOffer;
    oOffer.iCyclist = 12;
    int iLength = 0;
    int iStatus = 0;
    float fSalary = 0.0f;

    // From here to the second reading there is nothing but firing. Results go into locals and are
    // compared afterwards, because the test macros may allocate themselves.
    const long lBefore = g_lAllocations;
    const int iSetRoster = RegFire3(SetRoster(), 1, 2, oRoster);
    // A roster returned by value is measured as well, so copying one out of an answer must not
    // touch the heap either.
    const GM2_CRoster oRow = RegFire1(GetRosterRow(), 3);
    const float fTotal = RegFire2(GetCyclistTotalCarac(), 8, &oDatabase);
    const int iSolved = RegFire1(TransferOfferSolved(), oOffer);
    const int iWishes = RegFire5(TransferGetCyclistWishes(), 4, 5, iLength, iStatus, fSalary);
    const int iText = RegFire2(SetNewsText(), 1, "Z");
    const long lAllocations = g_lAllocations - lBefore;

    EXPECT_EQ(lAllocations, 0);
    EXPECT_EQ(iSetRoster, 2);
    EXPECT_EQ(oRow.m_fn_iGetNumCyclists(), 3);
    EXPECT_EQ(fTotal, 8.0f);
    EXPECT_EQ(iSolved, 12);
    EXPECT_EQ(iWishes, 1);
    EXPECT_EQ(iLength, 2);
    EXPECT_EQ(iStatus, 4);
    EXPECT_EQ(fSalary, 1500.0f);
    // The answer returns the text's first character as an int, which shows that the pointer came
    // through.
    EXPECT_EQ(iText, 'Z');
}
