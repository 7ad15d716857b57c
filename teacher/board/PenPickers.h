#pragma once
// What the three pen pickers (line width, eraser size, colour) share: their place at the
// mouse cursor, their WM_DESTROY, the clamp of a chosen size, and the modal size picker
// both size lists sit in. The grid's pen commands run them (ctrlPresentThumbnailPens.cpp).
#include <windows.h>

#include "classlib/gdi.h"
#include "teacher/app/CVariableDialog.h"
#include "teacher/board/CtrlSelListBox.h"

class DrawingLayer;

// The grid's pen commands (menu 129).
enum : UINT {
  kPenWidthCommand = 32772,
  kPenColourCommand = 32773,
  kEraserSizeCommand = 32774,
};

// The pickers' background, as the grid gives it.
constexpr COLORREF kPickerBackColour = RGB(255, 251, 240);

// A chosen width or size as the layer takes it: 0 becomes 1, above 64 or negative 64
// (the layer's nib copies are 72 pixels square).
int ClampPenSize(int chosen);

// The top-left corner of a picker of the given size opened at the cursor: at the
// cursor, moved left or up just enough to stay inside the work area.
POINT PickerPosition(POINT cursor, SIZE window, const RECT& workArea);
// Moves the picker there (no size or Z-order change).
void PlacePickerAtCursor(CWnd& picker);

// The pickers' WM_DESTROY: stops the keep-in-front timer and drops the picker's
// window-stack entry, then the default handling.
void PickerOnDestroy(CVariableDialog& picker);

// Runs the picker of a pen command on the overlay's layer when there is one, else on
// the grid's own: it opens with that layer's value, and a choice is stored there
// (clamped), and in the grid's own layer too, which outlives the overlay and saves the
// settings last. An eraser size also updates the cursor. True when a value was chosen.
bool ChoosePenSetting(UINT command, CWnd* parent, DrawingLayer* overlay, DrawingLayer& own);

// The line-width and eraser-size pickers: a list of sizes, the current one selected; a
// tap on a size chooses it. DoModal gives 1 with m_value chosen, 0 when cancelled.
class PenSizePicker : public CVariableDialog {
 public:
  PenSizePicker(UINT templateId, CWnd* parent, int windowKind, int listId, const char* noSelectionText);

  int m_value = 1;
  COLORREF m_backColour = kPickerBackColour;
  CBrush m_backBrush;  // of m_backColour, made by the caller

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  void OnDestroy();

 protected:
  // A selection change or a double click on the list chooses at once (posts IDOK): arrow
  // keys, and a press on one item released on another, choose too.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual CtrlSelListBox& List() = 0;
  virtual void FillList() = 0;
  DECLARE_MESSAGE_MAP()

 private:
  int m_windowKind;
  int m_listId;
  const char* m_noSelectionText;
};
