// The benchmark texts beside the project (../shared/bench-data), read once per
// program. A missing file ends the program: a benchmark on no data means nothing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace zunbench {

inline std::string readBenchText(const char* name) {
    std::ifstream in(std::string(ZUNCH_SHARED_DIR) + "/bench-data/" + name, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.empty()) {
        std::fprintf(stderr, "%s not found under %s/bench-data\n", name, ZUNCH_SHARED_DIR);
        std::exit(1);
    }
    return s;
}

// The English novel most benchmarks search.
inline const std::string& sherlockText() {
    static const std::string text = readBenchText("sherlock.txt");
    return text;
}

}  // namespace zunbench
