// The demo menu project (tests/gui/menu_demo) as the tests and benchmarks run it: the project
// for the menu runner, what its run folder holds (the font kit "fonts" with the caption's font,
// and "white.tga"), and where its screen puts things on a 1024 x 768 frame. VZV_GAME_DIR and
// VZV_MENU_DEMO_DIR name the run folder of the build and the project's sources.
#pragma once

#include "natives/gui/testkit/MenuRunner.h"
#include "picture/Picture.h"
#include "picture/TgaPicture.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

constexpr int MENU_DEMO_WIDTH = 1024;
constexpr int MENU_DEMO_HEIGHT = 768;
// The button's centre and a point beside it, the caption's text box.
constexpr int MENU_DEMO_BUTTON_X = 512;
constexpr int MENU_DEMO_BUTTON_Y = 384;
constexpr int MENU_DEMO_BESIDE_X = 600;
constexpr int MENU_DEMO_BESIDE_Y = 384;
constexpr int MENU_DEMO_CAPTION_X = 100;
constexpr int MENU_DEMO_CAPTION_Y = 100;
constexpr int MENU_DEMO_CAPTION_WIDTH = 200;
constexpr int MENU_DEMO_CAPTION_HEIGHT = 40;
// The caption's font, one of the run folder's font kits.
constexpr const char* MENU_DEMO_FONT = "DejaVuSans20_A";

// Puts what the screen loads into the current folder; false when the built font is missing or
// a file cannot be written.
inline bool fnPrepareMenuDemoFolder()
{
    const std::filesystem::path oFont =
        std::filesystem::path(VZV_GAME_DIR) / "TQ_Gui" / "Fonts" / (std::string(MENU_DEMO_FONT) + ".NFF");
    std::error_code oError;
    std::filesystem::create_directories("fonts", oError);
    std::filesystem::copy_file(oFont, std::filesystem::path("fonts") / oFont.filename(),
                               std::filesystem::copy_options::overwrite_existing, oError);
    if (oError)
        return false;
    std::vector<std::uint32_t> auiWhite(64 * 32, 0xFFFFFFFFu);
    Pic_CTGA oWriter;
    return oWriter.m_fn_eSave("white.tga", 0, auiWhite.data(), 64, 32, Pic_eSaveFormat_32) == Pic_eResult_OK;
}

inline Gui_SMenuProject fnMenuDemoProject()
{
    Gui_SMenuProject oProject;
    oProject.m_strProjectFile = "demo.cn";
    oProject.m_astrIncludeDirectories = {VZV_MENU_DEMO_DIR};
    oProject.m_strCompiledFile = "demo.cxe";
    return oProject;
}
