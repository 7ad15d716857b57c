// Makes the demonstration lessons that scripts/run opens on the collection board, below
// the given lesson root ("...\pb_img\"), numbered as the school server numbers them:
// "1" (12 members) and "2" (24) with a work each, and the newest, "3": 40 seats, works
// with strokes over a background colour, one note file, three empty seats, three members
// without work yet, and colour marks. A lesson already there is left as it is.
#include <windows.h>

#include <cstdio>
#include <string>

#include "support/lesson_folder.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: BoardDemoLesson LESSON-ROOT\\\n");
    return 2;
  }
  std::string root = argv[1];
  if (root.empty() || root.back() != '\\') root += '\\';
  lesson_folder::MakeFolders(root);
  // The older lessons, for stepping with "前へ" and "先へ".
  const struct {
    const char* name;
    int members;
  } older[] = {{"1", 12}, {"2", 24}};
  int created = 100;
  for (const auto& o : older) {
    std::string folder = root + o.name;
    if (GetFileAttributesA((folder + "\\Lesson.ini").c_str()) == INVALID_FILE_ATTRIBUTES) {
      lesson_folder::MakeDemoLesson(root, o.name, o.members, 933, 546, 6);
      lesson_folder::SetCreationTime(folder, created);
      printf("demo lesson: %s\\\n", folder.c_str());
    }
    created += 100;
  }
  if (GetFileAttributesA((root + "3\\Lesson.ini").c_str()) != INVALID_FILE_ATTRIBUTES) {
    printf("demo lesson: %s3 already there\n", root.c_str());
    return 0;
  }
  std::string lesson = lesson_folder::MakeDemoLesson(root, "3", 40, 933, 546, 12);
  // Seats 38 to 40 are empty, and members 35 to 37 have not sent anything yet.
  lesson_folder::LessonSpec spec;
  for (int i = 1; i <= 40; ++i)
    spec.members.push_back({i, i >= 38 ? 0 : 1000 + i, i >= 38 ? "" : "生徒" + std::to_string(i), ""});
  lesson_folder::WriteLessonIni(lesson, spec);
  for (int i = 35; i <= 40; ++i) {
    char member[16];
    snprintf(member, sizeof member, "U%06d", 1000 + i);
    std::string folder = lesson + member;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &f);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + "\\" + f.cFileName).c_str());
      } while (FindNextFileA(h, &f));
      FindClose(h);
    }
  }
  // Member 5 sent a note instead of a picture, later than its picture.
  lesson_folder::Work note;
  note.member = "U001005";
  note.file = "0412_1100_41.rvd";
  note.bytes = lesson_folder::MakeNoteFile(0x40A060);
  note.bkc = "#FFFFFF";  // a work is listed only with its background file
  note.seconds = 5000;
  lesson_folder::AddWork(lesson, note);
  // Colour marks of an earlier look at the works.
  lesson_folder::WriteBytes(lesson + "select.ini", "[color]\r\n2=0\r\n3=1\r\n7=3\r\n");
  lesson_folder::SetCreationTime(lesson.substr(0, lesson.size() - 1), created);
  printf("demo lesson: %s\n", lesson.c_str());
  return 0;
}
