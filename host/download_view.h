#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A readable listing of download data: each block with its offset, length and tag, and its
// first bytes in hexadecimal.
std::string DescribeDownloadData(const std::vector<uint8_t>& data);
