// Every dialog template as the renderer shows it: the controls lie inside their dialog, do not
// overlap (but for a group box or tab control around its contents, a placeholder under its
// selector and controls the template declares to take turns in one place, which the shown windows
// never show together), and their captions fit in the dialog font, the window's own beside a
// window manager's buttons; a screenshot of each is written to the build folder.
// A dialog with a class of its own opens through it, so that what its code sets up is shown.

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
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/value_fields.h"
#include "dataserver/config/broker_topics.h"
#include "dataserver/config/dataserver_sheet.h"
#include "dataserver/mqtt/broker_connection_dlg.h"
#include "dataserver/mqtt/broker_sheet_dlg.h"
#include "dataserver/mqtt/iot_config_dlg.h"
#include "dataserver/mqtt/metric_definition_dlg.h"
#include "dataserver/mqtt/publish_topic_dlg.h"
#include "dataserver/portal/remote_data_server_dlg.h"
#include "dataserver/portal/select_group_dlg.h"
#include "dataserver/push/push_group_config_dlg.h"
#include "dataserver/push/push_register_block_dlg.h"
#include "messages/cellular/gprs_config_dlg.h"
#include "messages/cellular/gsm_config_dlg.h"
#include "messages/cellular/mobile_data_dlg.h"
#include "messages/cellular/modem_init_dlg.h"
#include "messages/cellular/sms_com_port_dlg.h"
#include "messages/common/directory_helpers.h"
#include "messages/editor/gsm_char_map_dlg.h"
#include "messages/editor/message_config_dlg.h"
#include "messages/email/email_config_dlg.h"
#include "messages/email/email_directory_dlg.h"
#include "messages/email/email_send_mails_dlg.h"
#include "messages/email/email_server_config_dlg.h"
#include "messages/email/email_target_directory_dlg.h"
#include "messages/sms/new_contact_dlg.h"
#include "messages/sms/sms_config_dlg.h"
#include "messages/sms/sms_receive_messages_dlg.h"
#include "messages/sms/sms_send_messages_dlg.h"
#include "messages/sms/sms_target_directory_dlg.h"
#include "platform/framework/module.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/qt/qt_text.h"
#include "plugin/dataserver_edit.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "resources/dialog_resources.h"
#include "tests/dialogs/email_example.h"
#include "tests/dialogs/gsm_tags.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Why a caption does not fit a control of that kind and size, or nothing.
std::string CaptionProblem(ControlKind kind, const QString& caption, QSize size,
                           const QFont& font) {
  if (caption.isEmpty()) return {};
  const QFontMetrics metrics(font);
  QStyle* style = QApplication::style();
  const QString shown = qtui::WithoutMnemonics(caption);
  int need = metrics.horizontalAdvance(shown);
  switch (kind) {
    case ControlKind::Static: {
      if (size.height() < 2 * metrics.height()) break;
      const QRect wrapped = metrics.boundingRect(QRect(0, 0, size.width(), 10000),
                                                 Qt::TextWordWrap | Qt::AlignLeft, shown);
      if (wrapped.height() > size.height())
        return "needs " + std::to_string(wrapped.height()) + " pixels of height";
      return {};
    }
    case ControlKind::PushButton:
      need += 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
      break;
    case ControlKind::CheckBox:
      need += style->pixelMetric(QStyle::PM_IndicatorWidth) +
              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
      break;
    case ControlKind::RadioButton:
      need += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
      break;
    case ControlKind::GroupBox:
      need += 2 * metrics.averageCharWidth();
      break;
    default:
      return {};
  }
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
  return c.kind == ControlKind::Edit && (c.style & kStyleHidden) && c.caption.IsEmpty();
}

bool Contains(const QRect& outer, const QRect& inner) {
  return outer.contains(inner);
}

// Group boxes and tab controls frame the controls that lie inside them.
bool IsFrame(ControlKind kind) {
  return kind == ControlKind::GroupBox || kind == ControlKind::TabControl;
}

TEST(RenderedDialogs, TheDialogFontGivesTheBaseUnits) {
  const QFontMetrics metrics(qtui::DialogFont());
  const int alphabet =
      metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ((alphabet + 26) / 52, DialogUnitsToPixelsX(4));
  EXPECT_EQ(metrics.height(), DialogUnitsToPixelsY(8));
}

TEST(RenderedDialogs, TemplatesLayOutTheirControls) {
  ASSERT_EQ(DialogResourceError(), "");
  ASSERT_FALSE(DialogResourceIds().empty());
  for (unsigned id : DialogResourceIds()) {
    const DialogTemplate t = LoadDialogResource(id);
    SCOPED_TRACE("dialog " + std::to_string(id));
    const CRect dialog = DialogUnitsToPixels(t.rect);
    const QRect area(0, 0, dialog.Width(), dialog.Height());
    std::vector<QRect> rects;
    for (const ControlTemplate& c : t.controls) {
      CRect r = DialogUnitsToPixels(c.rect);
      // A combo box's height holds its opened list; closed, it takes one line.
      if (c.kind == ControlKind::ComboBox)
        r.bottom = r.top + std::min(r.Height(), DialogUnitsToPixelsY(12));
      rects.emplace_back(r.left, r.top, r.Width(), r.Height());
      EXPECT_TRUE(Contains(area, rects.back())) << "control " << c.id << " leaves the dialog";
      const std::string why =
          CaptionProblem(c.kind, qtui::ToQt(c.caption), rects.back().size(), qtui::DialogFont());
      EXPECT_EQ(why, "") << "the caption of control " << c.id;
    }
    for (size_t a = 0; a < rects.size(); ++a) {
      for (size_t b = a + 1; b < rects.size(); ++b) {
        if (!rects[a].intersects(rects[b])) continue;
        const ControlTemplate &x = t.controls[a], &y = t.controls[b];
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
  const WindowObject* window;
  QWidget* widget;
  QRect rect;
};

void CollectShown(const WindowObject& parent, QWidget& window, std::vector<ShownControl>& out) {
  for (const auto& child : parent.children) {
    if (!child->IsVisible()) continue;
    QWidget* widget = qtui::WidgetFor(child.get());
    EXPECT_NE(widget, nullptr) << "control " << child->id << " has no widget";
    if (!widget) continue;
    EXPECT_TRUE(widget->isVisible()) << "control " << child->id << " is not drawn";
    out.push_back(
        {child.get(), widget, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())});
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

// The example project and its tag database, for the dialogs that show what it holds.
struct Example {
  Example() {
    const std::vector<uint8_t> data = ExampleProject();
    LoadSaveData(storage, data.data(), data.size(), model, tags.ref());
  }
  ModelRef model{reinterpret_cast<void*>(0x253)};
  TestTagDatabase tags{ReadTextFile(BinDir() + "example-tags.txt")};
  CTelvaneStorage storage;
};

// The first SetRemoteDeviceExtn answer of an account with three groups.
constexpr const char* kGroupListAnswer =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
    "<SetRemoteDeviceExtnResponse xmlns=\"http://telvane.invalid/RemoteDataService/\">"
    "<SetRemoteDeviceExtnResult>&lt;Groups&gt;&lt;Group id=\"7\" name=\"Plant B\"&gt;"
    "&lt;Space id=\"70\" name=\"B main\"/&gt;&lt;/Group&gt;&lt;Group id=\"3\" "
    "name=\"Alpha\"/&gt;&lt;Group id=\"12\" name=\"Zeta\"/&gt;&lt;/Groups&gt;"
    "</SetRemoteDeviceExtnResult></SetRemoteDeviceExtnResponse></soap:Body></soap:Envelope>";

// Two configured Push Data groups, the first with three register blocks.
void TwoPushGroups(PushGroupSet& groups) {
  groups[0].SetSettings(1, "90", "%M5", 1, 0);
  groups[0].AddBlock("#R3.272#", "INT", "4");
  groups[0].AddBlock("#R4.9#", "BOOL", "1");
  groups[0].AddBlock("#R7.64#", "REAL", "2");
  groups[1].SetSettings(1, "3600", "", 0, 1);
  groups[1].AddBlock("#R3.640#", "UINT", "8");
}

// The dialogs that open through a class of their own, set up as a user meets them.
// A configuration with something on every page; defined with the sheet's pages below.
void FillDataServerConfig(CDataServerConfig& c, int32_t mode);

std::map<unsigned, std::function<void()>> Openers() {
  return {
      {197u,
       [] {
         CGsmCharMapCtrl picker(nullptr);
         picker.DoModal();
       }},
      {513u,
       [] {
         // A value field's Edit, as the plug-in binds it to the dialog.
         CTelvaneStorage storage;
         ValueFieldRecord field;
         field.m_strReference = "@SignalLevel@";
         field.m_strFormat = "UINT";
         field.m_nDigits = 7;
         field.m_nDecimalPosition = 2;
         field.m_bFillZeroes = 1;
         field.m_bRightJustified = 0;
         TestTagDatabase tags{kGsmDialogTags};
         field.Edit(ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref());
       }},
      {470u,
       [] {
         Example e;
         CSmsSendMessagesDlg dialog(e.storage.m_SmsReceiveMessages.GetCount(), e.model,
                                    e.tags.ref(), IoConfigurationRef{nullptr}, nullptr,
                                    DirectoryGroupNames(e.storage.m_SmsContacts));
         dialog.m_Messages = e.storage.m_SmsSendMessages;
         dialog.DoModal();
       }},
      {473u,
       [] {
         Example e;
         CSmsReceiveMessagesDlg dialog(e.storage.m_SmsSendMessages.GetCount(), e.model,
                                       e.tags.ref(), IoConfigurationRef{nullptr}, nullptr,
                                       DirectoryGroupNames(e.storage.m_SmsContacts));
         dialog.m_Messages = e.storage.m_SmsReceiveMessages;
         dialog.DoModal();
       }},
      {480u,
       [] {
         Example e;
         e.storage.m_SmsHead.m_bUseCenterNumber = 1;
         e.storage.m_SmsHead.m_strCenterNumber = "+491700000000";
         void* io = HwLayoutCreateIoConfiguration(0, 0);
         RunSmsEdit(
             {e.storage.GsmSms(), e.storage.m_bModified, e.storage.m_pfnGetDeviceCapabilities},
             e.model, e.tags.ref(), IoConfigurationRef{io});
         HwLayoutDestroyIoConfiguration(io);
       }},
      {485u,
       [] {
         Example e;
         CSmsTargetDirectoryDlg dialog(e.model, e.tags.ref(), nullptr);
         dialog.SetContacts(e.storage.m_SmsContacts);
         dialog.DoModal();
       }},
      {518u,
       [] {
         Example e;
         CNewContactDlg dialog(e.model, e.tags.ref(), nullptr);
         dialog.m_Contact = e.storage.m_SmsContacts.GetAt(0);
         dialog.m_GroupNames = DirectoryGroupNames(e.storage.m_SmsContacts);
         dialog.m_bModify = 1;
         dialog.DoModal();
       }},
      {6004u,
       [] {
         Example e;
         CEmailTargetDirectoryDlg dialog(e.model, e.tags.ref(), nullptr);
         dialog.SetContacts(e.storage.m_pEmailConfig->m_contacts);
         dialog.DoModal();
       }},
      {6005u,
       [] {
         Example e;
         const CEmailContactArray& contacts = e.storage.m_pEmailConfig->m_contacts;
         CEmailDirectoryDlg dialog(e.model, e.tags.ref(), nullptr);
         dialog.m_Contact = contacts.GetAt(0);
         dialog.m_GroupNames = DirectoryGroupNames(contacts);
         dialog.m_bModify = 1;
         dialog.DoModal();
       }},
      {6009u,
       [] {
         Example e;
         const CEmailConfig& email = *e.storage.m_pEmailConfig;
         CEmailSendMailsDlg dialog(email.m_receiveMails.GetCount(), e.model, e.tags.ref(),
                                   IoConfigurationRef{nullptr}, 1, nullptr,
                                   DirectoryGroupNames(email.m_contacts));
         dialog.m_Mails = email.m_sendMails;
         dialog.DoModal();
       }},
      {7170u,
       [] {
         PushGroupSet groups;
         TwoPushGroups(groups);
         int32_t count = 2;
         CString force = "#R4.5#";
         TestTagDatabase tags{"editor 0\n"};
         RunPushGroupConfig(
             count, groups, force,
             PushGroupDevice{"Nord", "00:E0:01:02:03:04", "10.1.2.3", "KDXDataService.asmx"},
             ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref());
       }},
      {7171u,
       [] {
         TestTagDatabase tags{"editor 0\n"};
         CPushRegisterBlockDlg dialog(ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(),
                                      nullptr);
         dialog.m_strStartRegister = "#R3.272#";
         dialog.m_strDataType = "STRING";
         dialog.DoModal();
       }},
      {7172u,
       [] {
         CRemoteDataServerDlg dialog("10.1.2.3", "KDXDataService.asmx", "Nord", "00:E0:01:02:03:04",
                                     PortalOperation::kPublish, nullptr);
         dialog.DoModal();
       }},
      {7173u,
       [] {
         CSelectGroupDlg dialog(kGroupListAnswer, nullptr);
         dialog.DoModal();
       }},
      {6007u,
       [] {
         CTelvaneStorage storage;
         ModemSettings& m = storage.m_Modem;
         m.m_bGsmEnabled = 1;
         m.m_bProviderFromRegister = 1;
         m.m_strProvider = "@Provider@";
         m.m_strSignalStrengthReg = "@SignalLevel@";
         m.m_strNetworkStatusReg = "@NetworkState@";
         m.m_bDisconnectOnTrigger = 1;
         m.m_strDisconnectTriggerReg = "@DropTrigger@";
         m.m_strDisconnectTimeoutReg = "@ResumeAfter@";
         TestTagDatabase tags{kGsmDialogTags};
         void* io = HwLayoutCreateIoConfiguration(0, 0);
         RunGsmEdit(storage.m_Modem, ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(),
                    IoConfigurationRef{io});
         HwLayoutDestroyIoConfiguration(io);
       }},
      {528u,
       [] {
         // The example project's GPRS settings on the module with the RTK and GPS groups.
         CTelvaneStorage storage;
         ModemSettings& m = storage.m_Modem;
         m.m_bGprsEnabled = 1;
         m.m_strApnAddress = "$internet.example$";
         m.m_strApnUser = "$telvane$";
         m.m_strApnPassword = "$example-only$";
         m.m_strSourceIp = "#R12.167772161#";
         m.m_bPadServerMode = 0;
         m.m_bRtkServerByName = 1;
         m.m_strRtkServer = "$rtk.example$";
         m.m_nRtkPort = 2101;
         m.m_strGpsStatusReg = "@SignalLevel@";
         m.m_nGpsPort = 4000;
         TestTagDatabase tags{kGsmDialogTags};
         void* io = HwLayoutCreateIoConfiguration(61215, 1);
         RunGprsEdit(m, ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(),
                     IoConfigurationRef{io});
         HwLayoutDestroyIoConfiguration(io);
       }},
      {6121u,
       [] {
         CTelvaneStorage storage;
         ModemSettings& m = storage.m_Modem;
         m.m_bGsmEnabled = 1;
         m.m_bManualNetwork = 1;
         m.m_strProvider = "$Acme Mobile$";
         m.m_strSignalStrengthReg = "@SignalLevel@";
         m.m_strNetworkStatusReg = "@NetworkState@";
         TestTagDatabase tags{kGsmDialogTags};
         void* io = HwLayoutCreateIoConfiguration(0, 1);
         const MobileDataStorage sections{storage.m_SerialPort, storage.m_ModemInit,
                                          storage.m_SmsHead.m_strStatusRegister,
                                          storage.m_bModified, nullptr};
         RunMobileDataEdit(m, sections, ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(),
                           IoConfigurationRef{io});
         HwLayoutDestroyIoConfiguration(io);
       }},
      {511u,
       [] {
         ModemInitRecord record;
         record.m_nInitType = 3;
         record.m_strInitStatusReg = "@SmsStatus@";
         record.m_strScript = "AT+CPIN?\r\nAT+CREG=1\r\nAT+CMGF=1";
         InitTypeChange change;
         TestTagDatabase tags{"tag (Global) SmsStatus INT %R200 10\n"};
         RunModemInitEdit(record, change, ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref());
       }},
      {6003u,
       [] {
         Example e;
         void* io = HwLayoutCreateIoConfiguration(0, 0);
         RunEmailEdit(*e.storage.m_pEmailConfig, e.model, e.tags.ref(), IoConfigurationRef{io},
                      &EmailModes);
         HwLayoutDestroyIoConfiguration(io);
       }},
      {6006u,
       [] {
         // The example project's server under GPRS with a module that finds it by name.
         Example e;
         EmailServerRegisters server = e.storage.m_pEmailConfig->m_server;
         server.m_nMode = 1;
         server.m_bUseDns = 1;
         server.m_strSmtpServerName = "$smtp.example.com$";
         void* io = HwLayoutCreateIoConfiguration(0xEF0F, 0);
         CEmailServerConfigDlg dialog(e.model, e.tags.ref(), IoConfigurationRef{io}, &EmailModes);
         dialog.SetServerSettings(server);
         dialog.DoModal();
         HwLayoutDestroyIoConfiguration(io);
       }},
      {515u,
       [] {
         // A send mail with two fields and an attachment.
         MessageConfigDialogData data;
         data.model = ModelRef{reinterpret_cast<void*>(0x253)};
         data.kind = 1;
         data.groupNames = {"Operators", "Maintenance"};
         data.record.m_strVariable = "@DropTrigger@";
         data.record.m_strGroup = "Maintenance";
         data.record.m_strText = "Tank level XX.XX m\r\nPump running: XXX";
         ValueFieldRecord level;
         level.m_strReference = "@SignalLevel@";
         level.m_nDecimalPosition = 3;
         level.m_nPosition = 11;
         data.record.m_valueFields.Add(level);
         ValueFieldRecord pump;
         pump.m_strReference = "@DropTrigger@";
         pump.m_nWidthCode = 0;
         pump.m_strFormat = "BOOL";
         pump.m_nDigits = 3;
         pump.m_nPosition = 34;
         data.record.m_valueFields.Add(pump);
         data.subject = "Daily tank report";
         data.attachFile = 1;
         data.attachmentType = 1;
         data.attachmentPath = "C:\\logs\\tank.csv";
         TestTagDatabase tags{kGsmDialogTags};
         data.tagDatabase = tags.ref();
         RunMessageConfigDialog(data, nullptr);
       }},
      {517u,
       [] {
         SerialPortRecord record;
         record.m_nBaudRate = 8;
         record.m_nMode = 1;
         const ComPortChoices choices{{"MJ1", "MJ2"}, 5};
         RunSmsComPortEdit(record, choices, OpenerInitType{}, nullptr);
       }},
      {dataserver_ids::kPublishTopicDialog,
       [] {
         auto config = std::make_unique<CDataServerConfig>();
         FillDataServerConfig(*config, DataServerModeMqtt);
         CAddPublishTopicDlg dialog(ModelRef{nullptr}, TagDatabaseRef{nullptr}, nullptr);
         dialog.m_strCaption = "Modify Topic";
         dialog.m_brokerNames = PublishingBrokerNames(*config);
         dialog.m_pTables = config.get();
         dialog.m_record = config->m_publishTopics[0];
         dialog.DoModal();
       }},
      {dataserver_ids::kMetricDefinitionDialog,
       [] {
         CMetricDefinitionDlg dialog(ModelRef{nullptr}, TagDatabaseRef{nullptr}, nullptr);
         dialog.m_byBrokerType = 1;
         dialog.m_strRegister = "#R3.160#";
         dialog.m_strDataType = "DINT";
         dialog.m_strArraySize = "4";
         dialog.m_bEditMode = true;
         dialog.DoModal();
       }},
      {dataserver_ids::kIotConfigurationDialog,
       [] {
         CIotConfigurationDlg dialog(nullptr);
         dialog.m_nHierarchy = CIotConfigurationDlg::kDevice;
         dialog.m_strDeviceId = "Line4-Filler";
         dialog.DoModal();
       }},
  };
}

// The pages of the data-server sheet, each shown in its sheet in the modes that show it.
struct SheetPage {
  unsigned id;
  const char* title;
  std::vector<int32_t> modes;
};
const std::vector<SheetPage>& DataServerSheetPages() {
  static const std::vector<SheetPage> pages = {
      {7100, "MQTT Profile", {DataServerModeMqtt, DataServerModePushData}},
      {7101, "Controller", {DataServerModeMqtt}},
      {dataserver_ids::kBrokerConnectionPage, "Broker Connection", {DataServerModeMqtt}},
      {7102, "Device", {DataServerModePushData}},
      {7103, "Server", {DataServerModePushData}},
      {7104, "Data", {DataServerModePushData}},
      {dataserver_ids::kTopicConfigurationPage, "Topic Configuration", {DataServerModeMqtt}},
  };
  return pages;
}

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
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == title)
      QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
  }
}

BrokerRecord ShownBroker(const char* name, const char* address, uint8_t mode) {
  BrokerRecord b;
  b.m_strConnectionName = name;
  b.m_strAddress = address;
  b.m_byAddressMode = mode;
  b.m_byBrokerType = 2;
  b.m_strUserName = "plant";
  b.m_strPassword = "s3cret";
  b.m_nPort = 8883;
  b.m_bTlsEnable = 1;
  b.m_byCertificateMode = 2;
  b.m_strCaFile = "/etc/telvane/ca.pem";
  b.m_strClientCertificateFile = "/etc/telvane/client.pem";
  b.m_strClientKeyFile = "/etc/telvane/client.key";
  b.m_strClientKeyPassword = "key";
  return b;
}

// The second broker chosen with a click: its details are shown.
void ChooseSecondBroker(CPropertyPage& page) {
  auto* tree = qobject_cast<QTreeWidget*>(qtui::WidgetFor(page.GetDlgItem(1301)->m_hWnd));
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* second = tree->topLevelItem(0)->child(1);
  ASSERT_NE(second, nullptr);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->visualItemRect(second).center());
  EXPECT_NE(page.GetDlgItemText(1302).Find("192.168.1.1"), -1);
}

// A configuration with something on every page: Push Data and MQTT settings.
void FillDataServerConfig(CDataServerConfig& c, int32_t mode) {
  c.m_nMode = mode;
  c.m_strNodeName = "$Line4$";
  c.m_strMacText = "$00:E0:1A:2B:3C:4D$";
  c.m_strPushStatusRegister = "#R3.1600#";
  c.m_strPushTriggerRegister = "#R4.40#";
  c.m_bPushAlarmStatus = 1;
  c.m_bFileTransfer = 1;
  c.m_nUpdateInterval = 2;
  c.m_strFilePath = "/media/usb/history";
  c.m_strServerIp = "$192.168.10.20$";
  c.m_strServiceName = "$KDXDataService.asmx$";
  c.m_nServerTimeout = 30;
  c.m_nCommandTimeout = 60;
  c.m_nGroupCount = 2;
  c.m_strMqttStatusRegister = "#R3.1600#";
  c.m_strMqttTriggerRegister = "#R4.48#";
  c.m_strClientId = "$00:E0:1A:2B:3C:4D$";
  c.m_strGroupId = "Plant";
  c.m_strNodeId = "Line4";
  c.m_strPrimaryHost = "Scada";
  c.m_strNamespace = "spBv1.0";
  c.m_strUuid = "uuid";
  AppendBroker(c, ShownBroker("Plant", "$mqtt.plant.example$", 2));
  AppendBroker(c, ShownBroker("Line 4", "#R12.-1062731519#", 1));
  AppendBroker(c, ShownBroker("Historian", "@SignalLevel@", 4));
  const char* topics[][3] = {{"Plant", "/plant/line4/", "#R3.1616#"},
                             {"Line 4", "/line4/filler/", "#R3.1632#"},
                             {"Plant", "/plant/alarms/", "#R4.64#"}};
  for (const auto& [broker, topic, reg] : topics) {
    PublishTopicRecord& t = c.m_publishTopics[static_cast<size_t>(c.m_nPublishCount++)];
    t.m_strBrokerName = broker;
    t.m_strTopic = topic;
    t.m_byQos = 1;
    t.m_bRetained = 1;
    t.m_nPeriod = 10;
    t.m_nDataFormat = 2;
    t.m_strDataFormat = "GPB";
    t.m_nEntryCount = 2;
    for (int i = 0; i < 2; ++i) {
      TopicRegisterEntry& e = t.m_entries[static_cast<size_t>(i)];
      e.m_strRegister = reg;
      e.m_strDataType = i ? "DINT" : "INT";
      e.m_strName = CString(topic) + (i ? "Count" : "Level");
      e.m_strMetricText = "Regular";
    }
  }
  SyncBrokerTopics(c);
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
  auto& sheet = static_cast<CPropertySheet&>(dialog);
  ClickTab(sheet, title);
  ASSERT_NE(sheet.GetActivePage(), nullptr);
  EXPECT_EQ(sheet.GetActivePage()->GetTemplateId(), id);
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
  const auto openers = Openers();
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
