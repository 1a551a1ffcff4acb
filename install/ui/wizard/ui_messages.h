// Window messages between the wizard window, its pages, the step indicator and the progress ticker.
#pragma once

#include <windows.h>

enum : UINT {
    WM_REFRESH_TEXTS = WM_USER + 5,   // to the pages after a language switch; returns 1
    WM_ENABLE_NEXT = WM_USER + 6,     // welcome page -> wizard: wParam 1 enables Next; returns 1
    WM_SET_STEP = WM_USER + 10,       // wizard -> step indicator: wParam page, lParam step value
    WM_SETUP_FINISHED = WM_USER + 11, // progress ticker -> wizard (sent): the work has finished
    WM_PATH_CHANGED = WM_USER + 12,   // options page -> wizard: the destination text changed
    WM_WORK_FAILED = WM_USER + 13,    // wizard -> itself (posted): tell the user what stopped the work
};

enum { PAGE_WELCOME = 1, PAGE_OPTIONS = 2, PAGE_SETUP = 3, PAGE_FINISH = 4 };
