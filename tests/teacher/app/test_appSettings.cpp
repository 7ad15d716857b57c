// Rules that turn settings values into the application's paths and options.
#include <gtest/gtest.h>

#include "teacher/app/appSettings.h"

namespace {

// One leading backslash means "below the share", so \image becomes \\srv\corvelle\image. Two mean
// a network path of its own, which stays as it is, like drive paths, relative paths and the empty
// value.
TEST(Settings_ShareRelativePath, SingleBackslashJoinsShareOthersStay) {
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {
      {"\\image", "\\\\srv\\corvelle\\image"},
      {"\\image\\pb_img\\{<}\\", "\\\\srv\\corvelle\\image\\pb_img\\{<}\\"},
      {"\\\\other\\share\\image", "\\\\other\\share\\image"},
      {"D:\\data\\image", "D:\\data\\image"},
      {"relative\\image", "relative\\image"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShareRelativePath("\\\\srv\\corvelle", c.value), c.expected) << c.value;
}

TEST(Settings_TrailingBackslash, KanjiEndingIn5CIsNotASeparator) {
  // "表" is 95 5C in code page 932: its second byte looks like a backslash.
  const std::string hyou = "\x95\x5C";
  // A check of the last byte alone would answer true here, so the string has to be read character
  // by character from its start.
  EXPECT_FALSE(EndsWithBackslash("C:\\" + hyou));
  EXPECT_EQ(WithoutTrailingBackslash("C:\\" + hyou), "C:\\" + hyou);
  EXPECT_EQ(WithTrailingBackslash("C:\\" + hyou), "C:\\" + hyou + "\\");
  // Only the last byte goes: 95 5C 5C becomes 95 5C. Taking both backslash bytes would leave half
  // a character behind.
  EXPECT_EQ(WithoutTrailingBackslash("C:\\" + hyou + "\\"), "C:\\" + hyou);
  EXPECT_EQ(WithTrailingBackslash("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(WithoutTrailingBackslash(""), "");
}

// Known formats come back spelled as given, so .JPG keeps its capitals. Anything else becomes
// "auto", including jpg without its dot and AUTO, which matches no known form in capitals.
TEST(Settings_SendImageFormat, OnlyKnownFormatsAndAutoForms) {
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {{"", "auto"}, {"jpg", "auto"}, {".JPG", ".JPG"}, {".png", ".png"}, {".bmp", ".bmp"},
               {"auto:16", "auto:16"}, {"auto", "auto"}, {".gif", "auto"}, {"AUTO", "auto"}};
  for (const Case& c : cases) EXPECT_EQ(NormalizeSendImageFormat(c.value), c.expected) << c.value;
}

// The result is the rate in percent, so "1.5" gives 150, and 0 means no valid rate. The text is a
// factor, not a percentage: "300" fits in three characters but still gives 0.
TEST(Settings_WindowRate, ThreeCharactersAndKnownRatesOnly) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"1.5", 150}, {"2", 200}, {"1", 100}, {"3", 300}, {"1.25", 0},
               {"1.2", 0},   {"0", 0},   {"", 0},    {"abc", 0}, {"300", 0}};
  for (const Case& c : cases) EXPECT_EQ(WindowRateFromText(c.text), c.expected) << c.text;
}

// The first argument is the button position, the second the dialog position. A button position
// that is already set wins over the rule, as 1 stays 1.
TEST(Settings_BtnPosition, ZeroBecomesTwoOnlyWithDlgPositionTwo) {
  EXPECT_EQ(BtnPositionRule(0, 2), 2);
  EXPECT_EQ(BtnPositionRule(1, 2), 1);
  EXPECT_EQ(BtnPositionRule(0, 1), 0);
}

TEST(Settings_Extensions, SplitAtCommasWithoutEmptyPieces) {
  EXPECT_EQ(SplitExtensions("rvd"), (std::vector<std::string>{"rvd"}));
  // The parentheses around the vector keep the macro from splitting its arguments at the comma
  // inside the braces.
  EXPECT_EQ(SplitExtensions("rvd,,png,"), (std::vector<std::string>{"rvd", "png"}));
  EXPECT_TRUE(SplitExtensions("").empty());
}

TEST(Settings_Hosts, BoardAndServerHostParts) {
  EXPECT_EQ(BoardHostOf("192.168.0.5:9001"), "192.168.0.5");
  // With nothing before the colon there is no host to cut out, so the value comes back whole.
  EXPECT_EQ(BoardHostOf(":9001"), ":9001");
  EXPECT_EQ(BoardHostOf("board"), "board");
  // The host ends at the port's colon or at the first slash, whichever comes first, or at the end
  // of the text.
  EXPECT_EQ(ServerHostOf("http://10.0.0.2:8880/slatehouse/"), "10.0.0.2");
  EXPECT_EQ(ServerHostOf("https://school.example/slatehouse/"), "school.example");
  EXPECT_EQ(ServerHostOf("http://host"), "host");
  // Without a scheme no host is recognised and the result is empty.
  EXPECT_EQ(ServerHostOf("no-scheme"), "");
}

TEST(Settings_TextMarkFolder, CutBeforePlaceholderFolder) {
  EXPECT_EQ(TextMarkTestFolder("\\\\s\\c\\text\\{<}\\"), "\\\\s\\c\\text");
  // A cut at the placeholder would leave nothing here, so the path comes back unchanged.
  EXPECT_EQ(TextMarkTestFolder("\\{<}\\x"), "\\{<}\\x");
  EXPECT_EQ(TextMarkTestFolder("C:\\text"), "C:\\text");
}

// The scheme may be in capitals, but a host must follow it. Even %20, valid in a web address, is
// refused, because a command line can read percent signs as marks of a variable.
TEST(Settings_PlainHttpUrl, RefusesWhatACommandLineActsOn) {
  const char* good[] = {"http://127.0.0.1:8880/slatehouse/", "https://a.example/x?y=1", "HTTP://h/"};
  const char* bad[] = {"", "ftp://h/", "http://", "http://h/a b", "http://h/\"&calc", "http://h/a&b",
                       "http://h/a|b", "http://h/<", "http://h/>", "http://h/^", "http://h/%20",
                       "http://h/\r\nx", "file://c/"};
  for (const char* url : good) EXPECT_TRUE(IsPlainHttpUrl(url)) << url;
  for (const char* url : bad) EXPECT_FALSE(IsPlainHttpUrl(url)) << url;
}

TEST(Settings_PlainHttpUrl, JapaneseInPathAndQueryIsEncodedAJapaneseHostRefused) {
  struct Case {
    const char* url;  // ANSI (code page 932)
    const char* plain;  // empty: refused
  } cases[] = {
      {"http://10.0.0.2:8880/学校/", "http://10.0.0.2:8880/%E5%AD%A6%E6%A0%A1/"},
      {"https://h/x?名前=太郎", "https://h/x?%E5%90%8D%E5%89%8D=%E5%A4%AA%E9%83%8E"},
      // The second byte of 表 is a backslash: it is encoded with its first.
      {"http://h/表", "http://h/%E8%A1%A8"},
      {"http://h/表|", ""},
      {"http://h/ｱ#校舎", "http://h/%EF%BD%B1#%E6%A0%A1%E8%88%8E"},
      {"http://学校.example/x", ""},
      {"http://h:学/", ""},
      {"http://h/\x95", ""},  // a lead byte cut off
      {"http://h/学 x", ""},
  };
  // The two functions must agree: IsPlainHttpUrl answers true exactly when PlainHttpUrl returns
  // some text. An empty result is the only sign of a refusal, so a caller has to test for it.
  for (const Case& c : cases) {
    EXPECT_EQ(c.plain, PlainHttpUrl(c.url)) << c.url;
    EXPECT_EQ(c.plain[0] != '\0', IsPlainHttpUrl(c.url)) << c.url;
  }
}

// Browser and address are quoted separately, and a relative page is appended to the server address
// before quoting. An empty command means that nothing may be started.
TEST(Settings_BrowserStartCommand, QuotedAndOnlyForPlainAddresses) {
  const std::string browser = "C:\\Program Files\\Internet Explorer\\iexplore.exe";
  EXPECT_EQ(BrowserStartCommand(browser, "http://127.0.0.1:8880/slatehouse/", "../apk/help/start.html"),
            "\"" + browser + "\" \"http://127.0.0.1:8880/slatehouse/../apk/help/start.html\"");
  // A page that is an address of its own stands alone.
  EXPECT_EQ(BrowserStartCommand(browser, "http://127.0.0.1/", "https://login.example/"),
            "\"" + browser + "\" \"https://login.example/\"");
  // Here the server address causes the refusal, in the next check the page, so both parts have to
  // be examined.
  EXPECT_EQ(BrowserStartCommand(browser, "http://h/\" & del x & \"", "p.html"), "");
  EXPECT_EQ(BrowserStartCommand(browser, "http://h/", "a.html & calc"), "");
  // A quote inside the browser path would end its quoted part early and turn the rest into
  // arguments.
  EXPECT_EQ(BrowserStartCommand("bad\"browser", "http://h/", "a.html"), "");
  // Japanese in the address's path and query is encoded; in its host it starts nothing.
  EXPECT_EQ(BrowserStartCommand(browser, "http://h/学校/", "start.html?名前=x"),
            "\"" + browser + "\" \"http://h/%E5%AD%A6%E6%A0%A1/start.html?%E5%90%8D%E5%89%8D=x\"");
  EXPECT_EQ(BrowserStartCommand(browser, "http://学校/", "start.html"), "");
}

// Two dots in a row are refused even in the middle of a name, as in a..b, while single dots may
// repeat. The 5C byte inside 表 does not count as a separator, but a lead byte without its second
// byte spoils the name.
TEST(Settings_DataFileName, PlainNamesInsideTheFolderOnly) {
  const char* good[] = {"Copy.txt", "picture.png", "\x95\x5C.txt" /* 表.txt */, "a.b.c"};
  const char* bad[] = {"", "..", "..\\secret.txt", "sub\\a.txt", "sub/a.txt", "C:a.txt",
                       "\\\\srv\\share\\a", "a..b", "x\x95"};
  for (const char* name : good) EXPECT_TRUE(IsPlainDataFileName(name)) << name;
  for (const char* name : bad) EXPECT_FALSE(IsPlainDataFileName(name)) << name;
}

TEST(Settings_BareFileName, WithoutFolderAndExtension) {
  EXPECT_EQ(BareFileName("C:\\work\\bd_img\\1f_20240101_101010.png"), "1f_20240101_101010");
  EXPECT_EQ(BareFileName("pic.png"), "pic");
  // The folder is cut off before the extension is looked for. Otherwise the dot in dir.x would
  // shorten the path to C:\dir.
  EXPECT_EQ(BareFileName("C:\\dir.x\\noext"), "noext");
  // A name that is only an extension leaves an empty result, which callers have to expect.
  EXPECT_EQ(BareFileName("C:\\dir\\.png"), "");
  EXPECT_EQ(BareFileName(""), "");
}

}  // namespace
