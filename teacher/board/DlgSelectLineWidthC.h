#pragma once
// The line-width picker (dialog 203 "太さはどれにする？", window kind 19): the widths of
// [Editer] LineWidth drawn as lines.
#include "teacher/board/PenPickers.h"

class DlgSelectLineWidthC : public PenSizePicker {
 public:
  enum { IDD = 203, kListId = 1061 };
  explicit DlgSelectLineWidthC(CWnd* parent = nullptr);

  CtrlSelLineWidthListBoxC m_list;

 protected:
  CtrlSelListBox& List() override { return m_list; }
  void FillList() override;
};
