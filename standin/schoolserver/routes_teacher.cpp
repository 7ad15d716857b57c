// The teacher program's actions: login, teacher list, session check, and the starts and
// ends of picture distributions, questionnaires, worksheet distributions and text
// deliveries. Every reply is laid out so the teacher program's readers find their values:
// some are parsed as JSON, some found by fixed offsets behind a member name (those values
// are written bare or quoted exactly as the offsets need; see each reply).
#include <cstdlib>

#include "standin/schoolserver/JsonText.h"
#include "standin/schoolserver/LessonRoutes.h"
#include "standin/schoolserver/RouteTable.h"

namespace standin {

namespace {

RouteReply Json(std::string body) {
    RouteReply r;
    r.body = std::move(body);
    return r;
}

RouteReply Ok() { return Json(JsonText().Str("result", "OK").Text()); }

RouteReply UnknownAction(RouteRequest& req) {
    RouteReply r = Json(JsonText().Str("result", "NG").Str("errMsg", "不明な操作です: " + req.Field("at")).Text());
    r.status = 400;
    return r;
}

void SetSessionCookie(RouteReply* reply, const std::string& sessionId) {
    reply->headers.emplace_back("Set-Cookie", "JSESSIONID=" + sessionId + "; Path=/; HttpOnly");
}

// --- session check (request 0) -------------------------------------------------------------

// A refused login: the session reply without any sessionId.
RouteReply SessionRefusal(RouteRequest&) {
    return Json(JsonText().Str("result", "NG").Num("userId", 0).Num("groupId", 0).Text());
}

// {"result":"OK","sessionId":"...","userId":11,"groupId":3,"userCode":"...","userName":"...",
//  "startApp":"EB","classworkId":"123"}: read as JSON; an idle teacher gets empty startApp
// and classworkId (which restores nothing).
RouteReply DemoLogin(RouteRequest& req) {
    if (req.Field("at") != "getTeacherInfo") return SessionRefusal(req);
    const Account* a = req.state.CheckLogin(req.Field("loginId"), req.Field("password"));
    if (!a) return SessionRefusal(req);
    const std::string session = req.state.OpenSession(*a);
    const SchoolServer::Activity running = req.state.RunningActivityOf(a->loginId);
    RouteReply r = Json(JsonText()
                            .Str("result", "OK")
                            .Str("sessionId", session)
                            .Num("userId", a->userId)
                            .Num("groupId", a->groupId)
                            .Str("userCode", a->userCode)
                            .Str("userName", a->userName)
                            .Str("startApp", running.startApp)
                            .Str("classworkId", running.classworkId)
                            .Text());
    SetSessionCookie(&r, session);
    return r;
}

// --- teacher list (request 100) ------------------------------------------------------------

// {"result":"OK","teacherList":[{"userId":11,"userCode":"T01","userName":"山田 花子"},...]}.
// The teacher program scans for `,"userCode":"` and `,"userName":"`, so each starts behind a
// comma, and names are raw UTF-8.
RouteReply TeacherList(RouteRequest& req) {
    if (req.Field("at") != "getTeacherList") return UnknownAction(req);
    std::string list = "[";
    for (const Account& a : req.state.accounts) {
        if (!a.listed) continue;
        if (list.size() > 1) list += ',';
        list += JsonText().Num("userId", a.userId).Str("userCode", a.userCode).Str("userName", a.userName).Text();
    }
    list += "]";
    return Json(JsonText().Str("result", "OK").Raw("teacherList", list).Text());
}

// --- login page (request 101) --------------------------------------------------------------

// An HTML page; a refused login shows its message in the red font the teacher program looks for.
RouteReply TeacherLoginPage(RouteRequest& req) {
    RouteReply r;
    r.contentType = kHtmlType;
    const Account* a = req.Field("at") == "login"
                           ? req.state.CheckLogin(req.Field("loginId"), req.Field("password"))
                           : nullptr;
    const std::string head =
        "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>ログイン</title></head><body>\n";
    if (!a) {
        r.body = head +
                 "<font color=\"red\">ログインIDまたはパスワードが正しくありません。</font>\n"
                 "<form method=\"post\" action=\"login-teacher.action\">"
                 "<input type=\"hidden\" name=\"at\" value=\"login\">"
                 "<input type=\"text\" name=\"loginId\"><input type=\"password\" name=\"password\">"
                 "<input type=\"submit\" value=\"ログイン\"></form>\n</body></html>\n";
        return r;
    }
    const std::string session = req.state.OpenSession(*a);
    SetSessionCookie(&r, session);
    r.body = head + "<p>" + a->userName + " 先生、ようこそ。</p>\n</body></html>\n";
    return r;
}

// --- picture distribution (requests 1-5, 8, 9) ----------------------------------------------

// Every reply but the end's names the paintboard: the teacher program takes "paintboardId"
// from the replies to 1-5 and 8 alike (JSON).
RouteReply Paintboard(RouteRequest& req) {
    ServerState& s = req.state;
    const std::string& teacher = req.teacher->loginId;
    const std::string at = req.Field("at");
    if (at == "start") {
        // A picture that cannot be taken starts nothing (no id, no lesson, no task).
        std::string picture;
        if (!TakeLessonPicture(req, &picture)) return Json(JsonText().Str("result", "NG").Text());
        std::string id = s.NewLessonId(s.lessonRoot);
        s.paintboards[id] = req.request.fields;
        s.RunningActivity(teacher) = SchoolServer::Activity{"EB", id};
        StartPictureLesson(req, id, picture);
        return Json(JsonText().Str("result", "OK").Str("paintboardId", id).Text());
    }
    if (at == "resendStudentImg" || at == "collectUserData") {
        const std::string id = req.Field("paintboardId");
        const bool known = s.paintboards.count(id) != 0;
        if (known && at == "resendStudentImg") RepublishLessonTask(s, id, req.Field("studentUserId"));
        if (known && at == "collectUserData") CollectLessonWork(s, id, req.Field("studentUserIds"));
        return Json(JsonText().Str("result", known ? "OK" : "NG").Str("paintboardId", id).Text());
    }
    if (at == "end") {
        const std::string id = req.Field("paintboardId");
        auto it = s.paintboards.find(id);
        if (it != s.paintboards.end() && req.request.HasField("comment"))
            it->second.emplace_back("comment", req.Field("comment"));
        if (it != s.paintboards.end()) EndPictureLesson(s, id);
        s.EndActivity(teacher, id);
        return Ok();
    }
    return UnknownAction(req);
}

// --- questionnaire (requests 11, 19, 12) ---------------------------------------------------

// Start: {"result":"STARTED","practiceId":123,"groupId":3}. The teacher program takes the text
// 12 characters behind `practiceId":` up to the next `,"`: the id is bare and a member follows.
RouteReply UpdatePractice(RouteRequest& req) {
    ServerState& s = req.state;
    const std::string& teacher = req.teacher->loginId;
    const std::string at = req.Field("at");
    if (at == "start") {
        std::string id = s.NewClassworkId();
        Practice p;
        p.teacher = teacher;
        int choices = std::atoi(req.Field("choiceSize").c_str());
        p.counts.assign(choices > 0 && choices <= 50 ? choices : 0, 0);
        s.practices[id] = std::move(p);
        s.RunningActivity(teacher) = SchoolServer::Activity{"TA", id};
        return Json(JsonText()
                        .Str("result", "STARTED")
                        .Raw("practiceId", id)
                        .Num("groupId", req.teacher->groupId)
                        .Text());
    }
    if (at == "stop") {
        const std::string id = req.Field("practiceId");
        auto it = s.practices.find(id);
        if (it != s.practices.end()) it->second.running = false;
        s.EndActivity(teacher, id);
        return Json(JsonText().Str("result", "STOPPED").Text());
    }
    return UnknownAction(req);
}

// {"practiceId":"123","sum":[{"choice":"1","summary":"3","rescode":"1"},...,
//  {"choice":"0","summary":"4","rescode":"0"}]}: the teacher program reads the entries from
// the first `":[{` to the first "]}" (so "sum" is the only array and the last member), adds
// up the numbers 11 characters behind `"summary":"` (quoted) as the total, and takes the
// entry with `"rescode":"0"` as the unanswered: the logged-in students who gave no answer.
// So it reads unanswered x 1000 + total, every logged-in student counted once.
RouteReply CheckSummary(RouteRequest& req) {
    const std::string id = req.Field("practiceId");
    std::string sum = "[";
    auto it = req.state.practices.find(id);
    if (it != req.state.practices.end()) {
        Practice& p = it->second;
        const int loggedIn = req.state.progress.loggedIn;
        int answered = 0;
        for (int n : p.counts) answered += n;
        // A demo class answers a little more at each look, choice by choice.
        for (int k = 0; p.running && !p.counts.empty() && k < req.state.demoClassStep && answered < loggedIn; ++k)
            ++p.counts[static_cast<size_t>(answered++) % p.counts.size()];
        for (size_t i = 0; i < p.counts.size(); ++i) {
            sum += JsonText()
                       .Str("choice", std::to_string(i + 1))
                       .Str("summary", std::to_string(p.counts[i]))
                       .Str("rescode", "1")
                       .Text();
            sum += ',';
        }
        const int unanswered = loggedIn > answered ? loggedIn - answered : 0;
        sum += JsonText().Str("choice", "0").Str("summary", std::to_string(unanswered)).Str("rescode", "0").Text();
    }
    sum += "]";
    return Json(JsonText().Str("practiceId", id).Raw("sum", sum).Text());
}

// --- worksheet distribution (requests 21, 22, 29) ------------------------------------------

RouteReply HomeworkDistribution(RouteRequest& req) {
    ServerState& s = req.state;
    const std::string& teacher = req.teacher->loginId;
    const std::string at = req.Field("at");
    if (at == "startDistribution") {
        // {"result":"OK","homeworkId":123,"distributionMode":"2"}: the id is taken 12
        // characters behind the start of "homeworkId" up to the next `,"` (bare, then a member).
        std::string id = s.NewLessonId(s.lessonRoot);
        s.homeworks[id] = req.request.fields;
        s.RunningActivity(teacher) = SchoolServer::Activity{"WS", id};
        s.WriteLesson(s.lessonRoot, id, *req.teacher);
        return Json(JsonText()
                        .Str("result", "OK")
                        .Raw("homeworkId", id)
                        .Str("distributionMode", req.Field("distributionMode"))
                        .Text());
    }
    if (at == "findProgressNumber") {
        // {"loginNum":"7","homeworkDistributionNum":"4","result":"OK"}: read 11 characters
        // behind "loginNum" and 26 behind "homeworkDistributionNum", so both are quoted.
        const bool known = s.homeworks.count(req.Field("homeworkId")) != 0;
        return Json(JsonText()
                        .Str("loginNum", std::to_string(s.progress.loggedIn))
                        .Str("homeworkDistributionNum", std::to_string(known ? s.progress.distributed : 0))
                        .Str("result", known ? "OK" : "NG")
                        .Text());
    }
    if (at == "endHomework") {
        s.EndActivity(teacher, req.Field("homeworkId"));
        return Ok();
    }
    return UnknownAction(req);
}

// --- text delivery (requests 30-35, 37, 39) ------------------------------------------------

RouteReply SocialReadingStart(RouteRequest& req) {
    ServerState& s = req.state;
    const std::string& teacher = req.teacher->loginId;
    const std::string at = req.Field("at");
    const std::string id = req.Field("socialReadingId");
    auto reading = s.socialReadings.find(id);
    const bool known = reading != s.socialReadings.end();

    if (at == "start" || at.rfind("restart", 0) == 0) {
        // A new delivery; a restart begins in marking ("restartStart...") or in sharing.
        // {"result":"OK","socialReadingId":"123"} is read as one JSON piece.
        std::string newId = at == "start" ? s.NewLessonId(s.textLessonRoot) : s.NewClassworkId();
        SocialReading r;
        r.teacher = teacher;
        r.status = (at == "start" || at.rfind("restartStart", 0) == 0) ? 1 : 3;
        s.socialReadings[newId] = r;
        s.RunningActivity(teacher) = SchoolServer::Activity{"TM", newId};
        if (at == "start") s.WriteLesson(s.textLessonRoot, newId, *req.teacher);
        return Json(JsonText().Str("result", "OK").Str("socialReadingId", newId).Text());
    }
    if (at == "findLessonInfo") {
        // {"resultMap":{"flg":1,"status":1,"loginnum":5,"listsize":2,"idlist":"s1,s2"}}, one
        // JSON piece of at most 1023 bytes: the list of students is cut to fit.
        SchoolServer::ClassProgress& p = s.progress;
        // A demo class submits a little more at each look.
        for (int k = 0; known && k < s.demoClassStep && static_cast<int>(p.submitted.size()) < p.loggedIn; ++k)
            p.submitted.push_back("s" + std::to_string(p.submitted.size() + 1));
        std::string idlist;
        size_t listed = 0;
        for (const std::string& student : p.submitted) {
            if (idlist.size() + student.size() + 1 > 800) break;
            if (!idlist.empty()) idlist += ',';
            idlist += student;
            ++listed;
        }
        JsonText map;
        map.Num("flg", known && reading->second.status != 0 ? 1 : 0);
        map.Num("status", known ? reading->second.status : 0);
        map.Num("loginnum", p.loggedIn);
        map.Num("listsize", known ? static_cast<long long>(listed) : 0);
        map.Str("idlist", known ? idlist : std::string());
        return Json(JsonText().Raw("resultMap", map.Text()).Text());
    }
    if (at == "remark" || at == "collectUserData") return Ok();
    if (at == "stop") {
        // Marking stops; the delivery goes on as sharing and stays the running activity.
        if (known) reading->second.status = 3;
        return Ok();
    }
    if (at == "updateShareOption") {
        if (known) reading->second.shareOption = req.Field("shareOption");
        return Ok();
    }
    if (at == "finish") {
        if (known) reading->second.status = 0;
        s.EndActivity(teacher, id);
        return Ok();
    }
    return UnknownAction(req);
}

// --- share marks of one student (the collection board's text-marking selection display) ------

// GET classworkteacher/lesson-reclog.action;jsessionid=...?at=getSocialReadingShareMarkText
//     &displayNoneLikedButton=true&classworkId=N&studentId=K&istime=T
// A page the board shows in a browser view over the student's cell: the text delivery's
// share marks of that student. An unknown delivery is a short page with status 404.
RouteReply ShareMarkText(RouteRequest& req) {
    std::string at, classwork, student;
    for (const auto& field : DecodeForm(req.request.query)) {
        if (field.first == "at") at = field.second;
        if (field.first == "classworkId") classwork = field.second;
        if (field.first == "studentId") student = field.second;
    }
    if (at != "getSocialReadingShareMarkText") return UnknownAction(req);
    // Numbers only reach the page (it is HTML).
    const long classworkId = std::strtol(classwork.c_str(), nullptr, 10);
    const long studentId = std::strtol(student.c_str(), nullptr, 10);
    RouteReply r;
    r.contentType = kHtmlType;
    const std::string head = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>共有マーク</title></head><body>";
    auto reading = req.state.socialReadings.find(std::to_string(classworkId));
    if (reading == req.state.socialReadings.end()) {
        r.status = 404;
        r.body = head + "<p>テキスト配信がありません。</p></body></html>\n";
        return r;
    }
    bool submitted = false;
    for (const std::string& id : req.state.progress.submitted) submitted = submitted || id == std::to_string(studentId);
    r.body = head + "<div class=\"sharemark\" data-classwork=\"" + std::to_string(classworkId) + "\" data-student=\"" +
             std::to_string(studentId) + "\">" + (submitted ? "<p>共有マーク</p>" : "<p>まだ提出がありません。</p>") +
             "</div></body></html>\n";
    return r;
}

// --- quiz result pages (the result monitor's pie chart, bar chart and summary) -------------

// GET touch-analyzer-pie-chart.action;jsessionid=...?practiceId=N&polling=true&istime=T, the
// same for bar-chart, and classworkteacher/touchanalyzer/summary.action?at=init&practiceId=N
// &gbtn=off: a blank chart (the drawing is the real server's) with the element "pageClose"
// whose click closes the monitor. Without a practice the page stands for no quiz; a practice
// the server does not know is a short page with status 404.
RouteReply QuizResultPage(RouteRequest& req, const std::string& kind) {
    std::string practice;
    for (const auto& field : DecodeForm(req.request.query))
        if (field.first == "practiceId") practice = field.second;
    RouteReply r;
    r.contentType = kHtmlType;
    const std::string head = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>" +
                             std::string(kind == "summary" ? "状況" : "グラフ") + "</title></head><body>";
    const std::string close = "<a id=\"pageClose\" name=\"pageClose\" href=\"#\">閉じる</a>";
    const long id = practice.empty() ? 0 : std::strtol(practice.c_str(), nullptr, 10);
    if (!practice.empty() && req.state.practices.find(std::to_string(id)) == req.state.practices.end()) {
        r.status = 404;
        r.body = head + "<p>アンケートがありません。</p>" + close + "</body></html>\n";
        return r;
    }
    // Numbers only reach the page (it is HTML).
    r.body = head + "<div class=\"" + kind + "\" data-practice=\"" + (practice.empty() ? "" : std::to_string(id)) +
             "\"></div>" + close + "</body></html>\n";
    return r;
}

void RegisterQuizResultPages(RouteTable& table) {
    table.Add("touch-analyzer-pie-chart.action", Access::Session,
              [](RouteRequest& req) { return QuizResultPage(req, "pie"); });
    table.Add("touch-analyzer-bar-chart.action", Access::Session,
              [](RouteRequest& req) { return QuizResultPage(req, "bar"); });
    table.Add("classworkteacher/touchanalyzer/summary.action", Access::Session,
              [](RouteRequest& req) { return QuizResultPage(req, "summary"); });
}

}  // namespace

void RegisterTeacherRoutes(RouteTable& table) {
    table.Add("login-async.action", Access::Open, TeacherList);
    table.Add("login-teacher.action", Access::Open, TeacherLoginPage, [](RouteRequest& req) {
        RouteReply r;
        r.contentType = kHtmlType;
        r.body = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"></head><body>"
                 "<font color=\"red\">ログインできません。</font></body></html>\n";
        (void)req;
        return r;
    });
    table.Add("demologin-async.action", Access::Open, DemoLogin, SessionRefusal);
    table.Add("classworkteacher/paintboard-start-async.action", Access::Session, Paintboard);
    table.Add("classworkteacher/touchanalyzer/ajax/update-practice-json.action", Access::Session, UpdatePractice);
    table.Add("classworkteacher/touchanalyzer/ajax/check-summary-json.action", Access::Session, CheckSummary);
    table.Add("classworkteacher/homework-distribution-async.action", Access::Session, HomeworkDistribution);
    table.Add("classworkteacher/social-reading-start-async.action", Access::Session, SocialReadingStart);
    table.Add("classworkteacher/lesson-reclog.action", Access::Session, ShareMarkText);
    RegisterQuizResultPages(table);
}

}  // namespace standin
