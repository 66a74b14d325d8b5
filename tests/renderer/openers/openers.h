#pragma once

// The openers of the renderer's dialog test (tests/renderer/dialogs_test.cpp): for a dialog class,
// a function that sets its dialog up from a non-empty configuration, as a user meets it, and runs
// it, so that the dialog's screenshot shows what its code sets up. Each folder of the dialogs
// keeps its openers in a file of its own beside this one and registers them into the one table
// that the test walks; a dialog without an opener is shown on its bare template.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/host_refs.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

class CDataServerConfig;
struct BrokerRecord;

namespace rendered {

using Opener = std::function<void()>;

// Every folder's openers, by dialog id.
const std::map<unsigned, Opener>& DialogOpeners();

// Adds a folder's openers to the table as the test program starts; a second opener for one
// dialog ends the program.
class OpenerTable {
 public:
  explicit OpenerTable(std::map<unsigned, Opener> openers);
};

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

// The pages of the data-server sheet, each shown in its sheet in the modes that show it.
struct SheetPage {
  unsigned id;
  const char* title;
  std::vector<int32_t> modes;
};
const std::vector<SheetPage>& DataServerSheetPages();

// A broker with everything set, as the broker dialogs show it.
BrokerRecord ShownBroker(const char* name, const char* address, uint8_t mode);

// A configuration with something on every page: Push Data and MQTT settings.
void FillDataServerConfig(CDataServerConfig& c, int32_t mode);

}  // namespace rendered
