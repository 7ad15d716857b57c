// Seeds: framed requests of the commands and their records.
#include <cstdio>
#include <string>

#include "teacher/connect/BoardProtocol.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string seeds[] = {
      FormatBoardRequest(999, ""),
      FormatBoardRequest(9999, ""),
      FormatBoardRequest(300, FormatConnectPayload(12, "t01", "secret", 9000, 4)),
      FormatBoardRequest(403, FormatActivityRecord(9, "55", "", "", "", 3)),
      "1,2,0,0,0,0,5_lesson\\,0,0,1,0,0,0,0,0,0,0,0,0,0.1.22",
      "9,0,0,0,0,1,12_x\\,a.png,0,1,2,1\t2,3\t4,77,1,10,20,30,40,0.1",
      "9,1,0,0,0,0,12_\x88\xea\\",
      // Countdown state: a reply to 330, the echo of a PC without one, a 340 payload.
      "125,300,180,1,FFFFFFFF,0000FFFF,00FF00FF",
      "330 ",
      FormatBoardRequest(340, FormatTimerState(10, 5, 3, 1, 0xFFFFFF, 0x00FFFF, 0)),
      // Replies to a slide-show start.
      std::string("ok\0\0", 4),
      "okay",
      "error: 1155 n2 p3 b11",
  };
  int n = 0;
  for (const std::string& seed : seeds) {
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 1;
    fwrite(seed.data(), 1, seed.size(), file);
    fclose(file);
  }
  return 0;
}
