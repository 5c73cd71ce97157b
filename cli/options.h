// Command-line options in the GNU manner: short options alone or clustered
// ("-nH"), with their value attached or in the next argument ("-m5", "-m 5"),
// long options with "=value" or the next argument ("--max-count=5"),
// operands anywhere, and "--" ending the options.
#pragma once

#include <string>

namespace cli {

class OptionParser {
public:
    OptionParser(const char* cmd, int argc, char** argv) : cmd_(cmd), argc_(argc), argv_(argv) {}

    // Moves to the next option or operand; false at the end (or after an error).
    bool next();
    bool isOperand() const { return operand_ != nullptr; }
    const char* operand() const { return operand_; }

    // Whether the current option is this one (a short letter, a long name
    // with its dashes, or either).
    bool is(const char* longName) { return is(0, longName); }
    bool is(char shortName, const char* longName);
    // A short option that is a digit ("-5"): the run of digits, consumed.
    bool digits(std::string& value);

    // The value of the current option (attached or the next argument).
    bool text(std::string& value);
    bool number(long long min, long long max, long long& value);
    // A long option's "=value", when given (the next argument is never taken).
    bool optionalValue(std::string& value);

    // Reports the current option as unknown, with the usage text.
    void unknown(const char* usage);
    bool failed() const { return failed_; }
    // The current option as written, for messages.
    std::string current() const;

private:
    const char* cmd_;
    int argc_;
    char** argv_;
    int index_ = 0;
    bool optionsDone_ = false, failed_ = false;
    const char* operand_ = nullptr;
    const char* cluster_ = nullptr;  // the current short option letter in its argument
    std::string long_;               // the current long option name, "--name"
    const char* attached_ = nullptr; // the long option's "=value", or null
    bool valueTaken_ = false;
};

}  // namespace cli
