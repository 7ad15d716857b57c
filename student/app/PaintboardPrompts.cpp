// The paintboard's questions as the student program asks them: its own yes/no box, and
// the system file-open dialog for a background picture.
#include <shlobj.h>
#include <shobjidl.h>

#include "classlib/wnd.h"
#include "student/app/PaintboardShared.h"
#include "student/ui/dlgApYesNoBox.h"

namespace {

// Stateless, so the one global instance below serves every caller of the default prompts.
class ProgramPrompts : public IPaintboardPrompts {
 public:
  int Ask(HWND owner, const wchar_t* title, const wchar_t* text, const wchar_t* first, const wchar_t* second) override {
    // The wrapped owner is only borrowed for this call; a null owner gives a box without a parent.
    // DoModal's result is passed on unchanged, so the box itself must end with the codes the
    // interface promises.
    dlgApYesNoBox box(owner ? CWnd::FromHandle(owner) : nullptr);
    box.m_style = second ? 1 : 0;
    box.m_title = title;
    box.m_message = text;
    box.m_firstLabel = first;
    box.m_secondLabel = second ? second : L"";
    return static_cast<int>(box.DoModal());
  }

  bool ChooseBackgroundPicture(HWND owner, std::wstring* path) override {
    // An already initialised thread returns S_FALSE, which also counts as success and needs its
    // own CoUninitialize. A thread in another COM mode returns a failure, and then the call below
    // must be left out.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    bool chosen = false;
    {
      // The inner scope releases the dialog, folder and item before CoUninitialize runs.
      ComPtr<IFileOpenDialog> dialog;
      if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
        dialog->SetTitle(L"PALLAVINE\u2010背景にする画像を選択してください。");
        PWSTR pictures = nullptr;
        // The starting folder is a convenience: if one of these steps fails, the dialog still
        // opens.
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &pictures))) {
          ComPtr<IShellItem> folder;
          if (SUCCEEDED(SHCreateItemFromParsingName(pictures, nullptr, IID_PPV_ARGS(&folder)))) {
            dialog->SetFolder(folder.Get());
            dialog->SetDefaultFolder(folder.Get());
          }
          CoTaskMemFree(pictures);
        }
        const COMDLG_FILTERSPEC filters[] = {{L"写真ファイル", L"*.jpg;*.jpeg;*.png;*.bmp;*.gif"},
                                             {L"All Files", L"*.*"}};
        dialog->SetFileTypes(2, filters);
        ComPtr<IShellItem> item;
        PWSTR file = nullptr;
        // Cancelling makes Show return a failure, so the chain stops there and *path keeps its old
        // value.
        if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item)) &&
            SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &file)) && file) {
          *path = file;
          chosen = !path->empty();
          CoTaskMemFree(file);
        }
      }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return chosen;
  }
};

ProgramPrompts g_programPrompts;
// Never null, since the setter turns null into the built-in object. A replacement is not owned
// here and must outlive its use.
IPaintboardPrompts* g_defaultPrompts = &g_programPrompts;

}  // namespace

IPaintboardPrompts* GetDefaultPaintboardPrompts() { return g_defaultPrompts; }
void SetDefaultPaintboardPrompts(IPaintboardPrompts* prompts) { g_defaultPrompts = prompts ? prompts : &g_programPrompts; }
