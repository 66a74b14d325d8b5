#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Field-by-field listings of blocks of download data that the plug-in reads, from the bytes
// alone. Every read is checked against the bytes given; where a damaged field points outside,
// the listing says so, or where it stops. Secrets (SIM PIN, access-point and SMTP credentials,
// broker and key passwords, private keys) are shown as "****", and so is every text or field
// that the listing would read from a secret's bytes, wherever a damaged offset points.

// The fields of a whole block of the download data, tag being its tag ("1VMS", "MSON", "LAME"
// or "PUSH") and length its own length.
std::string DescribeBlock(const std::string& tag, const uint8_t* block, uint32_t length);

// The fields of an MQTT block, the whole MQTT download data.
std::string DescribeMqttBlock(const uint8_t* data, size_t size);
