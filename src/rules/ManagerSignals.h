// The global signals of the game's rules: the 126 through which the processes, the common
// services, the game application and the race meet (queries and notifications). The game
// application's own signals (the databases, the current date, ranks, values...) are the
// core set (core/signal/GlobalSignals.h). Each signal has a getter; answers connect to it with
// Reg_fnConnect and callers fire it with RegFire0..5 (core/signal/Event.h).
//
// Arguments are keys (cyclist, team, race, stage, news...) or plain values unless typed
// otherwise: objects travel as typed pointers or values, never in an int. Where the rule
// that answers a signal gives its arguments another meaning than their firers, the comment
// says which one holds.
#pragma once

#include "core/signal/EventDeclare.h"

class CCyclistOffer;
// Appears only as a pointer, the last argument of GetCyclistTotalCarac and GetCyclistPotential,
// after the cyclist key. A pointer to an incomplete type can be passed along, so including this
// header does not pull in the database headers. Code that reads through the pointer, or converts
// it to or from a related class, has to include the full definition itself.
class DBS_CDatabaseData;
// Four signals carry a roster. SetRoster and WriteRosterRow take it by const reference, GetRoster
// and GetRosterRow return it by value. A signature may name an incomplete return type, but code
// that really calls or returns such a function needs the complete class. That is why
// ManagerSignals.cpp includes rules/Roster.h before it expands the definitions, and a source that
// fires either getter needs that header too. Since the answer is a value, changing it leaves the
// stored roster as it was: the change has to go back through SetRoster or WriteRosterRow.
class GM2_CRoster;
// Used by TransferOfferSolved alone, by const reference: an answer can read the offer but has no
// way to write a result back through it, unlike TransferGetCyclistWishes, whose reference
// arguments are its outputs. The reference is good only as long as the firer's object lives, so an
// answer that needs the offer later has to copy it. Both the firer and the answer need the full
// definition, which this header does not bring.
struct SSolvedOffer;

// name, signature.
#define REG_MANAGER_EVENTS(X)                                                                                  \
    /* Transfer market */                                                                                      \
    X(TransferOfferSolved, int(const SSolvedOffer&))                                                           \
    /* The rider's evaluation the final choice left undecided. */                                              \
    X(TransferOfferUnsolved, int(CCyclistOffer*))                                                              \
    X(TransferOfferBadlyTaken, int(int))                                                                       \
    /* cyclist, team, then the wishes written by the answer: contract length, status, salary. */               \
    X(TransferGetCyclistWishes, int(int, int, int&, int&, float&))                                             \
    X(TransferFireCyclist, int(int, float))                                                                    \
    X(CyclistAskForContract_Refuse, int(int))                                                                  \
    X(CyclistAskForContract_NoNewContract, int(int))                                                           \
    /* Team management */                                                                                      \
    X(SetTrainerAndExercise, int(int, int, int))                                                               \
    X(GetNumTrainingPointsForLevels, float(float, int))                                                        \
    X(AddManagerXP, int(float))                                                                                \
    X(AddManagerXPForSignedCyclist, int(int))                                                                  \
    X(AddManagerXPForYoungCyclist, int(int, int, int))                                                         \
    X(AddManagerXPForMedia, int())                                                                             \
    X(AddManagerXPForNewTeam, int(int, int))                                                                   \
    X(InitTeamBeforeTeamSelected, int())                                                                       \
    X(ComputeTeamUCIRanks, int())                                                                              \
    X(GetTransportCharges, int(int, int))                                                                      \
    X(SetPlayerNewTeam, int(int, int))                                                                         \
    X(AskingForSecondarySponsor, int(int, int))                                                                \
    X(SignASponsorWithTeam, int(int, int, int, int))                                                           \
    X(SetNewSponsorObjectives, int(int, int, int, int))                                                        \
    X(AddSponsorPointsForWildcard, int(int))                                                                   \
    X(RefreshSponsorObjectives, int())                                                                         \
    X(MakeOfferYoungSponsor, int(int, int, int))                                                               \
    X(GetScoutAreaLength, int(int))                                                                            \
    X(SendScoutToTeam, int(int, int))                                                                          \
    X(SendScoutToArea, int(int, int))                                                                          \
    X(SendScoutToCyclist, int(int, int, int))                                                                  \
    /* old team, new team, amount received by the old team, amount paid by the new team */                     \
    X(FinanceAddTransfer, int(int, int, float, float))                                                         \
    /* Season and race programme */                                                                            \
    X(UseFileToCreateRaceRoster, int(int))                                                                     \
    X(UseFileToCreateClassicRoster, int(int))                                                                  \
    X(SetFavorisForStage, int(int))                                                                            \
    X(SelectLadderTeams, int())                                                                                \
    X(ParticipationLeaderTestRace, int(int, int))                                                              \
    X(UpdateLeaderParticipation, int(int))                                                                     \
    X(RefreshLeaderParticipations, int())                                                                      \
    X(RunSeasonInscription, int())                                                                             \
    /* Results, rider evolution and media */                                                                   \
    X(NewsStarRiderProgram, int(int, int, int))                                                                \
    X(AddBigRaceFavourite, int(int, int, int))                                                                 \
    X(ClearBigRaceFavourites, int())                                                                           \
    X(PublishBigRaceFavourites, int(int))                                                                      \
    X(TalkToMediaValidate, int(int, int, int, int))                                                            \
    X(MediaStarTransfer, int(int))                                                                             \
    X(MediaFireCyclistInvitation, int(int, int))                                                               \
    X(JournalRecordTopCyclist, int(int, int, int))                                                             \
    X(JournalGetRaceID, int(int, int))                                                                         \
    X(RandomInitYoungCyclist, int(int, int))                                                                   \
    X(ValidateInvitationNegociation, int(int, float))                                                          \
    X(GetInvitationCounterProposal, float(float))                                                              \
    X(InitMoralHistory, int(int))                                                                              \
    X(SetMoralHistoryValue, int(int, int))                                                                     \
    X(StoreWeeklyMoral, int(int))                                                                              \
    /* stage, race: the classification fires it so and the palmares reads it so */                             \
    X(UpdatePalmares, int(int, int))                                                                           \
    X(RunNationalChampionships, int())                                                                         \
    X(GetJournalTitleFormated, int())                                                                          \
    X(ExportLastResults, int(int))                                                                             \
    /* Cyclist form and characteristics: cyclist first, values as floats */                                    \
    X(SetFormeRace, int(int, float))                                                                           \
    X(SetFormeRaceMax, int(int, float))                                                                        \
    X(SetFormeTraining, int(int, float))                                                                       \
    X(SetFormeTrainingMax, int(int, float))                                                                    \
    X(AddFormeRace, int(int, float))                                                                           \
    X(AddFormeTraining, int(int, float))                                                                       \
    X(GetFormeRace, float(int))                                                                                \
    X(GetFormeRaceMax, float(int))                                                                             \
    X(GetFormeTraining, float(int))                                                                            \
    X(GetFormeTrainingMax, float(int))                                                                         \
    X(GetForme, float(int))                                                                                    \
    X(GetMoralLevel, int(float))                                                                               \
    /* characteristic index, cyclist */                                                                        \
    X(GetCyclistCarac, float(int, int))                                                                        \
    X(GetCyclistCaracInt, int(int, int))                                                                       \
    X(GetCyclistTotalCarac, float(int, DBS_CDatabaseData*))                                                    \
    X(GetCyclistPotential, float(int, DBS_CDatabaseData*))                                                     \
    /* criterion, cyclist */                                                                                   \
    X(GetCriteriumScore, float(int, int))                                                                      \
    X(AddCyclistTeamHistory, int(int))                                                                         \
    /* News: the first argument of every setter is the key CreateNews answered */                              \
    X(SetNewsEnabled, int(int))                                                                                \
    /* news type, formatted text, formatted object, flag */                                                    \
    X(CreateNews, int(int, int, int, int))                                                                     \
    X(SetNewsSender, int(int, int, int))                                                                       \
    X(SetNewsTeam, int(int, int))                                                                              \
    X(SetNewsRace, int(int, int))                                                                              \
    X(SetNewsSponsor, int(int, int))                                                                           \
    X(SetNewsPrivateTeam, int(int, int, int))                                                                  \
    X(SetNewsText, int(int, const char*))                                                                      \
    X(SetNewsFloat, int(int, float))                                                                           \
    /* news, the team keys, their count */                                                                     \
    X(SetNewsIntList, int(int, const int*, int))                                                               \
    X(AddNewsTeam, int(int, int))                                                                              \
    X(AddNewsRace, int(int, int))                                                                              \
    X(AddNewsCyclist, int(int, int))                                                                           \
    X(AddNewsCyclistToList2, int(int, int))                                                                    \
    X(SetNewsField3, int(int, int))                                                                            \
    X(SetNewsField6, int(int, int))                                                                            \
    X(SetNewsField7, int(int, int))                                                                            \
    X(SetNewsField8, int(int, int))                                                                            \
    X(SetNewsField10, int(int, int))                                                                           \
    X(SetNewsField13, int(int, int))                                                                           \
    X(SetNewsField14, int(int, int))                                                                           \
    X(SetNewsField16, int(int, int))                                                                           \
    X(SetNewsField17, int(int, int))                                                                           \
    X(SetNewsField18, int(int, int))                                                                           \
    X(SetNewsField25, int(int, int))                                                                           \
    X(SetNewsField27, int(int, int))                                                                           \
    X(SetNewsField28, int(int, int))                                                                           \
    X(SetNewsField32, int(int, int))                                                                           \
    X(SetNewsField37, int(int, int))                                                                           \
    X(SetNewsField42, int(int, int))                                                                           \
    X(SetPlayerTeamNewsPrivate, int(int))                                                                      \
    /* Race participation and rosters: a roster answer is a copy the caller keeps */                           \
    X(RefreshRaceParticipations, int())                                                                        \
    /* race, team, roster */                                                                                   \
    X(SetRoster, int(int, int, const GM2_CRoster&))                                                            \
    /* race, team */                                                                                           \
    X(GetRoster, GM2_CRoster(int, int))                                                                        \
    /* team-race row, roster */                                                                                \
    X(WriteRosterRow, int(int, const GM2_CRoster&))                                                            \
    X(GetRosterRow, GM2_CRoster(int))                                                                          \
    /* team, race, state */                                                                                    \
    X(SetInvitationState, int(int, int, int))                                                                  \
    X(GetInvitationState, int(int, int))                                                                       \
    /* race, type, division */                                                                                 \
    X(InviteTeams, int(int, int, int))                                                                         \
    X(ClearRaceParticipations, int())                                                                          \
    X(GetMaxTeamsInRace, int(int))                                                                             \
    /* Manager services */                                                                                     \
    X(ZeroAnswerQuery, int(int, int))                                                                          \
    /* characteristic index, cyclist, value */                                                                 \
    X(SetCyclistCarac, int(int, int, float))                                                                   \
    /* characteristic 0..3, team */                                                                            \
    X(GetManagerCarac, int(int, int))                                                                          \
    X(UpdateCyclistStates, int())                                                                              \
    X(PrecomputeRaceDates, int())                                                                              \
    /* year offset */                                                                                          \
    X(PrecomputeRaceDatesForYear, int(int))                                                                    \
    X(GetCyclistSalaryFromBMSC, float(int, int))                                                               \
    X(SelectStage, int(int))                                                                                   \
    X(SelectRace, int(int))                                                                                    \
    /* day, month, year */                                                                                     \
    X(SelectStartDate, int(int, int, int))                                                                     \
    /* Nothing answers it and nothing fires it: a place kept for a future rule. */                             \
    X(SpareSignal, int())

// Adapts one list entry to REG_DECLARE_EVENT and adds the semicolon, because the entries are
// separated by spaces only. ManagerSignals.cpp passes REG_DEFINE_EVENT straight to the list, so
// there no semicolon is added between entries. The signature comes in through the variadic part;
// the commas inside its parentheses do not split it, so X(GetInvitationState, int(int, int))
// becomes REG_DECLARE_EVENT(GetInvitationState, int(int, int)); with the signature whole. The
// helper is undefined right after its use, while the list itself stays defined for
// ManagerSignals.cpp.
#define REG_MANAGER_EVENT_DECLARATION(name, ...) REG_DECLARE_EVENT(name, __VA_ARGS__);
// Expands the whole list at this one spot, so a compiler error caused by any entry may be reported
// here. A new signal needs just one entry, and both the declaration and the definition follow from
// it. Notes inside the list must be block comments: its lines are joined before comments are
// removed, so a double slash would swallow every entry after it. Many arguments are plain ints,
// and the compiler cannot catch two of them swapped. The order differs between neighbours:
// SetRoster takes race then team, SetInvitationState team then race, and GetCyclistCarac the index
// before the cyclist.
REG_MANAGER_EVENTS(REG_MANAGER_EVENT_DECLARATION)
#undef REG_MANAGER_EVENT_DECLARATION

