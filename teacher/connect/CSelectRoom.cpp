#include "teacher/connect/CSelectRoom.h"

#include <mbstring.h>

#include <cstdlib>

#include "teacher/app/appTavLumora.h"
#include "teacher/app/resource.h"

namespace {

// The dialog whose rows a sort compares (one choice runs at a time).
CSelectRoom* g_sorting = nullptr;

int TrimmedInt(const std::string& text) { return atoi(text.c_str()); }

}  // namespace

BEGIN_MESSAGE_MAP(CSelectRoom, CDialog)
  ON_BN_CLICKED(IDOK, OnConnectClicked)
  ON_BN_CLICKED(IDCANCEL, OnCancelClicked)
  ON_WM_DESTROY()
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_ROOM_LIST, OnColumnClick)
  ON_NOTIFY(NM_CLICK, IDC_ROOM_LIST, OnItemClick)
END_MESSAGE_MAP()

CSelectRoom::CSelectRoom(const CString& iniPath) : CDialog(IDD_SELECTROOM, nullptr), m_iniPath(iniPath) {
  if (m_iniPath.IsEmpty()) m_iniPath = theApp.m_programFolder + "\\classroom.ini";
}

void CSelectRoom::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ROOM_LIST, m_list);
  DDX_Control(pDX, IDOK, m_ok);
  DDX_Control(pDX, IDCANCEL, m_cancel);
}

int CSelectRoom::GetTextWidth(CWnd* window, CFont* font, const CString& text) {
  CClientDC dc(window);
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  int width = dc.GetTextExtent(text).cx;
  if (old) dc.SelectObject(old);
  return width;
}

BOOL CSelectRoom::OnInitDialog() {
  CDialog::OnInitDialog();
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Eighteen full-width spaces fill half the screen's width.
  m_font.CreatePointFont(100, "ＭＳ 明朝");
  int six = GetTextWidth(this, &m_font, "　　　　　　");
  if (six > 0) {
    m_font.DeleteObject();
    m_font.CreatePointFont((screenWidth / 2) * 100 / (3 * six), "ＭＳ 明朝");
  }
  m_list.SetFont(&m_font);
  m_ok.SetFont(&m_font);
  m_cancel.SetFont(&m_font);

  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
  const int half = screenWidth / 2;
  const int frame = 2 * GetSystemMetrics(SM_CXDLGFRAME);
  m_list.InsertColumn(0, "No", LVCFMT_RIGHT, (half - frame) / 8);
  m_list.InsertColumn(1, "教室", LVCFMT_CENTER, (half - frame) - half / 8);
  m_list.InsertColumn(2, "数", LVCFMT_LEFT, 0);

  char text[260] = {};
  GetPrivateProfileStringA("system", "title", "教室選択", text, sizeof text, m_iniPath);
  SetWindowText(text);
  m_boardCount = static_cast<int>(GetPrivateProfileIntA("system", "board", 0, m_iniPath));
  for (int i = 0; i < 500 && i < m_boardCount; ++i) {
    CString key, fallback, number;
    key.Format("%d", i + 1);
    fallback.Format("電子黒板No-%d", i + 1);
    GetPrivateProfileStringA("board", key, fallback, text, 256, m_iniPath);
    m_boardNames[i] = text;
    m_boardCounts[i].Format("%5d", static_cast<int>(GetPrivateProfileIntA("count", key, 0, m_iniPath)));
    number.Format("%3d", i + 1);
    m_list.InsertItem(i, number);
    m_list.SetItemData(i, static_cast<DWORD_PTR>(i));
    m_list.SetItemText(i, 1, m_boardNames[i]);
    m_list.SetItemText(i, 2, m_boardCounts[i]);
  }
  int select = static_cast<int>(GetPrivateProfileIntA("system", "select", 1, m_iniPath)) - 1;
  m_list.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

  const int width = half + frame;
  const int height = screenHeight / 2;
  const int x = (screenWidth - half - frame) / 2;
  const int y = (screenHeight - screenHeight / 2) / 3;
  SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER);
  CRect list;
  m_list.GetWindowRect(list);
  ScreenToClient(list);
  const int listHeight = screenHeight / 2 - screenHeight / 10;
  m_list.MoveWindow(list.left, list.top, half, listHeight);
  const int buttonHeight = screenHeight / 10 - GetSystemMetrics(SM_CYSMCAPTION) - GetSystemMetrics(SM_CYDLGFRAME);
  const int cancelWidth = GetTextWidth(this, &m_font, " やめる ");
  const int okWidth = width - cancelWidth - 1;
  m_ok.MoveWindow(list.left, list.top + listHeight, okWidth, buttonHeight);
  m_cancel.MoveWindow(list.left + okWidth, list.top + listHeight, cancelWidth, buttonHeight);

  ShowCursor(FALSE);
  SetCursorPos(x + 90, y + 45);
  ShowCursor(TRUE);

  Sort(2);
  int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) row = 0;
  ShowChoice(row);
  return TRUE;
}

void CSelectRoom::Sort(int column) {
  int rows = m_list.GetItemCount();
  m_sortTexts.assign(static_cast<size_t>(rows), std::vector<std::string>(3));
  for (int i = 0; i < rows; ++i) {
    m_list.SetItemData(i, static_cast<DWORD_PTR>(i));
    for (int c = 0; c < 3; ++c) m_sortTexts[static_cast<size_t>(i)][static_cast<size_t>(c)] = m_list.GetItemText(i, c).GetString();
  }
  g_sorting = this;
  m_list.SortItems(CompareRoomItems, static_cast<DWORD_PTR>(column));
  g_sorting = nullptr;
}

int CALLBACK CompareRoomItems(LPARAM a, LPARAM b, LPARAM column) {
  CSelectRoom* room = g_sorting;
  if (!room || column < 0 || column > 3) return 0;
  auto text = [&](LPARAM row) -> std::string {
    if (row < 0 || static_cast<size_t>(row) >= room->m_sortTexts.size() || column > 2) return std::string();
    return room->m_sortTexts[static_cast<size_t>(row)][static_cast<size_t>(column)];
  };
  bool descending = room->m_sortDescending[column > 2 ? 0 : column] == 1;
  std::string first = text(a), second = text(b);
  if (column == 0 || column == 3) {
    int x = TrimmedInt(first), y = TrimmedInt(second);
    return descending ? y - x : x - y;
  }
  const unsigned char* x = reinterpret_cast<const unsigned char*>(first.c_str());
  const unsigned char* y = reinterpret_cast<const unsigned char*>(second.c_str());
  return descending ? _mbsicmp(y, x) : _mbsicmp(x, y);
}

void CSelectRoom::SortByColumn(int column) {
  if (column < 0 || column > 2) return;
  Sort(column);
  m_sortDescending[column] = m_sortDescending[column] == 1 ? 0 : 1;
}

void CSelectRoom::ShowChoice(int row) {
  m_selectedItem = row;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(row, FALSE);
  CString number = m_list.GetItemText(row, 0);
  m_ok.SetWindowText(number + ":" + m_list.GetItemText(row, 1) + "に接続");
  m_result = atoi(number);
}

void CSelectRoom::ChooseRow(int row) {
  if (row < 0 || row >= m_boardCount) {
    m_list.SetItemState(m_selectedItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return;
  }
  ShowChoice(row);
}

void CSelectRoom::OnColumnClick(NMHDR* header, LRESULT* result) {
  SortByColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
  *result = 0;
}

void CSelectRoom::OnItemClick(NMHDR* header, LRESULT* result) {
  ChooseRow(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
  *result = 0;
}

void CSelectRoom::OnConnectClicked() {
  if (m_result <= 0) m_result = 1;
  CString key;
  key.Format("%d", m_result);
  int count = static_cast<int>(GetPrivateProfileIntA("count", key, 0, m_iniPath));
  if (count < 30000) {
    CString value;
    value.Format("%d", count + 1);
    WritePrivateProfileStringA("count", key, value, m_iniPath);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_iniPath);
  }
  EndDialog(IDOK);
}

void CSelectRoom::OnCancelClicked() {
  m_result = 0;
  EndDialog(IDCANCEL);
}

void CSelectRoom::OnDestroy() {
  if (CHeaderCtrl* header = m_list.GetHeaderCtrl()) {
    for (int i = 0; i < header->GetItemCount(); ++i) {
      CString key;
      key.Format("Head%d", i);
      theApp.WriteProfileInt("LISTCTRL", key, m_list.GetColumnWidth(i));
    }
  }
  CDialog::OnDestroy();
}
