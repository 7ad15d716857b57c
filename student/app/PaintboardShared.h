#pragma once
// What the paintboard's canvas, scene and controller share: the settings they read and
// the questions they ask the student, both behind small seams that tests fill in.
#include <windows.h>

#include <string>

// The [config] / [worksheet] values of "config.ini" the paintboard uses; the controller
// copies them from the application object when the screen starts.
struct PaintboardConfig {
  bool hakushiGousei = false;   // flatten the drawing onto its background colour for sending
  bool pictSendPng = false;     // the background picture goes as PNG, else JPEG
  bool backgroundFill = false;  // the background button may fill a colour
  int style = 1;                // button pictures and panel colour: 1, 2 or 3
};

// Boxes and the picture chooser. The program's form shows the student program's popup
// boxes and the system file-open dialog.
class IPaintboardPrompts {
 public:
  virtual ~IPaintboardPrompts() = default;
  // A yes/no box; a null second button makes a one-button box. 1 for the first button,
  // 2 for the second, -1 when the screen closed under it.
  virtual int Ask(HWND owner, const wchar_t* title, const wchar_t* text, const wchar_t* first,
                  const wchar_t* second) = 0;
  // The background picture chooser; true with a file system path when one was chosen.
  virtual bool ChooseBackgroundPicture(HWND owner, std::wstring* path) = 0;
};

// The program's own boxes and chooser unless a test put others in their place (null
// puts the program's back).
IPaintboardPrompts* GetDefaultPaintboardPrompts();
void SetDefaultPaintboardPrompts(IPaintboardPrompts* prompts);

// The failure text of replays.
constexpr const wchar_t* kReplayFailedText = L"再生に失敗しました";
