// Seeds of the lesson folder readers' fuzzer: a background-colour line, a marks file, a
// UTF-8 text and a few work names.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const char* seeds[] = {
      "#FF8000\r\n",
      "\xEF\xBB\xBF[Data]\r\nmax=3\r\n1=3\t2\torange\t0\r\n2=10\t4\t#0000FF\t0\r\n3=1\t1\r\n",
      "\xEF\xBB\xBF\xE3\x81\x82\xE3\x81\x84\r\nline\n\xF0\x9F\x98\x80",
      "C:\\lesson\\U000012\\0412_1030_7.png",
      "U%06d\\*",
      "bg\\..\\x.png",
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
