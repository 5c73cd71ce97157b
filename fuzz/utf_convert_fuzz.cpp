// Both UTF converters on arbitrary input with a random destination capacity:
// counts stay within their buffers, converting in pieces (continuing from the
// consumed count) gives exactly the one-call result, and UTF-16 text survives
// a trip through UTF-8 unchanged (lone surrogates included).
#include <vector>

#include "fuzz_input.h"

namespace {

// Converts all of src with a destination of `capacity` elements per call.
template <typename From, typename To, typename Convert>
std::vector<To> convertInPieces(const std::vector<From>& src, int capacity, int bigEndian, Convert convert) {
    std::vector<To> out;
    size_t done = 0;
    zuntest::GuardedBuffer dst(sizeof(To) * size_t(capacity));
    zuntest::GuardedBuffer source(sizeof(From) * src.size());
    auto* s = reinterpret_cast<const From*>(source.placeAtEnd(src.data(), sizeof(From) * src.size()));
    while (done < src.size()) {
        int srcLen = int(src.size() - done);
        int dstLen = capacity;
        FUZZ_CHECK(convert(s + done, &srcLen, reinterpret_cast<To*>(dst.data()), &dstLen, bigEndian) == zunStsOk);
        FUZZ_CHECK(srcLen >= 0 && size_t(srcLen) <= src.size() - done);
        FUZZ_CHECK(dstLen >= 0 && dstLen <= capacity);
        FUZZ_CHECK((srcLen == 0) == (dstLen == 0));
        if (srcLen == 0) {
            // Only a character wider than the whole destination stops progress.
            FUZZ_CHECK(capacity < 4);
            break;
        }
        const To* d = reinterpret_cast<const To*>(dst.data());
        out.insert(out.end(), d, d + dstLen);
        done += size_t(srcLen);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const int capacity = 1 + in.byte() % 24;
    const int bigEndian = mode & 1;
    const std::string payload = in.rest();

    // UTF-8 to UTF-16.
    std::vector<uint8_t> bytes(payload.begin(), payload.end());
    const int big = int(bytes.size()) * 2 + 4;
    std::vector<uint16_t> whole = convertInPieces<uint8_t, uint16_t>(bytes, big, bigEndian, zunsConvertUTF_8u16u);
    FUZZ_CHECK(whole.size() <= bytes.size());
    if (capacity >= 2) {
        std::vector<uint16_t> pieces =
            convertInPieces<uint8_t, uint16_t>(bytes, capacity, bigEndian, zunsConvertUTF_8u16u);
        FUZZ_CHECK(pieces == whole);
    }

    // UTF-16 to UTF-8 and back: the units come back unchanged.
    std::vector<uint16_t> units(payload.size() / 2);
    if (!units.empty()) std::memcpy(units.data(), payload.data(), units.size() * 2);
    std::vector<uint8_t> utf8 =
        convertInPieces<uint16_t, uint8_t>(units, int(units.size()) * 3 + 4, bigEndian, zunsConvertUTF_16u8u);
    FUZZ_CHECK(utf8.size() <= units.size() * 3);
    if (capacity >= 4) {
        std::vector<uint8_t> pieces =
            convertInPieces<uint16_t, uint8_t>(units, capacity, bigEndian, zunsConvertUTF_16u8u);
        FUZZ_CHECK(pieces == utf8);
    }
    std::vector<uint16_t> back =
        convertInPieces<uint8_t, uint16_t>(utf8, int(utf8.size()) + 4, bigEndian, zunsConvertUTF_8u16u);
    FUZZ_CHECK(back == units);
    return 0;
}
