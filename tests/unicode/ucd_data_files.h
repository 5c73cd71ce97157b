// Independent reader of the Unicode 5.1.0 data files for the table tests: the
// tables are checked against what the files say, not against the generator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ucdtest {

// Builds the path of a data file below the shared directory that the build passes in as
// ZUNCH_SHARED_DIR.
inline std::string dataPath(const char* file) { return std::string(ZUNCH_SHARED_DIR) + "/ucd-5.1.0/" + file; }

// Appends to *text without clearing it, so callers pass an empty string. Binary mode keeps the
// bytes as they are on every platform, which the byte-for-byte comparison of the generated source
// relies on. False means the file could not be opened, which tests take as a reason to skip.
inline bool readFile(const std::string& path, std::string* text) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
    std::fclose(f);
    return true;
}

// Splits at '\n' and keeps empty lines, but a newline at the very end adds no extra one:
// "a\n\nb\n" gives "a", "" and "b". A last line without a newline is kept.
inline bool readLines(const std::string& path, std::vector<std::string>* lines) {
    std::string text;
    if (!readFile(path, &text)) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // The file is read in binary mode, so the '\r' of a CRLF ending is still there and would
        // otherwise stick to the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        start = end + 1;
    }
    return true;
}

// Empty fields are kept, because callers address fields by position: "a;;b" gives "a", "" and "b".
// An empty line gives one empty field.
inline std::vector<std::string> splitFields(const std::string& line, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = line.find(sep, start);
        out.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

inline std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    // For " ab " a is 1 and b is 2, so two characters are taken. A string of blanks has no such
    // position and gives an empty string.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

inline uint32_t hexValue(const std::string& s) { return (uint32_t)std::strtoul(s.c_str(), nullptr, 16); }

// Each major class has its own high bit and each subcategory a low bit: the letters are 0x80 plus
// 1, 2, 4, 8 or 0x10, the marks 0x100 plus 1, 2 or 4. An unknown name gives 0, which no listed
// category uses, so a comparison with the table fails.
inline uint32_t categoryWord(const std::string& gc) {
    static const std::map<std::string, uint32_t> words = {
        {"Ll", 0x81},    {"Lu", 0x82},    {"Lt", 0x84},    {"Lm", 0x88},    {"Lo", 0x90},    {"Mn", 0x101},
        {"Mc", 0x102},   {"Me", 0x104},   {"Zs", 0x201},   {"Zl", 0x202},   {"Zp", 0x204},   {"Sm", 0x401},
        {"Sc", 0x402},   {"Sk", 0x404},   {"So", 0x408},   {"Nd", 0x801},   {"Nl", 0x802},   {"No", 0x804},
        {"Pd", 0x1001},  {"Ps", 0x1002},  {"Pe", 0x1004},  {"Pi", 0x1008},  {"Pf", 0x1010},  {"Pc", 0x1020},
        {"Po", 0x1040},  {"Cc", 0x2001},  {"Cf", 0x2002},  {"Co", 0x2004},  {"Cs", 0x2008},  {"Cn", 0x2010},
    };
    auto it = words.find(gc);
    return it == words.end() ? 0 : it->second;
}

// One entry of UnicodeData.txt.
struct DataEntry {
    uint32_t codePoint;
    std::string name;
    std::string category;
    uint32_t upper;  // simple mappings, 0 when empty
    uint32_t lower;
};

inline bool readUnicodeData(std::vector<DataEntry>* entries) {
    std::vector<std::string> lines;
    if (!readLines(dataPath("UnicodeData.txt"), &lines)) return false;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        std::vector<std::string> f = splitFields(line, ';');
        // Fields up to index 13 are read below, so shorter lines are passed over.
        if (f.size() < 15) continue;
        entries->push_back({hexValue(f[0]), f[1], f[2], f[12].empty() ? 0 : hexValue(f[12]),
                            f[13].empty() ? 0 : hexValue(f[13])});
    }
    return true;
}

// Data lines "XXXX..YYYY ; value # comment" of Scripts.txt and Blocks.txt.
struct RangeLine {
    // Both ends are inclusive; a line with a single code point has low equal to high.
    uint32_t low, high;
    std::string value;
};

inline bool readRangeFile(const char* file, std::vector<RangeLine>* out) {
    std::vector<std::string> lines;
    if (!readLines(dataPath(file), &lines)) return false;
    for (std::string line : lines) {
        // The comment is cut before splitting, so a ';' inside it cannot produce extra fields.
        // Lines that held nothing else become empty and are dropped.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        std::vector<std::string> f = splitFields(line, ';');
        std::string range = trim(f[0]);
        size_t dots = range.find("..");
        // Without ".." dots is npos, substr returns the whole text, and the one value serves as
        // both ends.
        uint32_t lo = hexValue(range.substr(0, dots));
        uint32_t hi = dots == std::string::npos ? lo : hexValue(range.substr(dots + 2));
        out->push_back({lo, hi, trim(f[1])});
    }
    return true;
}

}  // namespace ucdtest
