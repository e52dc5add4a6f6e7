// Stage items: the id registries, grid snapping, listeners and type names.
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/RoadNetwork.h"
#include "stage/Waypoint.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Stage items are tested for how they take and release ids, snap to the grid, notify listeners and
// name their type. This listener writes its own number and the item it heard of into a list owned
// by the test, so several listeners on one list show who heard what and in which order. The id
// tests use either a registry of their own, where exact numbers can be expected, or the shared
// registries, where only the ids just handed out are looked up.
class CRecordingListener : public IMovableListener
{
public:
    CRecordingListener(std::vector<std::pair<int, IMovable*>>& _rvecHeard, int _iName) : m_rvecHeard(_rvecHeard), m_iName(_iName) {}
    void fnNotify(IMovable* _poItem) override { m_rvecHeard.emplace_back(m_iName, _poItem); }

private:
    // Held by reference, so the list must outlive the listener.
    std::vector<std::pair<int, IMovable*>>& m_rvecHeard;
    int m_iName;
};

} // namespace

// The next id follows the highest one ever registered: after 3 is released from 1, 2 and 3 the
// answer is still 4. Only when the registry is empty does the count start again at 1.
TEST(IDManager, IdsStartAtOneAndAreNotReusedWhileTheRegistryHoldsAny)
{
    CIDManager oRegistry;
    EXPECT_EQ(oRegistry.fnGetNextFreeID(), 1);
    for (int iID = 1; iID <= 3; ++iID)
        oRegistry.fnRegister(iID, nullptr);
    oRegistry.fnUnregister(3, nullptr);
    EXPECT_EQ(oRegistry.fnGetNextFreeID(), 4);
    oRegistry.fnUnregister(1, nullptr);
    oRegistry.fnUnregister(2, nullptr);
    EXPECT_EQ(oRegistry.fnGetNextFreeID(), 1);
}

// A lookup is not free of effects. Asking for 1000 enters it with a null item, so the next free id
// jumps from 6 to 1001.
TEST(IDManager, LookingUpAnUnknownIdRegistersAnEmptyEntry)
{
    CIDManager oRegistry;
    for (int iID = 1; iID <= 5; ++iID)
        oRegistry.fnRegister(iID, nullptr);
    EXPECT_EQ(oRegistry.fnGetItem(1000), nullptr);
    EXPECT_EQ(oRegistry.fnGetNextFreeID(), 1001);
    EXPECT_EQ(oRegistry.fnGetMap().count(1000), 1u);

    // A file may name the highest id there is; the registry then has none to give.
    CReports oReports;
    oRegistry.fnGetItem(std::numeric_limits<int>::max());
    // One more than the highest int would overflow, so 0, the value of an item without id, is
    // returned along with a report.
    EXPECT_EQ(oRegistry.fnGetNextFreeID(), 0);
    EXPECT_TRUE(oReports.m_fn_bRaised("no free ID left"));
}

TEST(IDManager, DestroyedItemsLeaveTheirRegistry)
{
    CIDManager& roRoadPoints = CIDManager_fnGetRegistry(CIDManager_eRoadPoints);
    CIDManager& roRiverPoints = CIDManager_fnGetRegistry(CIDManager_eRiverPoints);
    int iPointID = 0;
    int iRiverPointID = 0;
    {
        // The inner scope ends the life of the road point and the river, and the lookups after it
        // use only the saved ids.
        Scene_TPointer<CRoadPoint> poPoint = new CRoadPoint();
        poPoint->fnTakeNextFreeID();
        iPointID = poPoint->fnGetID();
        EXPECT_EQ(CRoadPoint::s_fn_poGetByID(iPointID), poPoint.get());

        CRiver oRiver;
        iRiverPointID = oRiver.fnFindOrAddPoint(0, true)->fnGetID();
        EXPECT_EQ(CRiverItem::s_fn_poGetByID(iRiverPointID), oRiver.fnGetPointItem(0));
    }
    EXPECT_EQ(roRoadPoints.fnGetMap().count(iPointID), 0u);
    EXPECT_EQ(roRiverPoints.fnGetMap().count(iRiverPointID), 0u);
}

TEST(IDManager, ADeletedRiverNetworkFreesEveryRiverAndPointId)
{
    // The ids are collected first, because the objects are gone after the reset: 2 river ids and 6
    // point ids.
    std::vector<int> vecRivers;
    std::vector<int> vecPoints;
    auto poNetwork = std::make_unique<CRiverNetwork>();
    for (int r = 0; r < 2; ++r)
    {
        CRiver* poRiver = poNetwork->fnNewRiver();
        vecRivers.push_back(poRiver->fnGetID());
        for (int p = 0; p < 3; ++p)
            vecPoints.push_back(poRiver->fnFindOrAddPoint(0, true)->fnGetID());
    }
    poNetwork.reset();
    for (const int iID : vecRivers)
        EXPECT_EQ(CIDManager_fnGetRegistry(CIDManager_eRivers).fnGetMap().count(iID), 0u) << iID;
    for (const int iID : vecPoints)
        EXPECT_EQ(CIDManager_fnGetRegistry(CIDManager_eRiverPoints).fnGetMap().count(iID), 0u) << iID;
}

TEST(IDManager, ANewIdReleasesTheOldOne)
{
    CWaypoint oWaypoint;
    oWaypoint.fnSetID(70001);
    oWaypoint.fnSetID(70002);
    const CIDManager& roRegistry = CIDManager_fnGetRegistry(CIDManager_eWaypoints);
    EXPECT_EQ(roRegistry.fnGetMap().count(70001), 0u);
    EXPECT_EQ(roRegistry.fnGetMap().at(70002), &oWaypoint);
    // A copy has no id of its own: destroying it leaves the source registered.
    {
        // Had the copy taken over 70002, its destructor would remove the entry of the source.
        const CWaypoint oCopy(oWaypoint);
        EXPECT_EQ(oCopy.fnGetID(), 0);
    }
    EXPECT_EQ(roRegistry.fnGetMap().at(70002), &oWaypoint);
}

// The grid step is 0.005 and values go to the nearest step: 2.0026 is 400.52 steps, becomes 401
// and gives 2.005. Negative values mirror this, and 0.0025, half a step, goes up to 0.005. The z
// value must come back untouched, hence the exact comparison.
TEST(Movable, RoundingSnapsXAndYToTheGrid)
{
    struct SCase
    {
        Scene_CPoint3 m_oIn;
        Scene_CPoint3 m_oOut;
    };
    const SCase aoCases[] = {
        {{1.0024f, 2.0026f, 3.3333f}, {1.0f, 2.005f, 3.3333f}},
        {{1.0024f, -2.0026f, 0.0f}, {1.0f, -2.005f, 0.0f}},
        {{-0.0024f, 0.0025f, -7.0f}, {0.0f, 0.005f, -7.0f}},
        {{1234.5678f, -98.7654f, 1.0f}, {1234.57f, -98.765f, 1.0f}},
    };
    for (const SCase& roCase : aoCases)
    {
        CWaypoint oItem;
        oItem.fnSetPosition(roCase.m_oIn);
        oItem.fnRoundPosition();
        EXPECT_FLOAT_EQ(oItem.fnGetPosition().x, roCase.m_oOut.x);
        EXPECT_FLOAT_EQ(oItem.fnGetPosition().y, roCase.m_oOut.y);
        EXPECT_EQ(oItem.fnGetPosition().z, roCase.m_oOut.z);
    }
}

// An item has three listener lists. List 1 hears of a new position, list 3 of an added child and
// list 2 of a removed one.
TEST(Movable, ListenersHearOnceEachInTheOrderTheyCame)
{
    std::vector<std::pair<int, IMovable*>> vecHeard;
    CRecordingListener oFirst(vecHeard, 1);
    CRecordingListener oSecond(vecHeard, 2);
    CRiver oRiver;
    oRiver.fnAddListener1(&oFirst);
    oRiver.fnAddListener1(&oSecond);
    oRiver.fnSetPosition({1.0f, 2.0f, 3.0f});
    ASSERT_EQ(vecHeard.size(), 2u);
    EXPECT_EQ(vecHeard[0], std::make_pair(1, static_cast<IMovable*>(&oRiver)));
    EXPECT_EQ(vecHeard[1], std::make_pair(2, static_cast<IMovable*>(&oRiver)));
    // A listener added twice hears twice.
    vecHeard.clear();
    oRiver.fnAddListener1(&oFirst);
    EXPECT_EQ(oRiver.fnGetListeners1().size(), 3u);
    oRiver.fnNotifyListeners1();
    EXPECT_EQ(vecHeard, (std::vector<std::pair<int, IMovable*>>{{1, &oRiver}, {2, &oRiver}, {1, &oRiver}}));

    // Removal and addition listeners hear of the child.
    vecHeard.clear();
    oRiver.fnAddListener3(&oFirst);
    oRiver.fnAddListener2(&oSecond);
    CRiverItem* poPoint = oRiver.fnFindOrAddPoint(0, true);
    oRiver.fnRemovePoint(poPoint->fnGetID());
    // The first listener stands twice in list 1, yet just two entries arrive, so adding and
    // removing points does not notify list 1.
    ASSERT_EQ(vecHeard.size(), 2u);
    EXPECT_EQ(vecHeard[0].first, 1);
    // Both calls name the same point. It has been removed by now, so the pointers are compared and
    // not followed.
    EXPECT_EQ(vecHeard[0].second, vecHeard[1].second);
    EXPECT_EQ(vecHeard[1].first, 2);
    // Snapping tells nobody.
    vecHeard.clear();
    oRiver.fnRoundPosition();
    EXPECT_TRUE(vecHeard.empty());
}

TEST(Movable, EachClassAnswersItsTypeName)
{
    CMountainRidge oRidge;
    CMountainRidgeTop* poTop = oRidge.fnNewPoint();
    // Each row allocates its own object, which the loop deletes through the base pointer.
    // CRiverNetwork has no type name of its own and answers "IMovable". The ridge and summit
    // handed to the last two constructors are declared earlier and so outlive those rows.
    const std::pair<const IMovable*, const char*> aoCases[] = {
        {new IMovable(), "IMovable"},
        {new CWaypoint(), "CWaypoint"},
        {new CRoadPoint(), "CRoadPoint"},
        {new CRoad(), "CRoad"},
        {new CRoadNetwork(), "CRoadNetwork"},
        {new CRiverNetwork(), "IMovable"},
        {new CRiver(), "CRiver"},
        {new CRiverItem(), "CRiverItem"},
        {new CMountainRidgeNetwork(), "CMountainRidgeNetwork"},
        {new CMountainRidge(), "CMountainRidge"},
        {new CMountainRidgeTop(&oRidge), "CMountainRidgeTop"},
        {new CMountainRidgeSide(poTop), "CMountainRidgeSide"},
    };
    for (const auto& [poItem, szName] : aoCases)
    {
        EXPECT_STREQ(poItem->GetRTTI()->GetName(), szName);
        delete poItem;
    }
}
