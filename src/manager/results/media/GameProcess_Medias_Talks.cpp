// The "Medias" process: the player's talks with the press and the riders' reactions, chosen
// from the tables below by the answer and the rider's press personality (Pro p, Social s,
// Media m, each 1 to 3).
#include "manager/results/media/GameProcess_Medias.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

namespace {

enum EAnnouncement
{
    eAnnouncement_Victory = 712,
    eAnnouncement_Defeat = 743,
    eAnnouncement_Recruit = 751,
    eAnnouncement_Leader = 761,
    eAnnouncement_Moral = 810,
    eAnnouncement_Invitation = 842,
};

// The texts of a talk (a text not written stays -1) and the impacts passed on.
struct STalkResult
{
    int m_iReply = -1;
    int m_iReaction = -1;
    int m_iSerious = 0;
    int m_iMoral = 0;
};

// A reaction of the combination tables: its text, moral and seriousness impacts.
struct SReaction
{
    int m_iText;
    int m_iMoral;
    int m_iSerious;
};

constexpr int g_iFirstReplyText = 716;
constexpr int g_iMaxReplyLevel = 4;
// Answer 0 to a result: the reaction by Pro.
constexpr SReaction g_aoResultAnswer0ByPro[] = {{721, 0, -3}, {722, 0, -1}, {723, 0, 1}};
// Answers 1 (by Social, Pro) and 2 (by Media, Pro) to a victory and to a defeat, in the order
// of the combinations 11, 12, 13, 21, ... 33.
constexpr int g_aiVictoryAnswer1[] = {734, 735, 736, 737, 738, 739, 740, 741, 742};
constexpr int g_aiDefeatAnswer1[] = {792, 793, 794, 795, 796, 797, 798, 799, 800};
constexpr int g_aiVictoryAnswer2[] = {725, 726, 727, 728, 729, 730, 731, 732, 733};
constexpr int g_aiDefeatAnswer2[] = {801, 802, 803, 804, 805, 806, 807, 808, 809};
// Answer 2 to a result: the moral by Media, the seriousness by Pro.
constexpr int g_aiResultAnswer2Moral[] = {3, 2, 1};
constexpr int g_aiResultAnswer2Serious[] = {1, 0, -1};

// Recruit and moral: the texts of each answer by one personality value 1 to 3.
constexpr int g_aiRecruitTexts[3][3] = {{717, 718, 719}, {758, 759, 760}, {755, 756, 757}};
constexpr int g_aiMoralTexts[3][3] = {{814, 815, 816}, {817, 818, 819}, {820, 821, 822}};
// Answer 2 to a recruit or to a moral announcement: the moral by Social.
constexpr int g_aiAnswer2MoralBySocial[] = {3, 2, 1};

// Leader and invitation: each answer's reaction by combination (answer 0 by Media and Pro,
// answers 1 and 2 by Social and Pro), combinations 11 to 33.
constexpr SReaction g_aoLeaderReactions[3][9] = {
    {{765, -1, 0}, {766, -2, 0}, {767, -3, 0}, {768, 1, 0}, {769, 0, 0}, {770, -1, 0}, {771, 3, 0}, {772, 2, 0}, {773, 1, 0}}, // text ids: intended literal
    {{774, 0, -1}, {775, 0, 0}, {776, 0, 0}, {777, 0, -1}, {778, 0, 0}, {779, 0, 0}, {780, 0, -1}, {781, 0, 0}, {782, 0, 0}},
    {{783, 3, 1}, {784, 3, 0}, {785, 3, -1}, {786, 2, 1}, {787, 2, 0}, {788, 2, -1}, {789, 1, 1}, {790, 1, 0}, {791, 1, -1}},
};
constexpr SReaction g_aoInvitationReactions[3][9] = {
    {{843, -2, 0}, {844, -2, 0}, {845, -1, 0}, {844, -1, 0}, {844, -1, 0}, {845, 0, 0}, {844, 0, 0}, {845, 0, 0}, {851, 1, 0}},
    {{858, -2, -1}, {858, -2, 0}, {857, -1, 0}, {856, -1, -1}, {856, -1, 0}, {857, 0, 0}, {853, 0, -1}, {853, 0, 0}, {854, 1, 0}},
    {{852, 0, 0}, {853, 0, 0}, {854, 1, 0}, {855, -1, 0}, {856, -1, 0}, {857, 0, 0}, {858, -2, 0}, {859, -2, 0}, {860, -1, 0}},
};

bool fnIsTrait(int _iValue)
{
    return _iValue >= 1 && _iValue <= 3;
}

// The index of the combination 10 x _iSecond + _iPro in the tables; -1 when either value is
// not 1 to 3.
int fnCombination(int _iSecond, int _iPro)
{
    return fnIsTrait(_iSecond) && fnIsTrait(_iPro) ? (_iSecond - 1) * 3 + (_iPro - 1) : -1;
}

constexpr const char* g_szMediaProCombination = "Combinaison(Media,Pro) non pr\xe9vue";
constexpr const char* g_szSocialProCombination = "Combinaison(Social,Pro) non pr\xe9vue";

// The press's reply level to a result by the race's class and whether the race is at home.
int fnReplyLevel(int _iClass, bool _bHome, int _iMedia)
{
    switch (_iClass)
    {
    case 12: case 13: case 20: return _iMedia + 1;
    case 21: case 22: case 24: return _bHome ? _iMedia + 1 : _iMedia;
    case 14: case 15: case 25: case 26: case 27: case 28: case 29: case 30:
        return _bHome ? _iMedia - 1 : (_iMedia == 3 ? 1 : 0);
    default: VZ_REPORT("falsex", "Type de course non pris en compte"); return 0;
    }
}

struct SPersonality
{
    int m_iPro;
    int m_iSocial;
    int m_iMedia;
};

// A reaction of a combination table for the answer; no text and no impact for an unexpected
// combination, reported.
STalkResult fnCombinationReaction(const SReaction (&_raoTable)[3][9], int _iAnswer, const SPersonality& _roTraits)
{
    STalkResult oResult;
    const bool bByMedia = _iAnswer == 0;
    const int iIndex = fnCombination(bByMedia ? _roTraits.m_iMedia : _roTraits.m_iSocial, _roTraits.m_iPro);
    if (iIndex < 0)
    {
        VZ_REPORT("falsex", bByMedia ? g_szMediaProCombination : g_szSocialProCombination);
        return oResult;
    }
    const SReaction& roReaction = _raoTable[_iAnswer][iIndex];
    oResult.m_iReaction = roReaction.m_iText;
    oResult.m_iMoral = roReaction.m_iMoral;
    oResult.m_iSerious = roReaction.m_iSerious;
    return oResult;
}

// The new talk row with the rider, the date, the announcement and the answer; its key.
int fnAddTalk(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iAnnouncement, int _iAnswer)
{
    const int iKey = DBS_CAccessor(_poDatabase, DYN_media_talk).AddRow(EROW_Key, 0);
    if (!VZ_CHECK(iKey > 0, "no row added to the media talks"))
        return 0;
    DBS_CAccessor(_poDatabase, DYN_media_talk_fkIDcyclist).iSet(EROW_Key, iKey, _iCyclist);
    DBS_CAccessor(_poDatabase, DYN_media_talk_gene_i_date).iSet(EROW_Key, iKey, RegFire0(fn_poEvent_GetCurrentDate()));
    DBS_CAccessor(_poDatabase, DYN_media_talk_gene_i_announcement).iSet(EROW_Key, iKey, _iAnnouncement);
    DBS_CAccessor(_poDatabase, DYN_media_talk_gene_i_answer).iSet(EROW_Key, iKey, _iAnswer);
    return iKey;
}

SPersonality fnPersonality(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    return {DBS_CAccessor(_poDatabase, DYN_cyclist_gene_i_press_pro).iGet(EROW_Key, _iCyclist),
            DBS_CAccessor(_poDatabase, DYN_cyclist_gene_i_press_social).iGet(EROW_Key, _iCyclist),
            DBS_CAccessor(_poDatabase, DYN_cyclist_gene_i_press_media).iGet(EROW_Key, _iCyclist)};
}

void fnWriteTexts(DBS_CDatabaseData* _poDatabase, int _iTalk, const STalkResult& _roResult)
{
    if (_iTalk <= 0)
        return;
    if (_roResult.m_iReply >= 0)
        DBS_CAccessor(_poDatabase, DYN_media_talk_gene_i_press_reply).iSet(EROW_Key, _iTalk, _roResult.m_iReply);
    if (_roResult.m_iReaction >= 0)
        DBS_CAccessor(_poDatabase, DYN_media_talk_gene_i_reaction).iSet(EROW_Key, _iTalk, _roResult.m_iReaction);
}

int fnRaceOfStage(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    if (!DBS_CAccessor(_poDatabase, STA_stage_ID).IsKey(_iStage))
        return 0;
    const int iRace = DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    return DBS_CAccessor(_poDatabase, STA_race_IDrace).IsKey(iRace) ? iRace : 0;
}


// Recruit and moral: the texts of an answer chosen by one trait, or none (reported) for a trait
// out of range.
STalkResult fnRecruitResult(int _iAnswer, const SPersonality& _roTraits)
{
    STalkResult oResult;
    if (_iAnswer < 0 || _iAnswer > 2)
        return oResult;
    const int iTrait = _iAnswer == 0 ? _roTraits.m_iMedia : _roTraits.m_iSocial;
    if (!fnIsTrait(iTrait))
    {
        VZ_REPORT("falsex", "Cas non pr\xe9vu");
        return oResult;
    }
    const int iText = g_aiRecruitTexts[_iAnswer][iTrait - 1];
    // The last answer is the rider's own reaction; the others are the press's reply.
    if (_iAnswer == 2)
    {
        oResult.m_iReaction = iText;
        oResult.m_iMoral = g_aiAnswer2MoralBySocial[iTrait - 1];
    }
    else
        oResult.m_iReply = iText;
    return oResult;
}

STalkResult fnMoralResult(int _iAnswer, const SPersonality& _roTraits)
{
    STalkResult oResult;
    if (_iAnswer < 0 || _iAnswer > 2)
        return oResult;
    const int iTrait = _iAnswer == 0 ? _roTraits.m_iMedia : _roTraits.m_iSocial;
    // The moral follows the trait itself for the first two answers, even out of range, where
    // the media impact reports it.
    oResult.m_iMoral = _iAnswer == 2 ? 0 : iTrait;
    if (!fnIsTrait(iTrait))
    {
        VZ_REPORT("falsex", "Cas non pr\xe9vu");
        return oResult;
    }
    oResult.m_iReaction = g_aiMoralTexts[_iAnswer][iTrait - 1];
    if (_iAnswer == 2)
        oResult.m_iMoral = g_aiAnswer2MoralBySocial[iTrait - 1];
    return oResult;
}

// Victory and defeat: the press's reply to answer 0 by the race, the rider's reaction by the
// answer; every answer writes a reaction, 0 (reported) when the rider has none.
STalkResult fnResultResult(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage, int _iAnswer,
                           const SPersonality& _roTraits, bool _bVictory)
{
    STalkResult oResult;
    oResult.m_iReaction = 0;
    if (_iAnswer == 0)
    {
        const int iRace = fnRaceOfStage(_poDatabase, _iStage);
        const int iClass = DBS_CAccessor(_poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, iRace);
        const int iTeam = DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
        const bool bHome = DBS_CAccessor(_poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, iRace) ==
                           DBS_CAccessor(_poDatabase, DYN_team_fkIDcountry).iGet(EROW_Key, iTeam);
        const int iLevel = fnReplyLevel(iClass, bHome, _roTraits.m_iMedia);
        if (iLevel >= 0 && iLevel <= g_iMaxReplyLevel)
            oResult.m_iReply = g_iFirstReplyText + iLevel;
        else
            VZ_REPORT("falsex", "r\xe9" "action m\xe9" "dia invalide");
        if (fnIsTrait(_roTraits.m_iPro))
        {
            oResult.m_iReaction = g_aoResultAnswer0ByPro[_roTraits.m_iPro - 1].m_iText;
            oResult.m_iSerious = g_aoResultAnswer0ByPro[_roTraits.m_iPro - 1].m_iSerious;
        }
        else
            VZ_REPORT("falsex", "carac Pro invalide");
        oResult.m_iMoral = _roTraits.m_iMedia < 1 ? 0 : _roTraits.m_iMedia;
    }
    else if (_iAnswer == 1)
    {
        const int iIndex = fnCombination(_roTraits.m_iSocial, _roTraits.m_iPro);
        if (iIndex >= 0)
            oResult.m_iReaction = _bVictory ? g_aiVictoryAnswer1[iIndex] : g_aiDefeatAnswer1[iIndex];
        else
            VZ_REPORT("falsex", g_szSocialProCombination);
    }
    else if (_iAnswer == 2)
    {
        const int iIndex = fnCombination(_roTraits.m_iMedia, _roTraits.m_iPro);
        if (iIndex >= 0)
        {
            oResult.m_iReaction = _bVictory ? g_aiVictoryAnswer2[iIndex] : g_aiDefeatAnswer2[iIndex];
            oResult.m_iMoral = g_aiResultAnswer2Moral[_roTraits.m_iMedia - 1];
            oResult.m_iSerious = g_aiResultAnswer2Serious[_roTraits.m_iPro - 1];
        }
        else
            VZ_REPORT("falsex", g_szMediaProCombination);
    }
    if (oResult.m_iReaction == 0)
        VZ_REPORT("iStrCyclist", "Pas de r\xe9" "action du cycliste, ce n'est pas normal");
    return oResult;
}

// The combination tables' reactions for the answers 0 to 2; none for another answer.
STalkResult fnTableResult(const SReaction (&_raoTable)[3][9], int _iAnswer, const SPersonality& _roTraits)
{
    if (_iAnswer < 0 || _iAnswer > 2)
        return STalkResult();
    return fnCombinationReaction(_raoTable, _iAnswer, _roTraits);
}

// The talk row with its texts, and the impact of the talk on the rider.
int fnRecordTalk(GM2_CGameProcess_Medias& _roMedias, DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iAnnouncement,
                 int _iAnswer, const STalkResult& _roResult)
{
    const int iTalk = fnAddTalk(_poDatabase, _iCyclist, _iAnnouncement, _iAnswer);
    fnWriteTexts(_poDatabase, iTalk, _roResult);
    _roMedias.m_fn_vApplyMediaImpact(_iCyclist, _roResult.m_iSerious, _roResult.m_iMoral);
    return iTalk;
}

} // namespace

int GM2_CGameProcess_Medias::m_fn_vTalkToMediaValidate(int _iCyclist, int _iAnnouncement, int _iAnswer, int _iStage)
{
    RegFire0(AddManagerXPForMedia());
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the media talks"))
        return 0;
    const bool bResult = _iAnnouncement == eAnnouncement_Victory || _iAnnouncement == eAnnouncement_Defeat;
    const bool bKnown = bResult || _iAnnouncement == eAnnouncement_Recruit || _iAnnouncement == eAnnouncement_Leader ||
                        _iAnnouncement == eAnnouncement_Moral || _iAnnouncement == eAnnouncement_Invitation;
    if (!bKnown)
    {
        VZ_REPORT("falsex", "Cas d'annonce pas pris en compte");
        return 0;
    }
    // The scripts hand the rider and the stage over: an unknown one makes no talk.
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, DYN_cyclist_IDcyclist).IsKey(_iCyclist),
                  Basic_fnFormat("media talk about an unknown rider %d", _iCyclist)))
        return 0;
    if (bResult && !VZ_CHECK(fnRaceOfStage(poDatabase, _iStage) != 0,
                             Basic_fnFormat("media talk about the stage %d of no known race", _iStage)))
        return 0;
    switch (_iAnnouncement)
    {
    case eAnnouncement_Victory: return m_fn_iVictoryReaction(_iCyclist, _iAnnouncement, _iAnswer, _iStage);
    case eAnnouncement_Defeat: return m_fn_iDefeatReaction(_iCyclist, _iAnnouncement, _iAnswer, _iStage);
    case eAnnouncement_Recruit: return m_fn_iRecruitReaction(_iCyclist, _iAnnouncement, _iAnswer);
    case eAnnouncement_Leader: return m_fn_iLeaderReaction(_iCyclist, _iAnnouncement, _iAnswer);
    case eAnnouncement_Moral: return m_fn_iMoralReaction(_iCyclist, _iAnnouncement, _iAnswer);
    default: return m_fn_iInvitationReaction(_iCyclist, _iAnnouncement, _iAnswer);
    }
}

int GM2_CGameProcess_Medias::m_fn_iVictoryReaction(int _iCyclist, int _iAnnouncement, int _iAnswer, int _iStage)
{
    return m_fn_iResultReaction(_iCyclist, _iAnnouncement, _iAnswer, _iStage, true);
}

int GM2_CGameProcess_Medias::m_fn_iDefeatReaction(int _iCyclist, int _iAnnouncement, int _iAnswer, int _iStage)
{
    return m_fn_iResultReaction(_iCyclist, _iAnnouncement, _iAnswer, _iStage, false);
}

int GM2_CGameProcess_Medias::m_fn_iResultReaction(int _iCyclist, int _iAnnouncement, int _iAnswer, int _iStage,
                                                  bool _bVictory)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const SPersonality oTraits = fnPersonality(poDatabase, _iCyclist);
    return fnRecordTalk(*this, poDatabase, _iCyclist, _iAnnouncement, _iAnswer,
                        fnResultResult(poDatabase, _iCyclist, _iStage, _iAnswer, oTraits, _bVictory));
}

int GM2_CGameProcess_Medias::m_fn_iRecruitReaction(int _iCyclist, int _iAnnouncement, int _iAnswer)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    return fnRecordTalk(*this, poDatabase, _iCyclist, _iAnnouncement, _iAnswer,
                        fnRecruitResult(_iAnswer, fnPersonality(poDatabase, _iCyclist)));
}

int GM2_CGameProcess_Medias::m_fn_iMoralReaction(int _iCyclist, int _iAnnouncement, int _iAnswer)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    return fnRecordTalk(*this, poDatabase, _iCyclist, _iAnnouncement, _iAnswer,
                        fnMoralResult(_iAnswer, fnPersonality(poDatabase, _iCyclist)));
}

int GM2_CGameProcess_Medias::m_fn_iLeaderReaction(int _iCyclist, int _iAnnouncement, int _iAnswer)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    return fnRecordTalk(*this, poDatabase, _iCyclist, _iAnnouncement, _iAnswer,
                        fnTableResult(g_aoLeaderReactions, _iAnswer, fnPersonality(poDatabase, _iCyclist)));
}

int GM2_CGameProcess_Medias::m_fn_iInvitationReaction(int _iCyclist, int _iAnnouncement, int _iAnswer)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    return fnRecordTalk(*this, poDatabase, _iCyclist, _iAnnouncement, _iAnswer,
                        fnTableResult(g_aoInvitationReactions, _iAnswer, fnPersonality(poDatabase, _iCyclist)));
}
