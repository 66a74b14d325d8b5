// Every dialog template as the renderer shows it: the controls lie inside their dialog, do not
// overlap (but for a group box or tab control around its contents, a placeholder under its
// selector and controls the template declares to take turns in one place, which the shown windows
// never show together), and their captions fit in the dialog font, the window's own beside a
// window manager's buttons; a screenshot of each is written to the build folder.
// A dialog with a class of its own opens through it, so that what its code sets up is shown: its
// opener is in the file of its folder in openers/.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "dataserver/config/dataserver_sheet.h"
#include "dataserver/config/mqtt_records.h"
#include "dataserver/mqtt/broker_dialog_ids.h"
#include "dataserver/mqtt/broker_sheet_dlg.h"
#include "platform/framework/module.h"
#include "platform/framework/profile.h"
#include "platform/ui/qt/qt_text.h"
#include "plugin/dataserver_edit.h"
#include "plugin/storage.h"
#include "resources/dialog_resources.h"
#include "tests/dialogs/gsm_tags.h"
#include "tests/renderer/openers/openers.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

using rendered::DataServerSheetPages;
using rendered::DialogOpeners;
using rendered::FillDataServerConfig;
using rendered::SheetPage;
using rendered::ShownBroker;

// Why a caption does not fit a control of that kind and size, or nothing.
std::string CaptionProblem(ControlKind kind, const QString& caption, QSize size,
                           const QFont& font) {
  // Kinds drawn on one line add their own extras to the text width and break out to the common
  // comparison at the end; a static tall enough to wrap is judged by height instead and returns
  // from its case.
  if (caption.isEmpty()) return {};
  const QFontMetrics metrics(font);
  QStyle* style = QApplication::style();
  // The marks for keyboard mnemonics take no width when drawn, so they are taken out before
  // measuring.
  const QString shown = qtui::WithoutMnemonics(caption);
  int need = metrics.horizontalAdvance(shown);
  switch (kind) {
    case ControlKind::Static: {
      // A static lower than two text lines cannot wrap and is measured as one line. With a font 16
      // pixels high, a control of 31 pixels takes the width check and one of 32 the wrapped check.
      if (size.height() < 2 * metrics.height()) break;
      // The height of 10000 is only a bound large enough not to limit the text; the returned
      // rectangle tells how high the caption gets when wrapped at the control's width.
      const QRect wrapped = metrics.boundingRect(QRect(0, 0, size.width(), 10000),
                                                 Qt::TextWordWrap | Qt::AlignLeft, shown);
      if (wrapped.height() > size.height())
        return "needs " + std::to_string(wrapped.height()) + " pixels of height";
      return {};
    }
    case ControlKind::PushButton:
      // The margin counts twice, once for each side of the text.
      need += 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
      break;
    case ControlKind::CheckBox:
      // The box and the gap behind it stand on one side of the text, so they count once.
      need += style->pixelMetric(QStyle::PM_IndicatorWidth) +
              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
      break;
    case ControlKind::RadioButton:
      need += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
      break;
    case ControlKind::GroupBox:
      // Leaves an average character's width on each side of the title, where the frame line goes
      // on.
      need += 2 * metrics.averageCharWidth();
      break;
    default:
      // Other kinds have no caption to measure here, so they pass whatever their text is.
      return {};
  }
  // An exact fit passes. A need of 52 in a width of 50 gives "needs 52 pixels, has 50".
  if (need > size.width())
    return "needs " + std::to_string(need) + " pixels, has " + std::to_string(size.width());
  return {};
}

// What a window manager's title bar takes beside the caption: the window's icon, its minimize,
// maximize and close buttons and the margins between them.
constexpr int kTitleBarButtons = 100;

// The caption in a bold title font of a common window manager.
int TitleWidth(const QString& caption) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarButtons;
}

// A placeholder is a hidden, empty edit that a register selector takes the place of.
bool IsPlaceholder(const ControlTemplate& c) {
  // All three conditions must hold: a visible empty edit, or a hidden one with a caption, still
  // counts as an overlap in the template check.
  return c.kind == ControlKind::Edit && (c.style & kStyleHidden) && c.caption.IsEmpty();
}

bool Contains(const QRect& outer, const QRect& inner) {
  // Touching edges count as inside, so a control exactly as large as its frame is still contained.
  return outer.contains(inner);
}

// Group boxes and tab controls frame the controls that lie inside them.
bool IsFrame(ControlKind kind) {
  // Being a frame is not enough to excuse an overlap; the caller also asks that the frame contains
  // the other control completely.
  return kind == ControlKind::GroupBox || kind == ControlKind::TabControl;
}

// Dialog units rest on the font: 4 horizontal units are one average character and 8 vertical units
// one character height. If the font in use differs from that, the pixel checks in the other tests
// measure the wrong sizes.
TEST(RenderedDialogs, TheDialogFontGivesTheBaseUnits) {
  const QFontMetrics metrics(qtui::DialogFont());
  const int alphabet =
      metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Adding 26, half of 52, rounds the average of the 52 letters to the nearest pixel: a width of
  // 338 gives 364 / 52 = 7, while 337 gives 363 / 52 = 6.
  EXPECT_EQ((alphabet + 26) / 52, DialogUnitsToPixelsX(4));
  EXPECT_EQ(metrics.height(), DialogUnitsToPixelsY(8));
}

// Works on the templates alone, without opening a window, so it also covers controls that a
// dialog's code would hide or move when shown.
TEST(RenderedDialogs, TemplatesLayOutTheirControls) {
  ASSERT_EQ(DialogResourceError(), "");
  // Without any ids the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(DialogResourceIds().empty());
  for (unsigned id : DialogResourceIds()) {
    const DialogTemplate t = LoadDialogResource(id);
    SCOPED_TRACE("dialog " + std::to_string(id));
    const CRect dialog = DialogUnitsToPixels(t.rect);
    // Control positions are relative to the dialog, so the area starts at 0, 0 and only the
    // dialog's size matters.
    const QRect area(0, 0, dialog.Width(), dialog.Height());
    std::vector<QRect> rects;
    for (const ControlTemplate& c : t.controls) {
      CRect r = DialogUnitsToPixels(c.rect);
      // A combo box's height holds its opened list; closed, it takes one line.
      if (c.kind == ControlKind::ComboBox)
        r.bottom = r.top + std::min(r.Height(), DialogUnitsToPixelsY(12));
      // Built from width and height, because a CRect's right and bottom lie one past the last
      // pixel. Controls that merely adjoin, such as 0 to 50 and 50 to 80, then do not intersect.
      // One rectangle is added per control, so an index serves both rects and t.controls.
      rects.emplace_back(r.left, r.top, r.Width(), r.Height());
      EXPECT_TRUE(Contains(area, rects.back())) << "control " << c.id << " leaves the dialog";
      const std::string why =
          CaptionProblem(c.kind, qtui::ToQt(c.caption), rects.back().size(), qtui::DialogFont());
      EXPECT_EQ(why, "") << "the caption of control " << c.id;
    }
    for (size_t a = 0; a < rects.size(); ++a) {
      // Starting at a + 1 visits each pair once and never compares a control with itself.
      for (size_t b = a + 1; b < rects.size(); ++b) {
        if (!rects[a].intersects(rects[b])) continue;
        const ControlTemplate &x = t.controls[a], &y = t.controls[b];
        // Tested both ways round, since a frame may be declared before or after the controls it
        // holds.
        const bool framed = (IsFrame(x.kind) && Contains(rects[a], rects[b])) ||
                            (IsFrame(y.kind) && Contains(rects[b], rects[a]));
        EXPECT_TRUE(framed || IsPlaceholder(x) || IsPlaceholder(y) || TakeTurns(x, y))
            << "controls " << x.id << " and " << y.id << " overlap";
      }
    }
  }
}

// The shown windows of a dialog's controls, in the dialog window's coordinates.
struct ShownControl {
  // Both pointers are borrowed from the open dialog, so an entry may be used only while that
  // dialog is still shown.
  const WindowObject* window;
  QWidget* widget;
  QRect rect;
};

// Walks the window tree depth first and appends to one flat list. A hidden child is left out
// together with everything below it.
void CollectShown(const WindowObject& parent, QWidget& window, std::vector<ShownControl>& out) {
  for (const auto& child : parent.children) {
    if (!child->IsVisible()) continue;
    QWidget* widget = qtui::WidgetFor(child.get());
    // A missing widget is reported and skipped, so that the remaining controls are still checked
    // in the same run.
    EXPECT_NE(widget, nullptr) << "control " << child->id << " has no widget";
    if (!widget) continue;
    EXPECT_TRUE(widget->isVisible()) << "control " << child->id << " is not drawn";
    // Mapped to the outer window, so that controls on a sheet's page can be compared directly with
    // the sheet's own buttons.
    out.push_back(
        {child.get(), widget, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())});
    // Only a nested dialog, such as a sheet's page, is entered; other controls count as one piece
    // whatever they are made of.
    if (child->kind == ControlKind::Dialog) CollectShown(*child, window, out);
  }
}

// The layout checks on the window as shown, then its screenshot, named by the dialog's id or
// the given name.
void CheckShown(CDialog& dialog, QWidget& window, const QString& name = QString()) {
  std::vector<ShownControl> shown;
  CollectShown(*dialog.m_hWnd, window, shown);
  const QRect area = window.rect();
  EXPECT_LE(TitleWidth(window.windowTitle()), window.width())
      << "the caption \"" << window.windowTitle().toStdString() << "\" is cut in the title bar";
  for (const ShownControl& c : shown) {
    EXPECT_TRUE(area.contains(c.rect)) << "control " << c.window->id << " leaves the dialog";
    QString caption;
    if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) caption = button->text();
    if (auto* label = qobject_cast<QLabel*>(c.widget)) caption = label->text();
    if (auto* box = qobject_cast<QGroupBox*>(c.widget)) caption = box->title();
    if (c.window->kind != ControlKind::Picture) {
      EXPECT_EQ(CaptionProblem(c.window->kind, caption, c.rect.size(), c.widget->font()), "")
          << "the caption of control " << c.window->id << ": " << caption.toStdString();
    }
  }
  for (size_t a = 0; a < shown.size(); ++a) {
    for (size_t b = a + 1; b < shown.size(); ++b) {
      const ShownControl &x = shown[a], &y = shown[b];
      if (!x.rect.intersects(y.rect)) continue;
      // A group box frames what it holds, a sheet's tab control the page shown in it.
      auto frames = [](const ShownControl& outer, const ShownControl& inner) {
        return (outer.window->kind == ControlKind::GroupBox ||
                outer.window->kind == ControlKind::TabControl) &&
               outer.rect.contains(inner.rect);
      };
      const bool framed = frames(x, y) || frames(y, x) || x.window->kind == ControlKind::Dialog ||
                          y.window->kind == ControlKind::Dialog;
      EXPECT_TRUE(framed) << "controls " << x.window->id << " and " << y.window->id << " overlap";
    }
  }
  QDir().mkpath(TELVANE_SCREENSHOT_DIR);
  const QString file =
      QStringLiteral(TELVANE_SCREENSHOT_DIR "/%1.png")
          .arg(name.isEmpty() ? QStringLiteral("dialog_%1").arg(dialog.GetTemplateId()) : name);
  EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
}

// The data-server sheet's pages are shown in their sheet.
bool IsDataServerSheetPage(unsigned id) {
  for (const SheetPage& page : DataServerSheetPages()) {
    if (page.id == id) return true;
  }
  return false;
}

// A click on the sheet's tab with that title.
void ClickTab(CPropertySheet& sheet, const QString& title) {
  auto* tabs = qobject_cast<QTabBar*>(qtui::WidgetFor(sheet.GetTabControl()->m_hWnd));
  ASSERT_NE(tabs, nullptr);
  // A title that is not found clicks nothing and reports nothing here; the callers notice it when
  // they compare the active page's template id.
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == title)
      QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
  }
}

// The second broker chosen with a click: its details are shown.
void ChooseSecondBroker(CPropertyPage& page) {
  auto* tree = qobject_cast<QTreeWidget*>(qtui::WidgetFor(page.GetDlgItem(1301)->m_hWnd));
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* second = tree->topLevelItem(0)->child(1);
  ASSERT_NE(second, nullptr);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->visualItemRect(second).center());
  // Find gives -1 if the text is missing. The address is stored as a number, so finding it in
  // dotted form shows that the details were filled for this broker.
  EXPECT_NE(page.GetDlgItemText(1302).Find("192.168.1.1"), -1);
}

TEST(RenderedDialogs, TheDataServerSheetShowsEachOfItsPagesInBothModes) {
  TempDir profiles;
  SetAppProfilePath(profiles.File("Telvane.ini"));
  for (const SheetPage& page : DataServerSheetPages()) {
    for (int32_t mode : page.modes) {
      SCOPED_TRACE("page " + std::to_string(page.id) + " in mode " + std::to_string(mode));
      rendered::Queue queue;
      queue.Then([&](CDialog& dialog, QWidget& window) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        ClickTab(sheet, page.title);
        ASSERT_NE(sheet.GetActivePage(), nullptr);
        EXPECT_EQ(sheet.GetActivePage()->GetTemplateId(), page.id);
        if (page.id == dataserver_ids::kBrokerConnectionPage)
          ChooseSecondBroker(*sheet.GetActivePage());
        // The pages of both modes are named by their id; the first page once for each mode.
        const bool both = page.modes.size() > 1;
        CheckShown(dialog, window,
                   QStringLiteral("dialog_%1%2")
                       .arg(page.id)
                       .arg(both && mode == DataServerModePushData ? "_pushdata" : ""));
        rendered::Click(dialog, IDCANCEL);
      });
      CTelvaneStorage storage;
      FillDataServerConfig(*storage.m_DataServer, mode);
      TestTagDatabase tags{kGsmDialogTags};
      DataServerEditInputs inputs;
      inputs.model = ModelRef{reinterpret_cast<void*>(0x253)};
      inputs.tagDatabase = tags.ref();
      inputs.deviceMac = 0x1A2B3C4D;
      EXPECT_EQ(RunDataServerEdit(storage, inputs), 0);
      EXPECT_EQ(queue.shown(), 1);
    }
  }
  SetAppProfilePath("");
}

// The Add Broker sheet's pages, each shown in a sheet: Setting and Encryption with a broker set
// up on them, and the Will page (which that sheet keeps out) in a sheet of its own.
bool IsBrokerSheetPage(unsigned id) {
  return id == dataserver_ids::kBrokerSettingPage || id == dataserver_ids::kBrokerEncryptionPage ||
         id == dataserver_ids::kBrokerWillPage;
}

// Shows the sheet's page with that title, checks its layout and takes its screenshot.
void ShowSheetPage(CDialog& dialog, QWidget& window, const QString& title, unsigned id) {
  // The cast is unchecked, so this may be called only from a step whose dialog is a property
  // sheet.
  auto& sheet = static_cast<CPropertySheet&>(dialog);
  ClickTab(sheet, title);
  ASSERT_NE(sheet.GetActivePage(), nullptr);
  EXPECT_EQ(sheet.GetActivePage()->GetTemplateId(), id);
  // Named by the page's id, because the dialog passed on is the sheet around it.
  CheckShown(dialog, window, QStringLiteral("dialog_%1").arg(id));
}

TEST(RenderedDialogs, TheAddBrokerSheetShowsItsPages) {
  TempDir profiles, host;
  SetAppProfilePath(profiles.File("Telvane.ini"));
  SetHostFolder(host.path());
  TestTagDatabase tags{"tag (Global) BrokerHost INT %R40\n"};
  for (auto [id, title] : {std::pair{dataserver_ids::kBrokerSettingPage, "Setting"},
                           std::pair{dataserver_ids::kBrokerEncryptionPage, "Encryption"}}) {
    SCOPED_TRACE(id);
    rendered::Queue queue;
    queue.Then([id = id, title = title](CDialog& dialog, QWidget& window) {
      ShowSheetPage(dialog, window, title, id);
      rendered::Click(dialog, IDCANCEL);
    });
    BrokerRecord broker = ShownBroker("Plant", "$mqtt.plant.example$", 2);
    EXPECT_EQ(RunBrokerSheet(broker, {}, ModelRef{nullptr}, tags.ref()), IDCANCEL);
    EXPECT_EQ(queue.shown(), 1);
  }
  {
    rendered::Queue queue;
    queue.Then([](CDialog& dialog, QWidget& window) {
      ShowSheetPage(dialog, window, "Will", dataserver_ids::kBrokerWillPage);
      rendered::Click(dialog, IDCANCEL);
    });
    CBrokerWillDlg will;
    will.m_will.m_bWillEnable = 1;
    will.m_will.m_strWillTopic = "plant/line4/state";
    will.m_will.m_strWillMessage = "offline";
    will.m_will.m_byWillQos = 1;
    CPropertySheet sheet("Will");
    sheet.AddPage(&will);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  }
  SetHostFolder("");
  SetAppProfilePath("");
}

TEST(RenderedDialogs, EveryDialogRendersAndFitsItsWindow) {
  TempDir profiles;
  SetAppProfilePath(profiles.File("Telvane.ini"));
  const auto& openers = DialogOpeners();
  for (unsigned id : DialogResourceIds()) {
    // Pages are shown in their sheets.
    if (IsDataServerSheetPage(id) || IsBrokerSheetPage(id)) continue;
    SCOPED_TRACE("dialog " + std::to_string(id));
    rendered::Queue queue;
    queue.Then([](CDialog& dialog, QWidget& window) {
      CheckShown(dialog, window);
      rendered::Click(dialog, IDCANCEL);
      if (!dialog.IsModalEnded()) window.close();
    });
    auto opener = openers.find(id);
    if (opener != openers.end()) {
      opener->second();
    } else {
      CDialog plain(LoadDialogResource(id));
      plain.DoModal();
    }
    EXPECT_EQ(queue.shown(), 1);
  }
  SetAppProfilePath("");
}

}  // namespace
