#pragma once
// The dialogs that poll the school server every 5 s while an activity runs (the worksheet
// progress and the text-marking control) share their timer and their end.
#include <windows.h>

class CDialog;

// The polling timer's id in each of those dialogs.
constexpr UINT_PTR kServerPollTimer = 2001;

// Their WM_DESTROY work: read the controls, stop the timer, drop the window-stack entry.
// The caller then takes the class library's handling.
void StopPollingOnDestroy(CDialog* dialog);
