#pragma once
// The blackboard choice at start-up when "classroom.ini" lists several blackboard PCs:
// the boards by number and name, the most used first; OK counts the choice.
#include "classlib/controls.h"
#include "classlib/dialog.h"
#include "classlib/gdi.h"

#include <string>
#include <vector>

class CSelectRoom : public CDialog {
 public:
  // iniPath: "classroom.ini" (empty: the one in the program folder).
  explicit CSelectRoom(const CString& iniPath = CString());

  CListCtrl m_list;
  CString m_boardNames[500];
  CString m_boardCounts[500];
  CFont m_font;
  int m_result = 0;
  int m_sortDescending[3] = {1, 1, 1};
  CButton m_ok, m_cancel;  // OK shows the choice as its caption
  int m_selectedItem = 0;
  int m_boardCount = 0;

  void OnConnectClicked();
  void OnCancelClicked();
  // Sorts by a column as a header click does (then toggles the column's direction).
  void SortByColumn(int column);
  // The row chosen as a click on it does (-1 or past the rows: the last choice again).
  void ChooseRow(int row);
  // Pixel width of a text in a font.
  static int GetTextWidth(CWnd* window, CFont* font, const CString& text);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnDestroy();
  void OnColumnClick(NMHDR* header, LRESULT* result);
  void OnItemClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  friend int CALLBACK CompareRoomItems(LPARAM a, LPARAM b, LPARAM column);
  void Sort(int column);
  void ShowChoice(int row);
  CString m_iniPath;
  // The rows' texts, indexed by their item data, while a sort runs.
  std::vector<std::vector<std::string>> m_sortTexts;
};

int CALLBACK CompareRoomItems(LPARAM a, LPARAM b, LPARAM column);
