#pragma once
// The student program's school-server client: synchronous GETs into memory or files,
// multipart POSTs to the student actions, the requests of the paintboard, text
// marking and homework screens, the logout and the tablet status report.
//
// Every operation answers true on success; on failure the reason goes to the error
// text when the caller gives one (a few leave a note there on success as well).
// Nothing here shows anything. Addresses are built from appTablet's base address.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "classlib/cstring.h"

using ByteBuffer = std::vector<BYTE>;

extern const wchar_t MultipartBoundary[];  // "-201207tabletclient"

// Error texts of the client.
extern const wchar_t kTextBadReply[];        // "サーバから正しいデータを取得できませんでした。"
extern const wchar_t kTextTempFileFailed[];  // "一時ファイルの作成に失敗しました。"
extern const wchar_t kTextNoCorrection[];    // "添削データが用意されていません。"
extern const wchar_t kTextNoMarks[];         // "マーク情報はありません。"

void SetErrorText(CString* error, const CString& text);
void HttpStatusText(CString* error, DWORD status);

// Bytes moved so far and the whole size (0 while the size is not known); called on the
// transferring thread after every block.
using TransferProgress = std::function<void(uint64_t done, uint64_t total)>;

// Fails when fewer bytes than the reply's Content-Length came.
bool HttpGetToMemory(LPCTSTR url, ByteBuffer* out, CString* error);
// Streams the reply into `path`, which is replaced only by a whole, non-empty body: on any
// failure the old file stays as it was and no temporary file is left.
bool HttpGetToFile(LPCTSTR url, LPCTSTR path, CString* error, const TransferProgress& progress = TransferProgress());
bool HttpGetToTempFile(LPCTSTR url, CString* outPath, CString* error);
bool HttpPostMultipart(LPCTSTR url, const BYTE* body, size_t length, ByteBuffer* reply, CString* error);

void AppendTextPart(ByteBuffer* part, LPCTSTR name, LPCTSTR value);
void AppendFilePart(ByteBuffer* part, LPCTSTR name, LPCTSTR fileName, const BYTE* bytes, size_t length);
void AppendFinalBoundary(ByteBuffer* part);

bool FindJsonString(const BYTE* reply, size_t length, LPCTSTR quotedKey, CString* out);
bool ParseMarksArray(const BYTE* reply, size_t length, std::vector<CString>* marks);
bool Utf8ToString(const char* utf8, CString* out);
CString TrimLeadingSlash(const CString& text);

bool RequestDistributionImg(LPCTSTR encId, CString* picture, bool download, bool* centred, CString* error);
bool SendStudentPaintData(LPCTSTR encId, bool stroke, const BYTE* data, size_t length, const BYTE* background,
                          size_t backgroundLength, LPCTSTR colourText, CString* confirmUrl, CString* error);
bool RequestExbExt(LPCTSTR encId, int taskType, CString* picture, bool download, bool* centred,
                   CString* strokeFile, CString* colourText, CString* error);
bool RequestSocialReadingText(LPCTSTR encId, CString* text, CString* error);
bool RequestTxmExt(LPCTSTR encId, CString* text, std::vector<CString>* marks, CString* error);
bool SendMarks(LPCTSTR encId, const std::vector<CString>& marks, LPCTSTR comment, CString* confirmUrl,
               CString* error);
bool RequestHomework(LPCTSTR encId, CString* type, CString* clientPath, CString* serverFile,
                     CString* correctionFile, CString* error);
// base: the server base address the caller took (the homework worker takes a copy). The
// file is streamed, never held whole; a file that cannot be read sends nothing, and a read
// failure midway abandons the request before its last byte.
bool SendHomeworkFile(LPCTSTR encId, LPCTSTR path, bool stroke, CString* error, LPCTSTR base = nullptr,
                      const TransferProgress& progress = TransferProgress());
void BuildHomeworkEndRequest(LPCTSTR encId, CString* url, ByteBuffer* body);

void LogoutFromServer();
void SendClientStatus();
// flag 1: the AC line status; 4: the battery percentage ("-" when unknown).
int GetPowerStatusText(CString* out, int flag);

// Seam of the tests: the power status the client reads (null restores the system's).
using PowerStatusReader = BOOL (*)(SYSTEM_POWER_STATUS*);
void SetPowerStatusReader(PowerStatusReader reader);
