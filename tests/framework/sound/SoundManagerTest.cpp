// The sound manager: its queue and what it refuses, the rules of each frame (interval, waiting
// time, probability, one event at a time), and its event tables from XML and table nodes.
#include "TestSoundManager.h"

#include "core/xml/XmlDocument.h"
#include "framework/sound/SoundTableNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Logged both for an XML element without an id and for a missing table row, so the tests of the
// two loaders share it.
constexpr const char* NO_EVENT_ROW = "Could not find Event row in SoundEvent table from XML file";

class SoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oManager.m_bDeviceStarted);
        // The first flag sends requests to the test manager's own play, which records them without
        // needing sound files. The second is what that play reports: true for started, false for
        // failed.
        m_oManager.m_bCustom = true;
        m_oManager.m_bCustomPlays = true;
    }

    // Event _iId with its rules; its request plays as a custom event.
    void fnSetRules(int _iId, float _fIntervalMin, float _fWaitMax, float _fProbability = 1.0f)
    {
        // The times are in seconds here, whereas the XML and table loaders take milliseconds and
        // percent.
        m_oManager.SetEvent(_iId, "Event" + std::to_string(_iId), _fIntervalMin, _fWaitMax, _fProbability, {"(Part)"});
    }

    TestSoundManager m_oManager;
};

} // namespace

TEST_F(SoundManagerTest, RequestsAreRefusedWithoutTalkOrForEventsItDoesNotKnow)
{
    m_oManager.m_fn_vMakeEvents(2);
    struct SCase
    {
        const char* m_szName;
        std::function<int()> m_fnQueue;
    };
    // Each entry that changes the device puts it back before returning, so the next entry is
    // refused for its own reason alone.
    const std::vector<SCase> aoCases = {
        {"id 0", [&] { return m_oManager.QueueEvent(0, 1, 1, {}); }},
        {"id past the table", [&] { return m_oManager.QueueEvent(3, 1, 1, {}); }},
        {"negative id", [&] { return m_oManager.QueueEvent2D(-1, {}); }},
        {"unknown name", [&] { return m_oManager.QueueEventByName("Nobody", -1, -1, {}); }},
        {"unknown name in 2D", [&] { return m_oManager.QueueEvent2DByName("Nobody", {}); }},
        {"talk volume 0", [&] {
             // With the volume at 0 a request would not be heard, so it is refused when queued and
             // not later in a frame. Event 1 exists, which leaves the volume as the only cause.
             m_oManager.m_oDevice.SetTalkVolume(0.0f);
             const int iQueued = m_oManager.QueueEvent2D(1, {});
             m_oManager.m_oDevice.SetTalkVolume(1.0f);
             return iQueued;
         }},
        {"no active device", [&] {
             m_oManager.m_bActive = false;
             const int iQueued = m_oManager.QueueEvent2DByName("Event1", {});
             m_oManager.m_bActive = true;
             return iQueued;
         }},
    };
    for (const SCase& roCase : aoCases)
    {
        // The queue is checked as well as the result, since a refused request must leave nothing
        // behind.
        EXPECT_EQ(roCase.m_fnQueue(), 0) << roCase.m_szName;
        EXPECT_TRUE(m_oManager.m_fn_roGetQueue().empty()) << roCase.m_szName;
    }
    // A known name queues, with a copy of its data.
    EXPECT_EQ(m_oManager.QueueEventByName("Event2", 1, 2, {"Rider"}), 1);
    ASSERT_EQ(m_oManager.m_fn_roGetQueue().size(), 1u);
    // This refers to an element inside the queue, so it is read before anything else is queued or
    // a frame runs.
    const SoundRequest& roRequest = m_oManager.m_fn_roGetQueue().front();
    EXPECT_EQ(roRequest.m_iEventId, 2);
    EXPECT_EQ(roRequest.m_iSentence, 1);
    EXPECT_EQ(roRequest.m_iVariant, 2);
    EXPECT_EQ(roRequest.m_fAge, 0.0f);
    EXPECT_EQ(roRequest.m_astrData, std::vector<std::string>{"Rider"});

    // An id past the table records no name.
    EXPECT_EQ(m_oManager.SetEvent(3, "Late", 0.0f, 1.0f, 1.0f, {"(A)"}), 0);
    EXPECT_EQ(m_oManager.SetEvent(0, "Early", 0.0f, 1.0f, 1.0f, {"(A)"}), 0);
    EXPECT_EQ(m_oManager.m_fn_iGetEventId("Late"), 0);
    EXPECT_EQ(m_oManager.m_fn_iGetEventId("Early"), 0);
    // A name given again points at its newer id.
    m_oManager.SetEvent(1, "Event2", 0.0f, 1.0f, 1.0f, {"(A)"});
    EXPECT_EQ(m_oManager.m_fn_iGetEventId("Event2"), 1);
}

TEST_F(SoundManagerTest, AFullQueueDropsItsOldestRequests)
{
    m_oManager.m_fn_vMakeEvents(3);
    // With room for two, the third request pushes out the first. Queueing still returns 1 then,
    // because it is the new request that is kept.
    m_oManager.m_iMaxQueued = 2;
    for (int iId = 1; iId <= 3; ++iId)
        EXPECT_EQ(m_oManager.QueueEvent2D(iId, {}), 1);
    const std::vector<SoundRequest> aoQueue = m_oManager.m_fn_aoGetQueue();
    ASSERT_EQ(aoQueue.size(), 2u);
    EXPECT_EQ(aoQueue[0].m_iEventId, 2);
    EXPECT_EQ(aoQueue[1].m_iEventId, 3);
}

TEST_F(SoundManagerTest, ARequestOutlivingItsWaitingTimeIsDroppedUnlessPlaysAreUnconditional)
{
    m_oManager.m_fn_vMakeEvents(1);
    // A waiting time of 0 is used up by the first frame, so this request can never be played under
    // the normal rules.
    fnSetRules(1, 0.0f, 0.0f);
    m_oManager.QueueEvent2D(1, {});
    m_oManager.m_fn_vRun(1, 0.02f);
    EXPECT_TRUE(m_oManager.m_aiCustomPlays.empty());
    EXPECT_TRUE(m_oManager.m_fn_roGetQueue().empty());

    // The event keeps its waiting time of 0; the flag alone makes the same request play.
    m_oManager.m_bPlayUnconditionally = 1;
    m_oManager.QueueEvent2D(1, {});
    m_oManager.m_fn_vRun(1, 0.02f);
    EXPECT_EQ(m_oManager.m_aiCustomPlays, std::vector<int>{1});
}

TEST_F(SoundManagerTest, TheSecondRequestWaitsForTheIntervalAfterTheFirstOnesEnd)
{
    m_oManager.m_fn_vMakeEvents(1);
    // Each custom play reports a length of 2 s, from which the manager works out the end of the
    // event.
    m_oManager.m_fCustomDuration = 2.0f;
    struct SCase
    {
        float m_fWaitMax;
        std::vector<float> m_afPlayTimes; // both at 1 s frames
    };
    // The first plays at 1 s and ends at 3 s: the second may start at 13 s, unless it has waited
    // longer than its waiting time by then.
    const SCase aoCases[] = {{20.0f, {1.0f, 13.0f}}, {5.0f, {1.0f}}};
    for (const SCase& roCase : aoCases)
    {
        // The first case leaves the clock at 15 s, and its last play ends at 13 + 2 = 15 s. The
        // clock, the last end and the event itself are therefore set up anew, or the second case
        // would inherit them.
        m_oManager.m_fNow = 0.0f;
        m_oManager.m_fLastEventEnd = 0.0f;
        m_oManager.m_afCustomPlayTimes.clear();
        fnSetRules(1, 10.0f, roCase.m_fWaitMax);
        m_oManager.QueueEvent2D(1, {});
        m_oManager.QueueEvent2D(1, {});
        m_oManager.m_fn_vRun(1, 1.0f);
        // Started at 1 s and 2 s long, it ends at 3 s. The manager and the event both keep this
        // end: the first serves the gap between any two events, the second the event's own
        // interval.
        EXPECT_EQ(m_oManager.GetLastEventEnd(), 3.0f);
        EXPECT_EQ(m_oManager.m_fn_poGetEvent(1)->m_fn_fGetLastEnd(), 3.0f);
        // These frames run from 2 s to 15 s. The interval counts from the end, 3 + 10 = 13 s, and
        // not from the start. With a waiting time of 5 s the request is dropped long before that.
        m_oManager.m_fn_vRun(14, 1.0f);
        EXPECT_EQ(m_oManager.m_afCustomPlayTimes, roCase.m_afPlayTimes) << "wait max " << roCase.m_fWaitMax;
        EXPECT_TRUE(m_oManager.m_fn_roGetQueue().empty());
    }
}

TEST_F(SoundManagerTest, AYoungerRequestOfAnotherEventPlaysWhileAnOlderOneWaits)
{
    m_oManager.m_fn_vMakeEvents(2);
    fnSetRules(1, 10.0f, 100.0f);
    fnSetRules(2, 0.0f, 100.0f);
    m_oManager.QueueEvent2D(1, {});
    m_oManager.QueueEvent2D(2, {});
    // One event per frame, oldest first.
    m_oManager.m_fn_vRun(1, 1.0f);
    // Event 2 has no interval and could play as well, but its request stays in the queue because
    // one event has already started in this frame.
    EXPECT_EQ(m_oManager.m_aiCustomPlays, std::vector<int>{1});
    m_oManager.QueueEvent2D(1, {});
    // Event 1 must wait 10 s: the request for it stays ahead of event 2's, which plays.
    m_oManager.m_fn_vRun(1, 1.0f);
    EXPECT_EQ(m_oManager.m_aiCustomPlays, (std::vector<int>{1, 2}));
    const std::vector<SoundRequest> aoQueue = m_oManager.m_fn_aoGetQueue();
    ASSERT_EQ(aoQueue.size(), 1u);
    EXPECT_EQ(aoQueue[0].m_iEventId, 1);
    // The request was queued after the first frame, so only the second one has aged it.
    EXPECT_EQ(aoQueue[0].m_fAge, 1.0f);
}

TEST_F(SoundManagerTest, NothingStartsWhileTheGapRunsOrTalkPlays)
{
    m_oManager.m_fn_vMakeEvents(1);
    fnSetRules(1, 0.0f, 100.0f);
    // The gap applies between any two events. It holds the queue back here although event 1 itself
    // has an interval of 0.
    m_oManager.m_fMinimumGap = 3.0f;
    // Set by hand, as if an event had ended at 1 s. At 3 s only 2 of the 3 seconds have passed.
    m_oManager.m_fLastEventEnd = 1.0f;
    m_oManager.QueueEvent2D(1, {});
    m_oManager.m_fn_vRun(3, 1.0f); // now 3: 2 s since the last end
    EXPECT_TRUE(m_oManager.m_aiCustomPlays.empty());
    m_oManager.m_fMinimumGap = 0.0f;

    // Any talk stream playing holds the queue back.
    fnWriteTone("Talk", "talk.wav", 1.0);
    ASSERT_EQ(m_oManager.LoadStream("talk.wav", "Talk"), 1);
    // Started directly on the device, so there is no current event. The queue must notice the
    // playing stream itself.
    ASSERT_GT(m_oManager.PlayTalkStream("talk.wav"), 0);
    EXPECT_EQ(m_oManager.GetTalkStreamLength("talk.wav"), 1.0f);
    // Five frames cover 0.5 s of a tone of 1 s. The six frames after them reach 1.1 s, when the
    // tone is over.
    m_oManager.m_fn_vRun(5, 0.1f);
    EXPECT_TRUE(m_oManager.m_aiCustomPlays.empty());
    m_oManager.m_fn_vRun(6, 0.1f);
    EXPECT_EQ(m_oManager.m_aiCustomPlays, std::vector<int>{1});
    // A result of 1 shows that the stream was still open after it had ended. Whoever loads a
    // stream outside an event has to close it.
    EXPECT_EQ(m_oManager.CloseTalkStream("talk.wav"), 1);
    EXPECT_EQ(m_oManager.m_oDevice.m_fn_poFindSound("talk.wav"), nullptr);

    // Without an active device nothing moves, not even the requests' ages.
    m_oManager.QueueEvent2D(1, {});
    // Switched off only after queueing, because without an active device the request itself would
    // be refused.
    m_oManager.m_bActive = false;
    m_oManager.m_fn_vRun(3, 1.0f);
    EXPECT_EQ(m_oManager.m_fn_roGetQueue().front().m_fAge, 0.0f);
}

TEST_F(SoundManagerTest, ProbabilityDecidesAgainstASeededDraw)
{
    m_oManager.m_bCustomPlays = false; // a request that passes is played, fails and is dropped
    m_oManager.m_fn_vMakeEvents(1);
    struct SCase
    {
        float m_fScale;
        int m_iMin;
        int m_iMax;
    };
    // The chance is the event's probability times the scale: 0.3 * 1 gives about 300 of 1000 and
    // 0.3 * 2 about 600. The bounds are 30 to either side, roughly two standard deviations, so the
    // test relies on the draws being the same in each run.
    const SCase aoCases[] = {{1.0f, 270, 330}, {0.0f, 0, 0}, {2.0f, 570, 630}};
    for (const SCase& roCase : aoCases)
    {
        m_oManager.m_aiCustomPlays.clear();
        fnSetRules(1, 0.0f, 100.0f, 0.3f);
        m_oManager.m_fProbabilityScale = roCase.m_fScale;
        // A queue limit below 1000 would drop some of these requests and pull the counts under
        // their lower bounds.
        for (int i = 0; i < 1000; ++i)
            m_oManager.QueueEvent2D(1, {});
        // Every request is examined in one frame: none plays.
        m_oManager.m_fn_vRun(1, 0.02f);
        // A play that fails does not use up the frame, so the search goes on to the next request.
        // Those refused by the draw and those that failed are both gone afterwards.
        EXPECT_TRUE(m_oManager.m_fn_roGetQueue().empty());
        // A play is recorded even when it fails, so this counts the requests that passed the draw.
        const int iPassed = static_cast<int>(m_oManager.m_aiCustomPlays.size());
        EXPECT_GE(iPassed, roCase.m_iMin) << "scale " << roCase.m_fScale;
        EXPECT_LE(iPassed, roCase.m_iMax) << "scale " << roCase.m_fScale;
    }
    // Without a generator there is no draw: every request passes.
    m_oManager.m_bRandom = false;
    m_oManager.m_aiCustomPlays.clear();
    // With a generator this scale refuses every request, as the second case above shows, so the
    // play below proves that nothing was drawn.
    m_oManager.m_fProbabilityScale = 0.0f;
    m_oManager.QueueEvent2D(1, {});
    m_oManager.m_fn_vRun(1, 0.02f);
    EXPECT_EQ(m_oManager.m_aiCustomPlays.size(), 1u);
}

TEST_F(SoundManagerTest, ClearForgetsTheEventsAndResetRestoresTheRules)
{
    m_oManager.m_fn_vMakeEvents(2);
    m_oManager.QueueEvent2D(2, {});
    // These values all differ from what Reset restores, so the checks can tell a value that was
    // kept from one that was reset.
    m_oManager.m_fProbabilityScale = 0.5f;
    m_oManager.m_fMinimumGap = 2.0f;
    m_oManager.m_fLastEventEnd = 9.0f;
    m_oManager.m_fResetValue = 4.0f;
    m_oManager.Clear();
    EXPECT_EQ(m_oManager.m_fn_iGetNumEvents(), 0);
    // Clear removes the events only. The names, the queue and the rules stay, so an id found by
    // name may have no event behind it until the tables are loaded again.
    EXPECT_EQ(m_oManager.m_fn_iGetEventId("Event2"), 2);
    EXPECT_EQ(m_oManager.m_fn_roGetQueue().size(), 1u);
    EXPECT_EQ(m_oManager.m_fProbabilityScale, 0.5f);

    m_oManager.Reset();
    EXPECT_EQ(m_oManager.m_fProbabilityScale, 1.0f);
    EXPECT_EQ(m_oManager.m_fMinimumGap, 0.0f);
    EXPECT_EQ(m_oManager.GetLastEventEnd(), 0.0f);
    EXPECT_EQ(m_oManager.m_fResetValue, 0.0f);
    // A request for an event that is gone is dropped by the next frame.
    EXPECT_EQ(m_oManager.m_fn_roGetQueue().size(), 1u);
    // Neither Clear nor Reset touches the queue. The frame finds no event 2 in the empty table and
    // drops the request without trying to play it.
    m_oManager.m_fn_vRun(1, 0.1f);
    EXPECT_TRUE(m_oManager.m_fn_roGetQueue().empty());
    EXPECT_TRUE(m_oManager.m_aiCustomPlays.empty());
}

TEST(SoundManagerXmlTest, EventsReadTheirRulesInMillisecondsAndPercent)
{
    TestSoundManager oManager;
    TiXmlDocument oDocument;
    // The ids are out of order, one element has no rules and one probability is not a number, so
    // each fallback is met once.
    ASSERT_TRUE(oDocument.Parse("<SoundEvent>"
                                "<Event Id=\"1\" Name=\"Attack\" IntervalMin=\"10000\" WaitMax=\"5000\" Proba=\"30\""
                                " Desc1=\"( A , B )\" Desc2=\"\" Desc3=\"NULL\" Desc4=\"(C)\"/>"
                                "<!-- the crash has no rules -->"
                                "<Event Id=\"3\" Name=\"Crash\"/>"
                                "<Event Id=\"2\" Name=\"Sprint\" Proba=\"abc\" Desc2=\"(D)\"/>"
                                "</SoundEvent>"));
    // Two sentences for the attack, one for the sprint (its Desc2 becomes its first).
    EXPECT_EQ(oManager.LoadEventsFromXmlNode(oDocument.RootElement()), 3);
    // The table is sized by the nodes under the root, and the comment is one of them: three events
    // and one comment make four entries.
    EXPECT_EQ(oManager.m_fn_iGetNumEvents(), 4);
    const SoundEvent* poAttack = oManager.m_fn_poGetEvent(oManager.m_fn_iGetEventId("Attack"));
    ASSERT_NE(poAttack, nullptr);
    // 10000 ms become 10 s, and the 30 percent below become 0.3.
    EXPECT_EQ(poAttack->m_fn_fGetIntervalMin(), 10.0f);
    EXPECT_EQ(poAttack->m_fn_fGetWaitMax(), 5.0f);
    EXPECT_EQ(poAttack->m_fn_fGetProbability(), 0.3f);
    EXPECT_EQ(poAttack->m_fn_fGetLastEnd(), SoundEvent::s_fNeverPlayed);
    // Empty and "NULL" descriptions are passed over without leaving a hole, so Desc4 becomes
    // sentence 2.
    ASSERT_EQ(poAttack->m_fn_iGetNumSentences(), 2);
    EXPECT_EQ(poAttack->m_fn_poGetSentence(1)->m_astrParts, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(poAttack->m_fn_poGetSentence(2)->m_astrParts, std::vector<std::string>{"C"});
    EXPECT_EQ(poAttack->m_fn_strGetFolder(), "Events/Attack");
    EXPECT_EQ(oManager.m_fn_iGetEventId("Crash"), 3);
    // A missing attribute reads as 0, and so does one that is not a number, such as the sprint's
    // "abc". An event without a waiting time is thus dropped in its first frame unless plays are
    // unconditional.
    EXPECT_EQ(oManager.m_fn_poGetEvent(3)->m_fn_fGetWaitMax(), 0.0f);
    const SoundEvent* poSprint = oManager.m_fn_poGetEvent(2);
    EXPECT_EQ(poSprint->m_fn_fGetProbability(), 0.0f);
    EXPECT_EQ(poSprint->m_fn_poGetSentence(1)->m_astrParts, std::vector<std::string>{"D"});
    // The comment's entry stays an empty event.
    EXPECT_EQ(oManager.m_fn_poGetEvent(4)->m_fn_iGetNumSentences(), 0);
    EXPECT_EQ(oManager.m_fn_poGetEvent(4)->m_fn_strGetName(), "");
}

TEST(SoundManagerXmlTest, ElementsWithoutIdAndBadDocumentsLoadNothing)
{
    TestSoundManager oManager;
    TiXmlDocument oDocument;
    // The element without an id comes first, which shows that it does not stop the loading of
    // those after it.
    ASSERT_TRUE(oDocument.Parse("<SoundEvent><Event Name=\"Nameless\" Desc1=\"(A)\"/>"
                                "<Event Id=\"1\" Name=\"Kept\" Desc1=\"(B)\"/></SoundEvent>"));
    {
        LogCapture oLog;
        EXPECT_EQ(oManager.LoadEventsFromXmlNode(oDocument.RootElement()), 1);
        EXPECT_TRUE(oLog.m_fn_bContains(NO_EVENT_ROW));
    }
    EXPECT_EQ(oManager.m_fn_iGetEventId("Nameless"), 0);
    // Two elements make two entries. Kept goes to entry 1 by its id although it is the second
    // element, so entry 2 stays empty.
    EXPECT_EQ(oManager.m_fn_poGetEvent(2)->m_fn_iGetNumSentences(), 0);
    // An element without attributes has no id to read. It loads nothing into event 1, which still
    // has its sentence at the end of the test.
    EXPECT_EQ(oManager.LoadEvent(1, TiXmlElement()), 0);

    // A document that does not parse has no node: reported, the table left as it was.
    TiXmlDocument oBad;
    EXPECT_FALSE(oBad.Parse("<SoundEvent><Event Id=\"1\"</SoundEvent>"));
    LogCapture oLog;
    EXPECT_EQ(oManager.LoadEventsFromXmlNode(oBad.RootElement()), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Invalid xml node"));
    // The node is checked before the old table is given up, so a bad document does not cost the
    // events already loaded.
    EXPECT_EQ(oManager.m_fn_iGetNumEvents(), 2);
    EXPECT_EQ(oManager.m_fn_poGetEvent(1)->m_fn_iGetNumSentences(), 1);
}

TEST(SoundManagerTableTest, RowsGiveTheirEventsAndStopAtTheFirstMissingDescription)
{
    TestSoundManager oManager;
    TiXmlDocument oDocument;
    // The rows vary on purpose: children in any order, names in upper or lower case, an id as an
    // attribute, and one row without an id.
    ASSERT_TRUE(oDocument.Parse("<table>"
                                "<row><Id>1</Id><Name>Attack</Name><Desc2>(X)</Desc2><Proba>50</Proba>"
                                "<WaitMax>2000</WaitMax><IntervalMin>1000</IntervalMin></row>"
                                "<Other/>"
                                "<ROW id=\"2\"><name>Crash</name><desc1>(Y, Z)</desc1><Desc2>NULL</Desc2>"
                                "<Desc3>(W)</Desc3></ROW>"
                                "<row><Name>NoId</Name><Desc1>(V)</Desc1></row>"
                                "</table>"));
    const std::unique_ptr<Sound_CTableNode> poTable = Sound_CTableNode::s_fn_poFromXml(oDocument.RootElement());
    // The result counts sentences, not rows: only Crash gets one.
    EXPECT_EQ(oManager.LoadEventsFromTable(poTable.get()), 1);
    // Only rows count towards the size of the table, so the Other element adds no entry.
    EXPECT_EQ(oManager.m_fn_iGetNumEvents(), 3);
    const SoundEvent* poAttack = oManager.m_fn_poGetEvent(1);
    EXPECT_EQ(poAttack->m_fn_strGetName(), "Attack");
    // Table rows are stricter than XML attributes: a gap ends the descriptions here, whereas the
    // attribute loader skips it. The rules of the row are still read.
    EXPECT_EQ(poAttack->m_fn_iGetNumSentences(), 0); // Desc2 without Desc1
    EXPECT_EQ(poAttack->m_fn_fGetProbability(), 0.5f);
    EXPECT_EQ(poAttack->m_fn_fGetWaitMax(), 2.0f);
    EXPECT_EQ(poAttack->m_fn_fGetIntervalMin(), 1.0f);
    // The id from the attribute when no child holds it.
    EXPECT_EQ(oManager.m_fn_iGetEventId("Crash"), 2);
    // A "NULL" ends the list just as a missing child does, so Desc3 is not reached.
    ASSERT_EQ(oManager.m_fn_poGetEvent(2)->m_fn_iGetNumSentences(), 1);
    EXPECT_EQ(oManager.m_fn_poGetEvent(2)->m_fn_poGetSentence(1)->m_astrParts, (std::vector<std::string>{"Y", "Z"}));
    // A row without an id loads nothing and records no name.
    EXPECT_EQ(oManager.m_fn_iGetEventId("NoId"), 0);
    // The row still has its place in the table, but without an id nothing is loaded into it.
    EXPECT_EQ(oManager.m_fn_poGetEvent(3)->m_fn_iGetNumSentences(), 0);

    LogCapture oLog;
    EXPECT_EQ(oManager.LoadEventsFromTable(nullptr), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Invalid xml node"));
    EXPECT_EQ(oManager.LoadEventFromRow(1, nullptr), 0);
    EXPECT_TRUE(oLog.m_fn_bContains(NO_EVENT_ROW));
    // Neither of the two null calls has changed the table loaded above.
    EXPECT_EQ(oManager.m_fn_iGetNumEvents(), 3);
}
