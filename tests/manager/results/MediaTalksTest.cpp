// Media talks: the talk rows, the press's replies and the riders' reactions by announcement,
// answer and press personality, their impact on moral and seriousness, and the talks the
// scripts cannot ask for.
#include "manager/results/media/GameProcess_Medias.h"

#include "CareerResultsSupport.h"
#include "core/tools/Random.h"

#include <gtest/gtest.h>

namespace {

constexpr int g_iTalksToday = 1204113600;
// Stage 201 of race 2 (class 3, country 20); the player's team 1 is of country 10.
constexpr int g_iStage = 201;
constexpr int g_iRace = 2;
// A text column the talk did not write reads 0.
constexpr int g_iNone = 0;

// Counts the media experience fired.
class CMediaXPCounter
{
public:
    CMediaXPCounter()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CMediaXPCounter::m_fn_iCount);
        Reg_fnConnect(AddManagerXPForMedia(), &m_oSlot);
    }
    int m_fn_iCount() { return ++m_iCount; }
    int m_iCount = 0;

private:
    Reg_CSlot<int()> m_oSlot;
};

// A talk as the tests compare it: the talk row's reply and reaction, the moral change and
// whether the load rose, fell or stayed.
struct STalk
{
    int m_iReply;
    int m_iReaction;
    float m_fMoralChange;
    int m_iLoadSign;
};

class MediaTalksTest : public ::testing::Test
{
protected:
    void SetUp() override { CRandom_fnSetRunSeed(59); }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    void m_fn_vSetPersonality(int _iPro, int _iSocial, int _iMedia)
    {
        m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_press_pro, 1, _iPro);
        m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_press_social, 1, _iSocial);
        m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_press_media, 1, _iMedia);
    }
    // Talks about rider 1 (moral 50, load 500) and reads what it wrote.
    STalk m_fn_oTalk(int _iAnnouncement, int _iAnswer)
    {
        m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_moral, 1, 50.0f);
        m_oWorld.m_fn_vSetFloat(DYN_cyclist_fitness_f_training_load, 1, 500.0f);
        const int iTalk = RegFire4(TalkToMediaValidate(), 1, _iAnnouncement, _iAnswer, g_iStage);
        EXPECT_GT(iTalk, 0);
        const float fLoad = m_oWorld.m_fn_fGet(DYN_cyclist_fitness_f_training_load, 1);
        return {m_fn_iTalkColumn(DYN_media_talk_gene_i_press_reply, iTalk),
                m_fn_iTalkColumn(DYN_media_talk_gene_i_reaction, iTalk),
                m_oWorld.m_fn_fGet(DYN_cyclist_gene_f_moral, 1) - 50.0f,
                fLoad > 500.0f ? 1 : (fLoad < 500.0f ? -1 : 0)};
    }
    int m_fn_iTalkColumn(int _iColumn, int _iTalk) const { return m_oWorld.m_fn_iGet(_iColumn, _iTalk); }

    SCareerWorld m_oWorld;
    CMediaXPCounter m_oXP;
    GM2_CGameProcess_Medias m_oProcess;
};

} // namespace

TEST_F(MediaTalksTest, EachAnnouncementRepliesAndReactsByAnswerAndPersonality)
{
    enum
    {
        eVictory = 712,
        eDefeat = 743,
        eRecruit = 751,
        eLeader = 761,
        eMoral = 810,
        eInvitation = 842
    };
    struct SCase
    {
        int m_iAnnouncement;
        int m_iAnswer;
        int m_iPro;
        int m_iSocial;
        int m_iMedia;
        int m_iClass;
        bool m_bHome;
        int m_iReply;
        int m_iReaction;
        float m_fMoralChange;
        int m_iLoadSign; // the load moves against the seriousness
    };
    const SCase aoCases[] = {
        {eVictory, 0, 2, 2, 3, 21, false, 719, 722, 10.0f, 1},
        {eVictory, 0, 2, 2, 3, 21, true, 720, 722, 10.0f, 1},
        {eDefeat, 0, 1, 2, 2, 14, false, 716, 721, 5.0f, 1},
        {eDefeat, 0, 3, 2, 3, 14, false, 717, 723, 10.0f, -1},
        {eVictory, 0, 3, 2, 1, 12, false, 718, 723, 2.0f, -1},
        {eVictory, 1, 3, 2, 2, 21, false, g_iNone, 739, 0.0f, 0},
        {eDefeat, 1, 1, 3, 2, 21, false, g_iNone, 798, 0.0f, 0},
        {eVictory, 2, 1, 2, 1, 21, false, g_iNone, 725, 10.0f, -1},
        {eDefeat, 2, 3, 2, 3, 21, false, g_iNone, 809, 2.0f, 1},
        {eRecruit, 0, 2, 2, 2, 21, false, 718, g_iNone, 0.0f, 0},
        {eRecruit, 1, 2, 3, 2, 21, false, 760, g_iNone, 0.0f, 0},
        {eRecruit, 2, 2, 1, 2, 21, false, g_iNone, 755, 10.0f, 0},
        {eLeader, 0, 1, 2, 3, 21, false, g_iNone, 771, 10.0f, 0},
        {eLeader, 1, 1, 2, 3, 21, false, g_iNone, 777, 0.0f, 1},
        {eLeader, 2, 3, 1, 3, 21, false, g_iNone, 785, 10.0f, 1},
        {eInvitation, 0, 3, 2, 3, 21, false, g_iNone, 851, 2.0f, 0},
        {eInvitation, 1, 1, 1, 3, 21, false, g_iNone, 858, -5.0f, 1},
        {eInvitation, 2, 2, 3, 3, 21, false, g_iNone, 859, -5.0f, 0},
        {eMoral, 0, 2, 3, 2, 21, false, g_iNone, 815, 5.0f, 0},
        {eMoral, 1, 2, 1, 2, 21, false, g_iNone, 817, 2.0f, 0},
        {eMoral, 2, 2, 3, 2, 21, false, g_iNone, 822, 2.0f, 0},
        {eMoral, 3, 2, 3, 2, 21, false, g_iNone, g_iNone, 0.0f, 0},
        {eLeader, 3, 2, 3, 2, 21, false, g_iNone, g_iNone, 0.0f, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(::testing::Message() << roCase.m_iAnnouncement << ", answer " << roCase.m_iAnswer << ", p "
                                          << roCase.m_iPro << ", s " << roCase.m_iSocial << ", m " << roCase.m_iMedia);
        m_fn_vSetPersonality(roCase.m_iPro, roCase.m_iSocial, roCase.m_iMedia);
        m_oWorld.m_fn_vSet(STA_race_fkIDnewUCI_class, g_iRace, roCase.m_iClass);
        m_oWorld.m_fn_vSet(STA_race_fkIDcountry, g_iRace, roCase.m_bHome ? 10 : 20);
        const STalk oTalk = m_fn_oTalk(roCase.m_iAnnouncement, roCase.m_iAnswer);
        EXPECT_EQ(oTalk.m_iReply, roCase.m_iReply);
        EXPECT_EQ(oTalk.m_iReaction, roCase.m_iReaction);
        EXPECT_FLOAT_EQ(oTalk.m_fMoralChange, roCase.m_fMoralChange);
        EXPECT_EQ(oTalk.m_iLoadSign, roCase.m_iLoadSign);
        EXPECT_TRUE(m_oWorld.m_fn_astrTakeReports().empty());
    }
    EXPECT_EQ(m_oXP.m_iCount, static_cast<int>(std::size(aoCases)));
}

TEST_F(MediaTalksTest, TheTalkRowRecordsTheRiderTheDateTheAnnouncementAndTheAnswer)
{
    const int iTalk = RegFire4(TalkToMediaValidate(), 1, 761, 1, 0);
    EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_media_talk_fkIDcyclist, iTalk), 1);
    EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_media_talk_gene_i_date, iTalk), g_iTalksToday);
    EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_media_talk_gene_i_announcement, iTalk), 761);
    EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_media_talk_gene_i_answer, iTalk), 1);
    EXPECT_NE(RegFire4(TalkToMediaValidate(), 1, 761, 1, 0), iTalk);
    EXPECT_EQ(m_oWorld.m_fn_iNumRows(DYN_media_talk), 2);
}

TEST_F(MediaTalksTest, UnexpectedTextsAndTraitsAreReportedWithTheirFallbacks)
{
    // A class the press does not know: reported, the lowest reply.
    m_fn_vSetPersonality(2, 2, 3);
    m_oWorld.m_fn_vSet(STA_race_fkIDnewUCI_class, g_iRace, 16);
    STalk oTalk = m_fn_oTalk(712, 0);
    EXPECT_EQ(oTalk.m_iReply, 716);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("Type de course non pris en compte"));
    // An answer without reaction to a result: reaction 0, reported, no impact.
    oTalk = m_fn_oTalk(712, 3);
    EXPECT_EQ(oTalk.m_iReaction, 0);
    EXPECT_FLOAT_EQ(oTalk.m_fMoralChange, 0.0f);
    EXPECT_EQ(oTalk.m_iLoadSign, 0);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("Pas de r\xe9" "action du cycliste, ce n'est pas normal"));
    // A Pro trait out of range: no combination, reported, no impact.
    m_fn_vSetPersonality(0, 2, 2);
    oTalk = m_fn_oTalk(761, 0);
    EXPECT_EQ(oTalk.m_iReaction, g_iNone);
    EXPECT_FLOAT_EQ(oTalk.m_fMoralChange, 0.0f);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("Combinaison(Media,Pro) non pr\xe9vue"));
    oTalk = m_fn_oTalk(842, 1);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("Combinaison(Social,Pro) non pr\xe9vue"));
    // A Media trait of 5 on a moral talk: no text, its impact reported by the media impact.
    m_fn_vSetPersonality(2, 2, 5);
    oTalk = m_fn_oTalk(810, 0);
    EXPECT_EQ(oTalk.m_iReaction, g_iNone);
    EXPECT_FLOAT_EQ(oTalk.m_fMoralChange, 0.0f);
    const std::vector<std::string> astrReports = m_oWorld.m_fn_astrTakeReports();
    ASSERT_EQ(astrReports.size(), 2u);
    EXPECT_NE(astrReports[0].find("Cas non pr\xe9vu"), std::string::npos);
    EXPECT_NE(astrReports[1].find("Valeur d'impact sur le moral non pr\xe9vue"), std::string::npos);
}

TEST_F(MediaTalksTest, AnUnknownAnnouncementRiderOrStageMakesNoTalk)
{
    EXPECT_EQ(RegFire4(TalkToMediaValidate(), 1, 700, 0, g_iStage), 0);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("Cas d'annonce pas pris en compte"));
    // The media experience is fired all the same.
    EXPECT_EQ(m_oXP.m_iCount, 1);
    EXPECT_EQ(RegFire4(TalkToMediaValidate(), 99, 761, 0, g_iStage), 0);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("unknown rider 99"));
    EXPECT_EQ(RegFire4(TalkToMediaValidate(), 1, 712, 0, 9999), 0);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("stage 9999 of no known race"));
    EXPECT_EQ(m_oWorld.m_fn_iNumRows(DYN_media_talk), 0);
}
