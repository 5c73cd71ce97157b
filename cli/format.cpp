/*
 * Splits a replacement format into literal runs and group references once, then builds the
 * replacement for each match from that list. append relies on a parse that succeeded, since a
 * failed one leaves the items before the bad "$" in place. Literal items are offsets into the
 * stored copy of the text, so the two must change together.
 */
#include "format.h"

#include <climits>

namespace cli {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool ReplacementFormat::parse(const std::string& text) {
    text_ = text;
    items_.clear();
    errorOffset_ = -1;
    std::size_t run = 0, i = 0;
    auto emitRun = [&](std::size_t end) {
        if (end > run) items_.push_back({run, end - run, 0});
    };
    while (i < text_.size()) {
        if (text_[i] == '\\') {
            emitRun(i);
            run = ++i;  // the byte after it is read as usual
            continue;
        }
        if (text_[i] != '$') {
            ++i;
            continue;
        }
        emitRun(i);
        std::int64_t group = -1;
        std::size_t j = i + 1;
        if (j < text_.size() && text_[j] == '&') {
            group = 0;
            ++j;
        } else if (j < text_.size() && isDigit(text_[j])) {
            group = 0;
            for (; j < text_.size() && isDigit(text_[j]); ++j) {
                group = group * 10 + (text_[j] - '0');
                // Held at one above INT_MAX, so a long run of digits cannot overflow the 64-bit
                // value.
                if (group > INT_MAX) group = std::int64_t(INT_MAX) + 1;  // no group has it
            }
            // "$0" and "$00" are refused; the whole match is written "$&".
            if (group == 0) group = -1;
        }
        if (group < 0) {
            errorOffset_ = static_cast<int>(i);
            return false;
        }
        items_.push_back({0, 0, group > INT_MAX ? INT_MAX : static_cast<std::int32_t>(group)});
        i = run = j;
    }
    emitRun(i);
    return true;
}

void ReplacementFormat::append(std::string& out, const ZunRegExpFind* records, std::size_t count) const {
    for (const FormatItem& item : items_) {
        // emitRun drops empty runs, so a length of 0 can only mean a reference.
        if (item.length) {
            out.append(text_, item.offset, item.length);
            continue;
        }
        const std::size_t k = static_cast<std::size_t>(item.group);
        if (k >= count || !records[k].start || records[k].length <= 0) continue;
        out.append(reinterpret_cast<const char*>(records[k].start), static_cast<std::size_t>(records[k].length));
    }
}

}  // namespace cli
