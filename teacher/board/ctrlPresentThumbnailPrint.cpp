// The grid's print command: the picked works printed or saved as PNG files.
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/board/ctrlPresentThumbnail.h"
#include "teacher/board/dlgPrint.h"
#include "teacher/board/dlgProcessPrint.h"

// Picked cells that have work become the job's list, in grid order, and the board stays hidden
// while the job runs. Without a pick a message is shown and nothing else happens.
void ctrlPresentThumbnail::PrintSelection() {
  if (FirstPickedIndex() == -1) {
    // A set hook takes the message in place of the box.
    if (g_appBoxHook) {
      g_appBoxHook("選択してから押してください。", MB_OK);
    } else {
      CMessageBox box(this);
      box.ShowMessage(0, "選択してから押してください。");
    }
    return;
  }
  dlgPrint print(this);
  if (print.DoModal() != IDOK) return;
  CWnd* board = GetParent();
  if (board) board->ShowWindow(SW_HIDE);
  {
    // The inner block destroys the process dialog before the board is shown again.
    dlgProcessPrint process(this);
    process.m_mode = print.m_pngOutput == 1 ? 1 : 0;
    process.m_subjectPicture = m_subjectFile;
    process.m_showLabels = m_captionMode != 0;
    for (ThumbnailCell* cell : m_cells) {
      if (!cell->m_picked || cell->m_itemPath.IsEmpty()) continue;
      PrintWork work;
      work.path = cell->m_itemPath;
      work.label.Format("%s　%s", cell->m_caption.GetString(), cell->m_displayName.GetString());
      process.m_works.push_back(work);
    }
    process.TakeApplicationInputs();
    process.DoModal();
  }
  if (board) board->ShowWindow(SW_SHOW);
}
