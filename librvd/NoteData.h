#pragma once
// The open note document behind every export's handle: options, fonts and sizes, the
// page-offset cache, the back buffer and the movie frames extracted so far.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "librvd/ClientSocket.h"
#include "librvd/EnqueteConvertWalk.h"
#include "librvd/NoteFormat.h"
#include "librvd/NoteWalk.h"
#include "librvd/PageDrawState.h"
#include "librvd/librvd.h"

class Image;

// The back buffer: a memory device context with a bitmap of the source page size.
struct BackBuffer {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width = 0;
  int height = 0;
};

class NoteData {
 public:
  NoteData();
  virtual ~NoteData();
  NoteData(const NoteData&) = delete;
  NoteData& operator=(const NoteData&) = delete;

  bool Open(const char* path);
  void Reset();
  void LoadProfile(const char* iniPath);
  bool SetWorkFolder(const char* folder, bool create);
  bool SetOption(int type, const NoteOption* option);
  bool SetIcon(HBITMAP bitmap, unsigned kind);
  bool IsOpen() const { return !m_path.empty(); }

  // The page walk behind DrawRvd and DrawRvdMemo.
  bool DrawPage(HDC target, int x, int y, int width, int height, int page, bool center,
                bool dibTarget, int drawMode, int* out);

  // Chunk handlers (the walk has checked their ranges).
  void ReadFont(PageDrawState& s, ByteRange payload);
  void ReadSize(PageDrawState& s, uint32_t width, uint32_t height);
  bool SetUpPage(PageDrawState& s);
  bool DrawBackground(PageDrawState& s, const BackgroundChunk& c);
  void DrawBody(PageDrawState& s, const BodyChunk& c);
  void DrawText(PageDrawState& s, ByteRange text);
  bool DrawPicture(PageDrawState& s, ByteRange data, int width, int height);
  bool DrawEmbedded(PageDrawState& s, ByteRange data, int64_t key, bool seekBar, int width,
                    int height);
  bool DrawFileIcon(PageDrawState& s, ByteRange data, const char* type);
  HFONT CreateTextFont(const PageDrawState& s, bool bold, bool italic) const;
  bool CreateBackBuffer(HDC target);
  void DeleteBackBuffer();
  void WhitenIfUniform(HDC surface, int width, int height);

  // Questionnaire forms and result charts (NoteDataEnquete.cpp).
  bool DrawEnquete(PageDrawState& s, ByteRange payload);
  bool DrawResult(PageDrawState& s, ByteRange payload);
  // Asks the result server once while the result data are empty.
  void FetchResultData();
  // The conversion of questionnaires into pictures (ConvertRvdEnqueteTag).
  bool ConvertEnqueteTag(const char* target, bool viaTempFile);
  bool WriteEnqueteAsPicture(const uint8_t* chunk, size_t chunkSize, enquete::RenderedPicture& out);
  bool RenderEnqueteToPng(const uint8_t* chunk, size_t chunkSize, const std::string& pngPath,
                          int* displayWidth, int* displayHeight);
  // After the note file was replaced: its header again, its page offsets forgotten.
  void Reopen();

  // Temporary files of extracted movie frames.
  std::string GetTempFolder();
  bool AddTempFile(const std::string& path, int64_t key);
  bool FindTempFile(int64_t key, std::string* path) const;
  void DeleteTempFiles();

  uint64_t m_gdiplusToken = 0;
  ClientSocket m_socket;
  std::string m_workFolder;
  HBITMAP m_soundIcon = nullptr;
  HBITMAP m_movieIcon = nullptr;
  HBITMAP m_fileIcon = nullptr;
  bool m_autoUrlJump = false;
  bool m_jumpFile = true;
  bool m_mojiHeight2Width = false;
  bool m_transparentObjectIcon = false;
  bool m_imageRect = false;
  std::string m_path;
  NoteHeader m_header = {};
  std::string m_fontFaces[4];
  int32_t m_fontSizes[4] = {12, 24, 21, 15};
  NoteSize m_pageSize = {kDefaultPageWidth, kDefaultPageHeight};
  NoteSize m_sourceSize = {kDefaultPageWidth, kDefaultPageHeight};
  BackBuffer m_backDC;
  std::vector<int64_t> m_pageOffsets;
  std::map<int64_t, std::string> m_tempFiles;
  int32_t m_extraLineSpacing = 0;
  std::string m_resultData;
  int64_t m_resultTime = 0;
  std::string m_answer;

 private:
  void ApplyOpenDefaults();
  // Fills an area of a surface with one colour (SetBkColor and an opaque ExtTextOut).
  static void Fill(HDC dc, int x, int y, int width, int height, uint32_t colour);
  void TilePicture(HDC surface, const Image& picture, int tileWidth, int tileHeight, int w, int h);
  HBITMAP IconFor(int kind) const;
};

// The library's module handle (icons are loaded from it); null outside the DLL.
extern HINSTANCE g_noteModule;
// Deletes the back-buffer bitmap kept for the next document (when the library unloads).
void DeleteSpareBackBuffer();
// Deletes a temporary file: up to 8 tries, 512 ms apart; a file already gone counts as deleted.
bool DeleteNoteTempFile(const std::string& path);
