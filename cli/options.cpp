/*
 * Walks argv once and hands out one option letter, long option or operand per next() call. The
 * caller tests the current item with is() and takes its value with text(), number() or
 * optionalValue(), which update the position and the valueTaken_ flag that the following next()
 * starts from. Errors are reported where they are found and set failed_, which makes next() return
 * false from then on, so the caller has to ask failed() after its loop to tell an error from the
 * end.
 */
#include "options.h"

#include "common.h"

#include <cstring>

namespace cli {

bool OptionParser::next() {
    if (failed_) return false;
    // An unwanted value, as in "--global=x", shows only when the caller moves on without taking
    // it, so the check comes before attached_ and valueTaken_ are reset.
    if (!long_.empty() && attached_ && !valueTaken_) {
        reportError(cmd_, "option " + long_ + " takes no value");
        failed_ = true;
        return false;
    }
    operand_ = nullptr;
    long_.clear();
    attached_ = nullptr;
    valueTaken_ = false;
    if (cluster_ && cluster_[1]) {
        ++cluster_;
        return true;
    }
    cluster_ = nullptr;
    while (++index_ < argc_) {
        const char* a = argv_[index_];
        if (optionsDone_ || a[0] != '-' || a[1] == 0) {
            operand_ = a;
            return true;
        }
        if (std::strcmp(a, "--") == 0) {
            optionsDone_ = true;
            continue;
        }
        if (a[1] == '-') {
            const char* eq = std::strchr(a, '=');
            long_.assign(a, eq ? static_cast<std::size_t>(eq - a) : std::strlen(a));
            attached_ = eq ? eq + 1 : nullptr;
            return true;
        }
        cluster_ = a + 1;
        return true;
    }
    return false;
}

bool OptionParser::is(char shortName, const char* longName) {
    if (cluster_) return shortName && *cluster_ == shortName;
    return longName && !long_.empty() && long_ == longName;
}

bool OptionParser::digits(std::string& value) {
    if (!cluster_ || *cluster_ < '0' || *cluster_ > '9') return false;
    value.clear();
    while (*cluster_ >= '0' && *cluster_ <= '9') value += *cluster_++;
    --cluster_;  // next() steps past the last digit
    return true;
}

bool OptionParser::text(std::string& value) {
    if (cluster_) {
        if (cluster_[1]) {
            value = cluster_ + 1;
            // In "-m5" the rest of the argument is the value, so the cluster ends here; otherwise
            // next() would go on to read "5" as another option.
            cluster_ = nullptr;
            return true;
        }
        const char letter = *cluster_;
        cluster_ = nullptr;
        if (index_ + 1 >= argc_) {
            reportError(cmd_, std::string("option -") + letter + " needs a value");
            failed_ = true;
            return false;
        }
        value = argv_[++index_];
        return true;
    }
    valueTaken_ = true;
    if (attached_) {
        value = attached_;
        return true;
    }
    if (index_ + 1 >= argc_) {
        reportError(cmd_, "option " + long_ + " needs a value");
        failed_ = true;
        return false;
    }
    value = argv_[++index_];
    return true;
}

bool OptionParser::number(long long min, long long max, long long& value) {
    // text() clears cluster_, so the name for the message has to be taken first.
    const std::string name = current();
    std::string v;
    if (!text(v)) return false;
    if (!parseNumber(v.c_str(), min, max, value)) {
        reportError(cmd_, name + " needs a number from " + std::to_string(min) + " to " + std::to_string(max) +
                              ", not \"" + v + "\"");
        failed_ = true;
        return false;
    }
    return true;
}

bool OptionParser::optionalValue(std::string& value) {
    if (cluster_ || !attached_) return false;
    valueTaken_ = true;
    value = attached_;
    return true;
}

std::string OptionParser::current() const {
    if (cluster_) return std::string("-") + *cluster_;
    return long_;
}

void OptionParser::unknown(const char* usage) {
    reportError(cmd_, "unknown option " + current());
    std::fputs(usage, stderr);
    failed_ = true;
}

}  // namespace cli
