// Replacement formats as the library reads them ("$&" the whole match, "$n"
// group n, a backslash dropped and the byte after it read as usual), parsed
// once so that the tool can assemble replacements from match records itself.
#pragma once

#include <zunch.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct FormatItem {
    std::size_t offset, length;  // literal bytes in the format (length 0: a reference)
    std::int32_t group;          // group number of a reference, 0 the whole match
};

class ReplacementFormat {
public:
    // Parses text; false on a bad reference after "$", with errorOffset() at
    // that "$".
    bool parse(const std::string& text);
    int errorOffset() const { return errorOffset_; }

    // Appends the replacement for one match: records[0] the whole match,
    // records[k] group k (absent or unset groups give nothing).
    void append(std::string& out, const ZunRegExpFind* records, std::size_t count) const;

private:
    std::string text_;
    std::vector<FormatItem> items_;
    int errorOffset_ = -1;
};

}  // namespace cli
