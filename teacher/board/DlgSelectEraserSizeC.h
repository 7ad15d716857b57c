#pragma once
// The eraser-size picker (dialog 204 "どの□で消す？", window kind 17): sizes 1, 5, 9, 18
// and 27 drawn as squares.
#include "teacher/board/PenPickers.h"

class DlgSelectEraserSizeC : public PenSizePicker {
 public:
  enum { IDD = 204, kListId = 1081 };
  explicit DlgSelectEraserSizeC(CWnd* parent = nullptr);

  CtrlSelEraserSizeListBoxC m_list;

 protected:
  CtrlSelListBox& List() override { return m_list; }
  void FillList() override { m_list.FillSizes(); }
};
