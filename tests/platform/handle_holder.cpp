// A program that leaves a process of its own behind, as Wine leaves its desktop process
// behind the first program of a session that opens a window: the process it starts
// inherits its standard handles and runs on after it ends.
//   handle_holder.exe RELEASE   starts "handle_holder.exe --hold RELEASE" and ends once it runs
//   handle_holder.exe --hold RELEASE   creates RELEASE.alive, waits (at most 120 s) for
//                                      RELEASE to exist, deletes RELEASE.alive and ends
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int Hold(const std::string& release) {
  const std::string alive = release + ".alive";
  HANDLE marker = CreateFileA(alive.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return 2;
  CloseHandle(marker);
  for (int i = 0; i < 2400 && !Exists(release); ++i) Sleep(50);
  DeleteFileA(alive.c_str());
  return 0;
}

int Start(const std::string& release) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self + "\" --hold \"" + release + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("could not start the holder: %lu\n", GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Ends only once the holder runs.
  for (int i = 0; i < 600 && !Exists(release + ".alive"); ++i) Sleep(50);
  std::printf("holder started\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--hold") return Hold(argv[2]);
  if (argc == 2) return Start(argv[1]);
  std::printf("usage: handle_holder RELEASE\n");
  return 1;
}
