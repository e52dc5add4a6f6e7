/*
 * Checks symbols and the scoped tables that own them. A table refuses a name that is visible in an
 * enclosing table and leaves the refused symbol with the caller; an accepted one belongs to the
 * table. Lookups stay in one table or go on outwards, as the caller asks. A symbol's parameters
 * are copied from such a table into children of its own, together with their parameters, so the
 * source can be used again.
 */
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

// The caller owns the symbol until a table's Add returns true. The default type 2 is the id of
// i32x.
VM_CSymbol* fnNewSymbol(const char* _szName, std::int32_t _iType = 2)
{
    auto* poSymbol = new VM_CSymbol(_szName);
    poSymbol->SetType(_iType);
    return poSymbol;
}

} // namespace

TEST(SymbolTest, NewSymbolIsNamedAndOtherwiseZero)
{
    VM_CSymbol oDefault;
    EXPECT_STREQ(oDefault.GetName(), "NoName");
    VM_CSymbol oNamed("count");
    EXPECT_STREQ(oNamed.GetName(), "count");
    EXPECT_EQ(oNamed.GetAddress(), 0);
    EXPECT_EQ(oNamed.GetReference(), refHeap);
    EXPECT_EQ(oNamed.GetParameterNumber(), 0u);
    EXPECT_EQ(oNamed.GetLocalSize(), 0);
    EXPECT_EQ(oNamed.GetType(), 0);
    EXPECT_EQ(oNamed.GetInitialized(), 0u);
    EXPECT_EQ(oNamed.GetParameter(0), nullptr);

    const std::string strLong(120, 'n');
    VM_CSymbol oLong(strLong.c_str());
    EXPECT_EQ(oLong.GetName(), strLong);
}

TEST(SymbolTest, DynamicArrayNegatesTheTypeOnce)
{
    VM_CSymbol oSymbol("list");
    oSymbol.SetType(11);
    // The sign of the type marks the dynamic array: 11 becomes -11. A second call must not negate
    // again, or -11 would turn back into the plain type.
    oSymbol.MakeDynamicArray();
    EXPECT_TRUE(oSymbol.IsDynamicArray());
    EXPECT_EQ(oSymbol.GetType(), -11);
    oSymbol.MakeDynamicArray();
    EXPECT_EQ(oSymbol.GetType(), -11);
}

TEST(SymbolTest, CopiesTakeParametersRecursively)
{
    // Two levels are built, a parameter "callback" that has a parameter "code" itself, so that a
    // copy which stops at the first level is found out.
    VM_CSymbolTable oParameters(nullptr, nullptr);
    VM_CSymbol* poCallback = fnNewSymbol("callback", 12);
    poCallback->SetParameterNumber(1);
    VM_CSymbolTable oInner(nullptr, nullptr);
    oInner.Add(fnNewSymbol("code"));
    poCallback->CopyParameters(oInner);
    oParameters.Add(fnNewSymbol("name", 1));
    oParameters.Add(poCallback);

    VM_CSymbol oFunction("Connect");
    oFunction.SetAddress(40);
    oFunction.SetReference(refCode);
    oFunction.SetLocalSize(5);
    oFunction.SetInitialized(1);
    oFunction.CopyParameters(oParameters);
    EXPECT_EQ(oFunction.GetParameterNumber(), 2u);
    ASSERT_NE(oFunction.GetParameter(1), nullptr);
    EXPECT_STREQ(oFunction.GetParameter(1)->GetName(), "callback");
    EXPECT_NE(oFunction.GetParameter(1), poCallback) << "children are copies";
    EXPECT_EQ(oFunction.GetParameter(2), nullptr);

    VM_CSymbol oCopy;
    oCopy.CopyFrom(oFunction);
    EXPECT_STREQ(oCopy.GetName(), "Connect");
    EXPECT_EQ(oCopy.GetAddress(), 40);
    EXPECT_EQ(oCopy.GetReference(), refCode);
    EXPECT_EQ(oCopy.GetLocalSize(), 5);
    EXPECT_EQ(oCopy.GetParameterNumber(), 2u);
    // The one value set above that a copy does not take over: the function has 1, the copy stays
    // at 0.
    EXPECT_EQ(oCopy.GetInitialized(), 0u);
    ASSERT_NE(oCopy.GetParameter(1), nullptr);
    ASSERT_NE(oCopy.GetParameter(1)->GetParameter(0), nullptr);
    EXPECT_STREQ(oCopy.GetParameter(1)->GetParameter(0)->GetName(), "code");
    EXPECT_NE(oCopy.GetParameter(1), oFunction.GetParameter(1));

    LogCapture oLog;
    // The second set of parameters is reported but still put in: the two old ones give way to the
    // single one of oInner.
    oCopy.CopyParameters(oInner);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! already has parameters (m_apArray==NULL)"));
    EXPECT_EQ(oCopy.GetParameterNumber(), 1u);
    EXPECT_STREQ(oCopy.GetParameter(0)->GetName(), "code");
}

TEST(SymbolTableTest, NameVisibleFromAnEnclosingScopeCannotBeAdded)
{
    VM_CSymbolTable oGlobals(nullptr, nullptr);
    ASSERT_TRUE(oGlobals.Add(fnNewSymbol("score")));
    VM_CSymbolTable oFunction(nullptr, &oGlobals);
    VM_CSymbolTable oBlock(nullptr, &oFunction);

    // A unique_ptr holds the symbol because both refused calls leave it here; the accepted one at
    // the end takes it by release().
    auto poLocal = std::unique_ptr<VM_CSymbol>(fnNewSymbol("score"));
    EXPECT_FALSE(oBlock.Add(poLocal.get())) << "the caller keeps the symbol it failed to add";
    EXPECT_EQ(oBlock.GetCount(), 0u);

    // oFunction is no longer empty, and the search must still go past it to oGlobals.
    ASSERT_TRUE(oFunction.Add(fnNewSymbol("i")));
    EXPECT_FALSE(oBlock.Add(poLocal.get()));
    EXPECT_EQ(oBlock.Find("score", true), oGlobals.Find("score", false));
    EXPECT_EQ(oBlock.Find("score", false), nullptr);
    EXPECT_EQ(oBlock.Find("i", true), oFunction.GetSymbol(0));
    EXPECT_EQ(oGlobals.Find("i", true), nullptr) << "lookups go outwards only";

    // A structure body has no parent: a member may share a global's name.
    VM_CSymbolTable oMembers(nullptr, nullptr);
    EXPECT_TRUE(oMembers.Add(poLocal.release()));
}

TEST(SymbolTableTest, CapacityStartsAtTenAndDoubles)
{
    VM_CSymbolTable oTable(nullptr, nullptr);
    EXPECT_EQ(oTable.GetCapacity(), 0u);
    struct SStep
    {
        std::uint32_t m_uiCount;
        std::uint32_t m_uiCapacity;
    };
    // Counts on both sides of a limit: 10 still fits, while 11, 21 and 41 are each the first to
    // need a doubling.
    const SStep aoSteps[] = {{1, 10}, {10, 10}, {11, 20}, {21, 40}, {41, 80}};
    std::uint32_t uiAdded = 0;
    for (const SStep& roStep : aoSteps)
    {
        for (; uiAdded < roStep.m_uiCount; ++uiAdded)
            ASSERT_TRUE(oTable.Add(fnNewSymbol(("v" + std::to_string(uiAdded)).c_str())));
        EXPECT_EQ(oTable.GetCount(), roStep.m_uiCount);
        EXPECT_EQ(oTable.GetCapacity(), roStep.m_uiCapacity);
    }
    for (std::uint32_t i = 0; i < uiAdded; ++i)
        EXPECT_STREQ(oTable.GetSymbol(i)->GetName(), ("v" + std::to_string(i)).c_str());
    EXPECT_EQ(oTable.GetSymbol(uiAdded), nullptr);

    VM_CSymbol oFunction("f");
    // The local size is the number of symbols, 41, and not the capacity of 80.
    oFunction.SetLocalSizeFromTable(oTable);
    EXPECT_EQ(oFunction.GetLocalSize(), 41);
}

TEST(SymbolTableTest, NamesSharingBucketAndHashHalfAreTellApart)
{
    // Two names whose bucket and upper 16 bits agree: only the whole name separates them.
    std::map<std::uint32_t, std::string> oSeen;
    std::pair<std::string, std::string> oClash;
    for (int i = 0; oClash.first.empty() && i < 200000; ++i)
    {
        std::string strName = "id" + std::to_string(i);
        // The mask keeps 24 of the 32 hash bits, about 16.8 million values, so a shared key is
        // likely after some thousands of names; 200000 merely bounds the search.
        const std::uint32_t uiKey = VM_fnHashName(strName.c_str()) & 0xFFFF00FFu;
        // emplace leaves an earlier entry in place, so on a clash it->second is the first name
        // with this key.
        auto [it, bNew] = oSeen.emplace(uiKey, strName);
        if (!bNew)
            oClash = {it->second, strName};
    }
    ASSERT_FALSE(oClash.first.empty());

    VM_CSymbolTable oTable(nullptr, nullptr);
    ASSERT_TRUE(oTable.Add(fnNewSymbol(oClash.first.c_str(), 2)));
    EXPECT_EQ(oTable.Find(oClash.second.c_str(), false), nullptr);
    ASSERT_TRUE(oTable.Add(fnNewSymbol(oClash.second.c_str(), 3)));
    EXPECT_EQ(oTable.Find(oClash.first.c_str(), false)->GetType(), 2);
    EXPECT_EQ(oTable.Find(oClash.second.c_str(), false)->GetType(), 3);
}
