// The substring, byte and byte-set searches against plain loops, with the
// source and the needle each ending at an inaccessible page.
#include "fuzz_input.h"

namespace {

int firstOf(const std::string& s, const std::string& needle) {
    // std::string::find returns 0 for an empty needle, while the expected result here is -1, so
    // that case is settled first.
    if (needle.empty() || needle.size() > s.size()) return -1;
    size_t at = s.find(needle);
    return at == std::string::npos ? -1 : int(at);
}
int lastOf(const std::string& s, const std::string& needle) {
    // The same for rfind, which would give the text's length for an empty needle.
    if (needle.empty() || needle.size() > s.size()) return -1;
    size_t at = s.rfind(needle);
    return at == std::string::npos ? -1 : int(at);
}
int firstAny(const std::string& s, const std::string& set) {
    size_t at = set.empty() ? std::string::npos : s.find_first_of(set);
    return at == std::string::npos ? -1 : int(at);
}
int lastAny(const std::string& s, const std::string& set) {
    size_t at = set.empty() ? std::string::npos : s.find_last_of(set);
    return at == std::string::npos ? -1 : int(at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // The order of these three reads defines the input layout; changing it gives saved inputs
    // another meaning.
    const uint8_t value = in.byte();
    const std::string needle = in.counted(80);
    const std::string text = in.rest();

    zuntest::GuardedBuffer source(text.size() + 1);
    // size() + 1 bytes of c_str() include the closing zero, so that zero is the last readable byte
    // and a _Z form running past it faults.
    const uint8_t* src = source.placeAtEnd(text.c_str(), text.size() + 1);  // with a terminator for the _Z forms
    zuntest::GuardedBuffer find(needle.size() + 1);
    const uint8_t* pFind = find.placeAtEnd(needle.c_str(), needle.size() + 1);
    const int n = int(text.size()), m = int(needle.size());

    // No reference function returns -2, so the first search cannot pass by leaving index unset.
    int index = -2;
    // A search without a match must also return zunStsOk; only index tells that nothing was found.
    FUZZ_CHECK(zunsFind_8u(src, n, pFind, m, &index) == zunStsOk && index == firstOf(text, needle));
    FUZZ_CHECK(zunsFindRev_8u(src, n, pFind, m, &index) == zunStsOk && index == lastOf(text, needle));
    // As a one-byte string the value can go through the same reference functions as the needle.
    const std::string one(1, char(value));
    FUZZ_CHECK(zunsFindC_8u(src, n, value, &index) == zunStsOk && index == firstOf(text, one));
    FUZZ_CHECK(zunsFindRevC_8u(src, n, value, &index) == zunStsOk && index == lastOf(text, one));
    FUZZ_CHECK(zunsFindCAny_8u(src, n, pFind, m, &index) == zunStsOk && index == firstAny(text, needle));
    FUZZ_CHECK(zunsFindRevCAny_8u(src, n, pFind, m, &index) == zunStsOk && index == lastAny(text, needle));

    // The zero-terminated forms see the strings up to their first zero byte.
    const std::string zText = text.c_str(), zNeedle = needle.c_str();
    FUZZ_CHECK(zunsFind_Z_8u(src, pFind, &index) == zunStsOk && index == firstOf(zText, zNeedle));
    // Searching for the zero byte finds the terminator itself, so the expected index is the
    // string's length. For the bytes "ab", zero, "c" zText is "ab" and the answer is 2; firstOf()
    // would give -1, since zText holds no zero.
    const int wantC = value == 0 ? int(zText.size()) : firstOf(zText, one);
    FUZZ_CHECK(zunsFindC_Z_8u(src, value, &index) == zunStsOk && index == wantC);
    return 0;
}
