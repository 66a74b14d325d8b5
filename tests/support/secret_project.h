#pragma once

// The secrets of the project that make-secret-project builds: texts found nowhere else in the
// project, none holding four characters in a row that a listing prints of its own.
namespace secret_project {

inline constexpr const char* kSimPin = "vQmZtrKe";
inline constexpr const char* kApnUser = "hJxWqoPa";
inline constexpr const char* kApnPassword = "yKdRuvFz";
inline constexpr const char* kSmtpUser = "gXbNwpLc";
inline constexpr const char* kSmtpPassword = "tFjMzqYh";
inline constexpr const char* kBrokerPassword = "rVkSxdQn";
inline constexpr const char* kClientKey = "cLwBzmTyHnVdJgKe";
inline constexpr const char* kKeyPassword = "uPzXkgWm";

struct Secret {
  const char* name;
  const char* text;
};
inline constexpr Secret kSecrets[] = {
    {"SIM PIN", kSimPin},
    {"access point user", kApnUser},
    {"access point password", kApnPassword},
    {"SMTP user", kSmtpUser},
    {"SMTP password", kSmtpPassword},
    {"broker password", kBrokerPassword},
    {"client key", kClientKey},
    {"key password", kKeyPassword},
};

}  // namespace secret_project
