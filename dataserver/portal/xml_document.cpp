#include "dataserver/portal/xml_document.h"

#include <errno.h>
#include <iconv.h>
#include <libxml/parser.h>

#include <cstdint>
#include <mutex>
#include <new>

#include "platform/framework/codepage.h"
#include "platform/framework/regular_file.h"

namespace portalxml {

namespace {

// No XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR or XML_PARSE_HUGE: nothing outside the
// bytes is fetched, entities stay references, and the default size and depth limits hold. The
// parser's own messages would only reach standard error.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void AppendText(const xmlNode* node, std::string& out) {
  // Iterative, so that deep documents cannot exhaust the stack; entity references are not
  // followed, so a nest of entities cannot blow the text up.
  const xmlNode* current = node;
  while (current) {
    if (current->type == XML_TEXT_NODE || current->type == XML_CDATA_SECTION_NODE) {
      if (current->content) out += reinterpret_cast<const char*>(current->content);
    }
    if (current->type == XML_ELEMENT_NODE && current->children) {
      current = current->children;
      continue;
    }
    while (current != node && !current->next) current = current->parent;
    if (current == node) break;
    current = current->next;
  }
}

constexpr std::string_view kDeclarationStart = "<?xml";

bool IsXmlBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The value of the encoding pseudo-attribute of the XML declaration that opens the bytes; nothing
// when there is no such declaration or it names no encoding.
std::optional<std::string_view> DeclaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with(kDeclarationStart)) return std::nullopt;
  size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view d = bytes.substr(kDeclarationStart.size(), end - kDeclarationStart.size());
  size_t i = 0;
  while (true) {
    // Blanks, a name, "=" between optional blanks, a value in single or double quotes.
    size_t blanks = i;
    while (i < d.size() && IsXmlBlank(d[i])) ++i;
    if (i == d.size() || i == blanks) return std::nullopt;
    size_t name = i;
    while (i < d.size() && IsAsciiLetter(d[i])) ++i;
    std::string_view attribute = d.substr(name, i - name);
    while (i < d.size() && IsXmlBlank(d[i])) ++i;
    if (i == d.size() || d[i] != '=') return std::nullopt;
    ++i;
    while (i < d.size() && IsXmlBlank(d[i])) ++i;
    if (i == d.size() || (d[i] != '"' && d[i] != '\'')) return std::nullopt;
    size_t close = d.find(d[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    if (attribute == "encoding") return d.substr(i + 1, close - i - 1);
    i = close + 1;
  }
}

// An encoding name as XML writes it: a letter, then letters, digits, ".", "_" and "-".
bool IsEncodingName(std::string_view name) {
  if (name.empty() || name.size() > 64 || !IsAsciiLetter(name[0])) return false;
  for (char c : name) {
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
      return false;
  }
  return true;
}

bool IsUtf8Name(std::string_view name) {
  constexpr std::string_view kUtf8 = "utf-8";
  if (name.size() != kUtf8.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
    if (c != kUtf8[i]) return false;
  }
  return true;
}

std::optional<std::string> ToUtf8(std::string_view bytes, const std::string& encoding) {
  iconv_t converter = iconv_open("UTF-8", encoding.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::unique_ptr<void, int (*)(iconv_t)> closer(converter, &iconv_close);
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    size_t done = iconv(converter, &in, &inLeft, &o, &oLeft);
    out.append(buffer, static_cast<size_t>(o - buffer));
    // Besides a full buffer: a byte sequence that is not valid, or one cut short at the end.
    if (done == static_cast<size_t>(-1) && errno != E2BIG) return std::nullopt;
  }
  // Back to the initial shift state, for the encodings that have one.
  char* o = buffer;
  size_t oLeft = sizeof buffer;
  if (iconv(converter, nullptr, nullptr, &o, &oLeft) == static_cast<size_t>(-1))
    return std::nullopt;
  out.append(buffer, static_cast<size_t>(o - buffer));
  return out;
}

}  // namespace

std::optional<std::string> DecodeXmlBytes(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return ToUtf8(bytes.substr(2), "UTF-16LE");
  if (bytes.starts_with("\xFE\xFF")) return ToUtf8(bytes.substr(2), "UTF-16BE");
  std::optional<std::string_view> name = DeclaredEncoding(bytes);
  if (!name || IsUtf8Name(*name)) return std::string(bytes);
  if (!IsEncodingName(*name)) return std::nullopt;
  std::optional<std::string> text = ToUtf8(bytes, std::string(*name));
  // An encoding in which the declaration reads otherwise cannot be the bytes' own (UTF-16 named
  // in a document without a byte-order mark, for one).
  if (text && !text->starts_with(kDeclarationStart)) return std::nullopt;
  return text;
}

std::unique_ptr<Document> Document::Parse(const std::string& bytes, const char* encoding) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  if (bytes.size() > kMaxXmlBytes) return nullptr;
  int options = kParseOptions | (encoding ? XML_PARSE_IGNORE_ENC : 0);
  xmlDoc* doc =
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, options);
  if (!doc) return nullptr;
  if (!xmlDocGetRootElement(doc)) {
    xmlFreeDoc(doc);
    return nullptr;
  }
  return std::unique_ptr<Document>(new Document(doc));
}

std::unique_ptr<Document> Document::ParseText(const CString& text) {
  if (static_cast<size_t>(text.GetLength()) > kMaxXmlBytes) return nullptr;
  return Parse(AnsiToUtf8(text.view()), "UTF-8");
}

std::unique_ptr<Document> Document::LoadFile(const CString& path) {
  std::string bytes;
  if (ReadRegularFile(path.str(), bytes, kMaxXmlBytes) != CRegularFile::Refusal::kNone)
    return nullptr;
  return Parse(bytes, nullptr);
}

std::optional<std::string> Document::WithTextReadAsXml(const std::string& utf8,
                                                       std::string_view elementName) {
  std::unique_ptr<Document> outer = Parse(utf8, "UTF-8");
  if (!outer) return std::nullopt;
  auto* element = const_cast<xmlNode*>(outer->FirstElement(elementName));
  if (!element) return std::nullopt;
  for (const xmlNode* child = element->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) return std::nullopt;
  }
  // The parser has read the character and predefined entity references of the text; others
  // stay references in the tree and read as nothing.
  std::string text;
  AppendText(element, text);
  if (text.find('<') == std::string::npos) return std::nullopt;
  std::unique_ptr<Document> inner = Parse(text, "UTF-8");
  if (!inner || inner->m_doc->intSubset || inner->m_doc->extSubset) return std::nullopt;
  xmlNode* copy = xmlDocCopyNode(xmlDocGetRootElement(inner->m_doc), outer->m_doc, 1);
  if (!copy) throw std::bad_alloc();
  while (xmlNode* child = element->children) {
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
  xmlAddChild(element, copy);
  xmlChar* bytes = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(outer->m_doc, &bytes, &size, "UTF-8");
  if (!bytes) throw std::bad_alloc();
  std::string out(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  xmlFree(bytes);
  return out;
}

Document::~Document() {
  xmlFreeDoc(m_doc);
}

const xmlNode* Document::Root() const {
  return xmlDocGetRootElement(m_doc);
}

const xmlNode* Document::FirstElement(std::string_view name) const {
  const xmlNode* root = Root();
  const xmlNode* current = root;
  while (current) {
    if (IsElementNamed(current, name)) return current;
    if (current->type == XML_ELEMENT_NODE && current->children) {
      current = current->children;
      continue;
    }
    while (current != root && !current->next) current = current->parent;
    if (current == root) break;
    current = current->next;
  }
  return nullptr;
}

std::string NodeName(const xmlNode* node) {
  if (!node || !node->name) return {};
  std::string name = reinterpret_cast<const char*>(node->name);
  if (node->type == XML_ELEMENT_NODE && node->ns && node->ns->prefix)
    name = reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
  return name;
}

bool IsElementNamed(const xmlNode* node, std::string_view name) {
  return node && node->type == XML_ELEMENT_NODE && NodeName(node) == name;
}

bool IsElementIn(const xmlNode* node, std::string_view namespaceUri, std::string_view localName) {
  return node && node->type == XML_ELEMENT_NODE && node->name && node->ns && node->ns->href &&
         reinterpret_cast<const char*>(node->name) == localName &&
         reinterpret_cast<const char*>(node->ns->href) == namespaceUri;
}

const xmlNode* ChildElementIn(const xmlNode* parent, std::string_view namespaceUri,
                              std::string_view localName) {
  for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
    if (IsElementIn(child, namespaceUri, localName)) return child;
  }
  return nullptr;
}

CString NodeText(const xmlNode* node) {
  std::string utf8;
  if (node) AppendText(node, utf8);
  return CString(Utf8ToAnsi(utf8));
}

const xmlAttr* AttributeAt(const xmlNode* node, int position) {
  if (!node || node->type != XML_ELEMENT_NODE || position < 0) return nullptr;
  const xmlAttr* attribute = node->properties;
  for (int i = 0; attribute && i < position; ++i) attribute = attribute->next;
  return attribute;
}

CString AttributeText(const xmlAttr* attribute) {
  std::string utf8;
  for (const xmlNode* child = attribute ? attribute->children : nullptr; child;
       child = child->next) {
    if (child->type == XML_TEXT_NODE && child->content)
      utf8 += reinterpret_cast<const char*>(child->content);
  }
  return CString(Utf8ToAnsi(utf8));
}

}  // namespace portalxml
