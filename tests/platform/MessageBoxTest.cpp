/*
 * The answer a message box gives without a user is worked out from its style bits, and a handler
 * put in place is shown to receive the call and decide the answer.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, DefaultAnswerIsTheDefaultButton)
{
    struct SCase { unsigned m_uiStyle; int m_iAnswer; };
    const SCase aoCases[] = {
        {Plat_eMB_OK, Plat_eAnswer_OK},
        {Plat_eMB_YesNo, Plat_eAnswer_Yes},
        {Plat_eMB_YesNo | Plat_eMB_DefaultButton2, Plat_eAnswer_No},
        {Plat_eMB_AbortRetryIgnore | Plat_eMB_DefaultButton3, Plat_eAnswer_Ignore},
        {Plat_eMB_OKCancel | Plat_eMB_DefaultButton3, Plat_eAnswer_OK}, // no third button
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(Plat_fnMessageBoxDefaultAnswer(roCase.m_uiStyle), roCase.m_iAnswer) << roCase.m_uiStyle;
}

TEST(MessageBox, AnInstalledHandlerAnswers)
{
    std::string strSeen;
    Plat_tdfnMessageBox fnOld = Plat_fnSetMessageBoxHandler([&](const char* _szTitle, const char*, unsigned) {
        strSeen = _szTitle;
        return int(Plat_eAnswer_Retry);
    });
    EXPECT_EQ(Plat_fnMessageBox("Title", "Text", Plat_eMB_AbortRetryIgnore), Plat_eAnswer_Retry);
    EXPECT_EQ(strSeen, "Title");
    // The handler writes to strSeen by reference, so it must be taken out before that local goes
    // away.
    Plat_fnSetMessageBoxHandler(fnOld);
}
