#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A readable listing of download data: each block with its offset, length and tag, then its
// fields (host/block_view.h); a block of another tag shows its first bytes in hexadecimal.
std::string DescribeDownloadData(const std::vector<uint8_t>& data);

// A readable table of a usage report: token, the register it stands for, width, section, count
// and where. Raises the archive exception for a damaged report.
std::string DescribeUsageReport(const uint8_t* data, size_t length, void* tagDatabase);
