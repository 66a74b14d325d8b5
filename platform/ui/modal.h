#pragma once

// The modal run. Every modal dialog runs through the installed driver: the headless driver of the
// tests and of the host's scripted edits, or a renderer that shows real windows. Without a
// driver no dialog can be shown and DoModal returns -1, as a dialog that cannot be created does.
// File dialogs go through a replaceable handler, as message boxes and help do.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/ui_types.h"

class CDialog;
class CWnd;

// Something a dialog waits for that may take long: a server's answer. `step` moves it on,
// waiting at most the milliseconds it is given, and says whether it has ended.
struct WaitRequest {
  CString caption;  // of the window that shows the wait
  CString text;     // what is waited for
  std::function<bool(int maxWaitMs)> step;
};

class UI_API ModalDriver {
 public:
  virtual ~ModalDriver() = default;
  // The dialog's windows exist and OnInitDialog has not run yet; false keeps it from opening.
  virtual bool BeginModal(CDialog& dialog) = 0;
  // Feeds the user's input until the dialog has ended (EndDialog).
  virtual void RunModal(CDialog& dialog) = 0;
  // The dialog has closed with the result; its windows are gone.
  virtual void EndModal(CDialog& dialog, intptr_t result) = 0;
  // Steps the request until it has ended, the windows kept alive meanwhile; false when the user
  // stopped it first. Here: stepped to the end, nothing else runs.
  virtual bool Wait(const WaitRequest& request);
};

// Installs a driver and returns the previous one; NULL: no driver.
UI_API ModalDriver* SetModalDriver(ModalDriver* driver);
UI_API ModalDriver* GetModalDriver();

// A driver over the one installed before it, installed while it lives: it passes every call on,
// so that one that watches or changes some of them keeps every other as the driver below does.
class UI_API ModalDriverOver : public ModalDriver {
 public:
  ModalDriverOver();
  ~ModalDriverOver() override;
  ModalDriverOver(const ModalDriverOver&) = delete;
  ModalDriverOver& operator=(const ModalDriverOver&) = delete;

  bool BeginModal(CDialog& dialog) override;
  void RunModal(CDialog& dialog) override;
  void EndModal(CDialog& dialog, intptr_t result) override;
  bool Wait(const WaitRequest& request) override;

 private:
  ModalDriver* m_below;
};
// The running modal dialogs, outermost first. A dialog's modal run (CDialog::DoModal) enters it
// as the run begins and leaves it as the run ends; leaving takes it off only when it is the
// innermost one.
UI_API void EnterModal(CDialog& dialog);
UI_API void LeaveModal(CDialog& dialog);
UI_API const std::vector<CDialog*>& GetModalStack();
// The innermost running modal dialog, or NULL.
UI_API CDialog* GetActiveModal();
// Waits through the installed driver, or without one as the driver's default does; false when
// the user stopped the wait before the request ended.
UI_API bool WaitFor(const WaitRequest& request);

// File dialogs.
enum : unsigned {
  OFN_OVERWRITEPROMPT = 0x0002,
  OFN_HIDEREADONLY = 0x0004,
  OFN_FILEMUSTEXIST = 0x1000
};

struct FileDialogRequest {
  bool open = true;
  CString title;
  CString defaultExtension;
  CString fileName;
  CString filter;
  unsigned flags = 0;
};
// The chosen path, or none for Cancel.
using FileDialogHandler = std::function<std::optional<CString>(const FileDialogRequest&)>;
// Installs a handler and returns the previous one; without one every file dialog is cancelled.
UI_API FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

class UI_API CFileDialog {
 public:
  explicit CFileDialog(bool open, const char* defaultExtension = nullptr,
                       const char* fileName = nullptr, unsigned flags = 0,
                       const char* filter = nullptr, CWnd* parent = nullptr);
  virtual ~CFileDialog() = default;
  // IDOK with a path chosen, else IDCANCEL.
  virtual intptr_t DoModal();
  CString GetPathName() const { return m_path; }
  // The part after the last slash or backslash.
  CString GetFileName() const;
  // The part after the file name's last point.
  CString GetFileExt() const;

  FileDialogRequest m_request;

 private:
  CString m_path;
};
