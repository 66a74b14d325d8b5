#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/cstring.h"

class CSortedListModel;

// The remote data server's web service (SOAP 1.2 over HTTP POST): the two operations the device
// calls, the password digest, and the readers of the answers. Every call returns once the answer
// is back, a time-out ends it or the user stops it.

// How the client reaches the server. The URL names no port, so the server listens on 80; tests
// reach one on loopback through another port.
struct PortalTransportOptions {
  uint16_t port = 80;
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 60000;
};
PortalTransportOptions GetPortalTransportOptions();
// Returns the options that were in force.
PortalTransportOptions SetPortalTransportOptions(const PortalTransportOptions& options);

// The XML namespace of the service's operations.
inline constexpr const char* kPortalServiceNamespace = "http://telvane.invalid/RemoteDataService/";
// The realm the digest mixes in: profile section "PortalSrvDetail", key "Realm", five ASCII
// letters; anything else there gives this default, which the server is set up with.
inline constexpr const char* kPortalRealmKey = "Realm";
inline constexpr const char* kDefaultPortalRealm = "TVRDS";
CString GetPortalRealm();

// The value that stands for the password: MD5 of "login:realm:password" in lower-case hex.
// Empty when no digest can be made.
CString PortalPasswordDigest(const CString& loginName, const CString& password);

// Fills an envelope template in one pass: each "@@name@@" placeholder that `values` names is
// replaced by its value as XML character data; the values are never searched for placeholders.
struct SoapValue {
  const char* placeholder;  // "@@sLoginName@@"
  CString value;
};
CString FillSoapTemplate(const char* templateText, const std::vector<SoapValue>& values);

CString BuildSetRemoteDeviceExtnEnvelope(const CString& outstationName, const CString& securityCode,
                                         const CString& remoteDeviceXml, const CString& loginName,
                                         const CString& passwordDigest, const CString& dbSpaceId);
CString BuildGetRemoteDeviceEnvelope(const CString& outstationName, const CString& securityCode);

// Posts the envelope to http://<server address>/<service name> and returns the answer body, read
// in the encoding its byte-order mark or XML declaration names (UTF-8 otherwise), in ANSI; where
// the operation's result element holds a document as its escaped text, that document stands in
// its place (`PortalAnswerXml`). A body that cannot be read so gives an empty text. Any failure
// is shown in a message box captioned "Error" and gives an empty text. A server address that is
// not a dotted IPv4 address of one host, or a service name holding control characters, blanks,
// "?", "#" or "\", is refused unsent. While the call waits for the server, the modal driver
// keeps the windows alive and may let the user stop it, a failure like any other. `answered`,
// when given, says whether the text is the server's answer: false when the call failed and its
// box has said why.
CString PostSoapRequest(const CString& serverAddress, const CString& serviceName,
                        const CString& envelope, const CString& operation = CString(),
                        bool* answered = nullptr);

CString SoapSetRemoteDeviceExtn(const CString& serverAddress, const CString& serviceName,
                                const CString& outstationName, const CString& securityCode,
                                const CString& remoteDeviceXml, const CString& loginName,
                                const CString& password, const CString& dbSpaceId,
                                bool* answered = nullptr);
CString SoapGetRemoteDevice(const CString& serverAddress, const CString& serviceName,
                            const CString& outstationName, const CString& securityCode);

// An answer body (UTF-8) as the readers take it. A server sends a document as the escaped text
// of the operation's result element: that text, its references read once, is parsed, and where
// it is a document without a DTD its root element takes the text's place. A result element
// that holds elements already, and any answer that is no XML, stays as it came.
std::string PortalAnswerXml(const std::string& utf8, const CString& operation);

// The text of the operation's result element; "FAIL:Invalid server response." for an answer that
// is no XML; "FAIL: " and the reason for a SOAP 1.2 Fault; the wrong-service-name text for the
// web server's "404" page; else empty.
CString ParsePortalResponse(const CString& answer, const CString& operation);
// One item per group the answer lists: the group name, with the group id as its data.
void FillGroupCombo(const CString& answer, const CString& operation, CSortedListModel& list);
// The first database space of the group with that id; -1 when there is none.
int32_t ParseSetRemoteDeviceExtnResult(const CString& answer, int32_t groupId);

// Checks of the two values that go into the URL and the "Host" header. A server address is four
// decimal numbers from 0 to 255 joined by ".", without leading zeros, other than 0.0.0.0 and
// 255.255.255.255.
bool IsUsableServerAddress(const CString& text);
bool IsUsableServiceName(const CString& text);
