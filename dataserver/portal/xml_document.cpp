#include "dataserver/portal/xml_document.h"

#include <libxml/parser.h>

#include <cstdio>
#include <mutex>

#include "platform/framework/codepage.h"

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

}  // namespace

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
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.GetString(), "rb"),
                                                       &std::fclose);
  if (!file) return nullptr;
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.append(buffer, n);
    if (bytes.size() > kMaxXmlBytes) return nullptr;
  }
  if (std::ferror(file.get())) return nullptr;
  return Parse(bytes, nullptr);
}

Document::~Document() {
  xmlFreeDoc(m_doc);
}

const xmlNode* Document::FirstElement(std::string_view name) const {
  const xmlNode* root = xmlDocGetRootElement(m_doc);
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
