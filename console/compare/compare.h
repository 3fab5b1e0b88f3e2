// The compare tool: comparing two files, and the report text.
#pragma once

#include "common/console_tools.h"
#include "console/sums/sums.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel {

// The program's name, which starts its messages and its report and names the saved report.
inline const std::string kCompareName{console_tool_name(ConsoleTool::Compare)};

// Computed beside the sums when comparing by checksums: those written for every file.
constexpr DigestSet kCompareDigests = kWrittenDigests;

struct FirstDifference {
    uint64_t offset;
    uint8_t first;
    uint8_t second;
};

struct CompareResult {
    std::string firstPath, secondPath;
    uint64_t firstSize = 0, secondSize = 0;
    bool byteToByte = true;
    // Byte to byte: over the bytes both files have.
    std::optional<FirstDifference> difference;
    uint64_t differingBytes = 0;
    // By checksums.
    Sums firstSums, secondSums;

    bool identical() const;
};

CompareResult compare_files(const std::string &first, const std::string &second, bool byteToByte);

// The lines printed and saved; each ends with "\n".
std::string format_report(const CompareResult &r);

// Where a saved report goes: beside the first file, "<first file>.<program name>.txt".
std::string report_path(const std::string &first);

} // namespace quarnel
