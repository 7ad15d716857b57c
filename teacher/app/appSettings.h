#pragma once
// Rules that turn the values of "DODAZOZUV.INI" into the application's settings. Plain
// text functions over ANSI (code page 932) strings, so they are tested on their own.
#include <string>
#include <vector>

// The settings file beside the program.
extern const char* const kSettingsFileName;

// A path setting that begins with one backslash lies below the server share root;
// anything else (drive path, network path, relative path) is used as it stands.
std::string ShareRelativePath(const std::string& shareRoot, const std::string& value);

// Backslash handling that never mistakes the second byte of a double-byte character
// (many kanji end in 0x5C) for a path separator.
bool EndsWithBackslash(const std::string& path);
std::string WithTrailingBackslash(const std::string& path);
// A file of a folder: folder and name with one backslash between. Empty for an empty
// folder: a bare name would land in the Windows folder.
std::string FolderFile(const std::string& folder, const std::string& name);
std::string WithoutTrailingBackslash(const std::string& path);
// Position of the first single-byte character c, or npos.
size_t FindSingleByte(const std::string& text, char c, size_t from = 0);
size_t FindLastSingleByte(const std::string& text, char c);

// [Config] SendImageFmt: "auto", "auto..." as it stands, ".png"/".jpg"/".bmp" in any
// case as they stand; anything else "auto".
std::string NormalizeSendImageFormat(const std::string& value);

// [Config] WindowRate: 100, 150, 200 or 300 from a text of at most three characters
// ("1.5", "2"); 0 (automatic) for anything else.
int WindowRateFromText(const std::string& text);

// [Config] BtnPosition: 0 becomes 2 when DlgPosition is 2.
int BtnPositionRule(int btnPosition, int dlgPosition);

// [socialboad] Ext split at commas, empty pieces left out.
std::vector<std::string> SplitExtensions(const std::string& value);

// [Config] TextMkPath: the folder whose existence decides whether the path is kept
// (the text before "\{<}\" when that marker stands at position 1 or later).
std::string TextMarkTestFolder(const std::string& path);

// [system] ip: the host, the text before the first ":" at position 1 or later.
std::string BoardHostOf(const std::string& ip);

// The host of a server address: after the first "//" up to the first ":" or "/", at
// most 255 characters; empty when there is no "//".
std::string ServerHostOf(const std::string& url);

// A plain http or https address that can stand inside a command line: no quotes,
// blanks, control characters or characters the command interpreter acts on ("%"
// included). Characters above 0x7F in the path, query or fragment are percent-encoded
// as UTF-8 of the (ANSI) text; a host that is not ASCII is refused. Empty when refused.
std::string PlainHttpUrl(const std::string& url);
bool IsPlainHttpUrl(const std::string& url);

// The command line that opens the login page in the configured browser (its address
// as PlainHttpUrl gives it), or empty when the address is refused (nothing is started
// then).
std::string BrowserStartCommand(const std::string& browser, const std::string& serverUrl,
                                const std::string& page);

// A name taken from a hand-off file: a plain file name inside the data folder (no
// folder separators, no drive, no "..", not empty).
bool IsPlainDataFileName(const std::string& name);

// The name of a picture without folder and extension (the title text looked for when
// windows showing it are closed).
std::string BareFileName(const std::string& path);

// The default server address.
extern const char* const kDefaultServerUrl;
