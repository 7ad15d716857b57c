#include "teacher/tools/CountdownWindow.h"

#include <cstdlib>

#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"

COLORREF ReadAlarmColour(const char* key, const char* fallback) {
  CString text = theApp.GetProfileString("Alarm", key, fallback);
  int rgb[3] = {0, 0, 0};
  const char* at = text.GetString();
  for (int i = 0; i < 3 && at && *at; ++i) {
    rgb[i] = atoi(at) & 0xFF;
    at = strchr(at, ',');
    if (at) ++at;
  }
  return RGB(rgb[0], rgb[1], rgb[2]);
}

AlarmColours ReadAlarmColours() {
  AlarmColours colours;
  colours.first = ReadAlarmColour("color1", "255,255,0");
  colours.second = ReadAlarmColour("color2", "255,0,255");
  colours.end = ReadAlarmColour("colorE", "255,0,0");
  return colours;
}

std::string CountdownWavePath() { return std::string(theApp.m_programFolder.GetString()) + "\\timer.wav"; }

void CountdownClosingStep(CWnd* owner, int remaining) {
  char reply[1024] = {};
  theApp.ServerRequest(0, reply);
  // Only a collection (activity 9) has a collect request; elsewhere it would only fail.
  if (theApp.Activity() != 9 || remaining > 0) return;
  if (theApp.GetProfileString("Config", "CollectsMode", "off").CompareNoCase("on") != 0) return;
  CMessageBox box(owner);
  if (box.ShowMessage(0, "全員のデータを回収しますか?") != IDOK) return;
  if (theApp.ServerRequest(8) <= 0) {
    CMessageBox failed(owner);
    failed.ShowMessage(0, "接続が切れました。");
  }
}
