#pragma once
// The share options of a running text-marking session, opened from the collection board:
// sets them, collects, switches to share mode and finishes the session, or records the
// lesson comment.
#include "teacher/app/CVariableDialog.h"
#include "teacher/tools/TextMarkSession.h"

class CTextMkShare : public CVariableDialog, public ShareOptionBoxes {
 public:
  enum {
    IDD = 480,
    IDC_CLOSE = IDCANCEL,    // "閉じる"
    IDC_SETTINGS = 815,      // "設定"
    IDC_SHARE_MODE = 3,      // "共有モード"
    IDC_COLLECT = 830,       // "回収"
    IDC_FINISH = 7,          // "記録情報", in share mode "終了"
    kRebuildGrid = 32791,    // the board rebuilds its grid
  };

  // fromBoardTextMode: the board shows its own text-marking display (it needs no rebuild).
  explicit CTextMkShare(int fromBoardTextMode = 0);

  int m_fromBoardTextMode = 0;

  void LoadShareOptions();
  void SaveShareOptions();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}  // Enter does nothing
  void OnBnClickedSettings();
  void OnBnClickedCollect();
  void OnStopDistribution();
  void OnFinishMarking();

  DECLARE_MESSAGE_MAP()

 private:
  // Share mode: "共有モード" and "回収" go, button 7 becomes "終了".
  void ShowShareMode();
};
