// Resource ids of the teacher program. The numbers are fixed: other PCs, the board
// link and the settings refer to several of them.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Icon of the tool bar and the task bar.
#define IDR_MAINFRAME 128

// Dialog templates.
#define IDD_TAVLUMORA_DIALOG 201
#define IDD_LOGIN 208
#define IDD_MESSAGEBOX 209
#define IDD_MESSAGEYNC 213
#define IDD_FINDPATNER 473
#define IDD_SELECTROOM 475

// Main tool bar controls (the ids double as the commands other screens post to it).
#define IDC_BAR_ALARM 3
#define IDC_BAR_END 816
#define IDC_BAR_MINIMIZE 1001
#define IDC_BAR_RECONNECT 1002
#define IDC_BAR_FLIP 1003
#define IDC_BAR_CONNECT 1004
#define IDC_BAR_AREA 1005
#define IDC_BAR_ANALYZER 1006
#define IDC_BAR_LIST 1007
#define IDC_BAR_POWERPOINT 1008

// Login dialog.
#define IDC_LOGIN_NAME 1181
#define IDC_LOGIN_TEACHER 1182
#define IDC_LOGIN_PASSWORD_LABEL 1183
#define IDC_LOGIN_PASSWORD 1184

// Commands sent to the main tool bar that have no button of their own.
#define ID_BAR_UPDATE_BUTTONS 822

// Message box, send-choice box and notice window.
#define IDC_MESSAGE_TEXT 1201
#define IDC_MESSAGE_THIRD 3
#define IDC_YNC_STROKE 1302
#define IDC_YNC_WORKSHEET 1304
#define IDC_YNC_BOARD 1305
#define IDC_YNC_ZOOM 1307
#define IDC_YNC_IMAGE_ONLY 1309
#define IDC_YNC_RETRY 1241

// Tool-bar pictures; each is drawn in four sets, the id plus GetBitmapSetOffset().
#define IDB_BAR_MINIMIZE 401
#define IDB_BAR_FLIP_LEFT 402
#define IDB_BAR_FLIP_RIGHT 403
#define IDB_BAR_CONNECT 404
#define IDB_BAR_AREA 405
#define IDB_BAR_SEND 406
#define IDB_BAR_ANALYZER 407
#define IDB_BAR_LIST 408
#define IDB_BAR_END 409
#define IDB_BAR_ALARM 462
#define IDB_BAR_AREA_COMMENT 465
#define IDB_BAR_SEND_END 466
#define IDB_MINI_RESET 469

// Slide-show remote pictures (one set only).
#define IDB_PPT_FIRST 481
#define IDB_PPT_PREVIOUS 482
#define IDB_PPT_CLICK 483
#define IDB_PPT_NEXT 484
#define IDB_PPT_LAST 485
#define IDB_PPT_CLOSE 486

// Blackboard choice.
#define IDC_ROOM_LIST 823

// Minimized bar and slide-show remote (tool bar: quiz, alarm, minimise).
#define IDD_MINIBTN 468
#define IDD_PPTCONTROL 474
#define IDC_PPT_CLOSE 3
#define IDC_PPT_PREVIOUS 817
#define IDC_PPT_NEXT 818
#define IDC_PPT_FIRST 819
#define IDC_PPT_LAST 820
#define IDC_PPT_CLICK 821
