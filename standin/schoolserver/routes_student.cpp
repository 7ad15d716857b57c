// The student program's side: its pages (the ready page, the four routed pages, the
// paintboard confirmation, the server's send request, the closing page), the three
// student actions with the reply keys the student program reads, the files those replies
// name, the logout page and the tablet status report.
//
// Tasks are known by their encId. Demo tasks follow the encId: the homework of an encId
// beginning "t2" is an upload (type 2), "t3" a correction (type 3), "del" a clean-up of the
// data folder (type DEL), any other a download (type 1, "x" in the encId: open at once).
// Work the students send is kept per encId, part by part as it arrived, and offered back
// (getExbExt's studentDataPath, getTxmExt's marks). Replies built here are complete;
// missing, null or mistyped keys are made with the core's Body fault.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "standin/schoolserver/HttpParse.h"
#include "standin/schoolserver/JsonText.h"
#include "standin/schoolserver/RouteTable.h"

namespace standin {

namespace {

// The picture every paintboard task shows: a 4 x 4 PNG.
const char kPicture[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x02\x00"
    "\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\x30\x68\xf8\x0f\x47\x0c\xc4\x71\x00\xaf"
    "\xc2\x1a\xf1\x1a\x00\x2d\xfa\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

struct StudentWork {
    FieldList paint;              // the last paintboard send, part by part
    std::vector<std::string> marks;
    std::string comment;
    FieldList homework;           // the last homework upload
};

// One record per server (the routes see the server's state; the server lock is held).
std::map<const ServerState*, std::map<std::string, StudentWork>>& WorkOf() {
    static std::map<const ServerState*, std::map<std::string, StudentWork>> work;
    return work;
}

StudentWork& Work(RouteRequest& req, const std::string& encId) { return WorkOf()[&req.state][encId]; }

RouteReply Json(std::string body) {
    RouteReply r;
    r.body = std::move(body);
    return r;
}

RouteReply Html(const std::string& title, const std::string& body) {
    RouteReply r;
    r.contentType = kHtmlType;
    r.body = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>" + title + "</title></head><body><h1>" +
             title + "</h1>" + body + "</body></html>\n";
    return r;
}

RouteReply File(const std::string& bytes, const char* type = "application/octet-stream") {
    RouteReply r;
    r.contentType = type;
    r.body = bytes;
    return r;
}

RouteReply UnknownAction(RouteRequest& req) {
    RouteReply r = Json(JsonText().Str("result", "NG").Str("errMsg", "不明な操作です: " + req.Field("at")).Text());
    r.status = 400;
    return r;
}

// A value of the request's query ("a=1&b=2"), percent-decoded; empty when missing.
std::string QueryValue(const RecordedRequest& r, const std::string& key) {
    size_t pos = 0;
    const std::string& q = r.query;
    while (pos <= q.size()) {
        size_t end = q.find('&', pos);
        if (end == std::string::npos) end = q.size();
        std::string piece = q.substr(pos, end - pos);
        size_t eq = piece.find('=');
        if (eq != std::string::npos && EqualsNoCase(piece.substr(0, eq), key))
            return PercentDecode(piece.substr(eq + 1), true);
        pos = end + 1;
    }
    return std::string();
}

std::string DemoLinks() {
    return "<ul>"
           "<li><a href=\"/slatehouse/classworkstudent/paintboard.action?encId=demo-pb&amp;type=1\">ペイントボード</a></li>"
           "<li><a href=\"/slatehouse/classworkstudent/social-reading.action?encId=demo-tm\">テキストマーキング</a></li>"
           "<li><a href=\"/slatehouse/classworkstudent/homework.action?encId=demo-hw\">宿題</a></li>"
           "<li><a href=\"/slatehouse/window.close.html\">終了</a></li>"
           "</ul>";
}

// --- pages ----------------------------------------------------------------------------------

RouteReply ReadyPage(RouteRequest&) { return Html("授業の準備ができました", DemoLinks()); }
RouteReply TopPage(RouteRequest&) { return Html("生徒のページ", DemoLinks()); }
RouteReply TaskPage(RouteRequest& req) {
    return Html("課題", "<p>encId: " + QueryValue(req.request, "encId") + "</p>");
}
RouteReply PaintboardConfirm(RouteRequest& req) {
    return Html("送信しました", "<p>encId: " + QueryValue(req.request, "encId") + "</p>" + DemoLinks());
}
RouteReply ConfirmPage(RouteRequest& req) {
    return Html("マークの確認", "<p>encId: " + QueryValue(req.request, "encId") + "</p>");
}
RouteReply ProcRelation(RouteRequest&) { return Html("送信", "<p>送信します。</p>"); }
RouteReply ClosePage(RouteRequest&) { return Html("終了", "<p>パラバインを終了します。</p>"); }
RouteReply Logout(RouteRequest&) { return Html("ログアウト", "<p>ログアウトしました。</p>"); }
RouteReply HomeworkEnd(RouteRequest& req) {
    return Html("宿題", "<p>宿題を提出しました。encId: " + req.Field("encId") + "</p>");
}

// --- files ----------------------------------------------------------------------------------

RouteReply Picture(RouteRequest&) { return File(std::string(kPicture, sizeof kPicture - 1), "image/png"); }

RouteReply StrokeFile(RouteRequest& req) {
    StudentWork& w = Work(req, QueryValue(req.request, "encId"));
    for (const auto& f : w.paint)
        if (f.first == "studentStrokeData") return File(f.second);
    RouteReply r = Html("Not Found", "");
    r.status = 404;
    return r;
}

RouteReply HomeworkFile(RouteRequest&) { return File("%PDF-1.4\n% worksheet of the stand-in\n%%EOF\n"); }
RouteReply CorrectionFile(RouteRequest&) { return File(std::string(kPicture, sizeof kPicture - 1), "image/png"); }

// --- paintboard-async.action ----------------------------------------------------------------

RouteReply PaintboardAction(RouteRequest& req) {
    const std::string at = req.Field("at"), encId = req.Field("encId");
    if (at == "getDistributionImg")
        return Json(JsonText()
                        .Str("distributionImgPath", "/slatehouse/files/distribution.png")
                        .Str("distributionImgAlign", "center")
                        .Text());
    if (at == "getExbExt") {
        JsonText reply;
        reply.Str("distributionImgPath", "/slatehouse/files/distribution.png").Str("distributionImgAlign", "left");
        StudentWork& w = Work(req, encId);
        std::string colour = "#FFFFFF";
        bool strokes = false;
        for (const auto& f : w.paint) {
            if (f.first == "bkColor") colour = f.second;
            if (f.first == "studentStrokeData") strokes = true;
        }
        // Work is kept as ".stk"; the reply names it ".stroke" as the server does.
        if (strokes) reply.Str("studentDataPath", "/slatehouse/files/paint.stroke?encId=" + encId);
        return Json(reply.Str("bkColor", colour).Text());
    }
    if (at == "sendStudentStkData" || at == "sendStudentPaintData") {
        Work(req, encId).paint = req.request.fields;
        return Json(JsonText().Str("confirmUri", "/paintboard-confirm.action?encId=" + encId).Text());
    }
    return UnknownAction(req);
}

// --- social-reading-async.action ------------------------------------------------------------

const char kDeliveryText[] = "吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。";

RouteReply SocialReadingAction(RouteRequest& req) {
    const std::string at = req.Field("at"), encId = req.Field("encId");
    if (at == "getText") return Json(JsonText().Str("deliveryText", kDeliveryText).Text());
    if (at == "getTxmExt") {
        std::string marks = "[";
        for (const std::string& m : Work(req, encId).marks) {
            if (marks.size() > 1) marks += ",";
            marks += JsonQuote(m);
        }
        marks += "]";
        return Json(JsonText().Str("deliveryText", kDeliveryText).Raw("marks", marks).Text());
    }
    if (at == "sendMark") {
        StudentWork& w = Work(req, encId);
        w.marks.clear();
        for (const auto& f : req.request.fields)
            if (f.first == "marks") w.marks.push_back(f.second);
        w.comment = req.Field("userText");
        return Json(JsonText().Str("confirmUri", "social-reading-confirm.action?encId=" + encId).Text());
    }
    return UnknownAction(req);
}

// --- homework-async.action ------------------------------------------------------------------

RouteReply HomeworkAction(RouteRequest& req) {
    const std::string at = req.Field("at"), encId = req.Field("encId");
    if (at == "getHomework") {
        auto starts = [&](const char* p) { return encId.compare(0, std::string(p).size(), p) == 0; };
        if (starts("t2"))
            return Json(JsonText().Str("type", "2").Str("clientHomeworkFilePath", "/homework/" + encId + "/answer.png").Text());
        if (starts("t3"))
            return Json(JsonText()
                            .Str("type", "3")
                            .Str("clientHomeworkFilePath", "/homework/" + encId + "/answer.png")
                            .Str("correctionDataPath", "/slatehouse/files/correction.png")
                            .Text());
        if (starts("del")) return Json(JsonText().Str("type", "DEL").Str("clientHomeworkFilePath", "").Text());
        return Json(JsonText()
                        .Str("type", "1")
                        .Str("execute", encId.find('x') != std::string::npos ? "1" : "0")
                        .Str("clientHomeworkFilePath", "/homework/" + encId + "/worksheet.pdf")
                        .Str("serverHomeworkFilePath", "/slatehouse/files/worksheet.pdf")
                        .Text());
    }
    if (at == "sendStudentStrokeData" || at == "sendStudentImageData") {
        Work(req, encId).homework = req.request.fields;
        return Json(JsonText().Str("result", "OK").Text());
    }
    return UnknownAction(req);
}

// --- login-async.action: the tablet status report --------------------------------------------

RouteReply ClientInfo(RouteRequest& req) {
    return Json(JsonText().Str("result", "OK").Str("clientId", QueryValue(req.request, "clientId")).Text());
}

}  // namespace

void RegisterStudentRoutes(RouteTable& table) {
    table.Add("classworkstudent/top.action", Access::Open, TopPage);
    table.Add("classworkstudent/practice-ready.action", Access::Open, ReadyPage);
    table.Add("classworkstudent/paintboard.action", Access::Open, TaskPage);
    table.Add("classworkstudent/social-reading.action", Access::Open, TaskPage);
    table.Add("classworkstudent/social-reading-confirm.action", Access::Open, ConfirmPage);
    table.Add("classworkstudent/homework.action", Access::Open, TaskPage);
    table.Add("classworkstudent/paintboard-confirm.action", Access::Open, PaintboardConfirm);
    table.Add("classworkstudent/homework-end.action", Access::Open, HomeworkEnd);
    table.Add("classworkstudent/paintboard-async.action", Access::Open, PaintboardAction);
    table.Add("classworkstudent/social-reading-async.action", Access::Open, SocialReadingAction);
    table.Add("classworkstudent/homework-async.action", Access::Open, HomeworkAction);
    table.Add("pallavine-proc-relation.action", Access::Open, ProcRelation);
    table.Add("window.close.html", Access::Open, ClosePage);
    table.Add("logout.jsp", Access::Open, Logout);
    table.Add("files/distribution.png", Access::Open, Picture);
    table.Add("files/paint.stk", Access::Open, StrokeFile);
    table.Add("files/worksheet.pdf", Access::Open, HomeworkFile);
    table.Add("files/correction.png", Access::Open, CorrectionFile);
    // The status report shares its action with the teacher list: the student's GET carries
    // "at=updateClientInfo" in its query; everything else stays the teacher list's.
    RouteHandler teacherList;
    if (const Route* existing = table.Match("login-async.action")) teacherList = existing->handle;
    table.Add("slatehouse/login-async.action", Access::Open, [teacherList](RouteRequest& req) {
        if (QueryValue(req.request, "at") == "updateClientInfo") return ClientInfo(req);
        if (teacherList) return teacherList(req);
        return UnknownAction(req);
    });
}

}  // namespace standin
