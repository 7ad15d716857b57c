// Stand-ins until the school-server client lands: the handshake refuses (no login can be
// checked) and the capture commands capture nothing. Remove with that merge.
#include "teacher/app/appTavLumora.h"
#include "teacher/connect/BoardServer.h"

std::string RunConnectCommand(appTavLumora&, const std::string&, const std::string&) { return "bad"; }
void appTavLumora::CaptureBoardScreen(char* reply) { strcpy(reply, "0,0,0,0,0,0"); }
void appTavLumora::CaptureScreen(HWND, int) {}
