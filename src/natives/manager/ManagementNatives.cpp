// The game library's management natives: the transfer market and contracts, sponsors, scouts,
// training, the media, invitations, the journal, the results export, ladder games and the start
// lists. Almost every one reads its arguments, fires one signal of the game's rules under that
// signal's lock and answers what the signal answers; the ladder database and a rider's contract
// wishes do more work here.
#include "natives/manager/GameNatives.h"

#include "natives/manager/GameInterface.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/base/LadderCyclist.h"
#include "manager/base/SolvedOffer.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/GameProcess_Transfer_IA.h"
#include "manager/transfer/TeamOffer.h"
#include "rules/ManagerSignals.h"
#include "rules/RiderTypeScore.h"
#include "script/vm/Memory.h"

#include <cstdint>

namespace GameManager_Natives {

namespace {

constexpr int g_iCareerMode = 1;
constexpr int g_iRaceMode = 2;
constexpr int g_iClassicMode = 3;
constexpr int g_iStageMode = 5;
// The riders a team of a race with a ladder stage enters, at least and at most.
constexpr int g_iLadderRidersPerTeam = 6;

const char* const g_szCareerOnly = "M\xe9thode disponible en mode carriere uniquement";
const char* const g_szCareerOnlyNewTeam = "Changer d'\xe9quipe n'est disponible qu'en mode carri\xe8re";

// Whether the game is a career; otherwise the text is reported and the native does nothing.
bool fnIsCareer(const char* _szReport)
{
    if (RegFire0(fn_poEvent_GetGameMode()) == g_iCareerMode)
        return true;
    VZ_REPORT("falsex", _szReport);
    return false;
}

// Reports a key below 1; the native goes on with it.
void fnCheckKey(int _iKey, const char* _szCondition, const char* _szNative, const char* _szWhat)
{
    if (_iKey <= 0)
        VZ_REPORT(_szCondition, Basic_fnFormat("%s : invalid %s", _szNative, _szWhat));
}

// The riders of a ladder game: each takes his ladder team, and the characteristics of his
// ladder rider; one without a ladder rider is left without a contract. The races of the ladder
// stages take six riders a team.
void fnMakeLadderDatabase(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oKey(_poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oLadderTeam(_poDatabase, DYN_cyclist_fkIDteam_ladder);
    DBS_CAccessor oLadderCyclist(_poDatabase, DYN_cyclist_fkIDladder_cyclist);
    DBS_CAccessor oLadderKey(_poDatabase, STA_ladder_cyclist_IDladder_cyclist);
    const int iNumCyclists = oKey.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        const int iLadderCyclist = oLadderCyclist.iGet(EROW_Index, i);
        const int iCyclist = oKey.iGet(EROW_Index, i);
        oTeam.iSet(EROW_Index, i, oLadderTeam.iGet(EROW_Index, i));
        if (iLadderCyclist == 0)
        {
            oTeam.iSet(EROW_Index, i, DYN_team_LOOSER_TEAM);
            continue;
        }
        // A ladder rider the table does not hold gives the rider no characteristics.
        if (!VZ_CHECK(oLadderKey.IsKey(iLadderCyclist),
                      Basic_fnFormat("GameManager_MakeLadderDB : cyclist %d names the ladder cyclist %d, which does not exist",
                                     iCyclist, iLadderCyclist)))
            continue;
        for (const GM2_SLadderCarac& roCarac : GM2_aoLadderCaracs)
        {
            const float fValue = DBS_CAccessor(_poDatabase, roCarac.m_iColumn).fGet(EROW_Key, iLadderCyclist);
            RegFire3(SetCyclistCarac(), roCarac.m_iCarac, iCyclist, fValue);
        }
    }

    DBS_CAccessor oStageKey(_poDatabase, STA_stage_ID);
    DBS_CAccessor oLadderFile(_poDatabase, STA_stage_gene_sz_stage_xml_ladder);
    DBS_CAccessor oStageRace(_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oRidersMin(_poDatabase, STA_race_gene_i_riders_min);
    DBS_CAccessor oRidersPerTeam(_poDatabase, STA_race_gene_i_riders_per_team);
    const int iNumStages = oStageKey.GetNumRows();
    for (int i = 0; i < iNumStages; ++i)
    {
        const int iStage = oStageKey.iGet(EROW_Index, i);
        const char* szLadderFile = oLadderFile.szGet(EROW_Key, iStage);
        if (szLadderFile == nullptr || szLadderFile[0] == '\0')
            continue;
        const int iRace = oStageRace.iGet(EROW_Key, iStage);
        oRidersMin.iSet(EROW_Key, iRace, g_iLadderRidersPerTeam);
        oRidersPerTeam.iSet(EROW_Key, iRace, g_iLadderRidersPerTeam);
    }
}

} // namespace

// "GameManager_MakeOfferYoungSponsor" (a, b, c).
VM_NATIVE(fnMakeOfferYoungSponsor)
{
    RegFire3(MakeOfferYoungSponsor(), oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_IsCyclistHaveAlreadyConcludedNegociation" (cyclist) -> whether he has.
VM_NATIVE(fnIsCyclistHaveAlreadyConcludedNegociation)
{
    _poResult->Set_i32Value(RegFire1(fn_poEvent_IsCyclistHaveAlreadyConcludedNegociation(), oArgs.m_fn_iGetInt(0)));
    return true;
}

// "GameManager_GetJournalTitleFormated" () -> the journal's title.
VM_NATIVE(fnGetJournalTitleFormated)
{
    _poResult->Set_i32Value(RegFire0(GetJournalTitleFormated()));
    return true;
}

// "GameManager_GetCyclistSalaireFromBMSC" (a, b) -> the salary.
VM_NATIVE(fnGetCyclistSalaireFromBMSC)
{
    _poResult->Set_f32Value(RegFire2(GetCyclistSalaryFromBMSC(), oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1)));
    return true;
}

// "GameManager_ChangeInvitationState" (team, race, state): the invitation changes, and the
// change goes to the network game's peers (a local game has none).
VM_NATIVE(fnChangeInvitationState)
{
    RegFire3(SetInvitationState(), oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    if (poDatabase != nullptr)
        poDatabase->SendHostChanges();
    return true;
}

// "GameManager_GetScoutAreaLength" (area) -> the days a scout spends there.
VM_NATIVE(fnGetScoutAreaLength)
{
    const int iAreaID = oArgs.m_fn_iGetInt(0);
    fnCheckKey(iAreaID, "iAreaID > 0", "GameManager_GetScoutAreaLength", "area ID");
    _poResult->Set_i32Value(RegFire1(GetScoutAreaLength(), iAreaID));
    return true;
}

// "GameManager_SendScoutToTeam" (team, staff).
VM_NATIVE(fnSendScoutToTeam)
{
    const int iTeamID = oArgs.m_fn_iGetInt(0);
    const int iStaffID = oArgs.m_fn_iGetInt(1);
    fnCheckKey(iTeamID, "iTeamID > 0", "GameManager_SendScoutToTeam", "team ID");
    fnCheckKey(iStaffID, "iStaffID > 0", "GameManager_SendScoutToTeam", "staff ID");
    RegFire2(SendScoutToTeam(), iTeamID, iStaffID);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_SendScoutToArea" (area, staff).
VM_NATIVE(fnSendScoutToArea)
{
    const int iAreaID = oArgs.m_fn_iGetInt(0);
    const int iStaffID = oArgs.m_fn_iGetInt(1);
    fnCheckKey(iAreaID, "iAreaID > 0", "GameManager_SendScoutToArea", "area ID");
    fnCheckKey(iStaffID, "iStaffID > 0", "GameManager_SendScoutToArea", "staff ID");
    RegFire2(SendScoutToArea(), iAreaID, iStaffID);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_SendScoutToCyclist" (cyclist, staff, c).
VM_NATIVE(fnSendScoutToCyclist)
{
    const int iCyclistID = oArgs.m_fn_iGetInt(0);
    const int iStaffID = oArgs.m_fn_iGetInt(1);
    const int iThird = oArgs.m_fn_iGetInt(2);
    fnCheckKey(iCyclistID, "iCyclistID > 0", "GameManager_SendScoutToCyclist", "cyclist ID");
    fnCheckKey(iStaffID, "iStaffID > 0", "GameManager_SendScoutToCyclist", "staff ID");
    RegFire3(SendScoutToCyclist(), iCyclistID, iStaffID, iThird);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_AskingForSecondarySponsor" (team, sponsor) -> the sponsor's answer.
VM_NATIVE(fnAskingForSecondarySponsor)
{
    const int iTeamID = oArgs.m_fn_iGetInt(0);
    const int iSponsorID = oArgs.m_fn_iGetInt(1);
    fnCheckKey(iTeamID, "iTeamID > 0", "GameManager_AskingForSecondarySponsor", "team ID");
    fnCheckKey(iSponsorID, "iSponsorID > 0", "GameManager_AskingForSecondarySponsor", "sponsor ID");
    _poResult->Set_i32Value(RegFire2(AskingForSecondarySponsor(), iTeamID, iSponsorID));
    return true;
}

// "GameManager_SignASponsorWithTeam" (team, sponsor, length, amount).
VM_NATIVE(fnSignASponsorWithTeam)
{
    const int iTeamID = oArgs.m_fn_iGetInt(0);
    const int iSponsorID = oArgs.m_fn_iGetInt(1);
    const int iLength = oArgs.m_fn_iGetInt(2);
    const int iAmount = oArgs.m_fn_iGetInt(3);
    fnCheckKey(iTeamID, "iTeamID > 0", "GameManager_SignASponsorWithTeam", "team ID");
    fnCheckKey(iSponsorID, "iSponsorID > 0", "GameManager_SignASponsorWithTeam", "sponsor ID");
    fnCheckKey(iLength, "iLength > 0", "GameManager_SignASponsorWithTeam", "length");
    fnCheckKey(iAmount, "iAmount > 0", "GameManager_SignASponsorWithTeam", "amount");
    RegFire4(SignASponsorWithTeam(), iTeamID, iSponsorID, iLength, iAmount);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_ExportLastResults" (stage).
VM_NATIVE(fnExportLastResults)
{
    const int iStageID = oArgs.m_fn_iGetInt(0);
    fnCheckKey(iStageID, "iStageID > 0", "GameManager_ExportLastResults", "stage ID");
    RegFire1(ExportLastResults(), iStageID);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_GetTransportCharges" (a, race) -> the charges of one stage times the race's
// stages.
VM_NATIVE(fnGetTransportCharges)
{
    const int iFirst = oArgs.m_fn_iGetInt(0);
    const int iRace = oArgs.m_fn_iGetInt(1);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    const int iCharges = RegFire2(GetTransportCharges(), iFirst, iRace);
    const int iNumStages =
        DBS_CAccessor(poGame->m_fn_poGetClientDatabase(), STA_race_gene_i_num_stages).iGet(EROW_Key, iRace);
    _poResult->Set_i32Value(iCharges * iNumStages);
    return true;
}

// "GameManager_SetFavorisForStage" (stage).
VM_NATIVE(fnSetFavorisForStage)
{
    RegFire1(SetFavorisForStage(), oArgs.m_fn_iGetInt(0));
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_SelectLadderTeams" ().
VM_NATIVE(fnSelectLadderTeams)
{
    RegFire0(SelectLadderTeams());
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_MakeLadderDB" (): the game database made a ladder game's, in a ladder game only.
VM_NATIVE(fnMakeLadderDB)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    _poResult->Set_i32Value(0);
    if (RegFire0(IsLadderSignal()) == 0)
        return true;
    DBS_CDatabaseData* poServer = poGame->m_fn_poGetServerDatabase();
    if (!VZ_CHECK(poServer != nullptr, "GameManager_MakeLadderDB : no game database, nothing done"))
        return false;
    fnMakeLadderDatabase(poServer);
    return true;
}

// "GameManager_CheckMD5Ladder" (stage) -> whether the stage's file is the one the ladder
// expects; 1 outside a ladder game.
VM_NATIVE(fnCheckMD5Ladder)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    if (RegFire0(IsLadderSignal()) == 0)
    {
        _poResult->Set_i32Value(1);
        return true;
    }
    // The file a ladder game rides, checked against its own digest.
    DBS_CDatabaseData* poClient = poGame->m_fn_poGetClientDatabase();
    const std::string strPath = fnGetStageFilePath(poClient, iStage, STA_stage_gene_sz_stage_xml_ladder);
    const char* szDigest = DBS_CAccessor(poClient, STA_stage_gene_sz_stage_xml_ladder_checksum).szGet(EROW_Key, iStage);
    // A stage without a ladder file of its own fails the check.
    const bool bChecked = !strPath.empty() && poGame->m_fn_bCheckLadderMd5(strPath.c_str(), szDigest != nullptr ? szDigest : "");
    _poResult->Set_i32Value(bChecked ? 1 : 0);
    return true;
}

// "GameManager_GetNumTrainingPointsForLevels" (a, b) -> the training points.
VM_NATIVE(fnGetNumTrainingPointsForLevels)
{
    const float fFirst = oArgs.m_fn_fGetFloat(0);
    const int iSecond = oArgs.m_fn_iGetInt(1);
    _poResult->Set_f32Value(RegFire2(GetNumTrainingPointsForLevels(), fFirst, iSecond));
    return true;
}

// "GameManager_SetTrainerAndExercise" (a, b, c): a career's training plan.
VM_NATIVE(fnSetTrainerAndExercise)
{
    const int iFirst = oArgs.m_fn_iGetInt(0);
    const int iSecond = oArgs.m_fn_iGetInt(1);
    const int iThird = oArgs.m_fn_iGetInt(2);
    if (fnGame(_pContext) == nullptr || !fnIsCareer(g_szCareerOnly))
        return false;
    RegFire3(SetTrainerAndExercise(), iFirst, iSecond, iThird);
    return true;
}

// "GameManager_TalkToMediaValidate" (a, b, c, d) -> the media's answer, in a career.
VM_NATIVE(fnTalkToMediaValidate)
{
    const int iFirst = oArgs.m_fn_iGetInt(0);
    const int iSecond = oArgs.m_fn_iGetInt(1);
    const int iThird = oArgs.m_fn_iGetInt(2);
    const int iFourth = oArgs.m_fn_iGetInt(3);
    _poResult->Set_i32Value(fnIsCareer(g_szCareerOnly) ? RegFire4(TalkToMediaValidate(), iFirst, iSecond, iThird, iFourth) : 0);
    return true;
}

// "GameManager_MediaFireCyclistInvitation" (a, b), in a career.
VM_NATIVE(fnMediaFireCyclistInvitation)
{
    const int iFirst = oArgs.m_fn_iGetInt(0);
    const int iSecond = oArgs.m_fn_iGetInt(1);
    if (fnIsCareer(g_szCareerOnly))
        RegFire2(MediaFireCyclistInvitation(), iFirst, iSecond);
    return true;
}

// "GameManager_ValidateInvitationNegociation" (a, b) -> the organiser's answer, in a career.
VM_NATIVE(fnValidateInvitationNegociation)
{
    const int iFirst = oArgs.m_fn_iGetInt(0);
    const float fSecond = oArgs.m_fn_fGetFloat(1);
    _poResult->Set_i32Value(fnIsCareer(g_szCareerOnly) ? RegFire2(ValidateInvitationNegociation(), iFirst, fSecond) : 0);
    return true;
}

// "GameManager_GetInvitationCounterProposal" (a) -> the organiser's counter-proposal, in a
// career.
VM_NATIVE(fnGetInvitationCounterProposal)
{
    const float fFirst = oArgs.m_fn_fGetFloat(0);
    _poResult->Set_f32Value(fnIsCareer(g_szCareerOnly) ? RegFire1(GetInvitationCounterProposal(), fFirst) : 0.0f);
    return true;
}

// "GameManager_ParticipationLeaderTestRace" (a, b) -> the answer, in a career.
VM_NATIVE(fnParticipationLeaderTestRace)
{
    const int iFirst = oArgs.m_fn_iGetInt(0);
    const int iSecond = oArgs.m_fn_iGetInt(1);
    _poResult->Set_i32Value(fnIsCareer(g_szCareerOnly) ? RegFire2(ParticipationLeaderTestRace(), iFirst, iSecond) : 0);
    return true;
}

// "GameManager_SetPlayerNewTeam" (a, b): the player takes another team, in a career.
VM_NATIVE(fnSetPlayerNewTeam)
{
    const int iFirst = oArgs.m_fn_iGetInt(0);
    const int iSecond = oArgs.m_fn_iGetInt(1);
    if (fnIsCareer(g_szCareerOnlyNewTeam))
        RegFire2(SetPlayerNewTeam(), iFirst, iSecond);
    return true;
}

// "GameManager_ObjectifSponsor_SetNewObjectifs" (a, b, c, d): the sponsor's new objectives, in
// a career; elsewhere nothing, without a report.
VM_NATIVE(fnObjectifSponsorSetNewObjectifs)
{
    const int iFirst = oArgs.m_fn_iGetInt(0);
    const int iSecond = oArgs.m_fn_iGetInt(1);
    const int iThird = oArgs.m_fn_iGetInt(2);
    const int iFourth = oArgs.m_fn_iGetInt(3);
    if (RegFire0(fn_poEvent_GetGameMode()) == g_iCareerMode)
        RegFire4(SetNewSponsorObjectives(), iFirst, iSecond, iThird, iFourth);
    return true;
}

// "GameManager_Transfer_DebugString" (kind, id, c) -> the transfer market's text of a team's
// affiliation table (kind 0), its search lists (1) or a rider's offers (2). The third argument
// is read and not used.
VM_NATIVE(fnTransferDebugString)
{
    const int iKind = oArgs.m_fn_iGetInt(0);
    const int iId = oArgs.m_fn_iGetInt(1);
    oArgs.m_fn_iGetInt(2);
    _poResult->Set_szValue(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(iKind, iId).c_str());
    return true;
}

// "GameManager_GetCyclistContractWishes" (cyclist, team, structure): the rider's wishes
// towards the team into the structure's first five members: contract length, status demanded
// (0: he refuses the team), salary (a float), sprinter place and relegation clause; a sixth
// member, when the structure has one, takes the buy-out price his team asks (a float).
VM_NATIVE(fnGetCyclistContractWishes)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    const int iTeam = oArgs.m_fn_iGetInt(1);
    const Net_CArgument* poStructure = oArgs.m_fn_poGet(2);
    if (poStructure == nullptr)
        return false;
    // Reports an argument that is no structure.
    poStructure->Get_dynamicValue();
    std::uint32_t uiNumMembers = 0;
    Net_CArgument* poMembers = pMemory != nullptr ? pMemory->GetObjectSlots(*poStructure, &uiNumMembers) : nullptr;
    constexpr std::uint32_t uiNumWishes = 5;
    if (!VZ_CHECK(poMembers != nullptr && uiNumMembers >= uiNumWishes,
                  "GameManager_GetCyclistContractWishes : the wishes need a structure of 5 members, nothing written"))
        return false;
    const GM2_SContractWishes oWishes = GM2_fnGetCyclistContractWishes(iCyclist, iTeam);
    poMembers[0].Set_i32Value(oWishes.m_iContractLength);
    poMembers[1].Set_i32Value(oWishes.m_iTeamInterest);
    poMembers[2].Set_f32Value(oWishes.m_fSalary);
    poMembers[3].Set_i32Value(oWishes.m_iSprinter);
    poMembers[4].Set_i32Value(oWishes.m_iRelegationClause);
    // A sixth member takes what the rider's team asks to let him go.
    if (uiNumMembers > uiNumWishes)
        poMembers[uiNumWishes].Set_f32Value(oWishes.m_fBuyPrice);
    return true;
}

// "GameManager_CyclistAskForContract_Refuse" (cyclist) and
// "GameManager_CyclistAskForContract_NoNewContract" (cyclist): the player's answer to a rider
// asking for a contract.
VM_NATIVE(fnCyclistAskForContractRefuse)
{
    _poResult->Set_i32Value(RegFire1(CyclistAskForContract_Refuse(), oArgs.m_fn_iGetInt(0)));
    return true;
}

VM_NATIVE(fnCyclistAskForContractNoNewContract)
{
    _poResult->Set_i32Value(RegFire1(CyclistAskForContract_NoNewContract(), oArgs.m_fn_iGetInt(0)));
    return true;
}

// "GameManager_Transfer_PlayerOfferSolved" (offer, cyclist): the player confirms the rider's
// signature on the team-to-cyclist offer of that key.
VM_NATIVE(fnTransferPlayerOfferSolved)
{
    const int iOffer = oArgs.m_fn_iGetInt(0);
    const int iCyclist = oArgs.m_fn_iGetInt(1);
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist).IsKey(iOffer),
                  Basic_fnFormat("GameManager_Transfer_PlayerOfferSolved : no transfer offer %d, nothing settled", iOffer)))
        return false;
    const CFinalChoiceTeamOffer oOffer(iOffer);
    SSolvedOffer oSolved;
    oOffer.m_fn_vGetSolvedOfferInfos(oSolved, iCyclist);
    RegFire1(TransferOfferSolved(), oSolved);
    return true;
}

// "GameManager_Transfer_FireCyclist" (cyclist, b).
VM_NATIVE(fnTransferFireCyclist)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    const float fSecond = oArgs.m_fn_fGetFloat(1);
    RegFire2(TransferFireCyclist(), iCyclist, fSecond);
    return true;
}

// "GameManager_GetRiderTypeScore" (cyclist, rider type) -> the rider's score of that type.
VM_NATIVE(fnGetRiderTypeScore)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    const int iRiderType = oArgs.m_fn_iGetInt(1);
    _poResult->Set_f32Value(GM2_fnGetRiderTypeScoreLocked(iCyclist, iRiderType));
    return true;
}

// "GameManager_CreateTrainingInjury" (cyclist): the rider is hurt in training, and the riders'
// states follow.
VM_NATIVE(fnCreateTrainingInjury)
{
    RegFire1(fn_poEvent_CreateTrainingInjury(), oArgs.m_fn_iGetInt(0));
    RegFire0(UpdateCyclistStates());
    return true;
}

// "GameManager_JournalGetRaceID" (a, b) -> the race of the journal's article.
VM_NATIVE(fnJournalGetRaceID)
{
    const int iFirst = oArgs.m_fn_iGetInt(0);
    const int iSecond = oArgs.m_fn_iGetInt(1);
    _poResult->Set_i32Value(RegFire2(JournalGetRaceID(), iFirst, iSecond));
    return true;
}

// "GameManager_CheckXmlCustomStartList" (race) -> whether the race's start-list file is valid.
VM_NATIVE(fnCheckXmlCustomStartList)
{
    const int iRace = oArgs.m_fn_iGetInt(0);
    GM2_CGameManager_Abstract* poManager = fnManager(_pContext, "GameManager_CheckXmlCustomStartList");
    if (poManager == nullptr)
        return false;
    _poResult->Set_i32Value(poManager->m_fn_iCheckXmlCustomStartList(iRace));
    return true;
}

// "GameManager_LoadXmlCustomStartList" (race): the race's start list read from its file.
VM_NATIVE(fnLoadXmlCustomStartList)
{
    const int iRace = oArgs.m_fn_iGetInt(0);
    if (GM2_CGameManager_Abstract* poManager = fnManager(_pContext, "GameManager_LoadXmlCustomStartList"))
        poManager->m_fn_vLoadXmlCustomStartList(iRace);
    return true;
}

// "GameManager_UseFileToCreateRaceRoster" (a): a race game's rosters from the roster file.
VM_NATIVE(fnUseFileToCreateRaceRoster)
{
    const int iValue = oArgs.m_fn_iGetInt(0);
    if (RegFire0(fn_poEvent_GetGameMode()) != g_iRaceMode)
    {
        VZ_REPORT("falsex", "GameManager_UseFileToCreateRaceRoster ne doit etre utilis\xe9" "e qu'en mode RACE");
        return false;
    }
    if (fnGame(_pContext) != nullptr)
        RegFire1(UseFileToCreateRaceRoster(), iValue);
    return true;
}

// "GameManager_UseFileToCreateClassicRoster" (a): a classic or single-stage game's rosters
// from the roster file.
VM_NATIVE(fnUseFileToCreateClassicRoster)
{
    const int iValue = oArgs.m_fn_iGetInt(0);
    const int iMode = RegFire0(fn_poEvent_GetGameMode());
    if (iMode != g_iStageMode && iMode != g_iClassicMode)
    {
        VZ_REPORT("falsex", "GameManager_UseFileToCreateClassicRoster ne doit etre utilis\xe9" "e qu'en mode CLASSIQUE ou ETAPE");
        return false;
    }
    if (fnGame(_pContext) != nullptr)
        RegFire1(UseFileToCreateClassicRoster(), iValue);
    return true;
}

} // namespace GameManager_Natives
