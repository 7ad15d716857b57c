// Writes seed files for the reply readers' fuzzer: one reply form per request code,
// the first byte choosing the code (its index in the fuzzer's code list).
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const struct {
    int index;
    const char* reply;
  } seeds[] = {
      {0, R"({"sessionId":"A1","userId":"12","groupId":3,"startApp":"TM","classworkId":"77"})"},
      {1, R"({"paintboardId":"345"})"},
      {8, R"({"result":"STARTED","practiceId":501,"x":1})"},
      {8, "{\"errMsg\":\"\xE3\x82\xA8\xE3\x83\xA9\"}"},
      {9, R"({"sum":[{"summary":"3","rescode":"1"},{"summary":"5","rescode":"0"}]})"},
      {11, R"({"homeworkId":9001,"result":"ok"})"},
      {12, R"({"loginNum":"7","homeworkDistributionNum":"4"})"},
      {14, R"({"socialReadingId":4321})"},
      {16, R"({"resultMap":{"flg":1,"status":3,"loginnum":12,"listsize":3,"idlist":"1,2,3"}})"},
      {22, R"([{"a":1,"userCode":"T001","userName":"\xE4\xBD\x90\xE8\x97\xA4"}])"},
      {23, R"(<font color="red">x</font>)"},
  };
  int n = 0;
  for (const auto& seed : seeds) {
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fputc(seed.index, f);
    std::fputs(seed.reply, f);
    if (std::fclose(f) != 0) return 1;
  }
  return 0;
}
