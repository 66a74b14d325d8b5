#pragma once

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/framework/cstring.h"

// A read-only XML document from outside: a server answer or a file. Parsed without network
// access, DTD loading or entity substitution and within the parser's default limits; entity
// references are left in the tree and read as nothing.
namespace portalxml {

// Larger answers and files are refused unread. It is the parser's own limit on one text, so no
// text of a document within it can pass that limit.
inline constexpr size_t kMaxXmlBytes = XML_MAX_TEXT_LENGTH;

// The bytes as UTF-8 text, read in the encoding that their byte-order mark or else their XML
// declaration names. Bytes in UTF-8 or naming no encoding come back as they are, without a UTF-8
// byte-order mark. Nothing when the encoding named is unknown, does not read the declaration
// that names it, or the bytes are not valid in it.
std::optional<std::string> DecodeXmlBytes(std::string_view bytes);

class Document {
 public:
  // An ANSI text, as a DOM document parses a string: any encoding declaration is ignored.
  static std::unique_ptr<Document> ParseText(const CString& text);
  // A file's bytes in the encoding they declare (UTF-8 without a declaration). Only a regular
  // file is read; a pipe or a device is refused without waiting for it.
  static std::unique_ptr<Document> LoadFile(const CString& path);
  // UTF-8 bytes again, with the first element of that qualified name read through: where it
  // holds text alone (no element) and that text, its references read once, is itself a document
  // without a DTD, that document's root element takes the text's place. Nothing when the bytes
  // are no XML or no such element is there to read: they then stand as they are.
  static std::optional<std::string> WithTextReadAsXml(const std::string& utf8,
                                                      std::string_view elementName);

  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const xmlNode* Root() const;
  // The first element of that qualified name in document order, or null.
  const xmlNode* FirstElement(std::string_view name) const;

 private:
  explicit Document(xmlDoc* doc) : m_doc(doc) {}
  static std::unique_ptr<Document> Parse(const std::string& bytes, const char* encoding);
  xmlDoc* m_doc;
};

// The node's qualified name ("soap12:Body"), as the DOM's node name gives it.
std::string NodeName(const xmlNode* node);
bool IsElementNamed(const xmlNode* node, std::string_view name);
// An element of that namespace and local name, whatever its prefix.
bool IsElementIn(const xmlNode* node, std::string_view namespaceUri, std::string_view localName);
// The first child element of that namespace and local name, or null.
const xmlNode* ChildElementIn(const xmlNode* parent, std::string_view namespaceUri,
                              std::string_view localName);
// The text of the node and every node below it, joined, in ANSI.
CString NodeText(const xmlNode* node);
// The attribute at that position in document order (namespace declarations not counted).
const xmlAttr* AttributeAt(const xmlNode* node, int position);
CString AttributeText(const xmlAttr* attribute);

}  // namespace portalxml
