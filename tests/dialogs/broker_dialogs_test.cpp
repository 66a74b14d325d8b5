// The Add Broker sheet and the Broker Connection page run headless on scripts: the Setting
// page's checks and what it stores, the broker types with and without IoT plug-ins, the
// Encryption page's checks and files, the Will page, and the page's Add, Edit and Delete with
// the publish topics kept on their brokers.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataserver/config/broker_topics.h"
#include "dataserver/mqtt/broker_connection_dlg.h"
#include "dataserver/mqtt/broker_sheet_dlg.h"
#include "platform/framework/module.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBrokerTags = R"(editor 0
tag (Global) BrokerHost INT %R40
)";

// 192.168.1.1 as the address selector writes it: the 32 bits as a signed number.
constexpr const char* kIpConstant = "#R12.-1062731519#";

bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

class BrokerDialogs : public testing::Test {
 protected:
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    // A host folder without "Iot Templates": no plug-ins unless a test puts them there.
    SetHostFolder(host.path());
  }
  void TearDown() override {
    SetHostFolder("");
    SetAppProfilePath("");
  }

  // A sample plug-in in the host's "Iot Templates" folder; its path.
  std::string InstallPlugin(const std::string& sample) const {
    const std::string folder = host.path() + "Iot Templates/";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
    const std::string path = folder + sample + ".so";
    fs::copy_file(std::string(TELVANE_IOT_SAMPLE_DIR) + sample + ".so", path,
                  fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms(0755));
    return path;
  }

  // The sheet on the broker with its steps; the script must pass. IDOK or IDCANCEL.
  intptr_t Sheet(BrokerRecord& broker, const std::string& steps,
                 const std::vector<CString>& others = {}) {
    intptr_t result = -1;
    run = RunDialogScript("sheet \"Add Broker\"\n" + steps + "\nend\n", [&] {
      result = RunBrokerSheet(broker, others, ModelRef{nullptr}, tags.ref());
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  // A broker whose Setting page passes as it stands.
  static BrokerRecord Good(const char* name = "Alpha") {
    BrokerRecord broker;
    broker.m_strConnectionName = name;
    broker.m_strAddress = "$broker.example$";
    broker.m_byAddressMode = 2;
    broker.m_byBrokerType = 2;
    return broker;
  }

  TempDir profiles;
  TempDir host;
  TestTagDatabase tags{kBrokerTags};
  ScriptRun run;
};

// ---- Setting ---------------------------------------------------------------------------------

TEST_F(BrokerDialogs, SettingOpensWithTheBrokerAndStoresWhatIsTyped) {
  BrokerRecord broker = Good();
  broker.m_strUserName = "plant";
  broker.m_strPassword = "s3cret";
  broker.m_nPort = 8883;
  broker.m_nKeepAlive = 60;
  broker.m_strClientId = "$client$";
  broker.m_nPublishTopicCount = 4;
  EXPECT_EQ(Sheet(broker, R"(
    expect page "Setting"
    expect items 12320 "Setting" "Encryption"
    expect text 1001 "Alpha"
    expect text 1003 "broker.example"
    expect checked 1005 1
    expect text 1008 "8883"
    expect text 1009 "plant"
    expect text 1010 "s3cret"
    expect text 1011 "60"
    expect checked 1012 1
    expect items 1013 "MQTT_V_3.1" "MQTT_V_3.1.1"
    expect selected 1013 1
    expect enabled 1002 0
    expect enabled 1013 0
    expect visible 1014 0
    expect visible 1017 0
    text 1001 "Beta"
    click 1004
    text 1003 "10.1.2.3"
    text 1008 "1883"
    text 1009 "user"
    text 1010 "pw"
    text 1011 "0"
    uncheck 1012
    click 1)"),
            IDOK);
  EXPECT_EQ(broker.m_strConnectionName, "Beta");
  EXPECT_EQ(broker.m_strAddress, "#R12.167838211#");
  EXPECT_EQ(broker.m_byAddressMode, 1);
  EXPECT_EQ(broker.m_nPort, 1883);
  EXPECT_EQ(broker.m_strUserName, "user");
  EXPECT_TRUE(broker.m_strPassword == "pw") << "the password was not stored";
  EXPECT_EQ(broker.m_nKeepAlive, 0);
  EXPECT_EQ(broker.m_bCleanSession, 0);
  EXPECT_EQ(broker.m_strProtocolVersion, "MQTT_V_3.1.1");
  // What the page does not edit passes through.
  EXPECT_EQ(broker.m_strClientId, "$client$");
  EXPECT_EQ(broker.m_nPublishTopicCount, 4);
}

// A protocol version or broker type the lists do not hold keeps the record's.
TEST_F(BrokerDialogs, ValuesTheListsDoNotHoldAreKept) {
  BrokerRecord broker = Good();
  broker.m_strProtocolVersion = "MQTT_V_5.0";
  EXPECT_EQ(Sheet(broker, "expect selected 1013\n click 1"), IDOK);
  EXPECT_EQ(broker.m_strProtocolVersion, "MQTT_V_5.0");
}

// Each refusal: its message, the focus where it says, the page still open and nothing stored.
TEST_F(BrokerDialogs, SettingRefusals) {
  const std::string long255(255, 'n'), long256(256, 'n');
  struct Case {
    const char* what;
    std::string steps;
    std::string message;  // the script's message line
    int focus;
  };
  const Case cases[] = {
      {"empty name before the other checks", "text 1001 \"\"\n text 1010 \"" + long256 + "\"",
       "message 61317 \"Broker Name should not be empty.\" ok", 1001},
      {"a name of 256 characters", "text 1001 \"" + long256 + "\"",
       "message 61348 \"Connection name length can not be more than 255.\" ok", 1001},
      {"the name of another broker", "text 1001 \"Other\"",
       "message 61316 \"Other Broker Name is already used. Please Use Unique Name.\" ok", 1001},
      {"a user name of 256 characters", "text 1009 \"" + long256 + "\"",
       "message 61348 \"Usename length can not be more than 255.\" ok", 1009},
      {"a password of 256 characters", "text 1010 \"" + long256 + "\"",
       "message 61348 \"Password length can not be more than 255.\" ok", 1010},
      {"keep-alive that is no number", "text 1011 \"abc\"",
       "message 61719 \"Please enter a positive integer.\" ok", 1011},
      {"keep-alive above 65535", "text 1011 \"65536\"",
       "message 61714 \"Please enter an integer between 0 and 65535.\" ok", 1011},
      {"port 0", "text 1008 \"0\"",
       "message 61714 \"Please enter an integer between 1 and 65535.\" ok", 1008},
      {"port 70000", "text 1008 \"70000\"",
       "message 61714 \"Please enter an integer between 1 and 65535.\" ok", 1008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BrokerRecord broker = Good();
    const BrokerRecord before = broker;
    EXPECT_EQ(Sheet(broker,
                    c.steps + "\n click 1\n " + c.message + "\n expect page \"Setting\"\n" +
                        " expect focus " + std::to_string(c.focus) + "\n click 2",
                    {"Other"}),
              IDCANCEL);
    EXPECT_EQ(broker.m_strConnectionName, before.m_strConnectionName);
  }
  // The limits themselves pass; a name differing in letter case only is another name.
  for (const std::string& name : {long255, std::string("other")}) {
    BrokerRecord broker = Good();
    EXPECT_EQ(Sheet(broker,
                    "text 1001 \"" + name + "\"\n text 1009 \"" + long255 + "\"\n text 1010 \"" +
                        long255 + "\"\n text 1011 \"65535\"\n text 1008 \"65535\"\n click 1",
                    {"Other"}),
              IDOK);
    EXPECT_EQ(broker.m_strConnectionName, name);
    EXPECT_EQ(broker.m_nPort, 65535);
    EXPECT_EQ(broker.m_nKeepAlive, 65535);
  }
}

// The address as stored against the radio chosen: a constant wants "IP", a literal "URL", a
// register or a tag one of the register forms; anything else gives 61341.
TEST_F(BrokerDialogs, AddressFormMatrix) {
  struct Form {
    const char* address;
    uint8_t mode;
    const char* passes;  // the radios (1 IP, 2 URL, 3 Register IP, 4 Register URL) that pass
  };
  const Form forms[] = {
      {kIpConstant, 1, "1"},
      {"$broker.example$", 2, "2"},
      {"#R3.640#", 3, "34"},
      {"@BrokerHost@", 4, "34"},
  };
  for (const Form& f : forms) {
    for (int radio = 1; radio <= 4; ++radio) {
      SCOPED_TRACE(std::string(f.address) + " with radio " + std::to_string(radio));
      BrokerRecord broker = Good();
      broker.m_strAddress = f.address;
      broker.m_byAddressMode = f.mode;
      const bool passes = std::string(f.passes).find(char('0' + radio)) != std::string::npos;
      const std::string click = "click " + std::to_string(1003 + radio) + "\n click 1\n";
      EXPECT_EQ(Sheet(broker, passes ? click : click + " message 61341 ok\n click 2"),
                passes ? IDOK : IDCANCEL);
      if (passes) {
        EXPECT_EQ(broker.m_strAddress, f.address);
        EXPECT_EQ(broker.m_byAddressMode, radio);
      }
    }
  }
}

// Without plug-ins the type list is Generic and Sparkplug, and the broker becomes Sparkplug
// (role "Both") whatever it was.
TEST_F(BrokerDialogs, WithoutPluginsEveryBrokerIsSparkplug) {
  BrokerRecord broker = Good();
  broker.m_byBrokerType = 1;
  broker.m_byRole = 3;
  EXPECT_EQ(Sheet(broker, R"(
    expect items 1002 "Generic" "Sparkplug"
    expect selected 1002 1
    expect checked 1014 1
    expect checked 1016 0
    click 1)"),
            IDOK);
  EXPECT_EQ(broker.m_byBrokerType, 2);
  EXPECT_EQ(broker.m_byRole, 1);
}

// A plug-in's type is offered and kept; a type the list does not hold keeps the record's; the
// libraries go when the sheet ends, however it ends.
TEST_F(BrokerDialogs, APluginsTypeIsOfferedAndKept) {
  const std::string plugin = InstallPlugin("IotSampleCloud");
  struct Case {
    uint8_t type;
    const char* selected;  // the expectation on the type list
    const char* end;
    intptr_t result;
  };
  const Case cases[] = {
      {1, "expect selected 1002 0", "click 1", IDOK},
      {3, "expect selected 1002 1", "click 1", IDOK},
      {2, "expect selected 1002", "click 1", IDOK},  // Sparkplug: not in the list
      {3, "expect selected 1002 1", "click 2", IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BrokerRecord broker = Good();
    broker.m_byBrokerType = c.type;
    broker.m_byRole = 2;
    EXPECT_EQ(Sheet(broker, std::string("expect count 1002 2\n ") + c.selected + "\n " + c.end),
              c.result);
    EXPECT_EQ(broker.m_byBrokerType, c.type);
    EXPECT_FALSE(IsLoaded(plugin)) << "the plug-in stays loaded after the sheet";
  }
}

// ---- Encryption ------------------------------------------------------------------------------

TEST_F(BrokerDialogs, EncryptionChecksTheFilesOfItsMode) {
  BrokerRecord broker = Good();
  // Self-signed without a key file: the CA and client certificate paths pass first.
  broker.m_bTlsEnable = 1;
  broker.m_byCertificateMode = 2;
  broker.m_strCaFile = "ca.pem";
  broker.m_strClientCertificateFile = "client.pem";
  EXPECT_EQ(Sheet(broker, R"(
    page "Encryption"
    expect enabled 1116 1
    expect enabled 1106 0
    click 1
    message 61317 "Client Key File should not be empty." ok
    expect focus 1116
    click 2)"),
            IDCANCEL);

  // Neither certificate radio: nothing is checked and mode 0 is stored; a typed TLS version is
  // kept as typed, an empty key password too.
  broker = Good();
  broker.m_bTlsEnable = 1;
  broker.m_byCertificateMode = 0;
  EXPECT_EQ(Sheet(broker, R"(
    page "Encryption"
    expect enabled 1104 1
    expect enabled 1106 0
    text 1103 "TLSv1.3"
    click 1)"),
            IDOK);
  EXPECT_EQ(broker.m_byCertificateMode, 0);
  EXPECT_EQ(broker.m_strTlsVersion, "TLSv1.3");

  // TLS off: nothing is checked and the texts stay.
  broker = Good();
  broker.m_byCertificateMode = 1;
  broker.m_strCaFile = "kept.pem";
  broker.m_strCaFileData = "kept";
  EXPECT_EQ(Sheet(broker, R"(
    page "Encryption"
    expect enabled 1103 0
    expect enabled 1106 0
    click 1)"),
            IDOK);
  EXPECT_EQ(broker.m_bTlsEnable, 0);
  EXPECT_EQ(broker.m_strCaFile, "kept.pem");
  EXPECT_EQ(broker.m_strCaFileData, "kept");
}

// Browse takes a certificate or key file whole; one that cannot serve is refused and changes
// neither path nor content. A path typed since is read when the page is left.
TEST_F(BrokerDialogs, BrowseRefusesFilesThatCannotServe) {
  TempDir files;
  files.Write("good.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n");
  files.Write("empty.pem", "");
  files.Write("zero.pem", std::string("ab\0cd", 5));
  files.Write("large.pem", std::string((1u << 20) + 1, 'x'));
  fs::create_directory(files.File("folder.pem"));
  struct Case {
    const char* file;
    unsigned message;
  };
  const Case refused[] = {
      {"missing.pem", 7190}, {"folder.pem", 7190}, {"empty.pem", 7191},
      {"zero.pem", 7192},    {"large.pem", 7193},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.file);
    BrokerRecord broker = Good();
    broker.m_bTlsEnable = 1;
    broker.m_byCertificateMode = 1;
    broker.m_strCaCertificateFile = "old.pem";
    broker.m_strCaCertificateData = "old";
    EXPECT_EQ(Sheet(broker, "page \"Encryption\"\n click 1107\n file \"" + files.File(c.file) +
                                "\"\n message " + std::to_string(c.message) +
                                " ok\n expect text 1106 \"old.pem\"\n click 1"),
              IDOK);
    EXPECT_EQ(broker.m_strCaCertificateFile, "old.pem");
    EXPECT_EQ(broker.m_strCaCertificateData, "old");
  }

  // A good file: path and content; a cancelled file dialog changes nothing.
  BrokerRecord broker = Good();
  broker.m_bTlsEnable = 1;
  broker.m_byCertificateMode = 2;
  broker.m_strCaFile = "ca.pem";
  broker.m_strCaFileData = "ca";
  broker.m_strClientCertificateFile = "client.pem";
  broker.m_strClientCertificateData = "client";
  EXPECT_EQ(Sheet(broker, "page \"Encryption\"\n click 1117\n file \"" + files.File("good.pem") +
                              "\"\n expect text 1116 \"" + files.File("good.pem") +
                              "\"\n click 1111\n file cancel\n click 1"),
            IDOK);
  EXPECT_EQ(broker.m_strClientKeyFile, files.File("good.pem"));
  EXPECT_EQ(broker.m_strClientKeyData, "-----BEGIN CERTIFICATE-----\nAAAA\n");
  EXPECT_EQ(broker.m_strCaFileData, "ca");

  // A typed path: read when leaving, or the page stays.
  EXPECT_EQ(Sheet(broker, "page \"Encryption\"\n text 1110 \"" + files.File("empty.pem") +
                              "\"\n click 1\n message 7191 ok\n expect focus 1110\n text 1110 \"" +
                              files.File("good.pem") + "\"\n click 1"),
            IDOK);
  EXPECT_EQ(broker.m_strCaFile, files.File("good.pem"));
  EXPECT_EQ(broker.m_strCaFileData, "-----BEGIN CERTIFICATE-----\nAAAA\n");
  EXPECT_EQ(broker.m_strClientCertificateData, "client") << "an unchanged path is not read";
}

// Stored content is always the content of its path: a path typed and stored without reading
// drops the content of the file named before, and is read when TLS uses it.
TEST_F(BrokerDialogs, AContentNeverStandsUnderAnotherFilesPath) {
  TempDir files;
  files.Write("old.pem", "OLD");
  files.Write("new.pem", "NEW");
  const std::string missing = files.File("missing/ca.pem");
  BrokerRecord broker = Good();
  broker.m_byCertificateMode = 1;
  broker.m_strCaCertificateFile = files.File("old.pem").c_str();
  broker.m_strCaCertificateData = "OLD";
  broker.m_strCaFile = files.File("old.pem").c_str();
  broker.m_strCaFileData = "OLD";
  // With TLS off, and a row of the other mode with TLS on, typed paths are stored unread.
  EXPECT_EQ(Sheet(broker, "page \"Encryption\"\n check 1101\n text 1106 \"" + missing +
                              "\"\n click 1108\n text 1110 \"" + files.File("new.pem") +
                              "\"\n click 1104\n uncheck 1101\n click 1"),
            IDOK);
  EXPECT_EQ(broker.m_strCaCertificateFile, missing);
  EXPECT_EQ(broker.m_strCaCertificateData, "");
  EXPECT_EQ(broker.m_strCaFile, files.File("new.pem"));
  EXPECT_EQ(broker.m_strCaFileData, "");
  // TLS turned on in a later edit reads the path it uses, or the page stays.
  EXPECT_EQ(Sheet(broker,
                  "page \"Encryption\"\n check 1101\n click 1\n message 7190 \"The file "
                  "cannot be opened: " +
                      missing + "\" ok\n expect focus 1106\n text 1106 \"" + files.File("old.pem") +
                      "\"\n click 1"),
            IDOK);
  EXPECT_EQ(broker.m_strCaCertificateFile, files.File("old.pem"));
  EXPECT_EQ(broker.m_strCaCertificateData, "OLD");
  EXPECT_EQ(
      Sheet(broker, "page \"Encryption\"\n click 1108\n text 1113 \"" + files.File("new.pem") +
                        "\"\n text 1116 \"" + files.File("new.pem") + "\"\n click 1"),
      IDOK);
  EXPECT_EQ(broker.m_strCaFileData, "NEW");
  EXPECT_EQ(broker.m_strCaCertificateData, "OLD") << "a content read from its path stays";
}

// ---- Will ------------------------------------------------------------------------------------

// The sheet never shows the Will page; on its own it checks and stores the will.
TEST_F(BrokerDialogs, WillPageChecksAndStores) {
  CBrokerWillDlg will;
  will.m_will.m_bWillEnable = 1;
  CPropertySheet sheet("Will");
  sheet.AddPage(&will);
  run = RunDialogScript(R"(sheet "Will"
    expect enabled 1202 1
    click 1
    message 61317 "Topic Name should not be empty." ok
    expect focus 1202
    text 1202 "plant/will"
    text 1205 "3"
    click 1
    message 61714 "Please enter an integer between 0 and 2." ok
    text 1205 "2"
    check 1207
    text 1204 "gone"
    click 1
  end)",
                        [&] { EXPECT_EQ(sheet.DoModal(), IDOK); });
  EXPECT_TRUE(run.passed) << run.Report();
  EXPECT_EQ(will.m_will.m_strWillTopic, "plant/will");
  EXPECT_EQ(will.m_will.m_byWillQos, 2);
  EXPECT_EQ(will.m_will.m_bWillRetain, 1);
  EXPECT_EQ(will.m_will.m_strWillMessage, "gone");

  // Autofill stores no topic.
  CBrokerWillDlg autofill;
  autofill.m_will.m_bWillEnable = 1;
  autofill.m_will.m_strWillTopic = "old";
  CPropertySheet second("Will");
  second.AddPage(&autofill);
  run = RunDialogScript("sheet \"Will\"\n click 1203\n expect enabled 1202 0\n click 1\nend",
                        [&] { EXPECT_EQ(second.DoModal(), IDOK); });
  EXPECT_TRUE(run.passed) << run.Report();
  EXPECT_EQ(autofill.m_will.m_strWillTopic, "");
  EXPECT_EQ(autofill.m_will.m_bWillAutofillTopic, 1);
}

// ---- Broker Connection -----------------------------------------------------------------------

class BrokerPage : public BrokerDialogs {
 protected:
  void SetUp() override {
    BrokerDialogs::SetUp();
    config = std::make_unique<CDataServerConfig>();
  }
  void AddBrokerRecord(const char* name, uint8_t type = 2) {
    BrokerRecord broker = Good(name);
    broker.m_byBrokerType = type;
    ASSERT_TRUE(AppendBroker(*config, broker));
  }
  void AddTopic(const char* broker) {
    PublishTopicRecord& topic =
        config->m_publishTopics[static_cast<size_t>(config->m_nPublishCount++)];
    topic.m_strBrokerName = broker;
    topic.m_strTopic = CString(FormatC("%s/%d", broker, config->m_nPublishCount));
    SyncBrokerTopics(*config);
  }
  std::string Topics() const {
    std::string out;
    for (int i = 0; i < config->m_nPublishCount; ++i) {
      const PublishTopicRecord& t = config->m_publishTopics[static_cast<size_t>(i)];
      out += (i ? " " : "") + t.m_strBrokerName.str() + std::to_string(t.m_nBrokerIndex);
    }
    return out;
  }
  // The page in a sheet of its own, on the configuration's tables.
  intptr_t Page(const std::string& steps) {
    CAddBrokerDlg page(ModelRef{nullptr}, tags.ref());
    page.SetTables(config.get());
    CPropertySheet sheet("MQTT Configuration");
    sheet.AddPage(&page);
    intptr_t result = -1;
    run = RunDialogScript("sheet \"MQTT Configuration\"\n" + steps + "\nend\n",
                          [&] { result = sheet.DoModal(); });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  std::unique_ptr<CDataServerConfig> config;
};

TEST_F(BrokerPage, AddEditAndDeleteKeepTopicsOnTheirBrokers) {
  AddBrokerRecord("A");
  AddBrokerRecord("B");
  AddTopic("B");
  AddTopic("A");
  AddTopic("B");
  EXPECT_EQ(Page(R"(
    expect items 1301 "Broker Connections"
    expect text 1302 ""
    click 1303
    sheet "Add Broker"
      text 1001 "B"
      text 1003 "plant.example"
      click 1005
      click 1
      message 61316 "B Broker Name is already used. Please Use Unique Name." ok
      text 1001 "C"
      click 1
    end
    select 1301 "Broker Connections/B"
    click 1304
    sheet "Add Broker"
      expect text 1001 "B"
      text 1001 "Works"
      click 1
    end
    expect selected 1301 "Broker Connections/Works"
    select 1301 "Broker Connections/A"
    click 1305
    expect text 1302 ""
    select 1301 "Broker Connections/Works"
    click 1)"),
            IDOK);
  ASSERT_EQ(config->m_nBrokerCount, 2);
  EXPECT_EQ(config->m_brokers[0].m_strConnectionName, "Works");
  EXPECT_EQ(config->m_brokers[1].m_strConnectionName, "C");
  EXPECT_EQ(Topics(), "Works0 Works0");
  EXPECT_EQ(config->m_brokers[0].m_nPublishTopicCount, 2);
  EXPECT_EQ(config->m_brokers[0].m_nSubscribeTopicCount, 2);
  EXPECT_EQ(config->m_brokers[1].m_nPublishTopicCount, 0);
}

// A type change asks first: No leaves broker and topics, Yes removes its topics and counts.
TEST_F(BrokerPage, ATypeChangeAsksAndRemovesTheBrokersTopics) {
  AddBrokerRecord("A", 1);
  AddBrokerRecord("B", 1);
  AddTopic("A");
  AddTopic("B");
  const std::string edit = R"(
    dblclick 1301 "Broker Connections/A"
    sheet "Add Broker"
      click 1
    end
    message 61343 "IOT change will delete all publisher and subscriber entries of this broker. \n\nClick 'Yes' to continue." )";
  EXPECT_EQ(Page(edit + "no\n click 1"), IDOK);
  EXPECT_EQ(config->m_brokers[0].m_byBrokerType, 1);
  EXPECT_EQ(Topics(), "A0 B1");
  EXPECT_EQ(Page(edit + "yes\n click 1"), IDOK);
  EXPECT_EQ(config->m_brokers[0].m_byBrokerType, 2);
  EXPECT_EQ(Topics(), "B1");
  EXPECT_EQ(config->m_brokers[0].m_nPublishTopicCount, 0);
  EXPECT_EQ(config->m_brokers[1].m_nPublishTopicCount, 1);
}

// Eight brokers are the most: Add then opens no sheet. A double click on the root adds.
TEST_F(BrokerPage, EightBrokersAtMost) {
  for (const char* name : {"1", "2", "3", "4", "5", "6", "7"}) AddBrokerRecord(name);
  EXPECT_EQ(Page(R"(
    dblclick 1301 "Broker Connections"
    sheet "Add Broker"
      text 1001 "8"
      text 1003 "plant.example"
      click 1005
      click 1
    end
    expect count 1301 9
    click 1303
    message 61304 " \"Maximum Brokers Added.\"" ok
    click 1)"),
            IDOK);
  EXPECT_EQ(config->m_nBrokerCount, 8);
}

// The details of the broker chosen: the address packed into a constant as a dotted address,
// the password as eight asterisks or nothing.
TEST_F(BrokerPage, DetailsShowTheChosenBroker) {
  AddBrokerRecord("A");
  config->m_brokers[0].m_strAddress = kIpConstant;
  config->m_brokers[0].m_byAddressMode = 1;
  config->m_brokers[0].m_strUserName = "plant";
  config->m_brokers[0].m_strPassword = "s3cret";
  config->m_brokers[0].m_strWillTopic = "will/a";
  AddBrokerRecord("B");
  config->m_brokers[1].m_strAddress = "@BrokerHost@";
  config->m_brokers[1].m_bCleanSession = 0;
  config->m_brokers[1].m_nPort = 65535;
  EXPECT_EQ(Page(R"(
    select 1301 "Broker Connections/A"
    expect text 1302 "UserName : plant \r\n\r\nPassword : ******** \r\n\r\nLast Will Topic : will/a \r\n\r\nLast Will Message : \r\n\r\nKeep Alive : 30 Seconds\r\n\r\nClean Session : TRUE\r\n\r\nIP-URL Info : 192.168.1.1 \r\n\r\nPort Info : 1883"
    select 1301 "Broker Connections/B"
    expect text 1302 "UserName :  \r\n\r\nPassword :  \r\n\r\nLast Will Topic :  \r\n\r\nLast Will Message : \r\n\r\nKeep Alive : 30 Seconds\r\n\r\nClean Session : FALSE\r\n\r\nIP-URL Info : BrokerHost \r\n\r\nPort Info : 65535"
    select 1301 "Broker Connections"
    expect text 1302 "UserName :  \r\n\r\nPassword :  \r\n\r\nLast Will Topic :  \r\n\r\nLast Will Message : \r\n\r\nKeep Alive : 30 Seconds\r\n\r\nClean Session : FALSE\r\n\r\nIP-URL Info : BrokerHost \r\n\r\nPort Info : 65535"
    click 2)"),
            IDCANCEL);
  // Written unsigned it reads the same.
  EXPECT_EQ(BrokerAddressText("#R12.3232235777#", ModelRef{nullptr}, TagDatabaseRef{nullptr}),
            "192.168.1.1");
  EXPECT_EQ(BrokerAddressText("#R12.0#", ModelRef{nullptr}, TagDatabaseRef{nullptr}), "0.0.0.0");
}

}  // namespace
