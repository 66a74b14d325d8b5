/*
 * Posts two SOAP operations to a server and turns the answers into texts, list items or an id. An
 * envelope template with "@@name@@" markers is filled by `FillSoapTemplate`, and `PostSoapRequest`
 * checks the address and service name, sends the body as UTF-8, decodes the answer and hands it
 * back in ANSI. The caller then gives that text to `ParsePortalResponse`, `FillGroupCombo` or
 * `ParseSetRemoteDeviceExtnResult`, which each parse it anew and look for the element named after
 * the operation plus "Result". The transport options are the one piece of changeable state that
 * requests share.
 */
#include "dataserver/portal/portal_client.h"

#include <string.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <optional>
#include <string>

#include "core/compile_messages.h"
#include "dataserver/portal/http_transport.h"
#include "dataserver/portal/sorted_list.h"
#include "dataserver/portal/xml_document.h"
#include "platform/framework/codepage.h"
#include "platform/framework/profile.h"
#include "platform/framework/ui_hooks.h"
#include "platform/symbolstore/symbolstore.h"
#include "platform/ui/modal.h"
#include "resources/string_table.h"

using portalxml::AttributeAt;
using portalxml::AttributeText;
using portalxml::ChildElementIn;
using portalxml::Document;
using portalxml::IsElementIn;
using portalxml::NodeText;

namespace {

constexpr unsigned kInvalidResponse = 61274;
constexpr unsigned kWrongServiceName = 61275;
constexpr unsigned kUnreachable = 61276;
constexpr unsigned kUnknownException = 61278;
constexpr unsigned kNotFoundTitle = 61287;

constexpr const char* kProfileSection = "PortalSrvDetail";
constexpr const char* kBadAddress =
    "The server address must be a dotted IPv4 address: four numbers from 0 to 255 joined by "
    "\".\", other than 0.0.0.0 and 255.255.255.255. Nothing was sent.";
constexpr const char* kBadServiceName =
    "The service name must not hold control characters, blanks, \"?\", \"#\" or \"\\\". Nothing "
    "was sent.";
constexpr const char* kNoDigest =
    "Exception occurred : The password digest could not be made. Nothing was sent.";

// The result of a SOAP 1.2 Fault answer: this and the fault's reason, a failure like the
// server's own "FAIL" results.
constexpr const char* kFaultResult = "FAIL: ";

// Used both to write envelopes and to recognise Fault answers in `FaultReason`, so the two sides
// change together.
constexpr const char* kSoap12Namespace = "http://www.w3.org/2003/05/soap-envelope";
// An envelope starts with the head, the SOAP 1.2 namespace and the body's start tag.
constexpr const char* kEnvelopeHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "\t\t\t\t<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"";
constexpr const char* kEnvelopeBody =
    "\">\n"
    "\t\t\t\t <soap12:Body>\n";
constexpr const char* kEnvelopeTail =
    "\t\t\t\t </soap12:Body>\n"
    "\t\t\t\t</soap12:Envelope>";
constexpr const char* kLine = "\t\t\t\t ";

struct Parameter {
  const char* element;
  const char* placeholder;
};

// Writes the parameters in the order given, one per line inside the operation's element. Names and
// placeholders go in unescaped, so they must be plain XML names and markers; the values are
// escaped later by `FillSoapTemplate`.
std::string EnvelopeTemplate(const char* operation, std::initializer_list<Parameter> parameters) {
  std::string t = std::string(kEnvelopeHead) + kSoap12Namespace + kEnvelopeBody;
  t += std::string(kLine) + "<" + operation + " xmlns=\"" + kPortalServiceNamespace + "\">\n";
  for (const Parameter& p : parameters)
    t += std::string(kLine) + "<" + p.element + ">" + p.placeholder + "</" + p.element + ">\n";
  t += std::string(kLine) + "</" + operation + ">\n";
  t += kEnvelopeTail;
  return t;
}

// Built on the first call and kept for the life of the process. "sOutStationName" stands in it
// twice, and both places receive the same value, because filling replaces every occurrence of a
// marker. The last element, "nUpdateString", takes its value from the differently named marker
// "@@RemoteDeviceXml@@".
const std::string& SetRemoteDeviceExtnTemplate() {
  static const std::string t =
      EnvelopeTemplate("SetRemoteDeviceExtn", {{"sLoginName", "@@sLoginName@@"},
                                               {"sPassword", "@@sPassword@@"},
                                               {"sDBSpaceId", "@@sDBSpaceId@@"},
                                               {"sOutStationName", "@@sOutStationName@@"},
                                               {"sOutStationName", "@@sOutStationName@@"},
                                               {"nSecurityCode", "@@nSecurityCode@@"},
                                               {"nUpdateString", "@@RemoteDeviceXml@@"}});
  return t;
}

const std::string& GetRemoteDeviceTemplate() {
  static const std::string t = EnvelopeTemplate(
      "GetRemoteDevice",
      {{"sOutStationName", "@@sOutStationName@@"}, {"nSecurityCode", "@@nSecurityCode@@"}});
  return t;
}

// One set of options for the whole process, made on first use. The reference is to the live
// object, so an assignment through it changes what later requests use.
PortalTransportOptions& Options() {
  static PortalTransportOptions options;
  return options;
}

// The box carries the string-table number of its text where it has one.
void ShowError(const CString& text, unsigned stringId = 0) {
  ShowMessageBox(MessageBoxRequest{text, "Error", MB_OK, 0, stringId, nullptr});
}

// The text with its first "%s" replaced: outside text never passes through printf.
CString ReplaceFirst(const CString& text, const char* marker, const CString& value) {
  int at = text.Find(marker);
  // A string resource without the marker comes back unchanged, and the value is then simply not
  // shown.
  if (at < 0) return text;
  return text.Left(at) + value + text.Mid(at + static_cast<int>(std::string_view(marker).size()));
}

// The service name as a URL path: characters outside ASCII as percent-escaped UTF-8.
std::string UrlPath(const CString& serviceName) {
  std::string out;
  // The conversion comes first, so one ANSI character can give several escapes: an e with an acute
  // accent becomes "%C3%A9".
  for (char c : AnsiToUtf8(serviceName.view())) {
    auto byte = static_cast<unsigned char>(c);
    // ASCII passes unchanged, "/" and "%" included, so a name may have several path segments or
    // hold escapes already.
    if (byte < 0x80) {
      out += c;
    } else {
      out += FormatC("%%%02X", byte);
    }
  }
  return out;
}

constexpr const char* kStopped =
    "Exception occurred : The request was stopped before the server answered; the server may "
    "still have received it.";
constexpr const char* kWaitCaption = "Remote Data Server";

// The exchange stepped through the modal driver, which keeps the windows alive meanwhile and
// may let the user stop it.
HttpWait WaitThroughTheDriver(const CString& serverAddress) {
  // The address is captured by value, since the returned function is called after this one has
  // ended.
  return [serverAddress](const HttpStep& step) {
    WaitFor(WaitRequest{kWaitCaption,
                        "Waiting for the answer of the server " + serverAddress + " ...", step});
  };
}

int32_t ToInt32(long value) {
  // Where `long` has 64 bits, a plain cast could wrap a large number into a valid-looking id; here
  // 3000000000 becomes 2147483647 instead.
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

int32_t AttributeNumber(const xmlAttr* attribute) {
  return ToInt32(StringToLong(AttributeText(attribute)));
}

// Holds for an empty list too, so a group without children passes. Looking at index 1 is enough,
// as a second attribute implies a first.
bool EachCarriesTwoAttributes(const xmlNode* first) {
  for (const xmlNode* node = first; node; node = node->next) {
    if (!AttributeAt(node, 1)) return false;
  }
  return true;
}

// The reason of a SOAP 1.2 Fault answer, the text of its Reason's first Text; nothing when the
// answer is no Fault.
std::optional<CString> FaultReason(const Document& doc) {
  const xmlNode* envelope = doc.Root();
  if (!IsElementIn(envelope, kSoap12Namespace, "Envelope")) return std::nullopt;
  const xmlNode* body = ChildElementIn(envelope, kSoap12Namespace, "Body");
  const xmlNode* fault = ChildElementIn(body, kSoap12Namespace, "Fault");
  // From here on the answer counts as a Fault: the optional holds a value even if the reason's
  // text is empty, so the caller still reports a failure.
  if (!fault) return std::nullopt;
  const xmlNode* reason = ChildElementIn(fault, kSoap12Namespace, "Reason");
  return NodeText(ChildElementIn(reason, kSoap12Namespace, "Text"));
}

// The first child of the operation's result element: the container of the groups.
const xmlNode* GroupContainer(const Document& doc, const CString& operation) {
  // Null when the result element is missing or has no child; both callers take that as no groups.
  const xmlNode* result = doc.FirstElement((operation + "Result").view());
  return result ? result->children : nullptr;
}

}  // namespace

PortalTransportOptions GetPortalTransportOptions() {
  return Options();
}

PortalTransportOptions SetPortalTransportOptions(const PortalTransportOptions& options) {
  // Copied before the overwrite, so that a caller can pass the returned options back in to restore
  // them.
  PortalTransportOptions previous = Options();
  Options() = options;
  return previous;
}

CString GetPortalRealm() {
  CString realm = GetProfileString(kProfileSection, kPortalRealmKey, kDefaultPortalRealm);
  std::string_view text = realm.view();
  // The letters are compared as ASCII ranges, which keeps the locale out of it: "ABCDE" passes,
  // while "ABCD1" and "ABCDEF" give the default. An accepted realm therefore never brings a ":" of
  // its own into the digest's text.
  bool letters = text.size() == 5 && std::all_of(text.begin(), text.end(), [](char c) {
                   return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                 });
  return letters ? realm : CString(kDefaultPortalRealm);
}

CString PortalPasswordDigest(const CString& loginName, const CString& password) {
  CString realm = GetPortalRealm();
  // Built in one buffer, so that no copy of the password is left behind unwiped.
  std::string joined;
  // The 2 is for the two colons: a login of 2 bytes, a realm of 5 and a password of 3 need 12.
  // With less reserved, an append could move the text and free the old buffer with the password
  // still in it.
  joined.reserve(
      static_cast<size_t>(loginName.GetLength() + realm.GetLength() + password.GetLength()) + 2);
  joined.append(loginName.view()).append(":").append(realm.view()).append(":");
  joined.append(password.view());
  std::u16string wide = AnsiToUtf16(joined);
  CString digest = WideToAnsi(GetMD5EncryptedString(wide));
  // The joined text holds the password: wiped before its memory is given back.
  explicit_bzero(joined.data(), joined.size());
  // The size is in bytes, two for each UTF-16 unit; the bare `size()` would wipe only half of the
  // text.
  explicit_bzero(wide.data(), wide.size() * sizeof(char16_t));
  return digest;
}

// Walks the template once and copies it, except where a marker starts. With "@@x@@" standing for
// "7", the template "a@@x@@b" gives "a7b". A marker that `values` doesn't name is copied as it
// stands.
CString FillSoapTemplate(const char* templateText, const std::vector<SoapValue>& values) {
  std::string_view t = templateText ? templateText : "";
  std::string out;
  size_t i = 0;
  while (i < t.size()) {
    const SoapValue* match = nullptr;
    if (t.compare(i, 2, "@@") == 0) {
      // The first entry that matches wins, so a placeholder that begins with another one's whole
      // text has to stand before it in the list.
      for (const SoapValue& v : values) {
        // An empty placeholder would match everywhere and never move on.
        if (v.placeholder && *v.placeholder && t.substr(i).starts_with(v.placeholder)) {
          match = &v;
          break;
        }
      }
    }
    if (!match) {
      out += t[i++];
      continue;
    }
    // Values come in raw: an "&" is escaped even where it already starts an entity, so text
    // escaped beforehand would arrive escaped twice. Quotes can stay, because the markers stand
    // between tags and not inside attributes.
    for (char c : match->value.view()) {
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
    // Skips the marker in the template only. The value went straight to `out`, so an "@@" inside
    // it is never read as a marker.
    i += std::string_view(match->placeholder).size();
  }
  return CString(std::move(out));
}

CString BuildSetRemoteDeviceExtnEnvelope(const CString& outstationName, const CString& securityCode,
                                         const CString& remoteDeviceXml, const CString& loginName,
                                         const CString& passwordDigest, const CString& dbSpaceId) {
  // The device document goes in as character data, so its own markup is escaped and the server
  // receives it as one string parameter. The marker strings must match those of the template
  // exactly, or they stay in the envelope unfilled.
  return FillSoapTemplate(SetRemoteDeviceExtnTemplate().c_str(),
                          {{"@@sLoginName@@", loginName},
                           {"@@sPassword@@", passwordDigest},
                           {"@@sDBSpaceId@@", dbSpaceId},
                           {"@@sOutStationName@@", outstationName},
                           {"@@nSecurityCode@@", securityCode},
                           {"@@RemoteDeviceXml@@", remoteDeviceXml}});
}

CString BuildGetRemoteDeviceEnvelope(const CString& outstationName, const CString& securityCode) {
  return FillSoapTemplate(
      GetRemoteDeviceTemplate().c_str(),
      {{"@@sOutStationName@@", outstationName}, {"@@nSecurityCode@@", securityCode}});
}

bool IsUsableServerAddress(const CString& text) {
  std::string_view t = text.view();
  // Not one host: 0.0.0.0 reaches this machine, 255.255.255.255 is the broadcast address.
  if (t == "0.0.0.0" || t == "255.255.255.255") return false;
  int parts = 0;
  size_t i = 0;
  while (true) {
    size_t begin = i;
    int value = 0;
    // Three digits at most keep the value below 1000, so it can't overflow. A fourth digit is left
    // where a "." or the end is expected, and so refuses the text.
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - begin < 3)
      value = value * 10 + (t[i++] - '0');
    size_t digits = i - begin;
    // A leading zero reads as octal to some parsers: "010" is refused, not guessed.
    if (digits == 0 || value > 255 || (digits > 1 && t[begin] == '0')) return false;
    ++parts;
    if (i == t.size()) return parts == 4;
    // After the fourth number only the end of the text is accepted, so "1.2.3.4.5" fails here.
    if (t[i] != '.' || parts == 4) return false;
    ++i;
  }
}

// "?" and "#" would end the path part of the URL, and a line break could end the request line
// early. An empty name passes.
bool IsUsableServiceName(const CString& text) {
  for (char c : text.view()) {
    // Without the cast, bytes from 0x80 up would be negative where `char` is signed, and every
    // non-ASCII name would be refused as control characters.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == ' ' || c == '?' || c == '#' || c == '\\') return false;
  }
  return true;
}

CString PostSoapRequest(const CString& serverAddress, const CString& serviceName,
                        const CString& envelope, const CString& operation, bool* answered) {
  // Set before anything can fail, so each refusal, transport failure or exception leaves it false.
  if (answered) *answered = false;
  try {
    if (!IsUsableServerAddress(serverAddress)) {
      ShowError(kBadAddress);
      return {};
    }
    if (!IsUsableServiceName(serviceName)) {
      ShowError(kBadServiceName);
      return {};
    }
    // The values are copied into the request before the wait starts, so options changed while the
    // windows are alive apply from the next request on.
    const PortalTransportOptions& options = Options();
    HttpPostRequest request;
    request.address = serverAddress.str();
    request.port = options.port;
    request.path = UrlPath(serviceName);
    request.body = AnsiToUtf8(envelope.view());
    // A zero or negative option becomes 1 ms, so no request goes out with a time-out of zero.
    request.connectTimeoutMs = std::max(options.connectTimeoutMs, 1L);
    request.totalTimeoutMs = std::max(options.totalTimeoutMs, 1L);
    // Nothing longer could be read.
    request.maxAnswerBytes = portalxml::kMaxXmlBytes;
    HttpPostResult result = HttpPostSoap(request, WaitThroughTheDriver(serverAddress));
    std::optional<std::string> utf8;
    if (result.status == HttpPostResult::kAnswered) {
      // An answer that cannot be read in the encoding it declares is no XML either.
      utf8 = portalxml::DecodeXmlBytes(result.body);
      // The server did answer, so `answered` becomes true and no box is shown, although the
      // returned text is empty.
      if (!utf8) {
        if (answered) *answered = true;
        return {};
      }
      // Without an operation name there is no result element to look for, and the body stays as
      // decoded.
      if (!operation.IsEmpty()) *utf8 = PortalAnswerXml(*utf8, operation);
      // Read as UTF-8, or with its result read through, a body within the bound can grow past
      // it.
      if (utf8->size() > portalxml::kMaxXmlBytes) result.status = HttpPostResult::kAnswerTooBig;
    }
    // Each case returns, and there is no default: a status not listed here falls through to the
    // unknown-exception message after the switch.
    switch (result.status) {
      case HttpPostResult::kAnswered:
        if (answered) *answered = true;
        // The change to ANSI comes last, after the decoding and the reading of the result, which
        // both work on UTF-8.
        return CString(Utf8ToAnsi(*utf8));
      case HttpPostResult::kNoClient:
        ShowError(FormatC("Exception occurred : %d", result.code));
        return {};
      case HttpPostResult::kUnreachable:
        ShowError(ReplaceFirst(LoadResString(kUnreachable), "%s", CString(result.error)),
                  kUnreachable);
        return {};
      case HttpPostResult::kAnswerTooBig:
        ShowError(FormatC("Exception occurred : The server's answer is larger than %zu bytes.",
                          portalxml::kMaxXmlBytes));
        return {};
      case HttpPostResult::kStopped:
        ShowError(kStopped);
        return {};
    }
    ShowError(LoadResString(kUnknownException));
  } catch (const std::exception& e) {
    // Standard exceptions, such as a failed allocation, end as a message and an empty text instead
    // of reaching the dialog code.
    ShowError(CString("Exception occurred : ") + e.what());
  } catch (...) {
    ShowError(LoadResString(kUnknownException));
  }
  return {};
}

CString SoapSetRemoteDeviceExtn(const CString& serverAddress, const CString& serviceName,
                                const CString& outstationName, const CString& securityCode,
                                const CString& remoteDeviceXml, const CString& loginName,
                                const CString& password, const CString& dbSpaceId, bool* answered) {
  if (answered) *answered = false;
  // Made before the address is checked, so a failed digest is reported first. The envelope
  // receives only the digest, never the password itself.
  CString digest = PortalPasswordDigest(loginName, password);
  if (digest.IsEmpty()) {
    ShowError(kNoDigest);
    return {};
  }
  return PostSoapRequest(
      serverAddress, serviceName,
      BuildSetRemoteDeviceExtnEnvelope(outstationName, securityCode, remoteDeviceXml, loginName,
                                       digest, dbSpaceId),
      "SetRemoteDeviceExtn", answered);
}

CString SoapGetRemoteDevice(const CString& serverAddress, const CString& serviceName,
                            const CString& outstationName, const CString& securityCode) {
  // No account goes with this request, and `answered` isn't passed on, so an empty text is the
  // caller's only sign of a failure.
  return PostSoapRequest(serverAddress, serviceName,
                         BuildGetRemoteDeviceEnvelope(outstationName, securityCode),
                         "GetRemoteDevice");
}

std::string PortalAnswerXml(const std::string& utf8, const CString& operation) {
  // For "GetRemoteDevice" the element looked for is "GetRemoteDeviceResult". No value back means
  // there was nothing to replace, and the answer is returned as it came.
  std::optional<std::string> read =
      Document::WithTextReadAsXml(utf8, (operation + "Result").view());
  if (read) return std::move(*read);
  return utf8;
}

CString ParsePortalResponse(const CString& answer, const CString& operation) {
  std::unique_ptr<Document> doc = Document::ParseText(answer);
  if (!doc) return LoadResString(kInvalidResponse);
  // The result element is tried first, so an answer that holds one is never taken for a Fault or a
  // web page.
  if (const xmlNode* result = doc->FirstElement((operation + "Result").view()))
    return NodeText(result);
  if (std::optional<CString> reason = FaultReason(*doc)) return kFaultResult + *reason;
  if (const xmlNode* title = doc->FirstElement("title")) {
    CString text = NodeText(title);
    // The title is compared with a string-table text, so only a page with exactly that title gives
    // the wrong-service-name message; other pages give an empty text.
    if (text == LoadResString(kNotFoundTitle))
      return ReplaceFirst(LoadResString(kWrongServiceName), "%s", text);
  }
  return {};
}

// Attributes are read by position, not by name: the first is the id, the second the name. A group
// with the attributes 7 and "North" becomes the item "North" with the data 7.
void FillGroupCombo(const CString& answer, const CString& operation, CSortedListModel& list) {
  std::unique_ptr<Document> doc = Document::ParseText(answer);
  if (!doc) return;
  const xmlNode* container = GroupContainer(*doc, operation);
  if (!container) return;
  // Sorted into the list at once: one by one, every insertion would move the items after it.
  std::vector<CSortedListModel::Item> groups;
  for (const xmlNode* group = container->children; group; group = group->next) {
    // Groups and their database spaces carry an id and a name; anything else ends the list.
    if (!AttributeAt(group, 1)) break;
    groups.push_back(
        {AttributeText(AttributeAt(group, 1)), AttributeNumber(AttributeAt(group, 0))});
    // The group itself is already in `groups` at this point, so a malformed child ends the list
    // after its group, not before it.
    if (!EachCarriesTwoAttributes(group->children)) break;
  }
  // Reached after an early end as well, so the groups gathered up to then are still shown.
  list.AddItems(std::move(groups));
}

int32_t ParseSetRemoteDeviceExtnResult(const CString& answer, int32_t groupId) {
  std::unique_ptr<Document> doc = Document::ParseText(answer);
  if (!doc) return -1;
  const xmlNode* container = GroupContainer(*doc, "SetRemoteDeviceExtn");
  if (!container) return -1;
  for (const xmlNode* group = container->children; group; group = group->next) {
    const xmlAttr* id = AttributeAt(group, 0);
    // A node without attributes ends the search, even if the wanted group would follow it.
    if (!id) return -1;
    if (AttributeNumber(id) != groupId) continue;
    // Only the first child of the matching group is looked at, and the search ends here either
    // way: a second group with the same id is never reached.
    const xmlAttr* space = AttributeAt(group->children, 0);
    return space ? AttributeNumber(space) : -1;
  }
  return -1;
}
