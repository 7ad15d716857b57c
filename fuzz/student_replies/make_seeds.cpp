// Seeds of the reply fuzzer: replies of each student action as the server sends them,
// and page addresses with queries.
#include <cstdio>
#include <string>

// Writes each text unchanged to its own file, named by its place in the list: seed0 to seed9.
// Inserting an entry therefore renames the seeds after it. A missing folder argument or a file
// that cannot be opened returns 1.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const char* seeds[] = {
      R"({"confirmUri":"/slatehouse/classworkstudent/paintboard-confirm.action?encId=E1"})",
      R"({"distributionImgPath":"/files/pict/a.png","distributionImgAlign":"center"})",
      R"({"distributionImgPath":"/f/a.png","studentDataPath":"/w/paint.stroke","bkColor":"#FFFFFF"})",
      R"({"deliveryText":"\u3042\u3044\r\n\ud83d\ude00","marks":["1,2,3","4,5,6"]})",
      R"({"type":"1","execute":"1","clientHomeworkFilePath":"/hw/a.pdf","serverHomeworkFilePath":"/f/a.pdf"})",
      R"({"type":"DEL","clientHomeworkFilePath":"/a/b/"})",
      R"({"type":"3","clientHomeworkFilePath":"c","correctionDataPath":"/k/c.png"})",
      "http://h:8080/slatehouse/classworkstudent/paintboard.action?encId=A&type=2",
      "http://h/slatehouse/classworkstudent/practice-ready.action?clientId=T1",
      "?app=eb&proc=send2force",
  };
  int n = 0;
  for (const char* seed : seeds) {
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    // The length stops before the terminating zero, so the seed holds the text alone.
    std::fwrite(seed, 1, std::string(seed).size(), f);
    std::fclose(f);
  }
  return 0;
}
