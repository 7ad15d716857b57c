#include "teacher/board/StrokePlayerSeam.h"

#include "teacher/app/log.h"

strokeViewerHelper* CreateNoStrokePlayer(CWnd*, const RECT&, const StrokePlayerInputs& inputs) {
  LogInfo(FormatStdString("no stroke player in this build: %s shown as a picture", inputs.foregroundFile.GetString()),
          "StrokePlayerSeam.cpp", "CreateNoStrokePlayer");
  return nullptr;
}

StrokePlayerFactory g_createStrokePlayer = CreateNoStrokePlayer;
