#pragma once
// The thumbnail grid's lesson data: the lesson's roster read from Lesson.ini, one cell
// per member, the colour marks and the manual order kept in the lesson folder, the
// thumbnail cache in the work folder, and the render worker the cells' jobs go to.
// The window (child 801 of the board) shows a cell per member: thumbnails painted from
// the cache into a back buffer, picks, colour marks, captions, drag and sort orders.
#include <windows.h>

#include <map>
#include <set>
#include <vector>

#include "classlib/cstring.h"
#include "teacher/board/BoardOrder.h"
#include "teacher/board/BoardPicks.h"
#include "teacher/board/DrawingLayer.h"
#include "teacher/board/GridGeometry.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/ThumbnailCell.h"
#include "teacher/board/strokeViewerHelper.h"

class presentThumbnailThread;
class CHtmlPicupDraw;

constexpr UINT kGridControlId = 801;
// Posted to the board: picks changed, a caption was clicked, a drag changed the order.
constexpr UINT kGridPicksChanged = 1048;
constexpr UINT kGridSortRequest = 1049;
constexpr UINT kGridManualOrder = 1050;

// A memory device context with a bitmap of a given size (drag image, saved background).
class UraDC {
 public:
  ~UraDC() { Release(); }
  bool Create(HDC compatible, int width, int height);
  void Release();
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  int m_width = 0, m_height = 0;
};

// The pop-up of the cell menu (menu 129 loaded as bar) for the layer's tool: "鉛筆" for the
// pen, "消しゴム" for the eraser, "nothing" for another tool opened by a click (none from a
// button). From a button "開く" and its separator go; by a click "開く" is greyed on a cell
// without work. Null when no menu is shown.
HMENU PrepareCellMenu(HMENU bar, int tool, bool byClick, bool cellHasWork);

class ctrlPresentThumbnail : public strokeViewerHelper {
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
  // The member's own background picture name of the shown cell at index (empty: none).
  CString GetCellMemberName(int index);

  // The worker: started with the settings file, the cache's "threadwork\" folder and
  // the window colour; replies go to replyWindow, which hands them to OnRenderDone.
  bool StartWorker(HWND replyWindow);
  // Stops the worker, waiting for it without a time limit (a job may still hold a cell).
  void StopWorker();
  // Posts the render job of a cell whose work changed (state 0); state 2 once posted.
  // background: the picture under the work (null: the member's own, else the lesson's).
  bool RequestRender(int index, const CString* background = nullptr);
  // The worker's reply (WM_APP: success, cell): the cell is marked, and repainted when
  // the grid's window shows it.
  void OnRenderDone(WPARAM success, LPARAM cell);

  // --- the window ---
  // Creates the grid as child kGridControlId of the board.
  BOOL CreateGrid(CWnd* parent, const RECT& rect);
  int OnCreate(LPCREATESTRUCT create);
  void OnDestroy();
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnCaptureChanged(CWnd* window);
  LRESULT OnRenderDoneMessage(WPARAM success, LPARAM cell);

  // The stroke layer of the selection display.
  void DrawLayer(ID2D1RenderTarget* target, int phase) override;
  void CollectSources(std::vector<StrokeReplayCursor*>& sources) override;
  void LayoutSources(ID2D1RenderTarget* layerTarget, std::vector<SourcePlacement>& out) override;

  // --- geometry and painting ---
  GridGeometry Geometry() const;
  bool SetCellSize(int width, int height, bool redraw = false);
  void LayoutCells(int cols, int rows, bool redraw);
  void SetGridSize(bool fixed, int cols, int rows, bool redraw);
  void SetFrame(int width, COLORREF colour);
  bool SetNameLines(int mode, bool redraw);
  void FitGrid(int* cols, int* rows, const RECT& rect, int count);
  int GetColumns() const;
  int HitTestCell(CPoint point, bool* inCaption = nullptr);
  bool GetCellRect(int index, RECT* rect) const;
  // The cell's picture area, where PaintCells draws the work; false (empty) when the
  // cell's row is not visible.
  bool GetPictureRect(int index, RECT* rect) const;
  void UpdateScrollBar(bool redraw);
  bool ScrollBackBuffer(int newPos);
  void RedrawAll();
  void ResetThumbnails(bool redraw);
  void PrepareSurfaces(bool selectionDisplay);
  void PaintCells(HDC dc, int first, int count, bool backgroundOnly);
  void SetBackgroundColour(COLORREF colour);

  // --- picks, marks, orders ---
  std::vector<ThumbnailCell*>& Shown();
  int SelectCells(int index, int value);
  void SortCells(int mode);
  void SortShown(CellComparator compare);
  bool RefreshCells(bool redraw);
  void UpdateNewMarks(bool redraw);
  void ResetPicks(bool redraw);
  void EmptyCell(int position, bool redraw);
  void EmptyAllCells();
  int CountPicked();
  int CountSubmitted();
  int FirstPickedIndex();
  bool AllPickedEmpty();
  int PickedRunEnd();
  int CollectColourChoices();
  int PickNext(int start, int count);
  void KeepColourChoices(bool addFirstUnpicked);
  bool UpdateTextMarkingSubmissions();
  int FormatSelectionState(CString& text);
  int ApplySelectionState(const char* text);
  int FindShownIndex(ThumbnailCell* cell);
  // A drag in progress puts its cell back where it came from.
  void PutBackDraggedCell();
  // Opens the work of the shown cell at index: a note file in the external viewer, any
  // other work in the enlarged view (stepping on to the next work while it asks). True
  // when the enlarged view was used; false for no such cell, no work, a work file that is
  // gone, or the viewer.
  bool OpenCell(int index);
  // The cell menu at a screen point: its pop-up by the layer's tool; byClick: opened by a
  // click on a cell (its "開く" opens it), else from a board button (no cell, no "開く").
  void ShowCellMenu(int x, int y, bool byClick);
  // Asks the viewers the grid started to close their windows and forgets them.
  void CloseViewerProcesses();
  // Whether the thread is the main thread of a note viewer that a grid started and that
  // still runs. The tool bars' keep-in-front timer leaves such a viewer in front: raising
  // the bar raises the board it owns, which would cover the work the teacher opened.
  static bool IsRunningViewerThread(DWORD threadId);
  // The next shown cell after index with a work: with an empty path the first such cell
  // (path set to its work), else the one whose work is path (no case). Its index or -1;
  // caption (when asked for) the cell's caption for the enlarged view.
  int FindNextWork(int after, CString& path, CString* caption);
  // The background colour of the first shown cell whose work is path; -1 for none.
  COLORREF FindCellBackColor(const CString& path);
  // A cell's caption in the enlarged view and in printing.
  CString ViewCaption(const ThumbnailCell& cell) const;
  // The board's caption line (control 1021): lesson title, time and info, marked while an
  // area is zoomed.
  CString BoardCaption() const;
  void OnContextMenu(CWnd* window, CPoint point);

  // --- drawing tools, menu, print and the enlarged view's lookups ---
  // The tool (pen, eraser, pointer) on the overlay's layer when there is one, then on the
  // grid's own layer, each with its cursor.
  void SetPenTool();
  void SetEraserTool();
  void SetPointerTool();
  // Empties the overlay's layer and the grid's own, and repaints them.
  void ClearDrawing();
  // Prints or exports the picked works.
  void PrintSelection();
  // The cell menu's pen width, pen colour and eraser size (32772-32774).
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // --- selection display ---
  void SetSelectionDisplay(bool on, bool redraw);
  bool IsSelectionDisplay() const { return m_selectionDisplay; }
  // Paints the cells' backgrounds (first, count; -1 to the end) onto the WIC bitmap
  // that the stroke layer is composed over.
  void ComposeSelectionBackground(int first, int count);
  // Mouse messages go to the pen layer first in the selection display.
  BOOL PreTranslateMessage(MSG* msg) override;
  // Moves the playback bar (when there is one) for a client of width x height.
  void PlaceController(int width, int height);
  // Draws label i of a label set on every visible cell i below count; how many drew.
  int LabelVisibleCells(int labelSet, int count);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  // The address of a member's share marks on the school server.
  CString ShareMarkUrl(const ThumbnailCell& cell) const;
  // Whether the selection display is in the text-marking context with a session: the
  // cells then show the members' share marks in browser views.
  bool ShowsShareMarks() const;

  std::map<int, RosterEntry> m_roster;  // user key -> member
  std::map<int, int> m_seatKeys;        // seat -> user key
  std::vector<int> m_rosterOrder;       // user keys in roster order
  std::vector<ThumbnailCell*> m_cells;
  std::set<int> m_newUsers;
  CString m_cacheFolder;  // work folder + "present\"
  CString m_subjectFile;  // the lesson picture
  CString m_lessonInfo;   // "(%d)：[%s]%s"
  CString m_lessonTime;   // "%d/%d %d:%d"
  CString m_lessonTitle;
  presentThumbnailThread* m_worker = nullptr;
  HWND m_replyWindow = nullptr;
  // The external note viewer beside the program, and the viewers started: the main
  // thread's handle and id of each.
  struct ViewerProcess {
    HANDLE thread;
    DWORD threadId;
  };
  CString m_viewerPath;
  std::vector<ViewerProcess> m_viewerProcesses;
  static std::vector<const ctrlPresentThumbnail*>& Grids();

  // Geometry.
  int m_cellWidth = 0, m_cellHeight = 0;
  int m_frameWidth = 0;
  COLORREF m_frameColor = RGB(0, 0, 0);
  int m_captionHeight = 22;
  int m_captionMode = -1;
  bool m_fixedGrid = false;
  int m_gridCols = 0, m_gridRows = 0;
  int m_savedCellWidth = 180, m_savedCellHeight = 106, m_savedCaptionMode = 0;
  int m_scrollPos = 0;
  // GDI.
  HFONT m_captionFont = nullptr;
  HPEN m_solidPen = nullptr, m_dottedPen = nullptr;
  HBRUSH m_backgroundBrush = nullptr;
  COLORREF m_backgroundColour = RGB(255, 255, 255);
  COLORREF m_selectColors[8] = {};
  HBRUSH m_selectBrushes[8] = {};
  HDC m_backBuffer = nullptr;
  HBITMAP m_backBitmap = nullptr;
  HGDIOBJ m_backOldBitmap = nullptr;
  SIZE m_backSize = {0, 0};
  // Dragging.
  UraDC m_dragImage, m_dragSaved;
  int m_dragSource = -1;
  ThumbnailCell* m_draggedCell = nullptr;
  int m_pressedIndex = -1;
  RECT m_dragHit = {0, 0, 0, 0};
  POINT m_grabOffset = {0, 0};
  POINT m_lastDrawn = {-1000, -1000};
  bool m_exchangeOnDrag = false;
  int m_selectColor = 0;
  // Works newer than this are marked new (solid frame).
  uint64_t m_refTime = 0;
  ColourChoices m_colourChoices;
  bool m_strokesCompleteOnNextSelection = false;
  // Selection display: the picked cells, large, their strokes replayed over the cell
  // backgrounds, which are composed with GDI on a Direct2D target on a WIC bitmap.
  bool m_selectionDisplay = false;
  std::vector<ThumbnailCell*> m_pickedCells;  // taken when the display is switched on
  IWICBitmap* m_selectionBitmap = nullptr;    // client size, 32-bit BGR
  ID2D1RenderTarget* m_selectionTarget = nullptr;
  DrawingLayer m_drawingLayer;
  // Drawing in the text-marking context: the overlay over the grid (owned; null when none).
  CHtmlPicupDraw* m_overlay = nullptr;
  DrawingLayer* OverlayLayer();
  // The layer the selection display draws with: the overlay's when there is an overlay
  // (null when it has no surface), else the grid's own.
  DrawingLayer* ActiveLayer();
  // The tool of that layer; 2 (pointer) for an overlay without a surface.
  int CurrentTool();
  // Destroys and deletes the overlay.
  void DestroyOverlay();
  // Makes the overlay over the grid with owner as its parent; false when it has no window.
  bool CreateOverlay(CWnd* parent);

 protected:
  // Ends the drawing of the backgrounds; tests stand in a lost target.
  virtual HRESULT EndSelectionDraw(ID2D1RenderTarget* target) { return target->EndDraw(); }
  DECLARE_MESSAGE_MAP()

 private:
  void CreatePens();
  void ReleaseSelectionSurfaces();
  // The WIC bitmap of the backgrounds (kept while large enough) and the stroke layer.
  void PrepareSelectionSurfaces(int width, int height);
  // Case 3c of painting: the cell's share-mark view over its picture area.
  void ShowShareMarks(ThumbnailCell* cell, const RECT& area, double screenScale);
  // Case 3a: the background under a cell's replayed strokes.
  void PaintStrokeBackground(HDC dc, ThumbnailCell* cell, ThumbnailCell* firstOfPass, const RECT& area);
  // The cell's replay canvas: its work picture's size, else the student canvas.
  void UpdateReplayCanvas(ThumbnailCell* cell);
  // The member background rule; false when the cell's work is dropped instead.
  // Switching to members' own backgrounds drops the works of the others (read again at the
  // next refresh).
  bool MemberBackground(ThumbnailCell* cell, const std::vector<ThumbnailCell*>& others, CString* background);
  bool m_reportingLayerError = false;
  void DragBackground(POINT at, bool restoreOnly);
  void EndDrag();
  bool IsCacheFolderSafe() const;
  void DeleteCacheFiles();
  void ReleaseCell(ThumbnailCell* cell);
  std::map<ThumbnailCell*, int> m_outstanding;  // cells with jobs at the worker
  std::vector<ThumbnailCell*> m_retired;        // cleared, awaiting their replies
};
