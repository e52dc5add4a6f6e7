// What the season's walks (and the "Next race" benchmark) share: the game's scripts with a test's functions more (a career
// started as the new game starts it, the calendar turned to a stage day with a player's team that
// rides, or rides nothing of, that day's race, and queries of the game), and the run's setup.
#pragma once

#include "MenuWalk.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// These are numbers as m_fn_iGetState answers them, to be given to fnInState. UiTest_StartCareer
// in the script below ends with action 29, the same number as this state, so a walk that has
// started a career can check for its arrival here.
constexpr int g_iStateCalendar = 29;
constexpr int g_iStateRacePreparation = 28;
constexpr int g_iStateSimulatedRace = 27;
constexpr int g_iStateResults = 30;
// 24 x 60 x 60 seconds, for turning a number of days into seconds: 3 days are 259200.
constexpr int g_iSecondsPerDay = 86400;

// The test's own functions, included after the game's scripts.
constexpr const char* g_szSeasonTestScript = R"(
func void UiTest_SetTeam(i32x team)
{
    var i32x user;
    user = Database_GetIntData(gServerDatabase, "GAM_user.ID", EROW_Index, 0);
    var i32x previous;
    previous = Season_Team();
    if (previous > 0)
    {
        Database_SetIntData(gServerDatabase, "DYN_team.fkIDuser", EROW_Key, previous, 0);
        Database_SetIntData(gServerDatabase, "DYN_team.fkIDuser_duplicate", EROW_Key, previous, 0);
    }
    Database_SetIntData(gServerDatabase, "GAM_user.fkIDteam", EROW_Index, 0, team);
    Database_SetIntData(gServerDatabase, "DYN_team.fkIDuser", EROW_Key, team, user);
    Database_SetIntData(gServerDatabase, "DYN_team.fkIDuser_duplicate", EROW_Key, team, user);
}

// A career from the game's setup (11) through the career's setup (13) and the desk (21) to the
// calendar (29), on the first team; the database's name is the new game's.
export func i32x UiTest_StartCareer()
{
    GameManager_DoAction(37);
    GameManager_InitDB(fn_szRessourceManager_GetDatabasePath("OfficialRelease.cdb"));
    Join_SetIntFromIndex(Join_Constructor(gServerDatabase, "GAM_config.gene_i_game_mode"), 0, 1);
    Vab5_UpdateDatabaseClient(gServerDatabase);
    GameManager_CreateMenuServer("", 1, 0, 0, 0);
    GameManager_DoAction(9);
    UiTest_SetTeam(Database_GetIntData(gServerDatabase, "DYN_team.IDteam", EROW_Index, 0));
    GameManager_DoAction(14);
    GameManager_DoAction(29);
    return Season_Team();
}

// Whether a team rides any race of the calendar.
func i32x UiTest_RidesAny(i32x team)
{
    var i32x rows;
    rows = Table_GetNumRows(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_team_race"));
    var i32x row;
    row = 0;
    while (row < rows)
    {
        if (Database_GetIntData(gServerDatabase, "DYN_team_race.fkIDteam", EROW_Index, row) == team)
        {
            if (Season_StateRides(Database_GetIntData(gServerDatabase, "DYN_team_race.fkIDinvitation_state", EROW_Index, row)))
                return 1;
        }
        row = row + 1;
    }
    return Season_Int("DYN_team.fkIDrace", team) > 0;
}

// Turns the calendar to its next stage day, then makes the player's team one that rides that
// day's race (rides 1) or one that rides no race at all (rides 0); the team, 0 when none is.
export func i32x UiTest_ToStageDay(szx rides)
{
    var i32x days;
    days = 0;
    while ((IsStageDay() == 0) && (days < 400))
    {
        DayTurn(1);
        days = days + 1;
    }
    var i32x race;
    race = GetCurrentRaceID();
    var i32x rows;
    rows = Table_GetNumRows(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_team"));
    var i32x row;
    row = 0;
    while (row < rows)
    {
        var i32x team;
        team = Database_GetIntData(gServerDatabase, "DYN_team.IDteam", EROW_Index, row);
        var i32x taken;
        if (atoi(rides))
            taken = Season_TeamRides(team, race);
        else
            taken = !UiTest_RidesAny(team);
        if (taken && (team != 61) && (team != 62))
        {
            UiTest_SetTeam(team);
            Hub_Refresh();
            Summary_Refresh();
            return team;
        }
        row = row + 1;
    }
    return 0;
}

// A career started, turned to its first stage day and given a team that rides that day's race
// (rides 1) or none (rides 0) before its hub is first drawn: the team, 0 when none is.
export func i32x UiTest_StartCareerOnStageDay(szx rides)
{
    UiTest_StartCareer();
    return UiTest_ToStageDay(rides);
}

// Turns the calendar to its next day without a stage, as the hub shows it.
export func i32x UiTest_ToQuietDay()
{
    var i32x days;
    days = 0;
    while ((IsStageDay() != 0) && (days < 400))
    {
        DayTurn(1);
        days = days + 1;
    }
    Hub_Refresh();
    Summary_Refresh();
    return IsStageDay() == 0;
}

// The player's riders: all of them, and those of a state.
export func i32x UiTest_TeamRiders(szx state)
{
    var i32x wanted;
    wanted = atoi(state);
    var i32x count;
    count = 0;
    var i32x rows;
    rows = Table_GetNumRows(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_cyclist"));
    var i32x row;
    row = 0;
    while (row < rows)
    {
        if (Database_GetIntData(gServerDatabase, "DYN_cyclist.fkIDteam", EROW_Index, row) == Season_Team())
        {
            if ((wanted == 0) || (Database_GetIntData(gServerDatabase, "DYN_cyclist.fkIDcyclist_state", EROW_Index, row) == wanted))
                count = count + 1;
        }
        row = row + 1;
    }
    return count;
}

export func szx UiTest_TodaysRaceName()
{
    return Season_RaceName(GetCurrentRaceID());
}

export func szx UiTest_PlayersTeamName()
{
    return Season_TeamName(Season_Team());
}

// The rider first of a stage's classification, by a query of its own.
export func szx UiTest_WinnerOf(szx stage)
{
    var i32x key;
    key = atoi(stage);
    var i32x rows;
    rows = Table_GetNumRows(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_classification_stage_vab5"));
    var i32x row;
    row = 0;
    while (row < rows)
    {
        if ((Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.fkIDstage", EROW_Index, row) == key) &&
            (Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.fkIDclassification", EROW_Index, row) == 1) &&
            (Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.gene_i_rank", EROW_Index, row) == 1))
            return Season_RiderName(Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.fkIDcyclist",
                EROW_Index, row));
        row = row + 1;
    }
    return "";
}

// The rider of a row of the roster, in its order.
export func i32x UiTest_RosterRiderAt(szx position)
{
    return UiTest_RosterRider(atoi(position));
}

// A rider's age written behind the menus' back.
export func void UiTest_SetAge(szx rider, szx age)
{
    Database_SetIntData(gServerDatabase, "DYN_cyclist.gene_i_age", EROW_Key, atoi(rider), atoi(age));
}

export func i32x UiTest_IsStageDay()
{
    return IsStageDay();
}

export func i32x UiTest_CurrentStage()
{
    return GetCurrentStageID();
}

export func i32x UiTest_TeamRacesToday()
{
    return Season_TeamRacesToday();
}

export func i32x UiTest_GameTableState()
{
    return Season_GameValue("gene_i_state");
}

// The rider-time rows of a stage's classification.
export func i32x UiTest_StageRows(szx stage)
{
    var i32x key;
    key = atoi(stage);
    var i32x count;
    count = 0;
    var i32x rows;
    rows = Table_GetNumRows(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_classification_stage_vab5"));
    var i32x row;
    row = 0;
    while (row < rows)
    {
        if (Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.fkIDstage", EROW_Index, row) == key)
        {
            if (Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.fkIDclassification", EROW_Index, row) == 1)
                count = count + 1;
        }
        row = row + 1;
    }
    return count;
}

// The rider of a rank of the stage raced, by a query of its own.
export func szx UiTest_StageRider(szx rank)
{
    var i32x stage;
    stage = Season_GameValue("gene_i_stage_raced");
    var i32x wanted;
    wanted = atoi(rank);
    var i32x rows;
    rows = Table_GetNumRows(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_classification_stage_vab5"));
    var i32x row;
    row = 0;
    while (row < rows)
    {
        if (Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.fkIDstage", EROW_Index, row) == stage)
        {
            if (Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.fkIDclassification", EROW_Index, row) == 1)
            {
                if (Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.gene_i_rank", EROW_Index, row) == wanted)
                    return Season_RiderName(Database_GetIntData(gServerDatabase, "DYN_classification_stage_vab5.fkIDcyclist",
                        EROW_Index, row));
            }
        }
        row = row + 1;
    }
    return "";
}

// The stored roster of the team in today's race: its size, a rider's name, a rider's key.
func i32x UiTest_RosterRow()
{
    return Season_TeamRaceRow(Season_Team(), GetCurrentRaceID());
}

export func i32x UiTest_RosterSize()
{
    var i32x row;
    row = UiTest_RosterRow();
    if (row < 0)
        return -1;
    return Database_GetListSizeData(gServerDatabase, "DYN_team_race.gene_li_roster", EROW_Index, row);
}

export func i32x UiTest_PrepRosterRider(szx index)
{
    return Database_GetListIntData(gServerDatabase, "DYN_team_race.gene_li_roster", EROW_Index, UiTest_RosterRow(),
        atoi(index));
}

export func szx UiTest_RiderName(szx rider)
{
    return Season_RiderName(atoi(rider));
}

// The race's status rows of a rider in today's race.
export func i32x UiTest_StatusRows(szx rider)
{
    var i32x key;
    key = atoi(rider);
    var i32x count;
    count = 0;
    var i32x rows;
    rows = Table_GetNumRows(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_race_status"));
    var i32x row;
    row = 0;
    while (row < rows)
    {
        if (Database_GetIntData(gServerDatabase, "DYN_race_status.fkIDcyclist", EROW_Index, row) == key)
        {
            if (Database_GetIntData(gServerDatabase, "DYN_race_status.fkIDrace", EROW_Index, row) == GetCurrentRaceID())
                count = count + 1;
        }
        row = row + 1;
    }
    return count;
}

export func i32x UiTest_RidersMinimum()
{
    return Season_Int("STA_race.gene_i_riders_min", GetCurrentRaceID());
}

export func i32x UiTest_ButtonUsable(szx id)
{
    return Button_IsUsable(Ui_SlotOfId(id));
}

// A rider out of the roster's first row, the team's first rider in.
export func void UiTest_PrepOut()
{
    Prep_OnOut("prep.roster.r0.out");
}

export func void UiTest_PrepIn()
{
    Prep_OnIn("prep.pool.r0.in");
}

export func i32x UiTest_NewsWaiting()
{
    return News_Waiting(Season_Team());
}

// A news of today with its text and type, private to a team when one is given (0: public): its row.
func i32x UiTest_AddNews(i32x text, i32x type, i32x privateTeam)
{
    var i32x row;
    row = Table_AddRow(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_news"));
    Database_SetIntData(gServerDatabase, "DYN_news.gene_i_formated_text", EROW_Index, row, text);
    Database_SetIntData(gServerDatabase, "DYN_news.gene_i_type", EROW_Index, row, type);
    Database_SetIntData(gServerDatabase, "DYN_news.gene_i_date", EROW_Index, row, Season_Date());
    if (privateTeam > 0)
    {
        Database_SetIntData(gServerDatabase, "DYN_news.gene_i_private", EROW_Index, row, 1);
        Database_SetIntData(gServerDatabase, "DYN_news.fkIDteam_private", EROW_Index, row, privateTeam);
    }
    return row;
}

// A recruit's press announcement about the team's first rider, private to the team: the rider.
export func i32x UiTest_RecruitNews()
{
    var i32x team;
    team = Season_Team();
    var i32x rider;
    rider = 0;
    var i32x riders;
    riders = Table_GetNumRows(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_cyclist"));
    var i32x row;
    row = 0;
    while ((row < riders) && (rider == 0))
    {
        if (Database_GetIntData(gServerDatabase, "DYN_cyclist.fkIDteam", EROW_Index, row) == team)
            rider = Database_GetIntData(gServerDatabase, "DYN_cyclist.IDcyclist", EROW_Index, row);
        row = row + 1;
    }
    var i32x news;
    news = UiTest_AddNews(751, 0, team);
    Database_SetIntData(gServerDatabase, "DYN_news.gene_i_field_10", EROW_Index, news, rider);
    Database_SetIntData(gServerDatabase, "DYN_news.fkIDteam", EROW_Index, news, team);
    return rider;
}

// A rider's moral, social press trait, and the talks held about him with that announcement and
// answer.
export func i32x UiTest_Moral(szx rider)
{
    var i32x moral;
    moral = Season_Float("DYN_cyclist.gene_f_moral", atoi(rider));
    return moral;
}

export func i32x UiTest_PressSocial(szx rider)
{
    return Season_Int("DYN_cyclist.gene_i_press_social", atoi(rider));
}

export func i32x UiTest_Talks(szx rider, szx announcement, szx answer)
{
    var i32x count;
    count = 0;
    var i32x rows;
    rows = Table_GetNumRows(gServerDatabase, Table_GetIndexFromName(gServerDatabase, "DYN_media_talk"));
    var i32x row;
    row = 0;
    while (row < rows)
    {
        if ((Database_GetIntData(gServerDatabase, "DYN_media_talk.fkIDcyclist", EROW_Index, row) == atoi(rider)) &&
            (Database_GetIntData(gServerDatabase, "DYN_media_talk.gene_i_announcement", EROW_Index, row) == atoi(announcement)) &&
            (Database_GetIntData(gServerDatabase, "DYN_media_talk.gene_i_answer", EROW_Index, row) == atoi(answer)))
            count = count + 1;
        row = row + 1;
    }
    return count;
}

// A public transfer's news (type 9) of the newest.
export func void UiTest_TransferNews()
{
    UiTest_AddNews(1133, 9, 0);
}

// A public news of today whose text (a text of its own) runs over several lines: its key.
export func i32x UiTest_LongNews()
{
    var i32x row;
    row = UiTest_AddNews(699, 1, 0);
    Database_SetStringData(gServerDatabase, "DYN_news.gene_sz_text", EROW_Index, row, strcat(
        "The organisers of the spring classics met the teams' managers this morning to talk over the new ",
        strcat("route, its cobbled sectors, the climbs added near the finish, the feeding zones moved for the riders' ",
            "safety and the television's wishes for a later start on the last Sunday of the month.")));
    return Database_GetIntData(gServerDatabase, "DYN_news.IDnews", EROW_Index, row);
}

// Today's race asks one rider more than the player's team has: the new minimum. The hub shows
// it at once.
export func i32x UiTest_RaiseMinimum()
{
    var i32x race;
    race = GetCurrentRaceID();
    if (!Season_IsKey("STA_race", race))
        return 0;
    var i32x minimum;
    minimum = UiTest_TeamRiders("0") + 1;
    Database_SetIntData(gServerDatabase, "STA_race.gene_i_riders_min", EROW_Key, race, minimum);
    Summary_Refresh();
    return minimum;
}

// The team of the rider of a row of the market's table (-1: no such row).
export func i32x UiTest_MarketTeamAt(szx position)
{
    var i32x rider;
    rider = UiTest_MarketRider(atoi(position));
    if (rider <= 0)
        return -1;
    return Season_Int("DYN_cyclist.fkIDteam", rider);
}

export func i32x UiTest_MarketRowCount()
{
    return UiTest_MarketRows();
}

// Presses a button as a click does.
export func void UiTest_Press(szx id)
{
    Button_Press(id);
}

// Another team's offer for the team's first rider, private to the team, of today: its key.
export func i32x UiTest_BuyoutNews()
{
    var i32x row;
    row = UiTest_AddNews(941, 9, Season_Team());
    return Database_GetIntData(gServerDatabase, "DYN_news.IDnews", EROW_Index, row);
}

// A news' text as the pages read it, and its row on the news page (-1: not listed).
export func szx UiTest_NewsText(szx news)
{
    return News_Text(atoi(news));
}

export func i32x UiTest_NewsRow(szx news)
{
    var i32x count;
    count = News_List(Season_Team(), 16);
    var i32x row;
    row = 0;
    while (row < count)
    {
        if (News_Listed(row) == atoi(news))
            return row;
        row = row + 1;
    }
    return -1;
}

// The programme's first race, and the team's invitation state for a race.
export func i32x UiTest_FirstRace()
{
    return Database_GetIntData(gServerDatabase, "STA_race.IDrace", EROW_Index, 0);
}

export func i32x UiTest_InvitationState(szx race)
{
    return Season_InvitationState(Season_Team(), atoi(race));
}

// The id of the label that overflows its control the most ("" when every one fits).
export func szx UiTest_WidestLabel()
{
    var f32x worst;
    worst = 0.5;
    var szx id;
    id = "";
    var i32x slot;
    slot = 0;
    while (slot < gUiCount)
    {
        if (gaUiTextSprite[slot])
        {
            var f32x over;
            over = GetSpriteWidth(gaUiTextSprite[slot]) - SizeX(gaUiTextBox[slot]);
            if (over > worst)
            {
                worst = over;
                id = strcat(gaUiId[slot], strcat(": ", gaUiText[slot]));
            }
        }
        slot = slot + 1;
    }
    return id;
}

// A public news of a formatted text naming a rider and a race the game does not have.
export func void UiTest_NewsOfNobody(szx text)
{
    var i32x news;
    news = UiTest_AddNews(atoi(text), 0, 0);
    Database_SetIntData(gServerDatabase, "DYN_news.gene_i_field_10", EROW_Index, news, 999999);
    Database_SetIntData(gServerDatabase, "DYN_news.fkIDrace", EROW_Index, news, 99999);
    Hub_Refresh();
}

// Today's stage names a file that is not there.
export func void UiTest_LoseTodaysStageFile()
{
    Database_SetStringData(gServerDatabase, "STA_stage.gene_sz_stage_xml", EROW_Key, GetCurrentStageID(), "missing_stage.xml");
}

export func i32x UiTest_HubRunning()
{
    return gHubRunning;
}

// A text of the game's texts in the language shown.
export func szx UiTest_LocalizedText(szx key)
{
    return Text_Get(atoi(key));
}

// Whether the player's team rides a race of the calendar, and the first race it asked for and
// waits for (0: none).
export func i32x UiTest_PlayersTeamRidesAny()
{
    return UiTest_RidesAny(Season_Team());
}

export func i32x UiTest_PlayersAskedRace()
{
    var i32x stage;
    stage = Hub_NextStageOf(Season_Team(), 1);
    if (stage <= 0)
        return 0;
    return Season_Int("STA_stage.fkIDrace", stage);
}

export func szx UiTest_RaceName(szx race)
{
    return Season_RaceName(atoi(race));
}
)";

// The game's scripts with the test's functions, in a folder of the scratch folder.
inline std::string fnWriteSeasonScripts(const std::filesystem::path& _oFolder)
{
    namespace fs = std::filesystem;
    // Copies what the scripts folder holds straight into the target, so tq.cnd lies at its top,
    // where the next line expects it. The target itself is created, but its parent has to exist.
    // Without an overwrite option a file that is already there makes the copy throw, so a folder
    // serves for one call. Working on a copy leaves the game's own scripts untouched.
    fs::copy(VZV_SCRIPTS_DIR, _oFolder, fs::copy_options::recursive);
    // Opened for appending: the default mode would empty the file and lose the includes of the
    // game's scripts. Standing last, the test's script can call functions such as Season_Team and
    // Hub_Refresh that the scripts before it define. The text is added as it is, so tq.cnd has to
    // end in a line break for the include to stand on a line of its own. The temporary stream
    // closes the file at the end of the statement.
    std::ofstream(_oFolder / "tq.cnd", std::ios::app) << "include \"season_test.cn\"\n";
    // The literal is written out unchanged, including the line break it opens with. A closing
    // bracket followed directly by a double quote inside the script would end the literal early.
    // The exported functions take their arguments as text and read numbers with atoi, so a test
    // passes "135" and not 135, and a text that is no number counts as 0.
    std::ofstream(_oFolder / "season_test.cn") << g_szSeasonTestScript;
    // Both streams were temporaries and are closed by now, so the scripts are complete on disk
    // when the caller gets the path.
    return _oFolder.string();
}

// A run's setup on the season's scripts, in a folder of the test's own.
inline AppTestkit_SHarnessSetup fnSeasonSetup(const std::filesystem::path& _oFolder, const char* _szRun, bool _bEnglish = true)
{
    // The walk's common setup comes first, and the lines below replace parts of it. Set the other
    // way round, the folders and the frame limit given here would be lost.
    AppTestkit_SHarnessSetup oSetup = fnWalkSetup(_szRun, _bEnglish);
    // Writes the files at once, while the setup is being built and not when the run starts. A test
    // that wants a second run therefore needs another folder, since the copy refuses files that
    // already exist.
    oSetup.m_strScriptsFolder = fnWriteSeasonScripts(_oFolder / "scripts");
    // A sibling of the scripts folder, so that what a run leaves behind does not mix with the
    // scripts it was started from. The path is only named here and not created.
    oSetup.m_strRunFolder = (_oFolder / "run").string();
    // The limit is for the whole run, so it has to cover the steps of a walk taken together and
    // not just the longest of them. A walk that gains steps or waits longer may need a higher one.
    oSetup.m_iMaxFrames = 6000;
    // No career exists yet at this point. A test starts one through the script: UiTest_StartCareer
    // leaves it on the first team, and UiTest_StartCareerOnStageDay also turns the days, up to 400
    // of them, and moves the player to a suitable team. That one answers 0 when no team suits, so
    // its result has to be checked before the walk goes on.
    return oSetup;
}

// The texts of a screen's labels of ids prefix + n + suffix, n from 0 to count - 1.
inline bool fnAnyHolds(AppTestkit_CProgramHarness& _roRun, const std::string& _strPrefix, const std::string& _strSuffix, int _iCount,
                       char _cWhat, std::string* _pstrFound)
{
    // Ids are numbered from 0: prefix "prep.roster.r", suffix ".out" and a count of 3 ask for
    // prep.roster.r0.out, prep.roster.r1.out and prep.roster.r2.out. A count of 0 asks for none
    // and ends in false.
    for (int i = 0; i < _iCount; ++i)
    {
        // Read from the program at the time of the call, so the answer holds for the screen as it
        // stands and has to be asked again after the screen changes.
        const std::string strText = _roRun.m_fn_strControlText(_strPrefix + std::to_string(i) + _strSuffix);
        // One character is enough to look for, such as a sign that a finished text should not
        // contain. It may stand anywhere in the text, and an empty text never holds it.
        if (strText.find(_cWhat) != std::string::npos)
        {
            *_pstrFound = strText;
            // Stops at the first label that holds the character, so the text handed back is the
            // one with the lowest number; later labels are not read. The pointer is written
            // through without a test and must point to a string.
            return true;
        }
    }
    // Nothing was written through _pstrFound on this path: it keeps what the caller had in it, so
    // it is worth reading only after a true.
    return false;
}

// The program's state is the one the game table holds: no action ran inside another.
// No label of the screen is wider than its control; the widest one is named.
inline AppTestkit_CProgramHarness::FCheck fnFits()
{
    // Like the other checks here, it answers with an empty text when the condition holds and
    // otherwise with the reason, which then serves as the message. It captures nothing, so it can
    // be kept and run at any later point of the walk.
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // The script goes through the labels and keeps the one that sticks out furthest. Its
        // search starts from 0.5, so a label 0.4 wider than its box still passes while one 3 wider
        // is named. Slots without a text sprite are skipped, so a screen without labels passes as
        // well.
        const std::string strWidest = _roRun.m_fn_strCallScript("UiTest_WidestLabel");
        // The script answers with the label's id and its text joined by a colon. For an id
        // hub.title with the text Calendar the message reads "hub.title: Calendar" overflows its
        // control. Other labels may overflow too; they show up one at a time as the widest is put
        // right.
        return strWidest.empty() ? "" : "\"" + strWidest + "\" overflows its control";
    };
}

// Compares two records of the same thing: gene_i_state as the scripts read it from the game table,
// and the state the program itself reports. It does not say which state is right, so a walk that
// expects a certain one needs fnInState besides.
inline AppTestkit_CProgramHarness::FCheck fnStateMirrored()
{
    // Both values are read in the same call, with no frame asked for between them, so a change of
    // state from one frame to the next cannot make them differ by itself.
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // Goes through the game's own Season_GameValue and not straight to the database, so the
        // test sees the value that the menus' scripts work with.
        const int iTable = _roRun.m_fn_iCallScript("UiTest_GameTableState");
        // Names both numbers when they differ, the table's first: a table left at 28 while the
        // program is in 29 gives "the game table holds state 28 in state 29".
        return iTable == _roRun.m_fn_iGetState()
                   ? ""
                   : "the game table holds state " + std::to_string(iTable) + " in state " + std::to_string(_roRun.m_fn_iGetState());
    };
}

// Makes a check for one state, usually one of the g_iState constants at the top. The check looks
// at the program's state alone and does not read the game table; fnStateMirrored covers whether
// the two agree.
inline AppTestkit_CProgramHarness::FCheck fnInState(int _iState)
{
    // The wanted state is captured by value because the check runs after this function has
    // returned; a reference to the parameter would be dangling by then.
    return [_iState](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // The message gives the state found and not the one wanted: a check for 29 that meets 28
        // answers "state 28". The wanted number has to be read from the step that made the check.
        return _roRun.m_fn_iGetState() == _iState ? "" : "state " + std::to_string(_roRun.m_fn_iGetState());
    };
}

} // namespace
