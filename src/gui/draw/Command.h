// The command records of display lists, and their codes. Menus, sprites, kits, the GUI and the
// 3D drawing layer never call the renderer: they chain these records and hand the chain to the
// draw device (MultiAPI_CDevice), which carries each one out in list order.
#pragma once

#include <cstdint>

// Every code a record may carry. A device acts on some of them and skips the others, so a
// record whose code is 0 (or any code the device ignores) is a link that does nothing: owners
// switch a step off by writing 0 into its code and on by writing the code back.
enum MultiAPI_ECommand : std::int32_t
{
    MultiAPI_ECommand_None = 0,
    MultiAPI_ECommand_BeginLoad = 1,
    MultiAPI_ECommand_EndLoad = 2,
    MultiAPI_ECommand_LoadTexture = 3,
    MultiAPI_ECommand_LoadTextureTemp = 4,
    MultiAPI_ECommand_GetTexturePixel = 5,
    MultiAPI_ECommand_ReleaseTexture = 6,
    MultiAPI_ECommand_LoadImage = 7,
    MultiAPI_ECommand_ReleaseImage = 8,
    MultiAPI_ECommand_GetImagePixel = 9,
    MultiAPI_ECommand_LockImage = 10,
    MultiAPI_ECommand_UnlockImage = 11,
    MultiAPI_ECommand_OpenVideo = 12,
    MultiAPI_ECommand_PlayVideo = 13,
    MultiAPI_ECommand_StopVideo = 16,
    MultiAPI_ECommand_UpdateVideoState = 17,
    MultiAPI_ECommand_CloseVideo = 18,
    MultiAPI_ECommand_SetCursorMaterial = 19,
    MultiAPI_ECommand_SetCursorPosition = 20,
    MultiAPI_ECommand_ShowCursor = 21,
    MultiAPI_ECommand_HideCursor = 22,
    MultiAPI_ECommand_End3D = 25,
    MultiAPI_ECommand_Begin3D = 26,
    MultiAPI_ECommand_ResetStates = 27,
    MultiAPI_ECommand_BeginRenderTarget = 28,
    MultiAPI_ECommand_EndRenderTarget = 29,
    MultiAPI_ECommand_ClearViewportDepth = 32,
    MultiAPI_ECommand_SetWorldMatrix = 35,
    MultiAPI_ECommand_SetView = 36,
    MultiAPI_ECommand_SetProjection = 37,
    MultiAPI_ECommand_ModuleMatrices = 38,
    MultiAPI_ECommand_ModuleMatrices2 = 39,
    MultiAPI_ECommand_ModuleMatrices3 = 40,
    MultiAPI_ECommand_GetViewMatrix = 42,
    MultiAPI_ECommand_SetViewport = 47,
    MultiAPI_ECommand_Clear = 50,
    MultiAPI_ECommand_SetFillMode = 51,
    MultiAPI_ECommand_SetCullMode = 56,
    MultiAPI_ECommand_SetBlendMode = 61,
    MultiAPI_ECommand_SetAlphaReference = 62,
    MultiAPI_ECommand_SetMaterial = 66,
    MultiAPI_ECommand_Enable3DState = 69,
    MultiAPI_ECommand_Disable3DState = 70,
    MultiAPI_ECommand_CreateVertexFormat = 71,
    MultiAPI_ECommand_ReleaseVertexFormat = 73,
    MultiAPI_ECommand_CreateVertexBuffer = 76,
    MultiAPI_ECommand_CreateBuffers = 77,
    MultiAPI_ECommand_ReleaseBuffers = 80,
    MultiAPI_ECommand_ReleaseBuffers2 = 81,
    MultiAPI_ECommand_DrawPrimitiveList = 85,
    MultiAPI_ECommand_LockIndices = 89,
    MultiAPI_ECommand_UnlockIndices = 90,
    MultiAPI_ECommand_LockVertices = 91,
    MultiAPI_ECommand_UnlockVertices = 92,
    MultiAPI_ECommand_Stream = 93,
    MultiAPI_ECommand_Stream2 = 94,
    MultiAPI_ECommand_Stream3 = 96,
    MultiAPI_ECommand_SetLights = 98,
    MultiAPI_ECommand_SaveScreen = 101,
    MultiAPI_ECommand_Callback = 103,
    MultiAPI_ECommand_Execute = 106,
};

// One link of a display list. Records live inside their owners (sprites, kits, the engine, GUI
// components) and are relinked, never copied; they never go to a file.
struct MultiAPI_CCommand
{
    std::int32_t code = MultiAPI_ECommand_None;
    void* data = nullptr;               // the record the code works on; null for codes without one
    MultiAPI_CCommand* next = nullptr;  // the next link, null at the end
    std::int32_t m_iSpare = 0;          // not read by the device

    void m_fn_vSet(std::int32_t _iCode, void* _pData, MultiAPI_CCommand* _poNext)
    {
        code = _iCode;
        data = _pData;
        next = _poNext;
    }
};

// The object behind code 103: the device calls its first operation with the object itself, and
// the operation may send single commands of its own (sprites draw themselves this way).
class MultiAPI_CCallback
{
public:
    virtual void m_fn_vCallback() = 0;

protected:
    ~MultiAPI_CCallback() = default;
};
