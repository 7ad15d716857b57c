// The text-marking screen's questions as the student program asks them.
#include "student/app/TextMarkPrompts.h"

#include "classlib/app.h"
#include "classlib/wnd.h"
#include "student/ui/dlgApCommentBox.h"
#include "student/ui/dlgApEditBox.h"
#include "student/ui/dlgApSelectBox.h"
#include "student/ui/dlgApYesNoBox.h"

namespace {

// A null handle stays null instead of being wrapped. FromHandle may give a temporary object, so
// the result is used within the call and not stored.
CWnd* Owner(HWND owner) { return owner ? CWnd::FromHandle(owner) : nullptr; }

// Holds no state: the box methods build a dialog on the stack, fill its fields and block in
// DoModal until it is answered.
class ProgramPrompts : public ITextMarkPrompts {
 public:
  int Ask(HWND owner, const wchar_t* title, const wchar_t* text, const wchar_t* first, const wchar_t* second) override {
    dlgApYesNoBox box(Owner(owner));
    box.m_style = second ? 1 : 0;
    box.m_title = title;
    box.m_message = text;
    box.m_firstLabel = first;
    box.m_secondLabel = second ? second : L"";
    return static_cast<int>(box.DoModal());
  }

  int Choose(HWND owner, const wchar_t* title, const std::vector<std::wstring>& rows) override {
    dlgApSelectBox box(Owner(owner));
    box.m_title = title;
    box.m_items = rows;
    return static_cast<int>(box.DoModal());
  }

  int EditText(HWND owner, bool large, int picture, const wchar_t* title, const std::wstring& caption,
               std::wstring* text) override {
    dlgApCommentBox comment(Owner(owner));
    dlgApEditBox edit(Owner(owner));
    // Both boxes exist, but just the one bound here is filled and shown; the shared base lets one
    // code path serve both.
    dlgApTextBoxBase& box = large ? static_cast<dlgApTextBoxBase&>(edit) : comment;
    box.m_icon = picture;
    box.m_title = title;
    box.m_caption = caption;
    box.m_text = *text;
    const int answer = static_cast<int>(box.DoModal());
    // Any answer but 1 leaves the caller's text as it was.
    if (answer == 1) *text = box.m_text;
    return answer;
  }

  void Notice(HWND owner, const wchar_t* text) override {
    (void)owner;
    AfxMessageBox(text, MB_ICONEXCLAMATION);
  }
};

ProgramPrompts g_programPrompts;
ITextMarkPrompts* g_prompts = &g_programPrompts;

}  // namespace

ITextMarkPrompts* GetDefaultTextMarkPrompts() { return g_prompts; }
// The pointer is kept, not owned: a replacement must stay alive until another is set.
void SetDefaultTextMarkPrompts(ITextMarkPrompts* prompts) { g_prompts = prompts ? prompts : &g_programPrompts; }
