// FilePrinter.exe install <unix file> | remove: the file printer for scripts/run.
#include <cstdio>
#include <cstring>
#include <string>

#include "standin/fileprinter/FilePrinter.h"

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "install") == 0) {
    std::string error;
    if (!InstallFilePrinter(argv[2], &error)) {
      fprintf(stderr, "FilePrinter: %s\n", error.c_str());
      return 1;
    }
    printf("FilePrinter: \"%s\" prints to %s\n", kFilePrinterName, argv[2]);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "remove") == 0) return RemoveFilePrinter() ? 0 : 1;
  fprintf(stderr, "usage: FilePrinter install <unix file> | remove\n");
  return 2;
}
