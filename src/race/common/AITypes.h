// The numbering of a rider's decisions, shared by the race server, the tactics, the quick
// simulation and the race client: the tactic the rules chose, the role the rider plays in the
// race, the action it rides this tick, the action the client animates, the order the player
// is shown, and the sensations. The values are fixed: packets and tables are indexed by them.
#pragma once

// What the rules decided for a rider.
enum eAI_Tactic
{
    eAI_Tactic_Sprint = 0,
    eAI_Tactic_TrainReturn = 1,
    eAI_Tactic_Follow = 2,
    eAI_Tactic_Nothing = 3,
    eAI_Tactic_Control = 4,
    eAI_Tactic_Harden = 5,
    eAI_Tactic_Attack = 6,
    eAI_Tactic_AttackCounter = 7,
    eAI_Tactic_LeaderNeedHelp = 8,
    eAI_Tactic_AttackPosition = 9,
    eAI_Tactic_AttackPositionAlone = 10,
    eAI_Tactic_DraftRaton = 11,
    eAI_Tactic_FollowPilote = 12,
    eAI_Tactic_FollowSprinter = 13,
    eAI_Tactic_SprintAndFollow = 14,
    eAI_Tactic_FreeEffort = 15,
    eAI_Tactic_Pilote = 16,
    eAI_Tactic_Escape = 17,
    eAI_Tactic_MetsLeFeuAuBitume = 18,
    eAI_Tactic_ProtectCyclist = 19,
    eAI_Tactic_WarnRaton = 20,
    eAI_Tactic_Grupetto = 21,
    eAI_Tactic_NotInitialized = 22, // no decision yet
    eAI_Tactic_Count = 23,
};

// What a rider is doing in the race.
enum eAI_Role
{
    eAI_Role_Attacker = 0,
    eAI_Role_AttackCounter = 1,
    eAI_Role_Sprinter = 2,
    eAI_Role_SprintCounter = 3,
    eAI_Role_RelayRelayer = 4,
    eAI_Role_AttackPosition = 5,
    eAI_Role_DraftRaton = 6,
    eAI_Role_SlowDown = 7,
    eAI_Role_Follower = 8,
    eAI_Role_FreeEffort = 9,
    eAI_Role_Pilote = 10,
    eAI_Role_FollowPilote = 11,
    eAI_Role_SprintAndFollow = 12,
    eAI_Role_ProtectCyclist = 13,
    eAI_Role_WarnRaton = 14,
    eAI_Role_TimeTrial = 15,
    eAI_Role_TeamTimeTrial = 16,
    eAI_Role_EndOfRace = 17,
    eAI_Role_EndingRace = 18,
    eAI_Role_RaceNotStarted = 19,
    eAI_Role_WaitingForStartRace = 20,
    eAI_Role_Stopping = 21,
    eAI_Role_CantFollow = 22,
    eAI_Role_WFB = 23,
    eAI_Role_TBB = 24,
    eAI_Role_FRWFB = 25,
    eAI_Role_FLWFB = 26,
    eAI_Role_FlatTire = 27,
    eAI_Role_FallRGood = 28,
    eAI_Role_FallLGood = 29,
    eAI_Role_FallRBad = 30,
    eAI_Role_FallLBad = 31,
    eAI_Role_FallRGoodUp = 32,
    eAI_Role_FallLGoodUp = 33,
    eAI_Role_Count = 34,
};

// How a rider rides this tick.
enum eAI_Action
{
    eAI_Action_FollowCyclist = 0,
    eAI_Action_SlowDown = 1,
    eAI_Action_FreeEffort = 2,
    eAI_Action_Pilote = 3,
    eAI_Action_FollowPilote = 4,
    eAI_Action_SprintAndFollow = 5,
    eAI_Action_CantFollow = 6,
    eAI_Action_ProtectCyclist = 7,
    eAI_Action_WarnRaton = 8,
    eAI_Action_RelayAscend = 9,
    eAI_Action_RelayDescend = 10,
    eAI_Action_RelayTake = 11,
    eAI_Action_RelayExit = 12,
    eAI_Action_RelayFollow = 13,
    eAI_Action_Attack = 14,
    eAI_Action_AttackCounter = 15,
    eAI_Action_AttackPosition = 16,
    eAI_Action_RelayAttackPosition = 17,
    eAI_Action_DraftRaton = 18,
    eAI_Action_Sprint = 19,
    eAI_Action_SprintCounter = 20,
    eAI_Action_TimeTrial = 21,
    eAI_Action_Stopping = 22,
    eAI_Action_RaceNotStarted = 23,
    eAI_Action_WaitingForStartRace = 24,
    eAI_Action_WFB = 25,
    eAI_Action_FRWFB = 26,
    eAI_Action_FLWFB = 27,
    eAI_Action_TBB = 28,
    eAI_Action_FlatTire = 29,
    eAI_Action_FallRGood = 30,
    eAI_Action_FallRBad = 31,
    eAI_Action_FallLGood = 32,
    eAI_Action_FallLBad = 33,
    eAI_Action_FallRGoodUp = 34,
    eAI_Action_FallLGoodUp = 35,
    eAI_Action_EndOfRace = 36,
    eAI_Action_EndingRace = 37,
    eAI_Action_Count = 38,
};

// The action the 3D client animates.
enum eAIAction
{
    eAIAction_DontCare = 0,
    eAIAction_WaitingForStartRace = 1,
    eAIAction_WFB = 2,
    eAIAction_FallRBad = 3,
    eAIAction_FallLBad = 4,
    eAIAction_FRWFB = 5,
    eAIAction_FLWFB = 6,
    eAIAction_FlatTire = 7,
    eAIAction_FallRGood = 8,
    eAIAction_FallLGood = 9,
    eAIAction_FallLGoodUp = 10,
    eAIAction_FallRGoodUp = 11,
    eAIAction_Attack = 12,
    eAIAction_AttackCounter = 13,
    eAIAction_Sprint = 14,
    eAIAction_SprintAndFollow = 15,
    eAIAction_WarnRaton = 16,
    eAIAction_Stopping = 17,
    eAIAction_EndingRace = 18,
    eAIAction_EndOfRace = 19,
    eAIAction_TBB = 20,
    eAIAction_RaceNotStarted = 21,
    eAIAction_Count = 22,
};

// The player's order shown beside a rider.
enum eNetAction
{
    eNetAction_DontCare = 0,
    eNetAction_OrderSprint = 1,
    eNetAction_OrderSprintAndFollow = 2,
    eNetAction_OrderAttack = 3,
    eNetAction_OrderAttackCounter = 4,
    eNetAction_OrderEat = 5,
    eNetAction_OrderRelay = 6,
    eNetAction_OrderInfiniteRelay = 7,
    eNetAction_OrderFreeEffort = 8,
    eNetAction_OrderAttackPosition = 9,
    eNetAction_OrderProtect = 10,
    eNetAction_OrderFollowPilote = 11,
    eNetAction_OrderRaiseArms1 = 12,
    eNetAction_OrderRaiseArms2 = 13,
    eNetAction_OrderRaiseArms3 = 14,
    eNetAction_OrderRaiseArms4 = 15,
    eNetAction_OrderRaiseArms5 = 16,
    eNetAction_OrderRaiseArms6 = 17,
    eNetAction_OrderRaiseArms7 = 18,
    eNetAction_CantFollow = 19,
    eNetAction_Count = 20,
};

// What a rider feels, as the client shows it.
enum eSensationType
{
    eSensationType_Normal = 0,
    eSensationType_OnFire = 1,
    eSensationType_Collapse = 2, // the physiology's collapse
};
