#pragma once
// The paintboard's controller: the drawing screen (scene 0) and the full view of the
// distributed picture (scene 1); it fetches the task's picture or earlier work from the
// school server, applies them to the canvas, sends the drawing and hands the server's
// confirmation address to the dialog.
#include <stdexcept>
#include <string>

#include "classlib/cstring.h"
#include "student/app/PaintboardShared.h"
#include "student/app/d2dScenePaintboard.h"
#include "student/app/d2dScenePaintboardConfirm.h"
#include "student/ui/d2dControllerSuper.h"

// A failure whose text is for the student (a request's error text); it keeps the text
// wide, since the narrow form of what() cannot hold Japanese in every code page.
class PaintboardLoadError : public std::runtime_error {
 public:
  explicit PaintboardLoadError(const std::wstring& text);
  const std::wstring& Text() const { return m_text; }

 private:
  std::wstring m_text;
};

class d2dControllerPaintboard : public d2dControllerSuper {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dControllerPaintboard)
  ~d2dControllerPaintboard() override;

  void SetParameters(const SIZE& canvasSize, bool strokeMode, int type, bool download, const std::wstring& taskId,
                     int extension);
  // Builds both scenes and loads the task; throws a standard exception on failure (a
  // PaintboardLoadError with the request's text when the server could not be read).
  void Initialize() override;
  void LoadRecoveryFile(const std::wstring& taskId);
  bool SaveRecoveryFile(const std::wstring& taskId);

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  void SetActiveScene(int index, bool force) override;
  int GetActiveScene() override;
  void DiscardDeviceResources() override;
  void DrawScene() override;

  bool LoadDistributionImage();
  bool LoadExbExt();
  void ShowDistributionImage();
  void SendPaintData();

  d2dScenePaintboard* GetDrawingScene() const { return m_drawing.Get(); }
  d2dScenePaintboardConfirm* GetPictureScene() const { return m_picture.Get(); }
  const std::wstring& GetLocalPicturePath() const { return m_localPicture; }
  const PaintboardConfig& GetConfig() const { return m_config; }

 private:
  void DeleteDownload();
  void ReleaseScenes();

  ComPtr<d2dScenePaintboard> m_drawing;
  ComPtr<d2dScenePaintboardConfirm> m_picture;
  SIZE m_canvasSize = {957, 522};
  bool m_strokeMode = false;
  int m_type = 0;
  bool m_download = true;
  std::wstring m_taskId;
  int m_extension = 0;
  std::wstring m_localPicture;
  CString m_error;
  PaintboardConfig m_config;
};
