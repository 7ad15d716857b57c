// Resource ids of the student program; the numbers are fixed by the system.
#pragma once

#define IDD_AP_BOOKMARK 207
#define IDD_AP_SELECT 208
#define IDD_AP_COMMENT 209
#define IDD_AP_YESNO 210

// Toggles the on-screen keyboard (sent to the main window).
#define ID_KEYBOARD 32780
