#pragma once
// The blackboard PC's reply to a capture command: "activity,picture id,worksheet id,
// questionnaire id,text id,lesson folder name" ("0" for an empty value). Plain C++.
#include <string>

struct CaptureReply {
  int activity = 0;
  std::string paintboardId;
  std::string homeworkId;
  std::string practiceId;
  std::string socialReadingId;
  // The lesson folder's name below the lesson root; empty for none, and for a name that
  // is not a plain relative one (nameRefused tells that case).
  std::string lessonName;
  bool nameRefused = false;
};

// False (reply unchanged) when the text holds 3 commas or fewer: no capture reply.
bool SplitCaptureReply(const std::string& text, CaptureReply& reply);

// A relative name that stays below its root: not empty, no drive, no leading
// separator, no ".." part.
bool IsRelativeName(const std::string& name);
