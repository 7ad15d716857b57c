/*
 * Builds the program's stroke player, filling in its inputs before its window is made, and offers
 * the builder through a replaceable function pointer.
 */
#include "teacher/board/StrokePlayerSeam.h"

#include "teacher/app/log.h"
#include "teacher/board/wndStrokePlayer.h"

strokeViewerHelper* CreateStrokePlayer(CWnd* parent, const RECT& rect, const StrokePlayerInputs& inputs) {
  auto* player = new wndStrokePlayer;
  player->m_cursor.Attach(inputs.strokes);
  player->SetCanvasSize(inputs.canvasWidth, inputs.canvasHeight);
  player->m_foregroundFile = inputs.foregroundFile;
  player->m_backgroundFile = inputs.backgroundFile;
  // The mask drops the top byte: 0xFF102030 becomes 0x102030.
  player->m_backgroundColour = inputs.backgroundRgb & 0xFFFFFFu;
  if (!player->CreatePlayer(parent, rect, kStrokePlayerId)) {
    LogWarn(FormatStdString("the stroke player window could not be made: %s shown as a picture",
                            inputs.foregroundFile.GetString()),
            "StrokePlayerSeam.cpp", "CreateStrokePlayer");
    // Nobody else owns the object yet, so it is freed here.
    delete player;
    return nullptr;
  }
  return player;
}

StrokePlayerFactory g_createStrokePlayer = CreateStrokePlayer;
