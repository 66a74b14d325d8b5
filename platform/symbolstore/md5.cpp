/*
 * Hashes a UTF-16 text, converted to UTF-8, with OpenSSL's MD5 and returns the digest as 32
 * lower-case hex digits.
 */
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <string>

#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"

std::u16string GetMD5EncryptedString(std::u16string_view text) {
  std::string bytes = Utf16ToUtf8(text);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  bool done = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1 &&
              EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) == 1 &&
              EVP_DigestFinal_ex(context.get(), digest, &length) == 1;
  // The text is usually a joined login and password: no copy of it outlives the call.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  // Tested only after the cleanse, so a failed digest wipes its copy too; the caller then gets an
  // empty string.
  if (!done) return {};
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: the byte 0x3F becomes "3f".
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}
