// The transfer pool: who sees whom and in which order in the teams' and the riders' passes,
// the closed flags read at each pair, and the ownership of what the pool holds. Offers and
// riders here record what the pool makes them do; no database is needed.
#include "manager/transfer/TransferPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tdJournal = std::vector<std::string>;

// A team offer that records its calls and, when told to, takes the first rider it considers.
class CRecordingTeamOffer : public CTeamOffer
{
public:
    // The journal is held by reference and shared by the recorders of a test, so it must outlive
    // them. The deletion counter is optional: null means that nobody counts.
    CRecordingTeamOffer(std::string _strName, tdJournal& _roJournal, bool _bTakes = false, int* _piDeleted = nullptr)
        : m_strName(std::move(_strName)), m_roJournal(_roJournal), m_bTakes(_bTakes), m_piDeleted(_piDeleted)
    {
    }
    ~CRecordingTeamOffer() override
    {
        if (m_piDeleted != nullptr)
            ++*m_piDeleted;
    }

    void m_fn_vBegin() override { m_roJournal.push_back(m_strName + " begin"); }
    // Only declared here, because the body reads the name of a CRecordingCyclistOffer and so needs
    // that class complete; it is defined below it.
    void m_fn_vConsider(CCyclistOffer* _poCyclistOffer) override;
    void m_fn_vSolve() override { m_roJournal.push_back(m_strName + " solve"); }

    // Public because the recorder of the other side reads it to write its "sees" entries.
    std::string m_strName;

private:
    tdJournal& m_roJournal;
    bool m_bTakes;
    int* m_piDeleted;
};

// A rider evaluation that records its calls and, when told to, closes the first offer he
// considers by taking it.
class CRecordingCyclistOffer : public CCyclistOffer
{
public:
    CRecordingCyclistOffer(std::string _strName, tdJournal& _roJournal, bool _bTakes = false, int* _piDeleted = nullptr)
        : m_strName(std::move(_strName)), m_roJournal(_roJournal), m_bTakes(_bTakes), m_piDeleted(_piDeleted)
    {
    }
    ~CRecordingCyclistOffer() override
    {
        if (m_piDeleted != nullptr)
            ++*m_piDeleted;
    }

    void m_fn_vBegin() override { m_roJournal.push_back(m_strName + " begin"); }
    void m_fn_vConsider(CTeamOffer* _poTeamOffer) override
    {
        // The cast is unchecked: it holds only because these tests put nothing but recording
        // offers into the pool.
        auto& roOffer = static_cast<CRecordingTeamOffer&>(*_poTeamOffer);
        // Written before anything is taken, so the pair that closes an offer is in the journal
        // too.
        m_roJournal.push_back(m_strName + " sees " + roOffer.m_strName);
        // The null check keeps the first offer taken. Without it a taking rider would move on to
        // each later offer he is shown and close those as well.
        if (m_bTakes && m_poTakenBy == nullptr)
        {
            // Both sides are linked, since each pass skips by the state of the other side: the
            // teams' pass must see that the rider is gone, the riders' pass that the offer is
            // closed.
            m_poTakenBy = _poTeamOffer;
            _poTeamOffer->m_pSolvedCyclistOffer = this;
        }
    }
    void m_fn_vEnd() override { m_roJournal.push_back(m_strName + " end"); }

    std::string m_strName;

private:
    tdJournal& m_roJournal;
    bool m_bTakes;
    int* m_piDeleted;
};

void CRecordingTeamOffer::m_fn_vConsider(CCyclistOffer* _poCyclistOffer)
{
    auto& roRider = static_cast<CRecordingCyclistOffer&>(*_poCyclistOffer);
    m_roJournal.push_back(m_strName + " sees " + roRider.m_strName);
    // Taking does not stop the pass: T1 takes R1 but is still shown R2 and R3, so the null check
    // is what leaves it with R1.
    if (m_bTakes && m_pSolvedCyclistOffer == nullptr)
    {
        m_pSolvedCyclistOffer = _poCyclistOffer;
        _poCyclistOffer->m_poTakenBy = this;
    }
}

TEST(TransferPool, WithoutRidersEveryOfferStillBeginsAndSolves)
{
    tdJournal oJournal;
    CTransferPool oPool;
    oPool.m_fn_vAddTeamOffer(std::make_unique<CRecordingTeamOffer>("T1", oJournal));
    oPool.m_fn_vAddTeamOffer(std::make_unique<CRecordingTeamOffer>("T2", oJournal));
    oPool.m_fn_vResolve();
    // Each offer is begun and solved before the next one begins; the begins are not grouped.
    EXPECT_EQ(oJournal, (tdJournal{"T1 begin", "T1 solve", "T2 begin", "T2 solve"}));
}

// Riders and teams are added alternately to show that each side keeps its own order, whatever is
// added between.
TEST(TransferPool, BothPassesVisitInInsertionOrder)
{
    tdJournal oJournal;
    CTransferPool oPool;
    oPool.m_fn_vAddCyclistOffer(std::make_unique<CRecordingCyclistOffer>("R1", oJournal));
    oPool.m_fn_vAddTeamOffer(std::make_unique<CRecordingTeamOffer>("T1", oJournal));
    oPool.m_fn_vAddCyclistOffer(std::make_unique<CRecordingCyclistOffer>("R2", oJournal));
    oPool.m_fn_vAddTeamOffer(std::make_unique<CRecordingTeamOffer>("T2", oJournal));
    oPool.m_fn_vResolveTeams();
    EXPECT_EQ(oJournal, (tdJournal{"T1 begin", "T1 sees R1", "T1 sees R2", "T1 solve", "T2 begin", "T2 sees R1",
                                   "T2 sees R2", "T2 solve"}));
    // Emptied so that the next check holds the riders' pass alone. Nobody takes anything here, so
    // that pass still shows every pair.
    oJournal.clear();
    oPool.m_fn_vResolveCyclists();
    EXPECT_EQ(oJournal, (tdJournal{"R1 begin", "R1 sees T1", "R1 sees T2", "R1 end", "R2 begin", "R2 sees T1",
                                   "R2 sees T2", "R2 end"}));
}

TEST(TransferPool, WhatClosesDuringAPassIsSkippedByEveryLaterPair)
{
    tdJournal oJournal;
    CTransferPool oPool;
    // T1 takes R1; T2 then sees only R2. In the riders' pass nobody sees T1 any more; R2 takes T2.
    oPool.m_fn_vAddTeamOffer(std::make_unique<CRecordingTeamOffer>("T1", oJournal, true));
    oPool.m_fn_vAddTeamOffer(std::make_unique<CRecordingTeamOffer>("T2", oJournal));
    oPool.m_fn_vAddTeamOffer(std::make_unique<CRecordingTeamOffer>("T3", oJournal));
    oPool.m_fn_vAddCyclistOffer(std::make_unique<CRecordingCyclistOffer>("R1", oJournal));
    oPool.m_fn_vAddCyclistOffer(std::make_unique<CRecordingCyclistOffer>("R2", oJournal, true));
    oPool.m_fn_vAddCyclistOffer(std::make_unique<CRecordingCyclistOffer>("R3", oJournal));
    oPool.m_fn_vResolve();
    // The flags are read at each pair, not once per pass: R2 closes T2 in the middle of the
    // riders' pass, so R1 before him still sees T2 and R3 after him sees only T3.
    EXPECT_EQ(oJournal, (tdJournal{
                            "T1 begin", "T1 sees R1", "T1 sees R2", "T1 sees R3", "T1 solve",
                            "T2 begin", "T2 sees R2", "T2 sees R3", "T2 solve",
                            "T3 begin", "T3 sees R2", "T3 sees R3", "T3 solve",
                            // A rider taken in the teams' pass still begins and ends.
                            "R1 begin", "R1 sees T2", "R1 sees T3", "R1 end",
                            "R2 begin", "R2 sees T2", "R2 sees T3", "R2 end",
                            "R3 begin", "R3 sees T3", "R3 end",
                        }));
    const auto& raoOffers = oPool.m_fn_aoGetTeamOffers();
    EXPECT_TRUE(raoOffers[0]->m_fn_bIsClosed());
    EXPECT_TRUE(raoOffers[1]->m_fn_bIsClosed());
    EXPECT_FALSE(raoOffers[2]->m_fn_bIsClosed());
    EXPECT_EQ(raoOffers[0]->m_pSolvedCyclistOffer, oPool.m_fn_aoGetCyclistOffers()[0].get());
}

TEST(TransferPool, ThePoolOwnsAndDeletesBothSides)
{
    tdJournal oJournal;
    // The counters and the journal are declared outside the block because the pool's destructor,
    // at its closing brace, still makes the recorders write to the counters.
    int iTeamsDeleted = 0;
    int iRidersDeleted = 0;
    {
        CTransferPool oPool;
        for (const char* szName : {"T1", "T2", "T3"})
            oPool.m_fn_vAddTeamOffer(std::make_unique<CRecordingTeamOffer>(szName, oJournal, false, &iTeamsDeleted));
        for (const char* szName : {"R1", "R2"})
            oPool.m_fn_vAddCyclistOffer(
                std::make_unique<CRecordingCyclistOffer>(szName, oJournal, false, &iRidersDeleted));
        // Deletes the team side only; the riders stay and take part in the next resolve.
        oPool.m_fn_vDeleteOffers();
        EXPECT_EQ(iTeamsDeleted, 3);
        EXPECT_EQ(iRidersDeleted, 0);
        EXPECT_TRUE(oPool.m_fn_aoGetTeamOffers().empty());
        // Without offers the riders still begin and end.
        oPool.m_fn_vResolve();
        EXPECT_EQ(oJournal, (tdJournal{"R1 begin", "R1 end", "R2 begin", "R2 end"}));
        // The pool can be filled again after a deletion. T4 is left for the destructor to delete,
        // which brings the count from 3 to 4.
        oPool.m_fn_vAddTeamOffer(std::make_unique<CRecordingTeamOffer>("T4", oJournal, false, &iTeamsDeleted));
    }
    EXPECT_EQ(iTeamsDeleted, 4);
    EXPECT_EQ(iRidersDeleted, 2);

    CTransferPool oPool;
    oPool.m_fn_vAddCyclistOffer(std::make_unique<CRecordingCyclistOffer>("R5", oJournal, false, &iRidersDeleted));
    // The counterpart for the riders. The count goes from 2 to 3 while the pool is still alive, so
    // it is this call and not the destructor that deletes R5.
    oPool.m_fn_vDeleteOffers2();
    EXPECT_EQ(iRidersDeleted, 3);
    EXPECT_TRUE(oPool.m_fn_aoGetCyclistOffers().empty());
}

} // namespace
