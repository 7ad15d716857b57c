// Seeds of the board-state fuzzer: states as the teacher PC sends them and broken ones.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const char* seeds[] = {
      "1,1,2,4,1,12+1+2:13+0+7:14+1+7",
      "8,0,0,0,0,",
      "3,1,1,6,0,5+1+0",
      ",,,9,x,-1,",
      "2,0,0,0",
  };
  int n = 0;
  for (const char* seed : seeds) {
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 1;
    fwrite(seed, 1, std::string(seed).size(), f);
    fclose(f);
  }
  return 0;
}
