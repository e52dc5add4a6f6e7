// The global signals of the core set: queries (the databases, the current date), services
// that one part of the game offers to all others (salaries, values, ranks) and notifications
// (loading progress, race events for the scripts). Each has a getter that returns the
// signal; answers connect to it with Reg_fnConnect and callers fire it with RegFire0..5
// (core/signal/Event.h). Other subsystems declare their own signals the same way.
#pragma once

#include "core/signal/EventDeclare.h"

// Keeps the core signals in a single list, REG_CORE_EVENTS, which is expanded twice with different
// macros. Here it yields the getter declarations; in GlobalSignals.cpp, REG_DEFINE_EVENT turns the
// same entries into getters that each hold a static signal, so declaration and definition cannot
// drift apart. A caller fires the signal its getter returns, and the connected peers answer. All
// of them use the default combiner and initial result: with peers answering 3 and then 5 the
// caller gets 5, and with no peer connected it gets 0, 0.0f or a null pointer, by the result type.
class DBS_CDatabaseData;
// Forward declarations are enough for both classes, since the signatures only pass or return
// pointers to them, and this spares every user of the header their full definitions. Code that
// looks inside a returned database or a passed entry must include the class's own header. A null
// pointer is a possible answer of the database queries: it is what a firing yields when no peer is
// connected, so a caller that can run before the database's owner connects has to test for it.
class IRS2_CEventStackEntry;

// name, signature. Arguments are keys or plain values unless typed otherwise.
#define REG_CORE_EVENTS(X)                                                                                     \
    /* Integer answers, no argument */                                                                         \
    X(PushOptions, int())                                                                                      \
    X(PopOptions, int())                                                                                       \
    X(ClearDebugObjects, int())                                                                                \
    X(fn_poEvent_GetDatabase, DBS_CDatabaseData*())                                                            \
    X(fn_poEvent_GetClientDatabase, DBS_CDatabaseData*())                                                      \
    X(GetLocalDatabase, DBS_CDatabaseData*())                                                                  \
    X(EndProgressSignal, int())                                                                                \
    X(IsLadderSignal, int())                                                                                   \
    X(NotifyGameCenter, int())                                                                                 \
    X(fn_poEvent_GetCurrentYear, int())                                                                        \
    X(fn_poEvent_GetCurrentMonth, int())                                                                       \
    X(fn_poEvent_GetCurrentDayOfYear, int())                                                                   \
    X(fn_poEvent_GetCurrentDate, int())                                                                        \
    X(fn_poEvent_GetCurrentRaceID, int())                                                                      \
    X(fn_poEvent_GetCurrentStageID, int())                                                                     \
    X(GetGameRaceID, int())                                                                                    \
    X(GetGameStageID, int())                                                                                   \
    X(fn_poEvent_GetGameMode, int())                                                                           \
    X(fn_poEvent_UnusedHook0, int())                                                                           \
    /* One argument */                                                                                         \
    X(ToggleDebugObject, int(int))                                                                             \
    X(fn_poEvent_SetDatabase, int(DBS_CDatabaseData*))                                                         \
    X(SetLoadingMode, int(int))                                                                                \
    X(fn_poEvent_GetNoString, const char*(int))                                                                \
    X(QueryRaceView, int(int))                                                                                 \
    X(fn_poEvent_CreateTrainingInjury, int(int))                                                               \
    X(SendEvent2Signal, int(IRS2_CEventStackEntry*))                                                           \
    X(SendEvent2ClientOnlySignal, int(IRS2_CEventStackEntry*))                                                 \
    X(fn_poEvent_IsCyclistHaveAlreadyConcludedNegociation, int(int))                                           \
    X(fn_poEvent_GetCyclistCurrentStage, int(int))                                                             \
    X(fn_poEvent_GetNumTeamCyclists, int(int))                                                                 \
    X(fn_poEvent_DeleteLinkedRows44, int(int))                                                                 \
    X(fn_poEvent_UnusedHook1, int(int))                                                                        \
    X(fn_poEvent_IsHumanCyclist, int(int))                                                                     \
    X(fn_poEvent_IsHumanTeam, int(int))                                                                        \
    X(fn_poEvent_IsNationalTeam, int(int))                                                                     \
    X(fn_poEvent_GetTeamManagerContract, int(int))                                                             \
    X(fn_poEvent_IsAfterSeasonEnd, int(int))                                                                   \
    X(fn_poEvent_GetSprintTypeByName, int(const char*))                                                        \
    /* Two arguments; the ranks take the score and the rank column names */                                    \
    X(SendSoundEventSignal, int(int, int))                                                                     \
    X(fn_poEvent_GetNumCyclistsOfLeaderType, int(int, int))                                                    \
    X(fn_poEvent_ComputeTeamRanksByDivision, int(const char*, const char*))                                    \
    X(fn_poEvent_ComputeTeamRanks, int(const char*, const char*))                                              \
    X(fn_poEvent_ComputeCyclistRanksByDivision, int(const char*, const char*))                                 \
    X(fn_poEvent_ComputeCyclistRanks, int(const char*, const char*))                                           \
    X(fn_poEvent_ComputeCountryRanks, int(const char*, const char*))                                           \
    X(fn_poEvent_UnusedHook2a, int(int, int))                                                                  \
    X(fn_poEvent_UnusedHook2b, int(int, int))                                                                  \
    X(fn_poEvent_GetDateThisYear, int(int, int))                                                               \
    X(fn_poEvent_IsPotentialReached, int(int, DBS_CDatabaseData*))                                             \
    /* Three arguments */                                                                                      \
    /* cyclist, race, stage: the race fires it so and the injuries read it so */                               \
    X(fn_poEvent_CreateRaceInjury, int(int, int, int))                                                         \
    X(fn_poEvent_WithdrawCyclist, int(int, int, int))                                                          \
    X(fn_poEvent_ChangeCyclistTeam, int(int, int, int))                                                        \
    X(fn_poEvent_MakeDate, int(int, int, int))                                                                 \
    /* Four arguments; the debug hook's node only identifies a scene node, never reached through it */         \
    X(WorldDebugHook, int(int, const void*, int, int))                                                         \
    X(fn_poEvent_GetCyclistDayFeeling, int(DBS_CDatabaseData*, int, int, int))                                 \
    X(fn_poEvent_ShowRaceMessage, int(float, float, float, const char*))                                       \
    /* Five arguments */                                                                                       \
    X(UpdateProgress, int(int, int, float, float, const char*))                                                \
    X(SendEventSignal, int(int, int, int, int, const char*))                                                   \
    /* Float answers */                                                                                        \
    X(GetOption, float(int))                                                                                   \
    X(fn_poEvent_GetCyclistBaseSalary, float(int))                                                             \
    X(fn_poEvent_GetCyclistSalary, float(int))                                                                 \
    X(fn_poEvent_GetCyclistSalaryBand, float(int))                                                             \
    X(fn_poEvent_GetCyclistBuyValue, float(int))                                                               \
    X(fn_poEvent_GetCyclistFameValue, float(int))                                                              \
    X(fn_poEvent_GetCyclistCaracValue, float(int))                                                             \
    X(fn_poEvent_GetCyclistValue, float(int))                                                                  \
    X(fn_poEvent_GetEffectiveCarac, float(float, float))                                                       \
    X(fn_poEvent_GetCaracWithMoral, float(float, float))                                                       \
    X(fn_poEvent_GetHomeBonus, float(DBS_CDatabaseData*, int, int))                                            \
    X(fn_poEvent_GetCyclistRendement, float(DBS_CDatabaseData*, int, int, float, float))

// The entries in the list have no separators, and REG_DECLARE_EVENT ends without a semicolon, so
// this wrapper adds one after each declaration; passed directly, the declarations would run
// together. REG_DEFINE_EVENT ends in a function body and needs no such wrapper. Commas inside a
// signature's parentheses do not split macro arguments, so int(int, int, int) arrives whole. For
// example, X(fn_poEvent_MakeDate, int(int, int, int)) becomes Reg_CEvent<int(int, int, int)>*
// fn_poEvent_MakeDate(); here.
#define REG_CORE_EVENT_DECLARATION(name, ...) REG_DECLARE_EVENT(name, __VA_ARGS__);
// Adding an entry to the list is enough to declare and define a new signal. Each entry line but
// the last must end in a backslash, and notes between entries must be block comments, because a
// line comment would swallow the continued lines after it. Names become functions at global scope,
// so each must be unique there. Changing a signature reaches callers and peers at compile time:
// RegFire0 to RegFire5 assert the number of arguments, so GetOption, a float(int), fires only
// through RegFire1, and Reg_fnConnect takes only a peer of the signal's exact signature.
REG_CORE_EVENTS(REG_CORE_EVENT_DECLARATION)
#undef REG_CORE_EVENT_DECLARATION
