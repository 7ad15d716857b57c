// Tool-bar commands that later work brings: the text delivery, the blank text and the
// camera. Each tells the teacher that it is not in this build, logs it, and leaves the
// text-send result at "cancelled", so a caller sends nothing afterwards.
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/log.h"

namespace {

void ShowBarPending(const char* feature, const char* function) {
  LogWarn(std::string("not available in this build: ") + feature, "ToolBarPending.cpp", function);
  theApp.m_textSendResult = 2;
  theApp.ShowBox("この機能はまだ使えません。", MB_OK);
}

}  // namespace

void dlgTavLumora::OnTextSend() { ShowBarPending("text delivery", "OnTextSend"); }
void dlgTavLumora::OnBlankTextEdit() { ShowBarPending("blank text", "OnBlankTextEdit"); }
void dlgTavLumora::OnCamera() { ShowBarPending("camera", "OnCamera"); }
