#pragma once
// The questions of the text-marking screen, behind a seam that tests fill in: the program
// shows its own yes/no, selection, comment and edit boxes.
#include <windows.h>

#include <string>
#include <vector>

class ITextMarkPrompts {
 public:
  virtual ~ITextMarkPrompts() = default;
  // A yes/no box; a null second button makes a one-button box. 1 first, 2 second, -1
  // when the screen closed under it.
  virtual int Ask(HWND owner, const wchar_t* title, const wchar_t* text, const wchar_t* first,
                  const wchar_t* second) = 0;
  // The selection box: the 0-based row, -1 for none.
  virtual int Choose(HWND owner, const wchar_t* title, const std::vector<std::wstring>& rows) = 0;
  // The comment box (large: the edit box for a whole text): 1 with *text replaced.
  virtual int EditText(HWND owner, bool large, int picture, const wchar_t* title, const std::wstring& caption,
                       std::wstring* text) = 0;
  // A message box with the exclamation icon.
  virtual void Notice(HWND owner, const wchar_t* text) = 0;
};

// The program's boxes unless a test put others in their place (null puts them back).
ITextMarkPrompts* GetDefaultTextMarkPrompts();
void SetDefaultTextMarkPrompts(ITextMarkPrompts* prompts);
