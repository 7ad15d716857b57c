// The camera dialog over a graph of the test's own: the order and failure texts of the
// building, device cycling, stale settings, format labels, the click into the picture,
// the send choices and the saved photo. One test runs the DirectShow graph itself.
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../app/BoxDriver.h"
#include "../connect/SchoolServerFixture.h"
#include "../connect/WindowShot.h"
#include "classlib/sync.h"
#include "picture/image.h"
#include "support/BoardFixture.h"
#include "support/temp_folder.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/resource.h"
#include "teacher/tools/DlgCamera.h"
#include "teacher/tools/MediaSubtypeNames.h"
#include "teacher/tools/cameraResource.h"

namespace {

const GUID kYuy2 = {0x32595559, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID kRgb24 = {0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kMjpg = {0x47504A4D, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

CameraFormat Video(int width, int height, const GUID& subtype) {
  CameraFormat f;
  f.videoMajor = f.videoInfoHeader = f.hasFormatBlock = true;
  f.formatSize = 88;
  f.subtype = subtype;
  f.width = width;
  f.height = height;
  return f;
}

// A packed 32-bit DIB; rows given from the top, alpha 0 as a renderer delivers them.
std::vector<uint8_t> Dib32(int width, const std::vector<uint32_t>& pixelsFromTop, bool topDown) {
  const int height = static_cast<int>(pixelsFromTop.size()) / width;
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = topDown ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = 32;
  std::vector<uint8_t> dib(sizeof h + pixelsFromTop.size() * 4);
  memcpy(dib.data(), &h, sizeof h);
  for (int y = 0; y < height; ++y) {
    int row = topDown ? y : height - 1 - y;
    memcpy(dib.data() + sizeof h + static_cast<size_t>(row) * width * 4, &pixelsFromTop[static_cast<size_t>(y) * width],
           static_cast<size_t>(width) * 4);
  }
  return dib;
}

// The steps the fake can fail.
enum class Step {
  None, CreateGraph, NoEnumerator, NoDevice, BindDevice, AddSource, CreateRenderer, AddRenderer, RendererConfig,
  ConfigureRenderer, WindowlessControl, VideoWindow, Letterbox, CaptureBuilder, BuilderGraph, StreamConfig,
  CapabilityCount, CapabilitySize, NoCapability, SetFormat, RenderStream, MediaControl, Run, CurrentImage,
};

// What the test's graph offers and what the dialog did with it; it outlives the graph.
struct FakeCamera {
  std::vector<std::string> devices = {"\\\\?\\usb#cam-a"};
  std::vector<CameraFormat> formats = {Video(640, 480, kYuy2), Video(320, 240, kRgb24)};
  CameraFormat current = Video(640, 480, kYuy2);
  std::vector<uint8_t> image = Dib32(2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456}, true);
  Step fail = Step::None;

  int builds = 0;
  std::vector<size_t> bound;
  std::vector<int> formatsSet;
  int runs = 0, pauses = 0;
  HWND videoWindow = nullptr;
  RECT videoPosition = {};
};

class FakeGraph : public CameraGraph {
 public:
  explicit FakeGraph(FakeCamera& camera) : c(camera) {}
  bool CreateGraph() override {
    ++c.builds;
    return Ok(Step::CreateGraph);
  }
  bool ListDevices(std::vector<std::string>* paths) override {
    if (!Ok(Step::NoEnumerator)) return false;
    if (Ok(Step::NoDevice)) *paths = c.devices;
    return true;
  }
  bool BindDevice(size_t index) override {
    c.bound.push_back(index);
    return Ok(Step::BindDevice);
  }
  bool AddSource() override { return Ok(Step::AddSource); }
  bool CreateRenderer() override { return Ok(Step::CreateRenderer); }
  bool AddRenderer() override { return Ok(Step::AddRenderer); }
  bool GetRendererConfig() override { return Ok(Step::RendererConfig); }
  bool ConfigureRenderer() override { return Ok(Step::ConfigureRenderer); }
  bool GetWindowlessControl() override { return Ok(Step::WindowlessControl); }
  bool SetVideoWindow(HWND window) override {
    c.videoWindow = window;
    return Ok(Step::VideoWindow);
  }
  bool SetLetterbox() override { return Ok(Step::Letterbox); }
  bool CreateCaptureBuilder() override { return Ok(Step::CaptureBuilder); }
  bool SetBuilderGraph() override { return Ok(Step::BuilderGraph); }
  bool FindStreamConfig() override { return Ok(Step::StreamConfig); }
  bool GetCapabilityCount(int* count, int* size) override {
    *count = Ok(Step::NoCapability) ? static_cast<int>(c.formats.size()) : 0;
    *size = Ok(Step::CapabilitySize) ? 128 : 64;
    return Ok(Step::CapabilityCount);
  }
  bool GetCapability(int index, CameraFormat* format) override {
    *format = c.formats[static_cast<size_t>(index)];
    return true;
  }
  bool SetFormat(int index) override {
    c.formatsSet.push_back(index);
    if (Ok(Step::SetFormat)) c.current = c.formats[static_cast<size_t>(index)];
    return Ok(Step::SetFormat);
  }
  bool GetCurrentFormat(CameraFormat* format) override {
    *format = c.current;
    return true;
  }
  bool RenderStream() override { return Ok(Step::RenderStream); }
  bool GetMediaControl() override {
    m_control = Ok(Step::MediaControl);
    return m_control;
  }
  void EndBuilding() override {}
  bool HasMediaControl() const override { return m_control; }
  bool Run() override {
    ++c.runs;
    return Ok(Step::Run);
  }
  bool Pause() override {
    ++c.pauses;
    return true;
  }
  void Release() override { m_control = false; }
  void SetVideoPosition(const RECT& destination) override { c.videoPosition = destination; }
  // The picture drawn where the renderer would draw the video.
  void RepaintVideo(HWND, HDC dc) override {
    const RECT& r = c.videoPosition;
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(c.image.data());
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, info->bmiHeader.biWidth,
                  abs(info->bmiHeader.biHeight), c.image.data() + sizeof(BITMAPINFOHEADER), info, DIB_RGB_COLORS,
                  SRCCOPY);
  }
  void DisplayModeChanged() override {}
  bool GetCurrentImage(std::vector<uint8_t>* dib) override {
    if (!Ok(Step::CurrentImage)) return false;
    *dib = c.image;
    return true;
  }

 private:
  bool Ok(Step step) const { return c.fail != step; }
  FakeCamera& c;
  bool m_control = false;
};

// Whatever happens, no dialog outlives its test.
void Failsafe(BoxDriver& driver) {
  driver.Deadline(60000, [](CWnd* box) { static_cast<CDialog*>(box)->EndDialog(99); });
}

// A control's notification as the control sends it.
void Command(CWnd* window, int id, int code = BN_CLICKED) {
  CWnd* control = window->GetDlgItem(id);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr));
}

// A camera dialog on the fake.
struct CameraRun {
  explicit CameraRun(FakeCamera& camera) : dialog(nullptr) {
    dialog.m_graphFactory = [&camera] { return std::make_unique<FakeGraph>(camera); };
  }
  DlgCamera dialog;
};

DlgCamera* Camera(CWnd* top) { return dynamic_cast<DlgCamera*>(top); }

CPoint VideoCentre(CWnd* box) {
  DlgCamera* camera = Camera(box);
  return camera ? camera->m_videoRect.CenterPoint() : CPoint(0, 0);
}

void ClickAt(CWnd* window, CPoint point) { window->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y)); }

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMediaSubtypeNames();
    theApp.WriteProfileString("Camera", "ID", nullptr);
    theApp.WriteProfileString("Camera", "Pixel", nullptr);
    theApp.WriteProfileString("Config", "WksSend", "on");
    theApp.m_autoSend = 0;
    theApp.m_sendImageFormat = ".png";
    theApp.m_selectImagePath = (folder.Path() + "pictures").c_str();
    theApp.m_distributionRoot = (folder.Path() + "root").c_str();
    theApp.m_boardPath = (folder.Path() + "board").c_str();
    theApp.m_captureTarget = 2;  // the capture command's target plays no part in a photo
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_userId = 0x1a2b;
    theApp.m_worksheetFlag = false;
    theApp.m_paintMode = 0;
    theApp.m_strokeFlag = false;
    theApp.m_peerHost.Empty();
    theApp.m_pendingWindowKind = 0;
  }
  void TearDown() override {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_worksheetFlag = false;
    theApp.m_peerHost.Empty();
  }
  // The files saved below the temporary folder's sub-folder.
  std::vector<std::string> Files(const std::string& sub) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder.Path() + sub + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
  }
  TempFolder folder;
};

}  // namespace

TEST(MediaSubtypeNames, NamesByTheFirstFieldAlone) {
  BuildMediaSubtypeNames();
  struct Case {
    GUID subtype;
    const char* name;
  } cases[] = {
      {kYuy2, "YUY2"},
      {kRgb24, "RGB24"},
      {{0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, "RGB32"},
      {{0xE436EB7C, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, "RGB555"},
      {{0xE436EB7B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, "RGB565"},
      {{0x59565955, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}}, "UYVY"},
      {{0x56595559, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}}, "YUYV"},
      {{0x55595659, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}}, "YVYU"},
      {{0x3231564E, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}}, "NV12"},
      {{0x56555949, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}}, "IYUV"},
      {{0x31313459, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}}, "Y411"},
      {{0x39555659, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}}, "YVU9"},
      // Only the first field counts.
      {{0x32595559, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}}, "YUY2"},
      {kMjpg, "???"},
      {GUID{}, "???"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, MediaSubtypeName(c.subtype)) << c.name;
  EXPECT_EQ(12u, MediaSubtypeNames().size());
  EXPECT_STREQ("640 * 480 (YUY2)", DlgCamera::FormatLabel(640, 480, kYuy2).GetString());
  EXPECT_STREQ("1920 * 1080 (?\?\?)", DlgCamera::FormatLabel(1920, 1080, kMjpg).GetString());
}

TEST_F(CameraTest, EachFailedStepShowsItsTextAndEndsWithThree) {
  struct Case {
    Step step;
    const char* text;
  } cases[] = {
      {Step::CreateGraph, "フィルタグラフが作成できません"},
      {Step::NoEnumerator, "カメラを検出できません"},
      {Step::NoDevice, "使用可能なカメラを検出できません"},
      {Step::BindDevice, "カメラフィルタを作成できません"},
      {Step::AddSource, "カメラフィルタをグラフに追加できません"},
      {Step::CreateRenderer, "VMR9が作成できません"},
      {Step::AddRenderer, "VMR9をグラフに追加できません"},
      {Step::RendererConfig, "VMR9の設定が作成できません"},
      {Step::ConfigureRenderer, "VMR9の設定に失敗しました"},
      {Step::WindowlessControl, "VMR9のウィンドウコントロールが作成できません"},
      {Step::VideoWindow, "ウィンドウの設定に失敗しました"},
      {Step::Letterbox, "アスペクト比を固定できません"},
      {Step::CaptureBuilder, "グラフビルダが作成できません"},
      {Step::BuilderGraph, "グラフビルダにフィルタグラフがセットできません"},
      {Step::StreamConfig, "カメラの設定が作成できません"},
      {Step::CapabilityCount, "カメラの画素数一覧が取得できません"},
      {Step::CapabilitySize, "カメラの画素数一覧が取得できません"},
      {Step::NoCapability, "カメラの画素数一覧が取得できません"},
      {Step::SetFormat, "カメラの画素数設定に失敗しました"},
      {Step::RenderStream, "フィルタが接続できません"},
      {Step::MediaControl, "再生コントロールを作成できません"},
      {Step::Run, "プレビューを開始できません"},
  };
  // (A combo box that refuses an item, "カメラの画素数を一覧に追加できません", cannot be made here.)
  theApp.WriteProfileString("Camera", "Pixel", "320 * 240 (RGB24)");  // so that a format is set
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeCamera camera;
    camera.fail = c.step;
    CString shown;
    bool cameraVisible = true;
    BoxDriver driver;
    driver.When(BoxDriver::Is<CMessageBox>(), [&](CWnd* box) {
      shown = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
      CWnd* owner = box->GetOwner();
      cameraVisible = owner && owner->IsWindowVisible();
      BoxDriver::Click(box, IDOK);
    });
    Failsafe(driver);
    CameraRun run(camera);
    EXPECT_EQ(3, run.dialog.DoModal());
    EXPECT_STREQ(c.text, shown.GetString());
    EXPECT_FALSE(cameraVisible);  // the camera never showed itself
  }
}

TEST_F(CameraTest, ComThatDoesNotStartForTheThreadEndsWithThree) {
  // A thread already in the multithreaded apartment cannot start COM as the dialog does.
  struct Result {
    INT_PTR result = 0;
    CString shown;
  } got;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        Result& got = *static_cast<Result*>(p);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
          FakeCamera camera;
          BoxDriver driver;
          driver.When(BoxDriver::Is<CMessageBox>(), [&](CWnd* box) {
            got.shown = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
            BoxDriver::Click(box, IDOK);
          });
          CameraRun run(camera);
          got.result = run.dialog.DoModal();
          EXPECT_EQ(0, camera.builds);
        }
        CoUninitialize();
        return 0;
      },
      &got, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  WaitForSingleObject(thread, 30000);
  CloseHandle(thread);
  EXPECT_EQ(3, got.result);
  EXPECT_STREQ("CoInitialize()に失敗しました", got.shown.GetString());
}

TEST_F(CameraTest, SwitchingCyclesThroughTheCamerasAndStoresTheLastOne) {
  struct Case {
    std::vector<std::string> devices;
    const char* storedId;
    std::vector<size_t> bound;  // the first build, then one for each of three clicks
    const char* finalId;
  } cases[] = {
      {{"cam-1"}, "cam-1", {0}, "cam-1"},
      {{"cam-1", "cam-2", "cam-3"}, "cam-1", {0, 1, 2, 0}, "cam-1"},
      {{"cam-1", "cam-2", "cam-3"}, "cam-2", {1, 2, 0, 1}, "cam-2"},
      // A camera no longer attached: the first is used and stored.
      {{"cam-1", "cam-2"}, "gone", {0, 1, 0, 1}, "cam-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedId);
    theApp.WriteProfileString("Camera", "ID", c.storedId);
    FakeCamera camera;
    camera.devices = c.devices;
    std::vector<CString> idsAfterBuild;
    BoxDriver driver;
    driver.Then([&](CWnd* box) {
      idsAfterBuild.push_back(Camera(box)->m_deviceId);
      for (int i = 0; i < 3; ++i) Command(box, IDC_CAMERA_SWITCH);
      Command(box, IDCANCEL);
    });
    Failsafe(driver);
    {
      CameraRun run(camera);
      EXPECT_EQ(IDCANCEL, run.dialog.DoModal());
    }
    EXPECT_EQ(c.bound, camera.bound);
    ASSERT_EQ(1u, idsAfterBuild.size());
    EXPECT_STREQ(c.devices[c.bound[0]].c_str(), idsAfterBuild[0].GetString());
    EXPECT_STREQ(c.finalId, theApp.GetProfileString("Camera", "ID", "").GetString());
  }
}

TEST_F(CameraTest, FormatsAreListedByLabelAndTheStoredOneIsSet) {
  FakeCamera base;
  CameraFormat audio = Video(100, 100, kYuy2);
  audio.videoMajor = false;
  CameraFormat otherHeader = Video(101, 101, kYuy2);
  otherHeader.videoInfoHeader = false;
  CameraFormat shortBlock = Video(102, 102, kYuy2);
  shortBlock.formatSize = 87;
  CameraFormat noBlock = Video(103, 103, kYuy2);
  noBlock.hasFormatBlock = false;
  base.formats = {audio, Video(640, 480, kYuy2), otherHeader, shortBlock, noBlock, Video(320, 240, kRgb24),
                  Video(1280, 720, kMjpg)};
  const std::vector<CString> listed = {"640 * 480 (YUY2)", "320 * 240 (RGB24)", "1280 * 720 (?\?\?)"};
  struct Case {
    const char* stored;
    std::vector<int> formatsSet;
    const char* selected;  // and kept in [Camera] Pixel
  } cases[] = {
      {"320 * 240 (RGB24)", {5}, "320 * 240 (RGB24)"},
      {"1280 * 720 (?\?\?)", {6}, "1280 * 720 (?\?\?)"},
      // One the camera no longer offers: its current format is named, selected and kept.
      {"1920 * 1080 (NV12)", {}, "640 * 480 (YUY2)"},
      {"", {}, "640 * 480 (YUY2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    theApp.WriteProfileString("Camera", "Pixel", c.stored);
    FakeCamera camera = base;
    std::vector<CString> items;
    CString selected;
    BoxDriver driver;
    driver.Then([&](CWnd* box) {
      CComboBox& list = Camera(box)->m_resolutionBox;
      for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetLBText(i, text);
        items.push_back(text);
      }
      if (list.GetCurSel() >= 0) list.GetLBText(list.GetCurSel(), selected);
      Command(box, IDCANCEL);
    });
    Failsafe(driver);
    {
      CameraRun run(camera);
      EXPECT_EQ(IDCANCEL, run.dialog.DoModal());
    }
    EXPECT_EQ(listed, items);
    EXPECT_EQ(c.formatsSet, camera.formatsSet);
    EXPECT_STREQ(c.selected, selected.GetString());
    EXPECT_STREQ(c.selected, theApp.GetProfileString("Camera", "Pixel", "").GetString());
  }
}

TEST_F(CameraTest, ChoosingAnotherResolutionRebuildsWithIt) {
  FakeCamera camera;
  int buildsBefore = 0, buildsAfterSame = 0;
  BoxDriver driver;
  driver.Then([&](CWnd* box) {
    CComboBox& list = Camera(box)->m_resolutionBox;
    buildsBefore = camera.builds;
    list.SetCurSel(0);  // the one running: nothing happens
    Command(box, IDC_CAMERA_RESOLUTION, CBN_SELCHANGE);
    buildsAfterSame = camera.builds;
    list.SetCurSel(1);
    Command(box, IDC_CAMERA_RESOLUTION, CBN_SELCHANGE);
    Command(box, IDCANCEL);
  });
  Failsafe(driver);
  {
    CameraRun run(camera);
    EXPECT_EQ(IDCANCEL, run.dialog.DoModal());
  }
  EXPECT_EQ(1, buildsBefore);
  EXPECT_EQ(1, buildsAfterSame);
  EXPECT_EQ(2, camera.builds);
  EXPECT_EQ(std::vector<int>{1}, camera.formatsSet);
  EXPECT_STREQ("320 * 240 (RGB24)", theApp.GetProfileString("Camera", "Pixel", "").GetString());
}

TEST_F(CameraTest, OpensOverTheWorkAreaWithThePictureBelowTheControlRow) {
  FakeCamera camera;
  camera.image.clear();
  // A picture of the test: four coloured quarters and a white bar.
  std::vector<uint32_t> pixels(64 * 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      pixels[static_cast<size_t>(y) * 64 + x] =
          (y >= 20 && y < 28) ? 0xFFFFFF : (x < 32 ? (y < 24 ? 0xD04040 : 0x40A040) : (y < 24 ? 0x4060D0 : 0xE0C040));
  camera.image = Dib32(64, pixels, false);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_pendingWindowKind = WindowKindCamera;
  }
  CRect window, video, client, combo, button;
  bool topmost = false;
  int pendingKind = -1, kind = -1;
  std::string shot = std::string(SCREENSHOT_DIR) + "/DlgCamera.png";
  CreateDirectoryA(SCREENSHOT_DIR, nullptr);
  bool saved = false;
  BoxDriver driver;
  driver.Then([&](CWnd* box) {
    box->GetWindowRect(window);
    box->GetClientRect(client);
    video = Camera(box)->m_videoRect;
    combo = BoxDriver::Rect(box, IDC_CAMERA_RESOLUTION);
    button = BoxDriver::Rect(box, IDC_CAMERA_SWITCH);
    topmost = (box->GetExStyle() & WS_EX_TOPMOST) != 0;
    pendingKind = theApp.PendingWindowKind();
    kind = theApp.CopyWindowStack().back().kind;
    saved = SaveWindowShot(box->GetSafeHwnd(), shot.c_str());
    Command(box, IDCANCEL);
  });
  Failsafe(driver);
  {
    CameraRun run(camera);
    EXPECT_EQ(IDCANCEL, run.dialog.DoModal());
  }
  EXPECT_TRUE(saved) << shot;
  EXPECT_EQ(CRect(GetWorkArea()), window);
  EXPECT_TRUE(topmost);
  EXPECT_EQ(0, pendingKind);
  EXPECT_EQ(WindowKindCamera, kind);
  const CRect lower = combo.bottom > button.bottom ? combo : button;
  EXPECT_EQ(CRect(0, lower.bottom + lower.top, client.right, client.bottom), video);
  EXPECT_EQ(video, CRect(camera.videoPosition));
  EXPECT_EQ(nullptr, theApp.m_cameraOwner);
}

TEST_F(CameraTest, ClickOnTheControlRowOrBeforeThePictureRunsDoesNothing) {
  FakeCamera camera;
  int pausesRow = -1, pausesVideo = -1;
  bool boxOnRow = true;
  BoxDriver driver;
  driver.Then([&](CWnd* box) {
    DlgCamera* dialog = Camera(box);
    box->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(dialog->m_videoRect.right - 5, dialog->m_videoRect.top - 2));
    pausesRow = camera.pauses;
    boxOnRow = BoxDriver::TopBox() != box;
    ClickAt(box, VideoCentre(box));  // the picture: it stops and asks
  });
  driver.ThenNew([&](CWnd* box) {
    pausesVideo = camera.pauses;
    Command(box, IDCANCEL);  // "中止"
  });
  Failsafe(driver);
  CameraRun run(camera);
  EXPECT_EQ(IDCANCEL, run.dialog.DoModal());
  EXPECT_EQ(0, pausesRow);
  EXPECT_FALSE(boxOnRow);
  EXPECT_EQ(1, pausesVideo);
}

TEST_F(CameraTest, CommandEightLeavesTheCameraOpen) {
  FakeCamera camera;
  bool openAfter = false;
  BoxDriver driver;
  driver.Then([&](CWnd* box) { box->SendMessage(WM_COMMAND, IDCLOSE, 0); });
  driver.Then([&](CWnd* box) {
    openAfter = Camera(box) != nullptr && box->IsWindowVisible();
    static_cast<CDialog*>(box)->EndDialog(77);
  });
  Failsafe(driver);
  CameraRun run(camera);
  EXPECT_EQ(77, run.dialog.DoModal());  // ended by the test, not by command 8
  EXPECT_TRUE(openAfter);
}

TEST_F(CameraTest, EachChoiceForThePhotoSetsItsSendAndResult) {
  OneShotPeer blackboard("ok");
  struct Case {
    const char* name;
    int answer;  // button of the send-choice box
    int result;
    int paintMode;
    bool worksheetFlag;
    const char* folder;  // where the photo went; null: none saved
    int runs;            // the live picture started again
  } cases[] = {
      {"picture", IDOK, IDOK, 1, false, "pictures", 1},
      {"strokes", IDC_YNC_STROKE, IDOK, 1, false, "pictures", 1},
      {"worksheet", IDC_YNC_WORKSHEET, IDOK, 0, true, "root\\dist", 1},
      {"blackboard", IDC_YNC_BOARD, IDCANCEL, 0, false, "board\\bd_img", 1},
      {"picture only", IDC_YNC_IMAGE_ONLY, IDOK, 3, false, "pictures", 1},
      {"again", IDC_YNC_RETRY, IDCANCEL, 0, false, nullptr, 2},
      {"cancel", IDCANCEL, IDCANCEL, 0, false, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_paintMode = 0;
      theApp.m_strokeFlag = true;
      theApp.m_worksheetFlag = false;
      theApp.m_peerHost = "127.0.0.1";
      theApp.m_peerPort.Format("%d", blackboard.m_port);
    }
    FakeCamera camera;
    CString question;
    BoxDriver driver;
    driver.Then([&](CWnd* box) { ClickAt(box, VideoCentre(box)); });
    driver.ThenNew([&](CWnd* box) {
      question = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
      if (c.answer == IDC_YNC_RETRY)
        Command(box, IDC_YNC_RETRY);
      else
        Command(box, c.answer);
    });
    if (c.answer == IDC_YNC_RETRY) driver.When(BoxDriver::Is<DlgCamera>(), [&](CWnd* box) { Command(box, IDCANCEL); });
    Failsafe(driver);
    INT_PTR result;
    {
      CameraRun run(camera);
      result = run.dialog.DoModal();
    }
    EXPECT_EQ(c.result, result);
    EXPECT_STREQ("この写真を保存しますか？", question.GetString());
    EXPECT_EQ(c.runs, camera.runs);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      if (c.paintMode != 0) {
        EXPECT_EQ(c.paintMode, theApp.m_paintMode);
        EXPECT_FALSE(theApp.m_strokeFlag);
      }
      EXPECT_EQ(c.worksheetFlag, theApp.m_worksheetFlag);
    }
    for (const char* sub : {"pictures", "root\\dist", "board\\bd_img"}) {
      const size_t expected = c.folder && strcmp(c.folder, sub) == 0 ? 1u : 0u;
      EXPECT_EQ(expected, Files(sub).size()) << sub;
      if (expected == 1) {
        EXPECT_EQ(0u, Files(sub)[0].find("1a2b_")) << Files(sub)[0];
        DeleteFileA((folder.Path() + sub + "\\" + Files(sub)[0]).c_str());
      }
    }
  }
  // The blackboard PC was told the photo's name with command 350.
  EXPECT_EQ(0u, blackboard.m_request.find("350")) << blackboard.m_request;
  EXPECT_NE(std::string::npos, blackboard.m_request.find("1a2b_")) << blackboard.m_request;
}

TEST_F(CameraTest, ThePhotoIsSavedWithItsPixelsOpaque) {
  struct Case {
    bool topDown;
  } cases[] = {{true}, {false}};
  const std::vector<uint32_t> pixels = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456, 0x00FFFFFF, 0x00000000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topDown);
    FakeCamera camera;
    camera.image = Dib32(3, pixels, c.topDown);
    BoxDriver driver;
    driver.Then([&](CWnd* box) { ClickAt(box, VideoCentre(box)); });
    driver.ThenNew([&](CWnd* box) { Command(box, IDOK); });
    Failsafe(driver);
    {
      CameraRun run(camera);
      EXPECT_EQ(IDOK, run.dialog.DoModal());
    }
    auto files = Files("pictures");
    ASSERT_EQ(1u, files.size());
    const std::string path = folder.Path() + "pictures\\" + files[0];
    EXPECT_EQ(".png", path.substr(path.size() - 4));
    Image image;
    ASSERT_TRUE(image.LoadFile(path.c_str(), false, 1));
    ASSERT_EQ(3, image.Width());
    ASSERT_EQ(2, image.Height());
    const BITMAPINFOHEADER* h = image.Header();
    ASSERT_EQ(32, h->biBitCount);
    const uint8_t* bits = GetDibBits(h);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        uint32_t got;
        memcpy(&got, DibRowFromTop(bits, h->biHeight, DibStride(3, 32), y) + 4 * x, 4);
        EXPECT_EQ(pixels[static_cast<size_t>(y) * 3 + x] | 0xFF000000u, got) << x << "," << y;
      }
    DeleteFileA(path.c_str());
  }
}

TEST_F(CameraTest, FailedSaveShowsItsTextAndTheCameraRunsOn) {
  FakeCamera camera;
  camera.fail = Step::CurrentImage;
  CString shown;
  bool openAfterBox = false;
  int runsAfterBox = 0;
  BoxDriver driver;
  driver.Then([&](CWnd* box) { ClickAt(box, VideoCentre(box)); });
  driver.ThenNew([&](CWnd* box) { Command(box, IDC_YNC_WORKSHEET); });
  driver.When(BoxDriver::Is<CMessageBox>(), [&](CWnd* box) {
    shown = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    BoxDriver::Click(box, IDOK);
  });
  driver.When(BoxDriver::Is<DlgCamera>(), [&](CWnd* box) {
    openAfterBox = Camera(box) != nullptr;
    runsAfterBox = camera.runs;
    Command(box, IDCANCEL);
  });
  Failsafe(driver);
  INT_PTR result;
  int request = 0;
  {
    CameraRun run(camera);
    result = run.dialog.DoModal();
    request = run.dialog.m_sendRequest;
  }
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_STREQ("写真の保存に失敗しました", shown.GetString());
  EXPECT_TRUE(openAfterBox);
  EXPECT_EQ(2, runsAfterBox);
  // The worksheet choice that took no photo is undone.
  EXPECT_EQ(1, request);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_FALSE(theApp.m_worksheetFlag);
}

TEST_F(CameraTest, PhotoIsSentAfterARenewedSessionAndAStoppedQuiz) {
  SchoolServerFixture fixture;
  ASSERT_TRUE(fixture.Started());
  theApp.WriteProfileString("Config", "AutoOkBtn", "1");
  struct Case {
    const char* name;
    int answer;
    const char* path;
    const char* nameField;
    int activity;
  } cases[] = {
      {"picture", IDOK, "classworkteacher/paintboard-start-async.action", "distributionImgPath", ActPaintboard},
      {"worksheet", IDC_YNC_WORKSHEET, "classworkteacher/homework-distribution-async.action",
       "distributionFileName", ActHomework},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fixture.LogIn());
    theApp.m_autoSend = 1;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_practiceId = "55";
      theApp.m_activity = ActPractice;
    }
    const CString sessionBefore = [] {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      return theApp.m_sessionId;
    }();
    FakeCamera camera;
    CString question, notice;
    BoxDriver driver;
    driver.Then([&](CWnd* box) { ClickAt(box, VideoCentre(box)); });
    driver.ThenNew([&](CWnd* box) {
      question = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
      Command(box, c.answer);
    });
    driver.When(BoxDriver::Is<CMessageBox>(), [&](CWnd* box) { notice = BoxDriver::Text(box, IDC_MESSAGE_TEXT); });  // OK presses itself
    Failsafe(driver);
    INT_PTR result;
    {
      CameraRun run(camera);
      result = run.dialog.DoModal();
    }
    EXPECT_EQ(IDOK, result);
    EXPECT_STREQ("この写真を送信しますか？", question.GetString());
    EXPECT_STREQ("アナライザーを終了しました。\n\nこの画面を配信します。", notice.GetString());
    auto requests = fixture.server.Requests();
    ASSERT_GE(requests.size(), 4u);
    // The session is renewed first (no session given), then the quiz stops, then the photo.
    EXPECT_EQ("/slatehouse/demologin-async.action", requests[0].path);
    EXPECT_EQ("", requests[0].sessionPart);
    EXPECT_EQ("/slatehouse/classworkteacher/touchanalyzer/ajax/update-practice-json.action", requests[2].path);
    EXPECT_EQ("55", requests[2].Field("practiceId"));
    const standin::RecordedRequest& photo = requests.back();
    EXPECT_EQ(std::string("/slatehouse/") + c.path, photo.path);
    auto files = Files(c.answer == IDOK ? "pictures" : "root\\dist");
    // (A worksheet's folder also holds its marker file.)
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& f) { return f.size() < 4 || f.substr(f.size() - 4) != ".png"; }),
                files.end());
    ASSERT_EQ(1u, files.size());
    EXPECT_NE(std::string::npos, photo.Field(c.nameField).find(files[0])) << photo.Field(c.nameField);
    EXPECT_EQ(c.activity, theApp.Activity());
    for (const auto& f : files) DeleteFileA((folder.Path() + (c.answer == IDOK ? "pictures\\" : "root\\dist\\") + f).c_str());
    fixture.server.ClearRequests();
    SchoolServerFixture::ResetState();
    theApp.m_autoSend = 0;
  }
}

TEST_F(CameraTest, FailedLoginBeforeSendingEndsWithTwo) {
  SchoolServerFixture fixture;
  ASSERT_TRUE(fixture.Started());
  theApp.m_autoSend = 1;  // and nobody logged in
  FakeCamera camera;
  BoxDriver driver;
  driver.Then([&](CWnd* box) { ClickAt(box, VideoCentre(box)); });
  driver.ThenNew([&](CWnd* box) { Command(box, IDOK); });
  Failsafe(driver);
  INT_PTR result;
  {
    CameraRun run(camera);
    result = run.dialog.DoModal();
  }
  theApp.m_autoSend = 0;
  EXPECT_EQ(IDCANCEL, result);  // nothing went out: the tool bar must not take it for sent
  ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
  EXPECT_EQ("この先生はログインしていません。", SchoolServerFixture::Boxes()[0]);
  EXPECT_EQ(1u, Files("pictures").size());  // the file stays
}

// The program's own graph under Wine: there is no camera here, so only the way to the
// device list runs; the devices, their formats, the renderer and GetCurrentImage are
// left untested on this machine.
TEST_F(CameraTest, DirectShowGraphWithoutACameraEndsWithThree) {
  CString shown;
  BoxDriver driver;
  driver.When(BoxDriver::Is<CMessageBox>(), [&](CWnd* box) {
    shown = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    BoxDriver::Click(box, IDOK);
  });
  Failsafe(driver);
  DlgCamera dialog(nullptr);
  EXPECT_EQ(3, dialog.DoModal());
  // Wine's device enumerator gives no enumerator for a category without devices.
  EXPECT_STREQ("カメラを検出できません", shown.GetString());
}
