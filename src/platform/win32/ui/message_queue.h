#pragma once
// Message queues, one per thread, and the calls that post, send, retrieve,
// translate and dispatch messages, with the thread's message hooks.
//
// Retrieval order: posted messages first in first out; then WM_PAINT for a
// window of the thread whose update region is not empty (top-level windows
// from the bottom of the z-order, parents before children); WM_QUIT once
// nothing else is left. WM_PAINT is never queued: it is produced while an
// update region is not empty.
//
// PostMessageW, PostThreadMessageW and IsWindow may be called from any
// thread; the rest works on the calling thread's queue and windows.

#include "platform/win32/base/types.h"

// PeekMessageW.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// Message hooks: only WH_GETMESSAGE, per thread.
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int HC_ACTION = 0;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

inline constexpr DWORD ERROR_INVALID_HOOK_FILTER = 1426;
inline constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

// Appends to the queue of the window's thread and wakes a waiting
// GetMessageW; a null hwnd posts a thread message to the calling thread.
// FALSE with ERROR_INVALID_WINDOW_HANDLE for an invalid window.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE with ERROR_INVALID_THREAD_ID when the thread has no queue (it never
// created a window nor touched its queue).
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with the code is retrieved once the queue is otherwise empty.
void PostQuitMessage(int exitCode);
// Calls the window procedure at once, nested; 0 for an invalid window.
// Sending to a window of another thread is a programming error.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Filters: hwnd null takes every message of the thread, (HWND)-1 only thread
// messages, a window only its own; min = max = 0 takes every number.
// WM_QUIT ignores the filters. Waits until a message arrives; 0 for WM_QUIT,
// -1 with ERROR_INVALID_WINDOW_HANDLE for an invalid filter window.
// The thread's WH_GETMESSAGE hooks see the message (wParam PM_REMOVE) after
// it was taken and before it is returned; the caller gets it as they left it.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// As GetMessageW without waiting: FALSE when nothing is there. With
// PM_NOREMOVE the message stays queued (hooks see wParam PM_NOREMOVE).
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// WM_KEYDOWN (WM_SYSKEYDOWN) of a key with a character in the fixed US
// keyboard map puts WM_CHAR (WM_SYSCHAR) at the front of the queue, with
// Shift and Ctrl as the thread's key state has them. TRUE for key messages.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of msg->hwnd (message 0 included); 0 for a thread
// message or an invalid window.
LRESULT DispatchMessageW(const MSG* msg);

// Hooks run newest first. threadId 0 (a global hook) is refused with
// ERROR_INVALID_PARAMETER, other hook kinds with ERROR_INVALID_HOOK_FILTER.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Calls the hook after `hook` in its chain; 0 at the end of the chain.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// Bit 15 while the key is down and bit 0 toggled per press, as of the last
// key message taken from this thread's queue.
SHORT GetKeyState(int virtualKey);
