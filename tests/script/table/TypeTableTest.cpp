/*
 * Checks types, the table that holds them and what is worked out from both: sizes in slots and
 * equality. Types refer to each other by id, so a size needs the table to look up the members'
 * types, and a negative id stands for a dynamic array of the type with the positive id. The
 * meaning of a base depends on the kind: for plain types it is the type they are stored as, for
 * functions and messages the return type.
 */
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "script/table/Type.h"
#include "script/table/TypeTable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Builds and adds a declared type of the given kind (a new id), returning it.
VM_CType* fnDeclare(VM_CTypeTable& _roTable, const char* _szName, std::uint32_t _uiKind, std::int32_t _iBase = 0)
{
    // The table takes the type over and the returned pointer only borrows it. The name is set
    // before Add, which checks it against the types already there; the new id can be read only
    // afterwards.
    auto* poType = new VM_CType;
    poType->SetName(_szName);
    poType->SetKind(_uiKind);
    poType->SetBase(_iBase);
    _roTable.Add(poType, true);
    return poType;
}

} // namespace

TEST(TypeTableTest, BuiltInTypesHaveTheirIdsBasesAndKinds)
{
    VM_CTypeTable oTable;
    struct SBuiltIn
    {
        const char* m_szName;
        std::int32_t m_iId;
        std::int32_t m_iBase;
        std::uint32_t m_uiKind;
    };
    // The base shows how a value is stored: boolx (8) as i32x (2), f64x (9) as f32x (3), the
    // others as themselves. Ids differ from positions, for i32x is at position 1 with id 2.
    const SBuiltIn aoBuiltIns[] = {
        {"void", 0, 0, VM_ETypeKind_Plain},     {"i32x", 2, 2, VM_ETypeKind_Plain},
        {"f32x", 3, 3, VM_ETypeKind_Plain},     {"szx", 1, 1, VM_ETypeKind_Plain},
        {"boolx", 8, 2, VM_ETypeKind_Plain},    {"f64x", 9, 3, VM_ETypeKind_Plain},
        {"Interface", 10, 10, VM_ETypeKind_Interface},
    };
    ASSERT_EQ(oTable.GetCount(), std::size(aoBuiltIns));
    for (std::uint32_t i = 0; i < std::size(aoBuiltIns); ++i)
    {
        const SBuiltIn& roBuiltIn = aoBuiltIns[i];
        SCOPED_TRACE(roBuiltIn.m_szName);
        const VM_CType* poType = oTable.Get(roBuiltIn.m_szName);
        ASSERT_NE(poType, nullptr);
        EXPECT_EQ(poType, oTable.GetType(i)) << "added in this order";
        EXPECT_EQ(poType->GetId(), roBuiltIn.m_iId);
        EXPECT_EQ(poType->GetBase(), roBuiltIn.m_iBase);
        EXPECT_EQ(poType->GetKind(), roBuiltIn.m_uiKind);
        EXPECT_EQ(poType->IsDynamic(), roBuiltIn.m_iId == VM_TYPE_INTERFACE);
    }
    EXPECT_EQ(oTable.Get("int"), nullptr);
    for (std::int32_t iUnused = 4; iUnused <= 7; ++iUnused)
        EXPECT_EQ(oTable.GetById(iUnused), nullptr);
}

TEST(TypeTableTest, DeclaredTypesTakeIdsFromElevenAndDynamicArraysFindTheirElement)
{
    VM_CTypeTable oTable;
    VM_CType* poRider = fnDeclare(oTable, "Rider", VM_ETypeKind_Structure);
    VM_CType* poTeam = fnDeclare(oTable, "Team", VM_ETypeKind_Class, VM_ETypeKind_Class);
    EXPECT_EQ(poRider->GetId(), VM_TYPE_FIRST_DECLARED);
    EXPECT_EQ(poTeam->GetId(), 12);
    // The sign is dropped for the search, so -11 gives the element type with id 11.
    EXPECT_EQ(oTable.GetById(-11), poRider);
    EXPECT_EQ(oTable.GetById(12), poTeam);
    EXPECT_EQ(oTable.GetById(13), nullptr);
    // INT32_MIN has no positive counterpart in 32 bits, so simply negating it would overflow; it
    // has to give null like an unknown id.
    EXPECT_EQ(oTable.GetById(INT32_MIN), nullptr);
}

TEST(TypeTableTest, AliasSharesTheIdOfTheTypeItNames)
{
    VM_CTypeTable oTable;
    auto* poAlias = new VM_CType;
    poAlias->SetName("MyInt");
    // The id is set by hand and Add gets false, which keeps it; with true the alias would become a
    // type of its own.
    poAlias->SetId(VM_TYPE_I32X);
    poAlias->SetBase(VM_TYPE_I32X);
    oTable.Add(poAlias, false);

    EXPECT_EQ(oTable.Get("MyInt")->GetId(), 2);
    EXPECT_EQ(oTable.Get("i32x")->GetId(), 2);
    EXPECT_EQ(oTable.GetById(2), oTable.Get("i32x"));
    EXPECT_TRUE(oTable.Get("MyInt")->Equals(*oTable.Get("i32x")));
}

TEST(TypeTableTest, SecondTypeOfOneNameIsReportedAndTheFirstStaysFound)
{
    LogCapture oLog;
    VM_CTypeTable oTable;
    VM_CType* poFirst = fnDeclare(oTable, "Stage", VM_ETypeKind_Structure);
    VM_CType* poSecond = fnDeclare(oTable, "Stage", VM_ETypeKind_Class, VM_ETypeKind_Class);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! The type 'Stage' is already allocated... (Get(pType->GetName())==NULL)"));
    EXPECT_EQ(oTable.Get("Stage"), poFirst);
    // The second type is added in spite of the report: its own id leads to it, though its name
    // does not.
    EXPECT_EQ(oTable.GetById(poSecond->GetId()), poSecond);
}

TEST(TypeTableTest, ArrayGrowsByTen)
{
    VM_CTypeTable oTable;
    EXPECT_EQ(oTable.GetCapacity(), 10u);
    // 7 built-in types and 4 more make 11, one over the first capacity of 10.
    for (int i = 0; i < 4; ++i)
        fnDeclare(oTable, ("T" + std::to_string(i)).c_str(), VM_ETypeKind_Structure);
    EXPECT_EQ(oTable.GetCount(), 11u);
    EXPECT_EQ(oTable.GetCapacity(), 20u);
    EXPECT_EQ(oTable.GetType(11), nullptr);
}

TEST(TypeTest, StructureSizeSumsItsMembers)
{
    VM_CTypeTable oTable;
    VM_CType* poPoint = fnDeclare(oTable, "Point", VM_ETypeKind_Structure);
    poPoint->AddMember("x", VM_TYPE_I32X);
    poPoint->AddMember("y", VM_TYPE_F32X);
    // On a member the parameter number is the array length, so "list" counts 3 slots and the whole
    // 1 + 1 + 3 = 5.
    poPoint->AddMember("list", VM_TYPE_I32X)->SetParameterNumber(3);
    EXPECT_EQ(poPoint->GetSize(oTable), 5);
    EXPECT_EQ(poPoint->GetMemberCount(), 3u);

    // Nested structures count whole, a class and a dynamic array one slot each.
    VM_CType* poTeam = fnDeclare(oTable, "Team", VM_ETypeKind_Class, VM_ETypeKind_Class);
    VM_CType* poLine = fnDeclare(oTable, "Line", VM_ETypeKind_Structure);
    poLine->AddMember("ends", poPoint->GetId())->SetParameterNumber(2);
    poLine->AddMember("owner", poTeam->GetId());
    poLine->AddMember("tags", -poPoint->GetId());
    // The id is negative already; the call must leave it a dynamic array of one slot and not turn
    // it back into a whole Point of 5.
    poLine->GetMember(2)->MakeDynamicArray();
    EXPECT_EQ(poLine->GetSize(oTable), 2 * 5 + 1 + 1);
    EXPECT_EQ(poTeam->GetSize(oTable), 1);
    EXPECT_EQ(oTable.Get("i32x")->GetSize(oTable), 1);

    // A taken name gives null, so a call chained to AddMember, as above, is only right for a name
    // known to be new.
    EXPECT_EQ(poPoint->AddMember("x", VM_TYPE_F32X), nullptr) << "a member name is taken once";
    EXPECT_EQ(poPoint->GetMemberCount(), 3u);
}

TEST(TypeTest, StructureThatContainsItselfIsReportedNotFollowedForever)
{
    LogCapture oLog;
    VM_CTypeTable oTable;
    VM_CType* poLoop = fnDeclare(oTable, "Loop", VM_ETypeKind_Structure);
    poLoop->AddMember("self", poLoop->GetId());
    EXPECT_GT(poLoop->GetSize(oTable), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("structure 'Loop' contains itself"));
}

TEST(TypeTest, MembersAreFoundByIndexAndName)
{
    VM_CType oType;
    oType.SetKind(VM_ETypeKind_Structure);
    oType.AddMember("speed", VM_TYPE_F32X);
    oType.AddMember("name", VM_TYPE_SZX);
    EXPECT_EQ(oType.GetMemberType(1), VM_TYPE_SZX);
    EXPECT_STREQ(oType.GetMemberName(0), "speed");
    // 0 is also the id of void, so the null name checked next is the clearer sign of an index past
    // the end.
    EXPECT_EQ(oType.GetMemberType(2), 0);
    EXPECT_EQ(oType.GetMemberName(2), nullptr);
    EXPECT_EQ(oType.FindMember("name"), oType.GetMember(1));
    EXPECT_EQ(oType.FindMember("weight"), nullptr);

    // The type takes over the new table in place of the old members, not in addition to them.
    auto* poMembers = new VM_CSymbolTable(nullptr, nullptr);
    poMembers->Add(new VM_CSymbol("only"));
    oType.SetMembers(poMembers);
    EXPECT_EQ(oType.GetMemberCount(), 1u);
    EXPECT_EQ(oType.FindMember("speed"), nullptr);
}

TEST(TypeTest, UnnamedParametersAreNumberedAndAreNoMembers)
{
    VM_CType oFunction;
    oFunction.SetKind(VM_ETypeKind_Function);
    oFunction.AddParameter(VM_TYPE_I32X);
    oFunction.AddParameter(VM_TYPE_SZX);
    EXPECT_STREQ(oFunction.GetMemberName(0), "arg0");
    EXPECT_STREQ(oFunction.GetMemberName(1), "arg1");
    EXPECT_EQ(oFunction.GetParameterCounter(), 2);
    // Parameters answer to GetMemberName by index and still stay out of the member count.
    EXPECT_EQ(oFunction.GetMemberCount(), 0u);
    VM_CTypeTable oTable;
    EXPECT_EQ(oFunction.GetSize(oTable), 1) << "a function value is one slot";
}

TEST(TypeTest, EqualityFollowsKindsAndBases)
{
    VM_CTypeTable oTable;
    VM_CType* poF1 = fnDeclare(oTable, "F1", VM_ETypeKind_Function, VM_TYPE_I32X);
    // Only F1 gets a parameter, so its equality with F2 shows that parameters are not compared.
    poF1->AddParameter(VM_TYPE_SZX);
    VM_CType* poF2 = fnDeclare(oTable, "F2", VM_ETypeKind_Function, VM_TYPE_I32X);
    VM_CType* poF3 = fnDeclare(oTable, "F3", VM_ETypeKind_Function, VM_TYPE_F32X);
    VM_CType* poM1 = fnDeclare(oTable, "M1", VM_ETypeKind_Message, VM_TYPE_VOID);
    VM_CType* poM2 = fnDeclare(oTable, "M2", VM_ETypeKind_Message, VM_TYPE_VOID);
    VM_CType* poC1 = fnDeclare(oTable, "C1", VM_ETypeKind_Class, VM_ETypeKind_Class);
    VM_CType* poC2 = fnDeclare(oTable, "C2", VM_ETypeKind_Class, VM_ETypeKind_Class);
    VM_CType* poS1 = fnDeclare(oTable, "S1", VM_ETypeKind_Structure);
    VM_CType* poS2 = fnDeclare(oTable, "S2", VM_ETypeKind_Structure);
    VM_CType* poI1 = fnDeclare(oTable, "I1", VM_ETypeKind_Interface);
    // An interface is its own base, as the built-in one is with 10 and 10, and the id to copy
    // exists only after the declaration.
    poI1->SetBase(poI1->GetId());
    VM_CType* poI2 = fnDeclare(oTable, "I2", VM_ETypeKind_Interface);
    poI2->SetBase(poI2->GetId());
    const VM_CType& roInt = *oTable.Get("i32x");
    const VM_CType& roBool = *oTable.Get("boolx");
    const VM_CType& roFloat = *oTable.Get("f32x");
    const VM_CType& roDouble = *oTable.Get("f64x");
    const VM_CType& roInterface = *oTable.Get("Interface");

    struct SCase
    {
        const char* m_szName;
        const VM_CType& m_roLeft;
        const VM_CType& m_roRight;
        bool m_bEqual;
    };
    // The order of the two types matters: Interface accepts i32x and boolx, both with base 2, but
    // i32x does not accept Interface. Plain types compare bases, so boolx (2) equals i32x (2) and
    // f64x (3) does not. Two classes differ though kind and base agree, while two interfaces are
    // equal though their bases differ.
    const SCase aoCases[] = {
        {"same type", *poC1, *poC1, true},
        {"functions with one return type", *poF1, *poF2, true},
        {"functions with other return types", *poF1, *poF3, false},
        {"messages with one return type", *poM1, *poM2, true},
        {"function and message", *poF2, *poM1, false},
        {"two classes", *poC1, *poC2, false},
        {"two structures", *poS1, *poS2, false},
        {"two interfaces", *poI1, *poI2, true},
        {"plain types stored alike", roBool, roInt, true},
        {"plain types stored apart", roDouble, roInt, false},
        {"f64x stored as f32x", roDouble, roFloat, true},
        {"Interface takes an integer", roInterface, roInt, true},
        {"Interface takes a boolean", roInterface, roBool, true},
        {"Interface does not take a float", roInterface, roFloat, false},
        {"an integer is no Interface", roInt, roInterface, false},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(roCase.m_roLeft.Equals(roCase.m_roRight), roCase.m_bEqual) << roCase.m_szName;
}

TEST(TypeTest, ClearedTypeIsEmptied)
{
    VM_CType oType;
    oType.SetName("Gone");
    oType.SetKind(VM_ETypeKind_Structure);
    oType.SetId(20);
    oType.AddMember("a", VM_TYPE_I32X);
    oType.Clear();
    EXPECT_STREQ(oType.GetName(), "!!!");
    EXPECT_EQ(oType.GetKind(), 0u);
    EXPECT_EQ(oType.GetId(), 0);
    // The count is 1 although no members are left, so ask GetMembers and not the count whether
    // there are any.
    EXPECT_EQ(oType.GetMemberCount(), 1u);
    EXPECT_EQ(oType.GetMembers(), nullptr);
}
