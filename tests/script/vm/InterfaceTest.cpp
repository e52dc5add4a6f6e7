// Interfaces and messages: lookup by exact name, the bound function's parameters, and the
// machine's interface list.
#include "ProgramBuilder.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(Interface, MessagesAreFoundByTheirExactNameWithTheirFunctionsParameters)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CSymbol* poNone = oBuilder.m_fn_poFunction("none", 0, 0);
    // The frame has three slots but only two are parameters, so index 2 is out of range further
    // down although the slot exists.
    VM_CSymbol* poTwo = oBuilder.m_fn_poFunction("two", 2, 3, {VM_TYPE_SZX, VM_TYPE_FIRST_DECLARED});
    VM_CInterface* poInterface = oBuilder.m_fn_poInterface("Menu");
    // AddMessage answers the position of the new message, the same index that GetMessageAt takes.
    EXPECT_EQ(poInterface->AddMessage(poNone, "A"), 0);
    EXPECT_EQ(poInterface->AddMessage(poTwo, "B"), 1);

    const VM_CMessage* poB = poInterface->GetMessage("B");
    ASSERT_EQ(poB, poInterface->GetMessageAt(1));
    EXPECT_EQ(poB->GetInterface(), poInterface);
    EXPECT_EQ(poB->m_fn_iGetFunctionNumParameters(), 2);
    EXPECT_EQ(poB->GetParameterType(0), VM_TYPE_SZX);
    EXPECT_EQ(poB->GetParameterType(1), VM_TYPE_FIRST_DECLARED);
    // Neither case nor a trailing space is forgiven.
    EXPECT_EQ(poInterface->GetMessage("b"), nullptr);
    EXPECT_EQ(poInterface->GetMessage("B "), nullptr);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));

    // Valid indexes are 0 and 1; an index out of range is reported and answers 0.
    EXPECT_EQ(poB->GetParameterType(2), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! parameter 2 out of range 2"));
}

TEST(Interface, AFunctionIsExportedOnceAndInterfacesAreNumberedFromTheExport)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 0, 0);
    roCode.ExportFunction(poFunction);
    // The repeated export adds no second message, so the count below stays at 1.
    roCode.ExportFunction(poFunction);
    EXPECT_EQ(roCode.GetExportInterface()->GetNumMessages(), 1);
    EXPECT_STREQ(roCode.GetInterface(0)->GetName(), "<export>");

    VM_CInterface* poMenu = oBuilder.m_fn_poInterface("Menu");
    // The export interface takes position 0, so the first declared interface is found at 1.
    EXPECT_EQ(roCode.GetInterface(1), poMenu);
    EXPECT_EQ(roCode.GetInterface(2), nullptr);
    // The range of 2 counts the export interface as well as "Menu".
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! index 2 out of range 2"));
    // A negative index must be caught too, not only one past the end.
    EXPECT_EQ(roCode.GetInterface(-1), nullptr);
}
