#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Field-by-field listings of the blocks of download data, read from the bytes alone. Every read
// is checked against the bytes given; a damaged or cut block is listed as far as it can be and
// the listing says where it stops. Secrets (SIM PIN, access-point and SMTP credentials, broker
// and key passwords, private keys) are shown as "****", their length left out as well.

// The fields of one block of the download data, tag being its tag ("1VMS", "MSON", "LAME" or
// "PUSH"); size is the number of the block's bytes present, length the block's own length.
std::string DescribeBlock(const std::string& tag, const uint8_t* block, size_t size,
                          uint32_t length);

// The MQTT download data: the MQTT block alone.
std::string DescribeMqttData(const uint8_t* data, size_t size);
