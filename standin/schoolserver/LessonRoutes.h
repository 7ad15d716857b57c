// The lesson side of a picture distribution, called from the teacher's and the student's
// paintboard actions (routes_lesson.cpp). Every function runs under the server lock.
#pragma once

#include <string>

#include "standin/schoolserver/RouteTable.h"

namespace standin {

// at=start: the picture that distributionImgPath names in the picture folder. False when the
// value is no plain file name, or a picture folder is set and the file cannot be read; the
// picture stays empty without a name or without a picture folder.
bool TakeLessonPicture(RouteRequest& req, std::string* picture);
// After at=start: the lesson folder ("subject.png" from the picture) and one task per member
// with a client id, each published for that client.
void StartPictureLesson(RouteRequest& req, const std::string& paintboardId, const std::string& picture);
// at=resendStudentImg: the member's task (by user key) published again; false when unknown.
bool RepublishLessonTask(ServerState& s, const std::string& paintboardId, const std::string& userKey);
// at=collectUserData: the members without a work (all, or those among the comma-separated
// user keys) are sent to the send request of their open paintboard.
void CollectLessonWork(ServerState& s, const std::string& paintboardId, const std::string& userKeys);
// at=end: every member of the lesson goes back to the ready page.
void EndPictureLesson(ServerState& s, const std::string& paintboardId);

// The student's side: the lesson of a task, null when the encId is no lesson task.
const PictureLesson* LessonOfTask(ServerState& s, const std::string& encId);
// The address of a lesson's picture for a task (empty when the lesson has none).
std::string LessonPictureAddress(const PictureLesson& lesson, const std::string& encId);
// A send for a lesson task: the work written into the member's folder of the lesson.
void StoreLessonWork(ServerState& s, const std::string& encId, const FieldList& fields);

}  // namespace standin
