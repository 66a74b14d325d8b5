/*
 * Routes modal runs, waits and file choices through a replaceable driver and handler, and keeps
 * the stack of running dialogs. All three live in function-local statics, created on first use.
 * The driver is held as a plain pointer, so it must stay alive for as long as it is installed.
 */
#include "platform/ui/modal.h"

#include <algorithm>

namespace {

ModalDriver*& Driver() {
  static ModalDriver* driver = nullptr;
  return driver;
}

std::vector<CDialog*>& ModalStack() {
  static std::vector<CDialog*> stack;
  return stack;
}

FileDialogHandler& FileHandler() {
  static FileDialogHandler handler;
  return handler;
}

// Long steps: nothing is shown meanwhile.
bool StepToTheEnd(const WaitRequest& request) {
  constexpr int kStepMs = 1000;
  // Only a true return ends the loop; there is no overall time limit.
  while (!request.step(kStepMs)) {
  }
  return true;
}

}  // namespace

ModalDriver* SetModalDriver(ModalDriver* driver) {
  ModalDriver* previous = Driver();
  Driver() = driver;
  return previous;
}

ModalDriver* GetModalDriver() {
  return Driver();
}

void EnterModal(CDialog& dialog) {
  ModalStack().push_back(&dialog);
}

void LeaveModal(CDialog& dialog) {
  auto& stack = ModalStack();
  if (!stack.empty() && stack.back() == &dialog) stack.pop_back();
}

const std::vector<CDialog*>& GetModalStack() {
  return ModalStack();
}

CDialog* GetActiveModal() {
  const auto& stack = ModalStack();
  return stack.empty() ? nullptr : stack.back();
}

bool ModalDriver::Wait(const WaitRequest& request) {
  return StepToTheEnd(request);
}

ModalDriverOver::ModalDriverOver() : m_below(SetModalDriver(this)) {}

// Reinstalls the driver found at construction, so nested instances must be destroyed in reverse
// order of creation.
ModalDriverOver::~ModalDriverOver() {
  SetModalDriver(m_below);
}

bool ModalDriverOver::BeginModal(CDialog& dialog) {
  return m_below && m_below->BeginModal(dialog);
}

void ModalDriverOver::RunModal(CDialog& dialog) {
  if (m_below) m_below->RunModal(dialog);
}

void ModalDriverOver::EndModal(CDialog& dialog, intptr_t result) {
  if (m_below) m_below->EndModal(dialog, result);
}

bool ModalDriverOver::Wait(const WaitRequest& request) {
  return m_below ? m_below->Wait(request) : ModalDriver::Wait(request);
}

bool WaitFor(const WaitRequest& request) {
  // A request without a step counts as ended; calling an empty std::function would throw.
  if (!request.step) return true;
  if (ModalDriver* driver = Driver()) return driver->Wait(request);
  return StepToTheEnd(request);
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  FileDialogHandler previous = std::move(FileHandler());
  // Assigning also gives the moved-from handler a defined value again.
  FileHandler() = std::move(handler);
  return previous;
}

CFileDialog::CFileDialog(bool open, const char* defaultExtension, const char* fileName,
                         unsigned flags, const char* filter, CWnd* /*parent*/) {
  m_request.open = open;
  m_request.defaultExtension = defaultExtension;
  m_request.fileName = fileName;
  m_request.flags = flags;
  m_request.filter = filter;
}

intptr_t CFileDialog::DoModal() {
  std::optional<CString> chosen = FileHandler() ? FileHandler()(m_request) : std::nullopt;
  if (!chosen) return IDCANCEL;
  m_path = *chosen;
  return IDOK;
}

CString CFileDialog::GetFileName() const {
  // The later separator wins: in "a/b\c.txt" the indexes are 1 and 3, so Mid(4) gives "c.txt".
  // With neither present, -1 + 1 keeps the whole path.
  int slash = std::max(m_path.ReverseFind('/'), m_path.ReverseFind('\\'));
  return m_path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  // Searching the name alone keeps a dot in a folder, as in "v1.2/readme", from starting an
  // extension.
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}
