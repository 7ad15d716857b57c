// The document's profile, options and work folder as the exports set them.
#include <gtest/gtest.h>

#include "librvd/NoteData.h"
#include "support/temp_folder.h"

namespace {

// Sets profile, options and work folder on a NoteData directly and reads the results from its
// members and its socket. A folder or address set by a call wins over a profile read later, and a
// refused work folder leaves the earlier one in place. The temporary file list maps a key to a
// path and is emptied together with the files.
TEST(NoteData, ProfileDefaultsAndCaseOfOn) {
  TempFolder folder;
  folder.Write("empty.ini", "[other]\r\nkey=1\r\n");
  NoteData note;
  note.LoadProfile((folder / "empty.ini").c_str());
  EXPECT_FALSE(note.m_autoUrlJump);
  EXPECT_TRUE(note.m_jumpFile);
  EXPECT_FALSE(note.m_mojiHeight2Width);
  EXPECT_FALSE(note.m_transparentObjectIcon);
  EXPECT_FALSE(note.m_imageRect);

  // ON, On and on each switch a flag on, while OFF clears m_jumpFile, whose default is true.
  folder.Write("on.ini",
               "[Viewer]\r\nautourljump=ON\r\ntransparentobjecticon=On\r\nimagerect=on\r\n"
               "[editer]\r\njumpfile=OFF\r\n[config]\r\nmojiheight2width=on\r\nserveraddress=10.0.0.5\r\n"
               "port=4321\r\ntemppath=C:\\work\r\n");
  NoteData on;
  on.LoadProfile((folder / "on.ini").c_str());
  EXPECT_TRUE(on.m_autoUrlJump);
  EXPECT_FALSE(on.m_jumpFile);
  EXPECT_TRUE(on.m_mojiHeight2Width);
  EXPECT_TRUE(on.m_transparentObjectIcon);
  EXPECT_TRUE(on.m_imageRect);
  EXPECT_EQ(on.m_socket.Address(), "10.0.0.5");
  EXPECT_EQ(on.m_socket.Port(), 4321);
  EXPECT_EQ(on.m_workFolder, "C:\\work");  // as written, no backslash added

  // A folder or address set before the profile stays.
  NoteData set;
  ASSERT_TRUE(set.SetWorkFolder(folder.Path().c_str(), false));
  NoteOption server = {"192.168.1.1", nullptr};
  ASSERT_TRUE(set.SetOption(0, &server));
  set.LoadProfile((folder / "on.ini").c_str());
  EXPECT_EQ(set.m_workFolder, folder.Path());
  EXPECT_EQ(set.m_socket.Address(), "192.168.1.1");
  // The server was set without a port, and the profile's 4321 is not mixed into an address that
  // came from elsewhere.
  EXPECT_EQ(set.m_socket.Port(), 0);
}

TEST(NoteData, OptionsByType) {
  NoteData note;
  // Digits are read up to the first other character, so 99x gives 99; the missing address is
  // accepted.
  NoteOption server = {nullptr, const_cast<char*>("99x")};
  EXPECT_TRUE(note.SetOption(0, &server));
  EXPECT_EQ(note.m_socket.Port(), 99);
  int64_t when = 1234567890123LL;
  NoteOption result = {"r", &when};
  EXPECT_TRUE(note.SetOption(1, &result));
  EXPECT_EQ(note.m_resultData, "r");
  EXPECT_EQ(note.m_resultTime, when);
  NoteOption cleared = {nullptr, nullptr};
  EXPECT_TRUE(note.SetOption(1, &cleared));
  EXPECT_EQ(note.m_resultData, "");
  EXPECT_EQ(note.m_resultTime, 0);
  NoteOption answer = {"1,2", nullptr};
  EXPECT_TRUE(note.SetOption(2, &answer));
  EXPECT_EQ(note.m_answer, "1,2");
  EXPECT_FALSE(note.SetOption(-1, &answer));
}

TEST(NoteData, WorkFolderGetsABackslashAndTempFolderFallsBack) {
  TempFolder folder;
  NoteData note;
  // Path() ends in a backslash; this is the same folder without it, and SetWorkFolder has to put
  // it back.
  std::string bare = folder.Path().substr(0, folder.Path().size() - 1);
  ASSERT_TRUE(note.SetWorkFolder(bare.c_str(), false));
  EXPECT_EQ(note.m_workFolder, folder.Path());
  EXPECT_FALSE(note.SetWorkFolder((folder / "missing").c_str(), false));
  EXPECT_EQ(note.m_workFolder, folder.Path());
  EXPECT_EQ(note.GetTempFolder(), folder.Path());

  NoteData fallback;
  // Written straight to the member, as SetWorkFolder would refuse a missing folder. GetTempFolder
  // checks when asked and falls back to the system's.
  fallback.m_workFolder = folder / "gone\\";
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  EXPECT_EQ(fallback.GetTempFolder(), std::string(temp));
}

TEST(NoteData, TempFilesAreRememberedOnceAndDeletedEvenWhenAlreadyGone) {
  TempFolder folder;
  folder.Write("a.png", "a");
  NoteData note;
  EXPECT_TRUE(note.AddTempFile(folder / "a.png", 10));
  // Key 10 is taken, so the second path is refused and the first stays.
  EXPECT_FALSE(note.AddTempFile(folder / "b.png", 10));
  // This file was never written; deleting must still drop its entry.
  EXPECT_TRUE(note.AddTempFile(folder / "gone.png", 20));
  std::string path;
  EXPECT_TRUE(note.FindTempFile(10, &path));
  EXPECT_EQ(path, folder / "a.png");
  EXPECT_FALSE(note.FindTempFile(30, &path));
  note.DeleteTempFiles();
  EXPECT_TRUE(note.m_tempFiles.empty());
  EXPECT_EQ(GetFileAttributesA((folder / "a.png").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
