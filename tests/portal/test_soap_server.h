#pragma once

#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dataserver/portal/portal_client.h"

// A remote data server of the tests' own: on 127.0.0.1 at a port the system picks, one request
// of at most 1 MiB at a time, short socket time-outs, and a life of at most 30 seconds even when
// nobody stops it. It reads each envelope with libxml2 and gives the answer chosen by the test.
class TestSoapServer {
 public:
  // kPadded: an "OK" result padded to the size SetPaddedSize gives; kLatin1: an "OK" result in
  // ISO-8859-1, padded so too; kFault: a SOAP 1.2 Fault with the status 500; kText: the text
  // SetText gives as the result.
  enum class Reply {
    kOk,
    kFail,
    kGroupList,
    kRemoteDevice,
    kNotFoundPage,
    kNotXml,
    kStall,
    kPadded,
    kLatin1,
    kFault,
    kText,
  };

  // One recorded request. The first five texts are filled whatever was sent; when parsed is false,
  // the operation, its namespace and the parameters stay empty.
  struct Received {
    std::string target, contentType, host, contentLength, body;  // target: the raw request path
    bool parsed = false;  // a SOAP 1.2 envelope with a body holding one operation
    std::string operation, operationNamespace;
    std::vector<std::pair<std::string, std::string>> parameters;  // element, text
  };

  // The order matters: limits and route are set before the port is bound, and the port is bound
  // before the server thread starts, so m_port has its final value before another thread can run.
  TestSoapServer() {
    m_server.set_payload_max_length(1024 * 1024);
    m_server.set_read_timeout(1, 0);
    m_server.set_write_timeout(1, 0);
    m_server.set_keep_alive_max_count(1);
    // The pattern takes each path that starts with a slash, so a request to a wrong path is
    // recorded too and the test can check its target.
    m_server.Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      Handle(request, response);
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    // Without a port no thread is started and running() stays false; the destructor copes because
    // it joins only joinable threads.
    if (m_port <= 0) return;
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Normally the constructor returns once the server is listening. After two seconds it returns
    // anyway, which is why a test has to look at running().
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait ends after 30 seconds or as soon as the destructor sets m_stopping; the predicate
    // keeps a spurious wake-up from stopping the server early. The lock is given back first, so
    // Stop runs without the mutex that Handle needs.
    m_watchdog = std::thread([this] {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_stopping; });
      lock.unlock();
      Stop();
    });
  }

  // Wakes the waiting threads, stops the server and joins both threads before the members they use
  // are destroyed. Stop must come before the join of m_thread, whose listen call returns only once
  // the server is stopped.
  ~TestSoapServer() {
    {
      // The flag changes under the mutex, so a thread between testing it and going to sleep cannot
      // miss the notification.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    // Both the watchdog and a stalled Handle may be waiting on this condition, so one notification
    // would not be enough.
    m_wake.notify_all();
    if (m_watchdog.joinable()) m_watchdog.join();
    Stop();
    if (m_thread.joinable()) m_thread.join();
  }

  // The threads and the route hold this object's address, so it can be neither copied nor moved.
  TestSoapServer(const TestSoapServer&) = delete;
  TestSoapServer& operator=(const TestSoapServer&) = delete;

  uint16_t port() const { return static_cast<uint16_t>(m_port); }
  bool running() const { return m_port > 0 && m_server.is_running(); }
  void SetReply(Reply reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reply = reply;
  }
  // The RemoteDevice that kRemoteDevice answers with instead of kDevice.
  void SetDevice(const std::string& device) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_device = device;
  }
  // The groups that kGroupList answers with instead of kGroups.
  void SetGroups(const std::string& groups) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groups = groups;
  }
  void SetText(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text = text;
  }
  void SetPaddedSize(size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paddedSize = size;
  }
  std::vector<Received> received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
  }

  // The text as XML character data, as a server returns a string result.
  static std::string Escape(const std::string& text) {
    // Each input character is looked at once, so the ampersand of an entity just written is not
    // escaped again: "<&" gives "&lt;&amp;". Quotes need no escape in character data.
    std::string out;
    for (char c : text) {
      if (c == '&') {
        out += "&amp;";
      } else if (c == '<') {
        out += "&lt;";
      } else if (c == '>') {
        out += "&gt;";
      } else {
        out += c;
      }
    }
    return out;
  }

  // Puts resultXml in as it is, so the caller escapes it where needed. The operation "Add" gives
  // an AddResponse holding an AddResult; an empty operation, from a request that was not parsed,
  // gives Response and Result.
  static std::string Answer(const std::string& operation, const std::string& resultXml) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" +
           operation + "Response xmlns=\"" + kPortalServiceNamespace + "\"><" + operation +
           "Result>" + resultXml + "</" + operation + "Result></" + operation +
           "Response></soap:Body></soap:Envelope>";
  }

  // Neither the ids nor the names are in order, one name holds an ampersand, and the last group
  // has no Space. Handle escapes this text once more, so "&amp;" travels as "&amp;amp;" and has to
  // be decoded twice.
  static constexpr const char* kGroups =
      "<Groups><Group id=\"7\" name=\"Plant B\"><Space id=\"70\" name=\"B main\"/></Group>"
      "<Group id=\"3\" name=\"alpha &amp; omega\"><Space id=\"30\" name=\"A one\"/>"
      "<Space id=\"31\" name=\"A two\"/></Group><Group id=\"12\" name=\"Zeta\"/></Groups>";
  // The historic part has an empty ForceDataPush and no DataBlock, and R5 has an empty
  // description, so the client meets missing and empty values too.
  static constexpr const char* kDevice =
      "<RemoteDevice><Name>Nord</Name><IntegrityCheck>00:E0:01:02:03:04</IntegrityCheck>"
      "<InstantaneousData><UpdateRate>00:00:10</UpdateRate><BufferOnFail>TRUE</BufferOnFail>"
      "<ForceDataPush>%M2</ForceDataPush><DataBlock><Registers>%R4</Registers>"
      "<DataType>INT</DataType><BlockSize>2</BlockSize><RegDesc R4=\"a\" R5=\"\" /></DataBlock>"
      "</InstantaneousData><HistoricData><UpdateRate>01:00:00</UpdateRate>"
      "<BufferOnFail>FALSE</BufferOnFail><ForceDataPush></ForceDataPush></HistoricData>"
      "</RemoteDevice>";
  // A complete envelope that is sent without Answer or Escape, so the arrow in its text is already
  // written as an entity.
  static constexpr const char* kFaultAnswer =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
      "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><soap:Fault><soap:Code>"
      "<soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"en\">"
      "Server was unable to process request. ---&gt; Login refused.</soap:Text></soap:Reason>"
      "<soap:Detail /></soap:Fault></soap:Body></soap:Envelope>";
  // Well-formed markup that is not a SOAP envelope, so a client cannot tell it from an answer by
  // parsing alone.
  static constexpr const char* kNotFoundPage =
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n<html "
      "xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n<title>404 - File or directory not "
      "found.</title>\r\n</head>\r\n<body><h2>404 - File or directory not found.</h2></body>\r\n"
      "</html>\r\n";

 private:
  // The watchdog and the destructor may both get here; call_once lets one of them stop the server
  // and makes the other wait until that is done.
  void Stop() {
    std::call_once(m_stopped, [this] { m_server.stop(); });
  }

  // Joins the text of the node and its descendants with entities resolved. libxml2 allocates the
  // result, so it is copied and then released with xmlFree.
  static std::string Text(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
  }

  // Compares the namespace by its address, not its prefix, so a client may choose its own
  // prefixes. A null node gives false, which lets ReadEnvelope pass on what FirstElementChild
  // returned.
  static bool Is(const xmlNode* node, const char* name, const char* ns) {
    return node && node->type == XML_ELEMENT_NODE &&
           std::string(reinterpret_cast<const char*>(node->name)) == name && node->ns &&
           std::string(reinterpret_cast<const char*>(node->ns->href)) == ns;
  }

  // Skips white space and comments between elements. Null gives null, so the calls for body and
  // operation can follow each other without checks.
  static const xmlNode* FirstElementChild(const xmlNode* node) {
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
  }

  static void ReadEnvelope(Received& r) {
    static const char* kSoap = "http://www.w3.org/2003/05/soap-envelope";
    // The parser may not fetch from the network and prints no messages for bad input. The size
    // fits an int because the server limits the payload to 1 MiB.
    xmlDoc* doc = xmlReadMemory(r.body.data(), static_cast<int>(r.body.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return;
    const xmlNode* envelope = xmlDocGetRootElement(doc);
    // The Body has to be the first element of the Envelope; with a Header before it the request
    // counts as not parsed.
    const xmlNode* body = FirstElementChild(envelope);
    const xmlNode* operation = FirstElementChild(body);
    // The operation is the first element in the Body, so only the siblings after it can make it
    // one of several.
    bool single = true;
    for (const xmlNode* n = operation ? operation->next : nullptr; n; n = n->next)
      single = single && n->type != XML_ELEMENT_NODE;
    if (Is(envelope, "Envelope", kSoap) && Is(body, "Body", kSoap) && operation && operation->ns &&
        single) {
      r.parsed = true;
      r.operation = reinterpret_cast<const char*>(operation->name);
      r.operationNamespace = reinterpret_cast<const char*>(operation->ns->href);
      // Parameters keep their document order and their duplicates, so a test can check both.
      for (const xmlNode* p = operation->children; p; p = p->next) {
        if (p->type == XML_ELEMENT_NODE)
          r.parameters.emplace_back(reinterpret_cast<const char*>(p->name), Text(p));
      }
    }
    // The strings in r are copies, so they outlive the tree.
    xmlFreeDoc(doc);
  }

  // The answer with the result, padded with `fill` to `size` bytes when it is shorter.
  static std::string Padded(const std::string& operation, const std::string& result, size_t size,
                            char fill) {
    // With a bare answer of 400 bytes, a size of 1000 adds 700 - 100 = 600 fill bytes. A size of
    // 100 adds none, since max keeps the unsigned difference from going below zero.
    const size_t bare = Answer(operation, result).size();
    return Answer(operation, result + std::string(std::max(size, bare) - bare, fill));
  }

  void Handle(const httplib::Request& request, httplib::Response& response) {
    Received r;
    r.target = request.target;
    r.contentType = request.get_header_value("Content-Type");
    r.host = request.get_header_value("Host");
    r.contentLength = request.get_header_value("Content-Length");
    r.body = request.body;
    ReadEnvelope(r);
    Reply reply;
    size_t paddedSize;
    std::string device, groups, text;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_received.push_back(r);
      reply = m_reply;
      paddedSize = m_paddedSize;
      device = m_device;
      groups = m_groups;
      text = m_text;
    }
    const char* soap = "application/soap+xml; charset=utf-8";
    switch (reply) {
      case Reply::kOk:
        response.set_content(Answer(r.operation, "OK: device stored"), soap);
        break;
      case Reply::kFail:
        response.set_content(Answer(r.operation, "FAIL: login refused"), soap);
        break;
      case Reply::kGroupList:
        response.set_content(Answer(r.operation, Escape(groups.empty() ? kGroups : groups)), soap);
        break;
      case Reply::kRemoteDevice:
        response.set_content(Answer(r.operation, Escape(device.empty() ? kDevice : device)), soap);
        break;
      case Reply::kNotFoundPage:
        response.status = 404;
        response.set_content(kNotFoundPage, "text/html");
        break;
      case Reply::kNotXml:
        response.status = 503;
        response.set_content("Service unavailable <<< try later", "text/plain");
        break;
      case Reply::kLatin1: {
        std::string answer = Padded(r.operation, "OK: \xE9t\xE9 stored", paddedSize, '\xE9');
        answer.replace(answer.find("utf-8"), 5, "ISO-8859-1");
        response.set_content(answer, "application/soap+xml; charset=ISO-8859-1");
        break;
      }
      case Reply::kFault:
        response.status = 500;
        response.set_content(kFaultAnswer, soap);
        break;
      case Reply::kText:
        response.set_content(Answer(r.operation, Escape(text)), soap);
        break;
      case Reply::kPadded:
        response.set_content(Padded(r.operation, "OK: ", paddedSize, 'x'), soap);
        break;
      case Reply::kStall: {
        // Long enough for the client to give up, short enough for the server to stop soon.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::seconds(2), [this] { return m_stopping; });
        response.set_content(Answer(r.operation, "OK: too late"), soap);
        break;
      }
    }
  }

  httplib::Server m_server;
  int m_port = -1;
  std::thread m_thread, m_watchdog;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::once_flag m_stopped;
  Reply m_reply = Reply::kOk;
  size_t m_paddedSize = 0;
  std::string m_device, m_groups, m_text;
  std::vector<Received> m_received;
};
