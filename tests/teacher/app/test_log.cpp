/*
 * Checks the log from InitLog, which sets the file and the level, through LogInfo, LogWarn and
 * LogTrace to the lines that end up on disk. The login id source, the secrets and the settings are
 * shared by the whole process, so the fixture resets them around each of its tests. A test calls
 * InitLog first, writes, and then reads the file back with Lines(), which depends on g_logFile.
 * Secrets are checked both in written lines and directly through MaskSecret.
 */
#include "teacher/app/log.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // InitLog gets the folder above "log", and the log file is expected inside this subfolder.
    CreateDirectoryA((folder / "log").c_str(), nullptr);
    SetLogLoginIdSource(nullptr);
    ClearLogSecrets();
  }
  void TearDown() override {
    SetLogLoginIdSource(nullptr);
    ClearLogSecrets();
    g_logSettings.clear();
  }
  std::vector<std::string> Lines() const {
    // g_logFile is a full path while Read takes a name relative to the folder, so the folder's
    // part is cut off the front. InitLog must have run with this folder before.
    std::istringstream in(folder.Read(g_logFile.substr(folder.Path().size())));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();  // text mode writes CRLF
      lines.push_back(line);
    }
    return lines;
  }
  TempFolder folder;
};

TEST_F(LogTest, Log_FileNameCarriesTheDateOfStart) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  InitLog("INFO", folder.Path());
  char expected[64];
  snprintf(expected, sizeof expected, "log\\tavlumora_%4d-%02d-%02d.log", now.wYear, now.wMonth, now.wDay);
  EXPECT_EQ(folder.Path() + expected, g_logFile);
  EXPECT_EQ("INFO", g_logSettings["LOG_LEVEL"]);
  InitLog("", folder.Path());
  EXPECT_EQ("LOG", g_logSettings["LOG_LEVEL"]);
}

TEST_F(LogTest, Log_LevelDecidesWhichLinesAreWritten) {
  // Levels are compared with case: "info" behaves like an unknown level and drops both kinds.
  // DEBUG lets warnings through but not information lines.
  struct Case {
    const char* level;
    bool info, warn;
  } cases[] = {{"INFO", true, true},   {"DEBUG", false, true}, {"WARN", false, true},
               {"ERROR", false, false}, {"info", false, false}, {"", false, false}};
  for (const Case& c : cases) {
    InitLog(c.level, folder.Path());
    // The file name depends on the date alone, so each pass would otherwise count the lines of the
    // one before.
    DeleteFileA(g_logFile.c_str());
    LogInfo("TavLumora Start", "appTavLumora.cpp", "InitInstance()");
    LogWarn("起動済み停止", "appTavLumora.cpp", "InitInstance()");
    LogTrace("RSEND", "401", "OK");
    std::vector<std::string> lines = Lines();
    // The last 1 is the trace line, which is written at every level.
    size_t expected = (c.info ? 1 : 0) + (c.warn ? 1 : 0) + 1;
    ASSERT_EQ(expected, lines.size()) << "level " << c.level;
    // When the information line is dropped, lines[0] is the warning or the trace line, so the
    // search must fail.
    EXPECT_EQ(c.info, lines[0].find("[INFO ] appTavLumora.cpp#InitInstance() - TavLumora Start") != std::string::npos)
        << c.level;
    EXPECT_NE(std::string::npos, lines.back().find("[RSEND] () 401 -> OK")) << c.level;
  }
}

TEST_F(LogTest, Log_LineFormats) {
  InitLog("INFO", folder.Path());
  SetLogLoginIdSource([] { return std::string("teacher01"); });
  LogWarn("起動済み停止", "appTavLumora.cpp", "InitInstance()");
  LogTrace("CRVLE", "login-async.action", "1");
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(2u, lines.size());
  // The stamp is always 19 characters long; the masking test below cuts it off by that count.
  const std::string stamp = R"(\d{4}/\d{2}/\d{2}_\d{2}:\d{2}:\d{2})";
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + R"( \[WARN \] appTavLumora\.cpp#InitInstance\(\) - )" +
                                                     std::string("起動済み停止"))))
      << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + R"( \[CRVLE\] \(teacher01\) login-async\.action -> 1)")))
      << lines[1];
}

TEST_F(LogTest, Log_RegisteredSecretNeverReachesTheFile) {
  InitLog("INFO", folder.Path());
  AddLogSecret("s3cr;t");
  LogTrace("CRVLE", "login-teacher.action", "loginId=t01&password=s3cr;t&istime=1");
  LogInfo("retry with s3cr;t", "x.cpp", "f()");
  std::string text = folder.Read(g_logFile.substr(folder.Path().size()));
  EXPECT_EQ(std::string::npos, text.find("s3cr;t"));
  // The mask keeps the length, six asterisks for six bytes, and the parameter after it survives.
  EXPECT_NE(std::string::npos, text.find("password=******&istime=1"));
}

TEST_F(LogTest, Log_SecretsAreMaskedOnlyWhereTheyStandWhole) {
  // A secret is masked only between boundaries such as "=", "&", quotes, brackets or blanks. With
  // the secret "a", "password=a" becomes "password=*" while the letters inside "password" and
  // "action" stay. The login id in parentheses also stays, even when it equals the secret.
  struct Case {
    const char* name;
    const char* password;
    const char* tag;
    const char* target;
    const char* result;
    const char* written;  // the line after its time stamp
  } cases[] = {
      {"one letter", "a", "CRVLE", "login-teacher.action", "loginId=t01&password=a&istime=1",
       " [CRVLE] (t01) login-teacher.action -> loginId=t01&password=*&istime=1"},
      {"one letter, no word touched", "a", "TavLumora", "a.action", "Start [a] 'a' {a} <a> a:a,a",
       " [TavLumora] (t01) a.action -> Start [*] '*' {*} <*> *:*,*"},
      {"equal to the login id", "t01", "CRVLE", "login-teacher.action", "loginId=t01&password=t01",
       " [CRVLE] (t01) login-teacher.action -> loginId=***&password=***"},
      {"long", "s3cr;t-Long!Passw0rd", "BSEND", "{\"password\":\"s3cr;t-Long!Passw0rd\"}",
       "xs3cr;t-Long!Passw0rd s3cr;t-Long!Passw0rd",
       " [BSEND] (t01) {\"password\":\"********************\"} -> xs3cr;t-Long!Passw0rd ********************"},
  };
  InitLog("INFO", folder.Path());
  SetLogLoginIdSource([] { return std::string("t01"); });
  for (const Case& c : cases) {
    DeleteFileA(g_logFile.c_str());
    // Without this, the "a" of the first cases would still be masked in the later ones.
    ClearLogSecrets();
    AddLogSecret(c.password);
    LogTrace(c.tag, c.target, c.result);
    LogInfo("TavLumora Start", "appTavLumora.cpp", "InitInstance()");
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(2u, lines.size()) << c.name;
    EXPECT_EQ(c.written, lines[0].substr(19)) << c.name;
    EXPECT_EQ(" [INFO ] appTavLumora.cpp#InitInstance() - TavLumora Start", lines[1].substr(19)) << c.name;
  }
  // Line ends and breaks bound a secret too; a secret inside a longer word is left alone.
  EXPECT_EQ("** x\r\n**", MaskSecret("xx x\r\nxx", "xx"));
  EXPECT_EQ("axxbxx", MaskSecret("axxbxx", "xx"));
}

TEST_F(LogTest, Log_ShortSecretLeavesTheTimeStampReadable) {
  InitLog("INFO", folder.Path());
  // Digits fill the time stamp, so this secret would show at once if masking reached it.
  AddLogSecret("0");
  LogTrace("CRVLE", "login", "pin=0");
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_TRUE(std::regex_search(lines[0], std::regex(R"(^\d{4}/\d{2}/\d{2}_\d{2}:\d{2}:\d{2} )"))) << lines[0];
  EXPECT_NE(std::string::npos, lines[0].find("pin=*")) << lines[0];
}

TEST_F(LogTest, Log_TwoThreadsWriteWholeLines) {
  InitLog("INFO", folder.Path());
  // Must stay a constant: the lambda below reads it without capturing it.
  const int perThread = 300;
  auto writer = [](char tag) {
    std::string message(200, tag);
    for (int i = 0; i < perThread; ++i) LogInfo(message, "t.cpp", "Run()");
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  std::vector<std::string> lines = Lines();
  // The count reveals lost or split lines; the loop then reveals messages in which the two letters
  // are mixed.
  ASSERT_EQ(2u * perThread, lines.size());
  for (const std::string& line : lines) {
    size_t at = line.find(" - ");
    ASSERT_NE(std::string::npos, at);
    std::string message = line.substr(at + 3);
    EXPECT_TRUE(message == std::string(200, 'a') || message == std::string(200, 'b')) << line;
  }
}

TEST_F(LogTest, Log_UnopenableFileLosesOnlyTheLine) {
  // Neither this folder nor a "log" below it exists, so the file cannot be opened.
  InitLog("INFO", folder.Path() + "missing\\");
  LogInfo("dropped", "x.cpp", "f()");  // must neither crash nor throw
  InitLog("INFO", folder.Path());
  LogInfo("kept", "x.cpp", "f()");
  // Reads the file of the second InitLog, which shows that the earlier failure does not stop later
  // lines.
  ASSERT_EQ(1u, Lines().size());
}

TEST(FormatStdString, FormatsLongTextsWhole) {
  std::string big(5000, 'x');
  std::string out = FormatStdString("<%s|%d>", big.c_str(), 42);
  EXPECT_EQ("<" + big + "|42>", out);
  EXPECT_EQ("ab-7", FormatStdString("%s-%d", "ab", 7));
}

}  // namespace
