/*
 * Answers the framework's requests for message boxes, help, file names, popup menus and browse
 * lists with modal Qt windows, and keeps its clipboard on the desktop's. InstallWindowHandlers
 * hooks the functions in and saves the handlers they replace in one shared store, from which
 * UninstallWindowHandlers puts them back, so the two calls go in pairs. Each request runs its
 * window to the end before it returns, and its answer is translated back to the framework's ids
 * and strings.
 */
#include "platform/ui/qt/qt_windows.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "platform/framework/ui_hooks.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/qt/qt_renderer.h"
#include "platform/ui/qt/qt_text.h"
#include "platform/ui/wnd.h"

namespace qtui {
namespace {

struct Replaced {
  MessageBoxHandler boxes;
  HelpHandler help;
  FileDialogHandler files;
  PopupMenuHandler menus;
  BrowseListChooser browse;
  ClipboardBackend clipboard;
};

// One store for both the install and the uninstall, made on first use.
Replaced& Previous() {
  static Replaced previous;
  return previous;
}

// The window a box or file dialog stands over: the innermost modal window shown.
QWidget* Owner() {
  return QApplication::activeModalWidget();
}

QMessageBox::Icon IconOf(unsigned type) {
  // The type packs several choices into one number: these bits pick the icon, the low four pick
  // the buttons in ButtonsOf. MB_YESNO | MB_ICONQUESTION thus gives Yes and No beside a question
  // mark.
  switch (type & 0xF0) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The id is what the caller of the box gets back; the role tells Qt how to place the button, so
// the order on screen can differ from the order of the list. An "&" marks the shortcut letter.
struct BoxButton {
  const char* text;
  int id;
  QMessageBox::ButtonRole role;
};

// The buttons of a box type in their order; the first one is the default.
std::vector<BoxButton> ButtonsOf(unsigned type) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
      return {{"OK", IDOK, QMessageBox::AcceptRole}, {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
    case MB_ABORTRETRYIGNORE:
      return {{"&Abort", IDABORT, QMessageBox::RejectRole},
              {"&Retry", IDRETRY, QMessageBox::AcceptRole},
              {"&Ignore", IDIGNORE, QMessageBox::DestructiveRole}};
    case MB_YESNOCANCEL:
      return {{"&Yes", IDYES, QMessageBox::YesRole},
              {"&No", IDNO, QMessageBox::NoRole},
              {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
    case MB_YESNO:
      return {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole}};
    case MB_RETRYCANCEL:
      return {{"&Retry", IDRETRY, QMessageBox::AcceptRole},
              {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
    // MB_OK and any unknown type get a lone OK, so the list is never empty and ShowBox may take
    // its front.
    default:
      return {{"OK", IDOK, QMessageBox::AcceptRole}};
  }
}

int ShowBox(const MessageBoxRequest& request) {
  QMessageBox box(IconOf(request.type), ToQt(request.caption), ToQt(request.text),
                  QMessageBox::NoButton, Owner());
  // Left to itself Qt guesses the format, and a message with tags in it could be shown as rich
  // text.
  box.setTextFormat(Qt::PlainText);
  const std::vector<BoxButton> buttons = ButtonsOf(request.type);
  std::vector<std::pair<QPushButton*, int>> answers;
  QPushButton* escape = nullptr;
  // Stands as the answer when there is neither a Cancel nor a lone button: the first button's id.
  int escapeId = buttons.front().id;
  for (const BoxButton& b : buttons) {
    QPushButton* button = box.addButton(QString::fromLatin1(b.text), b.role);
    answers.emplace_back(button, b.id);
    // Escape and the close box count as Cancel or, in a box with one button, as that button: an OK
    // box closed that way returns IDOK.
    if (b.id == IDCANCEL || buttons.size() == 1) {
      escape = button;
      escapeId = b.id;
    }
  }
  box.setDefaultButton(answers.front().first);
  // Without a Cancel the box can only be answered by its buttons, as the platform's can.
  if (escape) box.setEscapeButton(escape);
  box.exec();
  // Buttons are matched by pointer, as Qt knows nothing of the ids; when none was clicked,
  // escapeId answers.
  for (const auto& [button, id] : answers) {
    if (box.clickedButton() == button) return id;
  }
  return escapeId;
}

// There is no help viewer here: the window names the help file and the topic asked for.
bool ShowHelp(const HelpRequest& request) {
  QString topic;
  // Just these two commands are read as carrying a topic number: data 42 shows "Topic 42". Any
  // other command shows "Contents".
  if (request.command == HH_HELP_CONTEXT || request.command == HELP_CONTEXT) {
    topic = QStringLiteral("Topic %1").arg(static_cast<qulonglong>(request.data));
  } else {
    topic = QStringLiteral("Contents");
  }
  // Both values go into a single arg call, which fills the places in one pass; a "%2" within the
  // file name is therefore left as it is.
  QMessageBox box(QMessageBox::Information, QStringLiteral("Help"),
                  QStringLiteral("%1\n\n%2").arg(QString::fromStdString(request.file), topic),
                  QMessageBox::Ok, Owner());
  box.setTextFormat(Qt::PlainText);
  box.exec();
  return true;
}

// "Text files (*.txt)|*.txt|All files (*.*)|*.*||" as Qt names its filters.
QStringList FiltersOf(const CString& filter) {
  const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Names and patterns alternate, so the step is two, and a last name without patterns is dropped.
  // The example above splits into six parts; the empty fifth, from the closing "||", ends the loop
  // with two filters.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString patterns = parts[i + 1];
    // Qt separates patterns by spaces: "Images|*.bmp;*.png" becomes "Images (*.bmp *.png)".
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString name = parts[i];
    // The name often shows the patterns already.
    if (!name.contains(QLatin1Char('('))) name += QStringLiteral(" (%1)").arg(patterns);
    filters << name;
  }
  return filters;
}

// Gives the chosen path, or nothing when the user cancels or no file is selected.
std::optional<CString> ShowFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(Owner(), ToQt(request.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // The user may type the name of a file that does not exist unless the request is to open and
  // sets OFN_FILEMUSTEXIST.
  dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
  // Qt asks before overwriting by default, so the question has to be switched off when the request
  // did not ask for it.
  if (!request.open && !(request.flags & OFN_OVERWRITEPROMPT))
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = FiltersOf(request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!request.defaultExtension.IsEmpty()) dialog.setDefaultSuffix(ToQt(request.defaultExtension));
  if (!request.fileName.IsEmpty()) dialog.selectFile(ToQt(request.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FromQt(dialog.selectedFiles().front());
}

// Calls itself for each submenu, to any depth; the menus own the actions and submenus made here,
// so all go with the outermost one.
void AddMenuItems(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Separator:
        menu.addSeparator();
        break;
      case MenuItem::Kind::Popup: {
        QMenu* sub = menu.addMenu(ToQt(item.text));
        sub->setEnabled(item.IsChoosable());
        AddMenuItems(*sub, item.items);
        break;
      }
      case MenuItem::Kind::Command: {
        QAction* action = menu.addAction(ToQt(item.text));
        // ShowPopupMenu reads the id back from the chosen action, so it must be stored here.
        action->setData(item.id);
        action->setEnabled(item.IsChoosable());
        // Only a checked item is made checkable; the others stay plain commands without a check
        // box.
        if (item.state & MF_CHECKED) {
          action->setCheckable(true);
          action->setChecked(true);
        }
        break;
      }
    }
  }
}

// The menu opens where it was asked for: the point, in the windows' screen pixels, lies in the
// owner's top-level window.
unsigned ShowPopupMenu(const PopupMenuRequest& request) {
  QMenu menu(Owner());
  menu.setFont(DialogFont());
  AddMenuItems(menu, request.items);
  // The mouse position serves when the owner is not live or its top-level window has no widget.
  QPoint at = QCursor::pos();
  WindowObject* root = request.owner && IsLiveWindow(request.owner->m_hWnd)
                           ? request.owner->m_hWnd->Root()
                           : nullptr;
  if (QWidget* window = root ? WidgetFor(root) : nullptr) {
    // The request's point is made relative to the root window, then mapped to where Qt really
    // shows it. With the root at (300, 200), a request at (310, 220) opens the menu at (10, 20)
    // inside the widget, wherever the user has moved it.
    at = window->mapToGlobal(QPoint(request.at.x - root->rect.left, request.at.y - root->rect.top));
  }
  QAction* chosen = menu.exec(at);
  // 0 means that the menu was dismissed without a choice.
  return chosen ? chosen->data().toUInt() : 0;
}

// Each format under its registered name, as a MIME type of its own.
QString MimeTypeOf(const std::string& formatName) {
  // Percent-encoding leaves plain ASCII, so the Latin-1 conversion loses nothing: "My Format" ends
  // in "My%20Format".
  return QStringLiteral("application/x-telvane-clipboard;format=") +
         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(formatName)));
}

bool IsPlainText(const std::string& formatName) {
  return formatName == kPlainTextFormatName;
}

// Plain text goes to the desktop as text: the ANSI bytes up to their NUL, line breaks as "\n".
QString DesktopText(const std::vector<uint8_t>& data) {
  std::string ansi;
  for (uint8_t byte : data) {
    // The block may be longer than its text; what follows the NUL is not part of it. The bytes of
    // "a\r\nb", a NUL and leftovers give "a\nb".
    if (byte == 0) break;
    ansi += static_cast<char>(byte);
  }
  QString text = ToQt(CString(ansi));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

bool SetClipboard(const std::string& formatName, const std::vector<uint8_t>& data) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  // The formats already there stay: one copy puts several formats on the clipboard.
  auto* mime = new QMimeData;
  if (const QMimeData* current = clipboard->mimeData()) {
    // The clipboard owns its current data, and setMimeData replaces the whole of it, so each
    // format is copied into the new object first. To start afresh a caller has to go through
    // EmptyTheClipboard.
    for (const QString& format : current->formats()) mime->setData(format, current->data(format));
  }
  if (IsPlainText(formatName)) {
    mime->setText(DesktopText(data));
  } else {
    mime->setData(MimeTypeOf(formatName), QByteArray(reinterpret_cast<const char*>(data.data()),
                                                     static_cast<qsizetype>(data.size())));
  }
  // The clipboard takes ownership of `mime`; it must not be deleted here.
  clipboard->setMimeData(mime);
  return true;
}

// Returns false and leaves `data` as it was when the clipboard lacks the format.
bool GetClipboard(const std::string& formatName, std::vector<uint8_t>& data) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
  if (mime && IsPlainText(formatName)) {
    if (!mime->hasText()) return false;
    const std::string ansi = FromQt(mime->text()).str();
    data.assign(ansi.begin(), ansi.end());
    // Restores the NUL that DesktopText stopped at, so "ab" comes back as three bytes. Other
    // formats return the stored bytes with nothing added.
    data.push_back(0);
    return true;
  }
  const QString type = MimeTypeOf(formatName);
  if (!mime || !mime->hasFormat(type)) return false;
  const QByteArray bytes = mime->data(type);
  data.assign(bytes.begin(), bytes.end());
  return true;
}

void EmptyTheClipboard() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
}

}  // namespace

std::optional<CString> ChooseBrowseEntry(QWidget* owner, const std::vector<CString>& entries) {
  QDialog chooser(owner);
  chooser.setWindowTitle(QStringLiteral("Tags"));
  chooser.setFont(DialogFont());
  auto* layout = new QVBoxLayout(&chooser);
  auto* list = new QListWidget(&chooser);
  for (const CString& entry : entries) list->addItem(ToQt(entry));
  if (list->count() > 0) list->setCurrentRow(0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &chooser);
  // With no entries there is nothing to accept, and only Cancel is left.
  buttons->button(QDialogButtonBox::Ok)->setEnabled(list->count() > 0);
  layout->addWidget(list);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &chooser, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &chooser, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &chooser, &QDialog::accept);
  chooser.resize(260, 300);
  // The list is a child of `chooser`, which lives until the function returns, so it can still be
  // read after exec.
  if (chooser.exec() != QDialog::Accepted || !list->currentItem()) return std::nullopt;
  // The answer is the entry's text, not its index: two equal entries cannot be told apart.
  return FromQt(list->currentItem()->text());
}

void InstallWindowHandlers() {
  Replaced& previous = Previous();
  previous.boxes = SetMessageBoxHandler(ShowBox);
  previous.help = SetHelpHandler(ShowHelp);
  previous.files = SetFileDialogHandler(ShowFileDialog);
  previous.menus = SetPopupMenuHandler(ShowPopupMenu);
  // The window passed in is not used; the chooser stands over the active modal window, as the
  // boxes do.
  previous.browse = SetBrowseListChooser([](CWnd&, const std::vector<CString>& entries) {
    return ChooseBrowseEntry(Owner(), entries);
  });
  previous.clipboard = SetClipboardBackend({SetClipboard, GetClipboard, EmptyTheClipboard});
}

// Needs an InstallWindowHandlers before it. The saved handlers are moved out, so a second call in
// a row has none to put back.
void UninstallWindowHandlers() {
  Replaced& previous = Previous();
  SetMessageBoxHandler(std::move(previous.boxes));
  SetHelpHandler(std::move(previous.help));
  SetFileDialogHandler(std::move(previous.files));
  SetPopupMenuHandler(std::move(previous.menus));
  SetBrowseListChooser(std::move(previous.browse));
  SetClipboardBackend(std::move(previous.clipboard));
}

}  // namespace qtui
