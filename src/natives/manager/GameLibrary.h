// The game's script library: the natives through which the menus and the game flow open the
// game database, create the game manager of a mode, move the game's states and its calendar,
// and ask the services the menus need (paths, version, options, screenshots, stage profiles,
// cursor, launcher), act on the rules for the management screens (transfers, sponsors, scouts,
// training, media, invitations, ladder games, start lists) and read a stage's sprints, cameras
// and length from its description file. The custom-tour natives hold their rows here.
//
// Every native reads its arguments through the dispatch's reader, whose conversions report a
// type they do not expect ("wrong type ?") and read 0 or ""; results are written through the
// tagged value's setters, which report a change of type ("type change ?"). A native that needs
// the game object and finds none writes nothing; one that acts on the game manager outside a
// game reports it and writes nothing.
#pragma once

#include "script/lib/NativeSupport.h"

#include <cstddef>
#include <span>
#include <string_view>

class GameManager_IGame;
class VM_CParser;

// The buffer "GetGameVersion" answers from.
constexpr std::size_t g_uiGameVersionBufferSize = 32;

class GameManager_Library
{
public:
    // Links the natives with the library as their context (none without a parser). The game
    // object comes later, as soon as it exists.
    explicit GameManager_Library(VM_CParser* _poParser);

    void m_fn_vSetGame(GameManager_IGame* _poGame) { m_poGame = _poGame; }
    GameManager_IGame* m_fn_poGetGame() const { return m_poGame; }

    // Every native in registration order.
    static std::span<const VM_SNative> s_fn_aoGetNatives();

private:
    GameManager_IGame* m_poGame = nullptr;
};

// The version text into the buffer of "GetGameVersion": one of 32 characters or more is
// reported ("version name too long") and cut to its first 31. The buffer's text.
const char* GameManager_fnCopyVersion(std::string_view _oVersion, char (&_acBuffer)[g_uiGameVersionBufferSize]);
