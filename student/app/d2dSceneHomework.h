#pragma once
// The homework screen's one scene: carries out the one transfer the school server named
// on a worker thread (download, upload, correction download, folder deletion) while it
// shows the operation's picture, the file's name, a state banner and the progress.
#include <atomic>
#include <mutex>
#include <string>

#include "student/ui/d2dControlLabel.h"
#include "student/ui/d2dControlStatic.h"
#include "student/ui/d2dSingleSceneController.h"

enum class HomeworkOperation : int {
  Download = 0,
  Upload = 1,
  DownloadCorrection = 2,
  DeleteFolder = 3,
  DownloadAndOpen = 4,
};

// The scene's result as the dialog receives it (heap record, freed by the dialog).
struct HomeworkResult {
  BOOL ok;
  std::wstring message;
};

// What the worker needs of the system besides the transfer: the clock, the wait, and the
// shell that opens a downloaded file (with its failure notice).
struct HomeworkSystem {
  DWORD (*tick)();
  void (*sleep)(DWORD milliseconds);
  // ShellExecuteW's answer: above 32 opened.
  INT_PTR (*open)(const wchar_t* path);
  void (*showOpenFailure)(const wchar_t* text);
};
// Null restores the system's own.
void SetHomeworkSystemForTest(const HomeworkSystem* system);
const HomeworkSystem& SystemHomeworkSystem();

// Files of these types are never opened after a download (the system's own judgement or our list).
bool IsDangerousToOpen(const std::wstring& path);

UINT HomeworkJobThread(LPVOID scene);

class d2dSceneHomework : public d2dBackgroundScene {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dSceneHomework)
  enum { IdPicture = 0, IdName = 1, IdBanner = 2 };

  d2dSceneHomework();
  ~d2dSceneHomework() override;

  bool Initialize() override;
  void Activate(bool active) override;
  void Layout(const D2D1_RECT_F& rect) override;
  void ReleaseControls() override;
  bool AllowsPressAndHold(POINT) override { return false; }
  void Draw(ID2D1RenderTarget* target, const D2D1_RECT_F* clip) override;
  void DiscardDeviceResources() override;

  bool QueueJob(HomeworkOperation operation, const std::wstring& encId, const std::wstring& clientPath,
                const std::wstring* address);
  void StartJob();
  bool RunJob(std::wstring* error);
  void ReportAndRelease(bool ok, const std::wstring& error);
  // The controller lets go of the scene: no report reaches it afterwards.
  void DetachParent();

  HomeworkOperation GetOperation() const { return m_operation; }
  const std::wstring& GetClientPath() const { return m_clientPath; }
  // Bytes moved and the whole (0 when not known); finished once the job has reported.
  void GetProgress(uint64_t* done, uint64_t* total, bool* finished) const;
  // The progress bar's rectangle, empty when it is not drawn.
  D2D1_RECT_F GetProgressRect() const { return m_progressRect; }

 private:
  void SetProgress(uint64_t done, uint64_t total);

  ComPtr<d2dControlStatic> m_picture;
  ComPtr<d2dControlLabel> m_name;
  ComPtr<d2dControlStatic> m_banner;
  HANDLE m_permit;
  HomeworkOperation m_operation = HomeworkOperation::Download;
  std::wstring m_encId, m_clientPath, m_address, m_baseUrl;

  std::mutex m_reportLock;  // the parent link against the worker's report
  std::atomic<uint64_t> m_done{0}, m_total{0};
  std::atomic<bool> m_started{false}, m_finished{false};
  D2D1_RECT_F m_progressRect = {0, 0, 0, 0};
  ComPtr<ID2D1SolidColorBrush> m_barBrush, m_barTrackBrush;
};
