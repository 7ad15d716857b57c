#pragma once
// Resource ids of the student program; the numbers are fixed by the system.

#define IDR_MAINFRAME 128          // the program's icon
#define IDR_MAIN_MENU 131          // the main menu ("メインメニュー")
#define IDD_MAIN_BROWSER 201
#define IDD_WLAN_ACCESS_POINT 202
#define IDD_PAINTBOARD 203
#define IDD_SOCIAL_READING 204
#define IDD_HOMEWORK 205
#define IDD_VERSION 206
// The popup boxes (student/ui).
#define IDD_AP_BOOKMARK 207
#define IDD_AP_SELECT 208
#define IDD_AP_COMMENT 209
#define IDD_AP_YESNO 210
#define IDB_PRODUCT 401            // the product's picture in the version box

#define IDC_VERSION_PRODUCT 801
#define IDC_VERSION_RIGHTS 802
#define IDC_VERSION_MAKER 803
#define IDC_VERSION_TEXT 804

#define ID_BOOKMARK 32771
#define ID_VERSION 32772
#define ID_SCREEN_CAPTURE 32773
#define ID_OPEN_PAINTBOARD 32774
#define ID_OPEN_SOCIAL_READING 32775
#define ID_OPEN_SOCIAL_READING_CONFIRM 32776
#define ID_OPEN_HOMEWORK 32777
#define ID_KEYBOARD 32780         // toggles the on-screen keyboard (also sent by the comment boxes)
#define ID_FORCE_SEND 32781
#ifndef ID_APP_EXIT
#define ID_APP_EXIT 0xE141         // 57665
#endif

#define ID_TIMER_CLIENT_STATUS 3002
