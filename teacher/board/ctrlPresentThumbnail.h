#pragma once
// The thumbnail grid's lesson data: the lesson's roster read from Lesson.ini, one cell
// per member, the colour marks and the manual order kept in the lesson folder, the
// thumbnail cache in the work folder, and the render worker the cells' jobs go to.
// (The grid's window, layout and painting are built on top of this.)
#include <windows.h>

#include <map>
#include <set>
#include <vector>

#include "classlib/cstring.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/ThumbnailCell.h"

class presentThumbnailThread;

class ctrlPresentThumbnail {
 public:
  // Makes the thumbnail cache folder "present\" of the work folder.
  ctrlPresentThumbnail();
  // Stops the worker, frees every cell and deletes the cache folder.
  virtual ~ctrlPresentThumbnail();
  ctrlPresentThumbnail(const ctrlPresentThumbnail&) = delete;
  ctrlPresentThumbnail& operator=(const ctrlPresentThumbnail&) = delete;

  // The current lesson folder (and m_subjectFile), as the grid finds it when it is built.
  CString FindLessonFolder();
  // Reads Lesson.ini of the current lesson: 0, or -1 (lesson folder emptied) when it is
  // missing or the lesson filter refuses it.
  int LoadLesson();
  CString ReloadLesson();
  // A cell for a roster member; its index, or -1 for a key not in the roster.
  int AddCell(int userKey);
  // Destroys the cells and empties the thumbnail cache. A cell whose job is still with
  // the worker is kept until the reply comes (or the worker stops).
  void ClearCells();
  void LoadSelectColors();
  int CountColourMarks();
  void SaveSortingOrder();
  CString GetCellMemberName(int index);

  // The worker: started with the settings file, the cache's "threadwork\" folder and
  // the window colour; replies go to replyWindow, which hands them to OnRenderDone.
  bool StartWorker(HWND replyWindow);
  // Stops the worker, waiting for it without a time limit (a job may still hold a cell).
  void StopWorker();
  bool SetCellSize(int width, int height);
  // Posts the render job of a cell whose work changed (state 0); state 2 once posted.
  bool RequestRender(int index);
  // The worker's reply (WM_APP: success, cell).
  void OnRenderDone(WPARAM success, LPARAM cell);

  std::map<int, RosterEntry> m_roster;  // user key -> member
  std::map<int, int> m_seatKeys;        // seat -> user key
  std::vector<int> m_rosterOrder;       // user keys in roster order
  std::vector<ThumbnailCell*> m_cells;
  std::vector<int> m_pickedCells;
  std::set<int> m_newUsers;
  CString m_cacheFolder;  // work folder + "present\"
  CString m_subjectFile;  // the lesson picture
  CString m_lessonInfo;   // "(%d)：[%s]%s"
  CString m_lessonTime;   // "%d/%d %d:%d"
  CString m_lessonTitle;
  presentThumbnailThread* m_worker = nullptr;
  HWND m_replyWindow = nullptr;

 private:
  bool IsCacheFolderSafe() const;
  void DeleteCacheFiles();
  void ReleaseCell(ThumbnailCell* cell);
  std::map<ThumbnailCell*, int> m_outstanding;  // cells with jobs at the worker
  std::vector<ThumbnailCell*> m_retired;        // cleared, awaiting their replies
};
