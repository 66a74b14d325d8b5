// The host's listings of download data, with the plug-in telling which blocks it reads: a block
// it does not read is listed by its framing only, and no secret shows, however the data is
// damaged. The data is compiled from a project in which every secret is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/download_view.h"
#include "platform/framework/codepage.h"
#include "tests/integration/plugin.h"
#include "tests/support/secret_project.h"
#include "tests/support/test_support.h"

namespace {

using secret_project::kSecrets;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The secret of which a listing shows four characters in a row or more; empty for none. Only
// its name goes into a failure message.
std::string ShownSecret(const std::string& listing) {
  // The secret is kept by name only, so a match can be reported without printing the text that
  // matched.
  struct Part {
    std::string text;
    const char* secret;
  };
  // Built once, on the first call, because the damage test calls this function many times for each
  // byte of data.
  static const std::vector<Part> parts = [] {
    std::vector<Part> all;
    for (const auto& secret : kSecrets) {
      const std::string text = secret.text;
      // Takes every run of four characters, so a text of 8 gives 5 parts, at 0 to 4. Writing i + 4
      // on the left avoids the unsigned wrap that size() - 4 would have for a shorter text, which
      // gives no part and can't be detected.
      for (size_t i = 0; i + 4 <= text.size(); ++i) all.push_back({text.substr(i, 4), secret.name});
    }
    return all;
  }();
  // The first match decides, so a run that two secrets share is reported under the one that comes
  // first in kSecrets.
  for (const Part& part : parts) {
    if (Contains(listing, part.text)) return part.secret;
  }
  return "";
}

// The data is compiled once for the suite and shared by its tests. They must damage copies only,
// since a change to s_data or s_mqtt would reach the tests that follow.
class Listings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The model and the I/O configuration must exist before the first Compile below, which passes
    // both to the plug-in.
    s_model = std::make_unique<TargetModel>(std::vector<int>{1046, 1050, 10229, 10273, 10265});
    s_io = std::make_unique<IoConfiguration>();
    TempDir folder;
    const std::string project = folder.File("secrets.tlv");
    // The single quotes keep a path with spaces as one word for the shell.
    ASSERT_EQ(std::system(("'" + BinDir() + "make-secret-project' '" + project + "'").c_str()), 0);
    std::ifstream in(project, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    Storage storage;
    ASSERT_EQ(LoadData(storage, bytes), 1);
    // Both results come from one storage, which is destroyed when this function returns; only the
    // copied bytes stay.
    s_data = Compile(Plugin().compileEx, storage);
    s_mqtt = Compile(Plugin().mqttCompileEx, storage);
  }
  // Left to static destruction, the model would call DestroyModelRef after the test environment
  // had already unloaded the library that holds it.
  static void TearDownTestSuite() {
    s_io.reset();
    s_model.reset();
  }

  // Runs one of the compile exports that share this signature and returns a copy of its data. Both
  // buffers are released here, so callers own nothing of the plug-in's.
  static std::vector<uint8_t> Compile(telvane_api::Compile compile, void* storage) {
    uint8_t* out = nullptr;
    char16_t* messages = nullptr;
    const int length = compile(storage, nullptr, s_model->get(), nullptr, 0xFFFF, 0, &out,
                               s_io->get(), &messages, 0);
    // An empty block is 8 bytes, so a result must be longer to carry anything of the project.
    // EXPECT is used since ASSERT can't return from a non-void function and would skip the
    // releases below.
    EXPECT_GT(length, 8) << (messages ? Utf16ToUtf8(messages) : "");
    std::vector<uint8_t> data;
    if (out && length > 0) data.assign(out, out + length);
    if (out) Plugin().releaseBuffer(out);
    if (messages) Plugin().releaseBuffer(messages);
    return data;
  }

  // Gives the listing the plug-in's own readers, looked up by export name, with the same model,
  // 0xFFFF and I/O configuration that Compile used.
  static PluginReaders Readers() {
    return PluginReaders([](const char* name) { return GetProcAddress(PluginModule(), name); },
                         {s_model->get(), nullptr, 0xFFFF, s_io->get()});
  }

  static std::unique_ptr<TargetModel> s_model;
  static std::unique_ptr<IoConfiguration> s_io;
  static std::vector<uint8_t> s_data;
  static std::vector<uint8_t> s_mqtt;
};

std::unique_ptr<TargetModel> Listings::s_model;
std::unique_ptr<IoConfiguration> Listings::s_io;
std::vector<uint8_t> Listings::s_data;
std::vector<uint8_t> Listings::s_mqtt;

TEST_F(Listings, EverySecretIsInTheDataAndListedAsTheMaskAlone) {
  // Built from iterators, so zero bytes in the data do not end the strings early.
  const std::string data(s_data.begin(), s_data.end()), mqtt(s_mqtt.begin(), s_mqtt.end());
  for (const auto& secret : kSecrets) {
    SCOPED_TRACE(secret.name);
    EXPECT_TRUE(Contains(data, secret.text) || Contains(mqtt, secret.text));
  }
  // The two listings are joined because a secret or a field may belong to either block.
  const std::string listing = DescribeDownloadData(s_data, Readers()) +
                              DescribeMqttData(s_mqtt.data(), s_mqtt.size(), Readers());
  EXPECT_EQ(ShownSecret(listing), "");
  // Undamaged data must be read in full; a block listed by its framing only would hide its secrets
  // without testing the mask.
  EXPECT_FALSE(Contains(listing, "does not read")) << listing;
  // Fields that are not secret are expected in clear next to the masked ones, so a listing that
  // masked or dropped everything would fail too.
  for (const char* field :
       {"      SIM PIN: ****\n", "      init script: \"AT+CREG=1\"\n",
        "      access point user: ****\n", "      access point password: ****\n",
        "      forward character: \"~\"\n", "      SMTP user: ****\n",
        "      SMTP password: ****\n", "      SMTP server: \"smtp.example.com\"\n",
        "      user name: \"telvane\"\n", "      password: ****\n",
        "      will: QoS 0, topic \"plant/will\", message \"offline\"\n",
        "      client key: ****, path \"client.key\"\n", "      key password: ****\n"}) {
    EXPECT_TRUE(Contains(listing, field)) << field;
  }
  // No length either.
  EXPECT_FALSE(Contains(listing, "**** (")) << "a secret's length is listed";
}

TEST_F(Listings, NoByteOfTheDataChangedAndNoCutMakesASecretShow) {
  const PluginReaders readers = Readers();
  int failures = 0;
  // Tries single-byte changes first, then cuts. The describe parameter is generic because the two
  // listing functions take their data differently.
  auto check = [&](const char* what, const std::vector<uint8_t>& data, auto&& describe) {
    for (size_t at = 0; at < data.size(); ++at) {
      // Each bit flipped, one up and one down, all bits clear and all set.
      std::vector<uint8_t> values;
      // The shift binds tighter than the XOR, so this flips one bit: 0x41 with bit 1 flipped
      // becomes 0x43.
      for (int bit = 0; bit < 8; ++bit) values.push_back(static_cast<uint8_t>(data[at] ^ 1 << bit));
      // The sums are ints and wrap in the cast: 0xFF + 1 is 256 and becomes 0x00, and 0x00 - 1
      // becomes 0xFF.
      for (const int value : {data[at] + 1, data[at] - 1, 0x00, 0xFF})
        values.push_back(static_cast<uint8_t>(value));
      for (const uint8_t value : values) {
        // A byte that is already 0x00 or 0xFF meets its own value in the list, which would be no
        // damage.
        if (value == data[at]) continue;
        std::vector<uint8_t> damaged = data;
        damaged[at] = value;
        const std::string shown = ShownSecret(describe(damaged));
        if (shown.empty()) continue;
        ADD_FAILURE() << what << ", byte " << at << " set to 0x" << std::hex << int{value}
                      << std::dec << ": the listing shows the " << shown;
        if (++failures == 20) return;
      }
    }
    // Starts with no data at all and stops one byte short of the whole.
    for (size_t length = 0; length < data.size(); ++length) {
      const std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<long>(length));
      const std::string shown = ShownSecret(describe(cut));
      if (shown.empty()) continue;
      ADD_FAILURE() << what << " cut to " << length << " bytes: the listing shows the " << shown;
      if (++failures == 20) return;
    }
  };
  check("download data", s_data,
        [&](const std::vector<uint8_t>& d) { return DescribeDownloadData(d, readers); });
  check("MQTT data", s_mqtt, [&](const std::vector<uint8_t>& d) {
    return DescribeMqttData(d.data(), d.size(), readers);
  });
}

TEST_F(Listings, DamagedDataIsListedAsThePluginReadsIt) {
  // Writes four bytes, lowest first: 0x1000 becomes 00 10 00 00. The caller must leave room for
  // all four.
  auto put = [](std::vector<uint8_t>& d, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  // The first block opens with its size, low byte first, which is also where the e-mail block
  // starts: 08 00 would give 8. Only two bytes are read, so the size must stay below 65536. The
  // Push Data block is the last 156 bytes.
  const size_t email = s_data[0] | s_data[1] << 8, push = s_data.size() - 156;
  const std::string pin = secret_project::kSimPin;
  const size_t pinAt = std::string(s_data.begin(), s_data.end()).find(pin);
  // The last case computes with this offset, so a missing PIN has to stop the test here.
  ASSERT_NE(pinAt, std::string::npos);
  const std::string framingOnly =
      "    (the plug-in does not read this block; listed by its framing only)\n";
  // The damage is applied to a copy of the data; afterwards each text in listed must appear in the
  // listing and none in notListed may.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::vector<std::string> listed, notListed;
  };
  // Offsets in the expected texts are computed from the data, so they follow the project when its
  // blocks change size. Cutting 10 bytes leaves 146 of the last block's 156. The tag case changes
  // the fourth letter of LAME, at offset 7 of its block, and gives LAMF; the listing must stop
  // there without printing it.
  const Case cases[] = {
      {"receive messages beyond the pool",
       [&](std::vector<uint8_t>& d) { put(d, 20, 0x1000); },
       {"  block 1 at 0: \"1VMS\", " + std::to_string(email) + " bytes\n" + framingOnly +
            "  block 2 at " + std::to_string(email) + ": \"LAME\"",
        "      SMTP server: \"smtp.example.com\"\n", "    pool, 0 bytes at 156\n"},
       {"centre number", "modem section"}},
      {"more than five Push Data groups",
       [&](std::vector<uint8_t>& d) { d[push + 92] = 6; },
       {"  block 3 at " + std::to_string(push) + ": \"PUSH\", 156 bytes\n" + framingOnly},
       {"fixed part"}},
      {"the Push Data block cut short",
       [&](std::vector<uint8_t>& d) { d.resize(d.size() - 10); },
       {"(the data ends 146 bytes into this block, 10 short; listing ends)\n"},
       {"fixed part"}},
      {"a tag of another kind",
       [&](std::vector<uint8_t>& d) { d[email + 7] = 'F'; },
       {"  block 2 at " + std::to_string(email) + ": no tag this host knows; listing ends\n"},
       {"LAMF", "block 3", "contacts (S1)"}},
      // The plug-in takes the receive messages from where the directory ends; the listing,
      // going by the header's sum, reads a record from the SIM PIN's bytes.
      {"the header's sum up to the receive messages pointing at the SIM PIN",
       [&](std::vector<uint8_t>& d) { put(d, 16, static_cast<uint32_t>(pinAt - 48)); },
       {"      A + B: " + std::to_string(pinAt - 48) + " (does not match the sizes)\n",
        "    receive messages (C)\n      message 1: ****\n", "      SIM PIN: ****\n"},
       {std::to_string(s_data[pinAt] | s_data[pinAt + 1] << 8 | s_data[pinAt + 2] << 16 |
                       static_cast<uint32_t>(s_data[pinAt + 3]) << 24)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps the damage from adding up.
    std::vector<uint8_t> damaged = s_data;
    c.damage(damaged);
    const std::string listing = DescribeDownloadData(damaged, Readers());
    for (const std::string& part : c.listed) EXPECT_TRUE(Contains(listing, part)) << part;
    // Only where a part is listed goes into a failure message: one is a secret's bytes.
    for (size_t i = 0; i < c.notListed.size(); ++i)
      EXPECT_FALSE(Contains(listing, c.notListed[i])) << "part " << i << " is listed";
    EXPECT_EQ(ShownSecret(listing), "");
  }

  // The MQTT block with its pool where the tables do not end.
  std::vector<uint8_t> mqtt = s_mqtt;
  put(mqtt, 32, 41);
  // The whole text is compared, so not even a part of the block's contents may follow the size.
  EXPECT_EQ(DescribeMqttData(mqtt.data(), mqtt.size(), Readers()),
            "MQTT download data: " + std::to_string(mqtt.size()) +
                " bytes\n  MQTT block: the plug-in does not read it; listed by its size only\n");
}

}  // namespace
