// The file work around the requests: the lesson's number from its folder, the file of
// an ended distribution kept in "log" or deleted, and the homework marker.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "classlib/sync.h"
#include "support/temp_folder.h"
#include "teacher/app/appTavLumora.h"

namespace {

// Folders count as existing too, since only the attribute lookup has to succeed.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Binary mode keeps the byte order mark and line ends as they are on disk. A file that cannot be
// opened reads as an empty text.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Drops the last character whatever it is, so the folder must be given with its closing backslash.
std::string NoSlash(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

class ServerFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // theApp is shared by all tests, so the lesson's state is set anew under its lock.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_textMode = 0;
    // The paintboard id takes the place of "{<}": with id "77" the lesson's files are looked for
    // in pb_img\77.
    theApp.m_subjectScreenPath = (root.Path() + "pb_img\\{<}\\").c_str();
    theApp.m_paintboardId = "77";
    theApp.m_comment.Empty();
    theApp.m_userId = 255;
    CreateDirectoryA((root.Path() + "pb_img").c_str(), nullptr);
    CreateDirectoryA((root.Path() + "pb_img\\77").c_str(), nullptr);
  }
  TempFolder root;
};

}  // namespace

TEST_F(ServerFilesTest, LessonNumberComesFromTheFirstNumberedFile) {
  EXPECT_EQ(0, theApp.FindLessonFolderNumber());  // an empty lesson
  // This name starts with no digit and must be passed over; "12_x.png" then gives 12.
  root.Write("pb_img\\77\\abc.txt", "x");
  root.Write("pb_img\\77\\12_x.png", "x");
  EXPECT_EQ(12, theApp.FindLessonFolderNumber());

  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // The same call now has to look into pb_img\78, so a number kept from the first folder would
    // show as 12 instead of 0.
    theApp.m_paintboardId = "78";
  }
  CreateDirectoryA((root.Path() + "pb_img\\78").c_str(), nullptr);
  CreateDirectoryA((root.Path() + "pb_img\\78\\15_x").c_str(), nullptr);  // folders do not count
  root.Write("pb_img\\78\\_3.png", "x");                                   // nor a leading "_"
  EXPECT_EQ(0, theApp.FindLessonFolderNumber());
}

TEST_F(ServerFilesTest, EndedPictureIsKeptInLogOnlyWhenTheLessonKeepsFiles) {
  const std::string pictures = root.Path() + "cap";
  CreateDirectoryA(pictures.c_str(), nullptr);
  CreateDirectoryA((pictures + "\\log").c_str(), nullptr);
  theApp.m_selectImagePath = pictures.c_str();
  root.Write("pb_img\\77\\3_member.png", "x");  // the lesson has a number

  root.Write("cap\\a.png", "a");
  theApp.m_keepPictureLog = 1;
  // With the log switched on the file is moved: it leaves the picture folder and appears under
  // "log".
  theApp.EndedDistributionFile(1, "a.png");
  EXPECT_FALSE(Exists(pictures + "\\a.png"));
  EXPECT_TRUE(Exists(pictures + "\\log\\a.png"));

  root.Write("cap\\b.png", "b");
  theApp.m_keepPictureLog = 0;
  // With the log switched off the file is deleted, and "log" must not have received a copy.
  theApp.EndedDistributionFile(1, "b.png");
  EXPECT_FALSE(Exists(pictures + "\\b.png"));
  EXPECT_FALSE(Exists(pictures + "\\log\\b.png"));

  // A name that would leave the folder is left alone.
  root.Write("outside.png", "o");
  theApp.EndedDistributionFile(1, "..\\outside.png");
  EXPECT_TRUE(Exists(root.Path() + "outside.png"));
}

TEST_F(ServerFilesTest, HomeworkMarkerHoldsTheNameBehindAByteOrderMark) {
  theApp.m_distributionRoot = NoSlash(root.Path()).c_str();
  CreateDirectoryA((root.Path() + "dist").c_str(), nullptr);
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Four digits and the closing zero: 17 December gives "1217".
  char date[8];
  snprintf(date, sizeof date, "%02d%02d", now.wMonth, now.wDay);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_comment = "授業";
  }
  theApp.WriteHomeworkMarker("w.png");
  // The expected bytes are the byte order mark, the key, ワ in UTF-8, the date, and then the
  // lesson's comment 授業 in UTF-8.
  EXPECT_EQ(std::string("\xEF\xBB\xBFhomeworkName=[\xE3\x83\xAF") + date + "]\xE6\x8E\x88\xE6\xA5\xAD",
            ReadAll(root.Path() + "dist\\w.png.hwn"));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_comment.Empty();
  }
  theApp.WriteHomeworkMarker("w.png");  // replaced; named after the teacher and the time
  const std::string text = ReadAll(root.Path() + "dist\\w.png.hwn");
  // Without a comment the part behind the bracket starts with "ff_". Position 0 also proves that
  // the second marker was not appended to the first.
  EXPECT_EQ(0u, text.find(std::string("\xEF\xBB\xBFhomeworkName=[\xE3\x83\xAF") + date + "]ff_"));
  EXPECT_EQ(std::string::npos, text.find('\n'));
}
