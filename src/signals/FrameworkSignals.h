// The framework's signals: the only way the window, the game clock, the renderer and the debug
// tools talk to the game, the race and the menus. Each is one process-wide signal reached
// through a getter of its name (GFOnIdle() is the idle signal), made before anything connects
// to it and destroyed at exit. Every one starts from the answer 0 and keeps the answer of the
// handler connected last, except the six object queries, whose owner makes them stop at the
// first non-null answer (Reg_fnCombineUntilNonZero). Each has its own recursive lock: fire
// them with RegFire0..5 and connect with Reg_fnConnect (core/signal/Event.h), which take it.
//
// Arguments are 32-bit values (window messages' wparam and lparam included) or typed pointers;
// "out" arguments point at storage the handler fills.
#pragma once

#include "core/signal/EventDeclare.h"

class GFCamera;
class GFContext;
class GFWindow;
class Scene_CCamera;
class Scene_CPoint3;
class Scene_CRefObject;
class Scene_CTexture;
struct GFFontDescription;
struct Plat_SWindow;
template <class T>
class Scene_TPointer;

// The engine object a dictionary query hands back (one reference held by the caller).
using GFObjectRef = Scene_TPointer<Scene_CRefObject>;

// name, signature.
#define GF_FRAMEWORK_EVENTS(X)                                                                                 \
    /* Window and input: fired by GFWindow unless a handler's owner says otherwise */                          \
    X(GFGetContext, GFContext*())                                                                              \
    X(GFSetCursorTexture, int(const char*))                                                                    \
    X(GFGetWindowHandle, Plat_SWindow*())                                                                      \
    X(GFSetKeyboardListener, int(GFWindow*))                                                                   \
    X(GFGetWindowWidth, int())                                                                                 \
    X(GFGetWindowHeight, int())                                                                                \
    X(GFOnSetCursor, int(int))                                                                                 \
    /* positions and deltas in client coordinates of the render window */                                     \
    X(GFOnMouseMove, int(float, float))                                                                        \
    X(GFOnMouseDelta, int(float, float))                                                                       \
    /* 120 a notch, positive away from the user */                                                            \
    X(GFOnMouseWheel, int(float))                                                                              \
    X(GFOnLButtonDown, int(float, float))                                                                      \
    X(GFOnRButtonDown, int(float, float))                                                                      \
    X(GFOnMButtonDown, int(float, float))                                                                      \
    X(GFOnLButtonUp, int(float, float))                                                                        \
    X(GFOnRButtonUp, int(float, float))                                                                        \
    X(GFOnMButtonUp, int(float, float))                                                                        \
    X(GFOnLButtonDblClk, int(float, float))                                                                    \
    X(GFOnRButtonDblClk, int(float, float))                                                                    \
    X(GFOnMButtonDblClk, int(float, float))                                                                    \
    /* (wparam: virtual key or character, lparam: repeat count, scan code, flags) */                          \
    X(GFOnKeyDown, int(unsigned, int))                                                                         \
    X(GFOnKeyUp, int(unsigned))                                                                                \
    X(GFOnChar, int(unsigned, int))                                                                            \
    /* a non-zero answer ends the main loop */                                                                 \
    X(GFOnIdle, int())                                                                                         \
    X(GFSetStatusText, int(int, const char*))                                                                  \
    X(GFSetStatusPartBase, int(int))                                                                           \
    X(GFIsKeyDown, int(int))                                                                                   \
    /* fills two floats and answers the same pointer */                                                        \
    X(GFGetMousePosition, float*(float*))                                                                      \
    X(GFOnLoopExit, int())                                                                                     \
    X(GFOnActivateApp, int(int))                                                                               \
    /* Steps and frames, fired by the time manager: the step or the smoothed frame time in seconds */         \
    X(GFOnFixedStep, int(float))                                                                               \
    X(GFOnFixedStep2, int(float))                                                                              \
    X(GFOnFixedStep3, int(float))                                                                              \
    X(GFOnPausedStep, int(float))                                                                              \
    X(GFOnFrame, int(float))                                                                                   \
    X(GFOnFrame2, int(float))                                                                                  \
    X(GFOnFrame3, int(float))                                                                                  \
    X(GFOnDebugFrame, int(float))                                                                              \
    X(GFOnDebugFrame2, int(float))                                                                             \
    X(GFOnDebugFrame3, int(float))                                                                             \
    /* The frame's drawing phases, after the pose and the cameras (see GFTimeManager's frame order) */        \
    X(GFOnFrameDraw, int(float))                                                                               \
    X(GFOnFrameMenus, int(float))                                                                              \
    X(GFOnFramePresent, int(float))                                                                            \
    X(GFOnFrameEnd, int())                                                                                     \
    X(GFOnStatsTick, int())                                                                                    \
    X(GFOnStatsText, int(int, const char*))                                                                    \
    X(GFOnPause, int(int))                                                                                     \
    X(GFOnDebugMode, int(int))                                                                                 \
    X(EndGame, int())                                                                                          \
    X(GFResetTimer, int())                                                                                     \
    /* Object and camera queries: (out object, file name or font[, extra argument]) → non-zero when */        \
    /* found: scene objects, actor managers, fonts */                                                          \
    X(GFGetObject, int(GFObjectRef*, const char*))                                                             \
    X(GFGetObject2, int(GFObjectRef*, const char*))                                                            \
    X(GFGetObject3, int(GFObjectRef*, const GFFontDescription*))                                               \
    X(GFGetObjectEx, int(GFObjectRef*, const char*, int))                                                      \
    X(GFGetObject2Ex, int(GFObjectRef*, const char*, int))                                                     \
    X(GFGetObject3Ex, int(GFObjectRef*, const GFFontDescription*, int))                                        \
    X(GFFlushDictionaries, int())                                                                              \
    X(GFGetCamera, Scene_CCamera*())                                                                           \
    /* The 3D world's answers: a camera by index (1 the second, else the main one), and a journal */           \
    /* picture through a camera into a file (non-zero when saved) */                                          \
    X(GetViewportCamera, Scene_CCamera*(int))                                                                  \
    X(GFTakeJournalPicture, int(Scene_CCamera*, const char*))                                                  \
    X(GFOnFlush, int())                                                                                        \
    /* Debug overlay: points in world space, colours 0xAARRGGBB */                                             \
    X(GFDebugSetCamera, int(Scene_CCamera*))                                                                   \
    X(GFDebugDrawLine, int(const Scene_CPoint3*, const Scene_CPoint3*, unsigned))                              \
    X(GFDebugDrawArrow, int(const Scene_CPoint3*, const Scene_CPoint3*, unsigned))                             \
    X(GFDebugDrawTriangle, int(const Scene_CPoint3*, const Scene_CPoint3*, const Scene_CPoint3*, unsigned))    \
    X(GFDebugDrawCircle, int(const Scene_CPoint3*, float, unsigned))                                           \
    X(GFDebugDrawSphere, int(const Scene_CPoint3*, float, unsigned))                                           \
    X(GFDebugSetTexture, int(int, int, Scene_CTexture*))                                                       \
    X(GFDebugRefreshTextures, int(int))

#define GF_FRAMEWORK_EVENT_DECLARATION(name, ...) REG_DECLARE_EVENT(name, __VA_ARGS__);
GF_FRAMEWORK_EVENTS(GF_FRAMEWORK_EVENT_DECLARATION)
#undef GF_FRAMEWORK_EVENT_DECLARATION

// Makes the six object queries stop at the first handler that finds the object (its answer is
// the result), starting from 0: the dictionaries' owner calls it when it is made.
void GF_fnObjectQueriesStopAtFirstAnswer();
