/*
 * zunch.hpp: optional C++ convenience layer over zunch.h (header-only, C++17 and up).
 *
 * std::string_view overloads of the byte-string operations (std::span ones too
 * with C++20), a Regex that owns its compiled state, iteration over every match
 * with its groups, a replacement that grows its output, and the status codes as
 * an enum class with name() and message().
 *
 * Errors are returned, never thrown, unless ZUNCH_HPP_EXCEPTIONS is defined
 * before this header is included: then every error status (a negative one) is
 * thrown as zun::Error and warnings are still returned.
 *
 * Unlike the library itself this layer allocates (std::string, std::vector and
 * the Regex state block).
 */
#ifndef ZUNCH_HPP
#define ZUNCH_HPP

// One clear message instead of a page of errors from older language levels.
#if !defined(__cplusplus)
#error "zunch.hpp is the C++ layer: from C include zunch.h (and zunch_status.h for status names)"
#elif (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L
#error "zunch.hpp needs C++17 or later (for example -std=c++17); from older C++ include zunch.h"
#else

#include "zunch.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if (__cplusplus >= 202002L || (defined(_MSVC_LANG) && _MSVC_LANG >= 202002L)) && defined(__has_include)
#  if __has_include(<span>)
#    include <span>
#    define ZUNCH_HPP_HAS_SPAN 1
#  endif
#endif

#if defined(ZUNCH_HPP_EXCEPTIONS)
#  include <stdexcept>
#endif

// The two error modes live in different inline namespaces, so translation
// units built with and without ZUNCH_HPP_EXCEPTIONS can share a program.
#if defined(ZUNCH_HPP_EXCEPTIONS)
#  define ZUNCH_HPP_MODE throwing
#else
#  define ZUNCH_HPP_MODE returning
#endif

namespace zun {
inline namespace ZUNCH_HPP_MODE {

enum class Status : std::int32_t {
    Ok = zunStsOk,
    SubMatchesTruncated = zunStsSubMatchesTruncated,
    TooManyPieces = zunStsTooManyPieces,
    PieceTooLong = zunStsPieceTooLong,
    BadSize = zunStsBadSize,
    BadArg = zunStsBadArg,
    NullPtr = zunStsNullPtr,
    BadLength = zunStsBadLength,
    RegExpEscapeErr = zunStsRegExpEscapeErr,
    RegExpClassErr = zunStsRegExpClassErr,
    RegExpBackRefErr = zunStsRegExpBackRefErr,
    RegExpGroupingErr = zunStsRegExpGroupingErr,
    RegExpQuantErr = zunStsRegExpQuantErr,
    MatchLimitExceeded = zunStsMatchLimitExceeded,
    BadRegExpState = zunStsBadRegExpState,
    RegExpOptionsErr = zunStsRegExpOptionsErr,
};

// The C name of a status ("zunStsOk", ...), or "unknown status".
constexpr const char* name(Status s) noexcept {
    switch (s) {
    case Status::Ok: return "zunStsOk";
    case Status::SubMatchesTruncated: return "zunStsSubMatchesTruncated";
    case Status::TooManyPieces: return "zunStsTooManyPieces";
    case Status::PieceTooLong: return "zunStsPieceTooLong";
    case Status::BadSize: return "zunStsBadSize";
    case Status::BadArg: return "zunStsBadArg";
    case Status::NullPtr: return "zunStsNullPtr";
    case Status::BadLength: return "zunStsBadLength";
    case Status::RegExpEscapeErr: return "zunStsRegExpEscapeErr";
    case Status::RegExpClassErr: return "zunStsRegExpClassErr";
    case Status::RegExpBackRefErr: return "zunStsRegExpBackRefErr";
    case Status::RegExpGroupingErr: return "zunStsRegExpGroupingErr";
    case Status::RegExpQuantErr: return "zunStsRegExpQuantErr";
    case Status::MatchLimitExceeded: return "zunStsMatchLimitExceeded";
    case Status::BadRegExpState: return "zunStsBadRegExpState";
    case Status::RegExpOptionsErr: return "zunStsRegExpOptionsErr";
    }
    return "unknown status";
}

// A plain-English sentence for a status.
constexpr const char* message(Status s) noexcept {
    switch (s) {
    case Status::Ok: return "success";
    case Status::SubMatchesTruncated:
        return "the match array was too short for all groups of a match; the records written are valid";
    case Status::TooManyPieces:
        return "splitting stopped at the last destination while source bytes remained";
    case Status::PieceTooLong: return "a split piece was longer than its destination and was cut";
    case Status::BadSize:
        return "a count is below its minimum (strings, destinations, match records or buffer lengths)";
    case Status::BadArg: return "a selector is outside its allowed values";
    case Status::NullPtr: return "a required pointer is null";
    case Status::BadLength:
        return "a length is negative or too large, or a position and length reach beyond the data";
    case Status::RegExpEscapeErr:
        return "malformed escape: \\x{...} is not closed within 8 hex digits, or \\p or \\P names an unknown property";
    case Status::RegExpClassErr: return "malformed bracket class";
    case Status::RegExpBackRefErr: return "reference to a group that cannot exist";
    case Status::RegExpGroupingErr:
        return "unbalanced or malformed parentheses, group or condition, or too many groups";
    case Status::RegExpQuantErr:
        return "a quantifier has nothing to repeat, follows another quantifier, or has bad counts";
    case Status::MatchLimitExceeded:
        return "the match limit ran out before the search could decide (raise it or simplify the pattern)";
    case Status::BadRegExpState: return "the state is not a compiled pattern";
    case Status::RegExpOptionsErr: return "an option letter other than g, i, m, s or x";
    }
    return "unknown status";
}

constexpr bool isError(Status s) noexcept { return static_cast<std::int32_t>(s) < 0; }
constexpr bool isWarning(Status s) noexcept { return static_cast<std::int32_t>(s) > 0; }
constexpr Status toStatus(ZunStatus s) noexcept { return static_cast<Status>(s); }

#if defined(ZUNCH_HPP_EXCEPTIONS)
// Thrown for every error status when ZUNCH_HPP_EXCEPTIONS is defined.
class Error : public std::runtime_error {
public:
    explicit Error(Status s, int offset = -1)
        : std::runtime_error(message(s)), status_(s), offset_(offset) {}
    Status status() const noexcept { return status_; }
    // Byte offset of a pattern error, or -1.
    int offset() const noexcept { return offset_; }

private:
    Status status_;
    int offset_;
};
#endif

namespace detail {
// Passes a status through, or throws it when exceptions were asked for.
inline Status check(Status s, int offset = -1) {
#if defined(ZUNCH_HPP_EXCEPTIONS)
    if (isError(s)) throw Error(s, offset);
#else
    (void)offset;
#endif
    return s;
}
inline bool fits(std::size_t n) noexcept { return n <= static_cast<std::size_t>(INT_MAX); }
inline const std::uint8_t* bytes(std::string_view s) noexcept {
    // A non-null pointer even for an empty view: the library rejects null.
    static constexpr std::uint8_t empty = 0;
    return s.data() ? reinterpret_cast<const std::uint8_t*>(s.data()) : &empty;
}
inline const std::uint16_t* units(std::u16string_view s) noexcept {
    static constexpr std::uint16_t empty = 0;
    return s.data() ? reinterpret_cast<const std::uint16_t*>(s.data()) : &empty;
}
}  // namespace detail

// A value with the status of the call that produced it; value is meaningful
// only when ok().
template <class T>
struct Result {
    Status status = Status::Ok;
    T value{};
    bool ok() const noexcept { return !isError(status); }
    explicit operator bool() const noexcept { return ok(); }
};

namespace detail {
template <class T>
Result<T> fail(Status s) {
    check(s);
    return Result<T>{s, T{}};
}
template <class T>
Result<T> done(ZunStatus s, T value) {
    if (s < 0) return fail<T>(toStatus(s));
    return Result<T>{toStatus(s), std::move(value)};
}
}  // namespace detail

inline const ZunLibVersion& version() noexcept { return *zunchGetLibVersion(); }

// ---- comparison -----------------------------------------------------------

// Orders a and b: the first differing byte decides (its difference is the
// value); when one is a prefix of the other the shorter orders first (-1 / 1).
inline Result<int> compare(std::string_view a, std::string_view b) {
    std::size_t common = a.size() < b.size() ? a.size() : b.size();
    if (!detail::fits(common)) return detail::fail<int>(Status::BadLength);
    int r = 0;
    ZunStatus s = zunsCompare_8u(detail::bytes(a), detail::bytes(b), static_cast<int>(common), &r);
    if (s == zunStsOk && r == 0 && a.size() != b.size()) r = a.size() < b.size() ? -1 : 1;
    return detail::done(s, r);
}

// As compare(), with the ASCII capitals folded to small letters first.
inline Result<int> compareIgnoreCaseLatin(std::string_view a, std::string_view b) {
    std::size_t common = a.size() < b.size() ? a.size() : b.size();
    if (!detail::fits(common)) return detail::fail<int>(Status::BadLength);
    int r = 0;
    ZunStatus s = zunsCompareIgnoreCaseLatin_8u(detail::bytes(a), detail::bytes(b),
                                                static_cast<int>(common), &r);
    if (s == zunStsOk && r == 0 && a.size() != b.size()) r = a.size() < b.size() ? -1 : 1;
    return detail::done(s, r);
}

inline Result<bool> equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return Result<bool>{Status::Ok, false};
    if (!detail::fits(a.size())) return detail::fail<bool>(Status::BadLength);
    int r = 0;
    ZunStatus s = zunsEqual_8u(detail::bytes(a), detail::bytes(b), static_cast<int>(a.size()), &r);
    return detail::done(s, r != 0);
}

// ---- search (index of the occurrence, or -1) -------------------------------

inline Result<int> find(std::string_view src, std::string_view needle) {
    if (!detail::fits(src.size()) || !detail::fits(needle.size()))
        return detail::fail<int>(Status::BadLength);
    int i = -1;
    ZunStatus s = zunsFind_8u(detail::bytes(src), static_cast<int>(src.size()), detail::bytes(needle),
                              static_cast<int>(needle.size()), &i);
    return detail::done(s, i);
}

inline Result<int> findRev(std::string_view src, std::string_view needle) {
    if (!detail::fits(src.size()) || !detail::fits(needle.size()))
        return detail::fail<int>(Status::BadLength);
    int i = -1;
    ZunStatus s = zunsFindRev_8u(detail::bytes(src), static_cast<int>(src.size()),
                                 detail::bytes(needle), static_cast<int>(needle.size()), &i);
    return detail::done(s, i);
}

inline Result<int> find(std::string_view src, char value) {
    if (!detail::fits(src.size())) return detail::fail<int>(Status::BadLength);
    int i = -1;
    ZunStatus s = zunsFindC_8u(detail::bytes(src), static_cast<int>(src.size()),
                               static_cast<std::uint8_t>(value), &i);
    return detail::done(s, i);
}

inline Result<int> findRev(std::string_view src, char value) {
    if (!detail::fits(src.size())) return detail::fail<int>(Status::BadLength);
    int i = -1;
    ZunStatus s = zunsFindRevC_8u(detail::bytes(src), static_cast<int>(src.size()),
                                  static_cast<std::uint8_t>(value), &i);
    return detail::done(s, i);
}

// First / last byte of src that is one of the bytes of set.
inline Result<int> findAny(std::string_view src, std::string_view set) {
    if (!detail::fits(src.size()) || !detail::fits(set.size()))
        return detail::fail<int>(Status::BadLength);
    int i = -1;
    ZunStatus s = zunsFindCAny_8u(detail::bytes(src), static_cast<int>(src.size()),
                                  detail::bytes(set), static_cast<int>(set.size()), &i);
    return detail::done(s, i);
}

inline Result<int> findRevAny(std::string_view src, std::string_view set) {
    if (!detail::fits(src.size()) || !detail::fits(set.size()))
        return detail::fail<int>(Status::BadLength);
    int i = -1;
    ZunStatus s = zunsFindRevCAny_8u(detail::bytes(src), static_cast<int>(src.size()),
                                     detail::bytes(set), static_cast<int>(set.size()), &i);
    return detail::done(s, i);
}

// ---- hashes ------------------------------------------------------------------

enum class HashKind { ShiftXor, MSCS, SJ2 };

inline Result<std::uint32_t> hash(std::string_view src, HashKind kind = HashKind::ShiftXor) {
    if (!detail::fits(src.size())) return detail::fail<std::uint32_t>(Status::BadLength);
    std::uint32_t h = 0;
    int n = static_cast<int>(src.size());
    ZunStatus s = kind == HashKind::MSCS  ? zunsHashMSCS_8u32u(detail::bytes(src), n, &h)
                  : kind == HashKind::SJ2 ? zunsHashSJ2_8u32u(detail::bytes(src), n, &h)
                                          : zunsHash_8u32u(detail::bytes(src), n, &h);
    return detail::done(s, h);
}

inline Result<std::uint32_t> hash(std::u16string_view src, HashKind kind = HashKind::ShiftXor) {
    if (!detail::fits(src.size())) return detail::fail<std::uint32_t>(Status::BadLength);
    std::uint32_t h = 0;
    int n = static_cast<int>(src.size());
    ZunStatus s = kind == HashKind::MSCS  ? zunsHashMSCS_16u32u(detail::units(src), n, &h)
                  : kind == HashKind::SJ2 ? zunsHashSJ2_16u32u(detail::units(src), n, &h)
                                          : zunsHash_16u32u(detail::units(src), n, &h);
    return detail::done(s, h);
}

// ---- Latin case, byte replacement, trimming ----------------------------------

inline Result<std::string> toUpperLatin(std::string_view src) {
    if (!detail::fits(src.size())) return detail::fail<std::string>(Status::BadLength);
    std::string out(src.size(), '\0');
    ZunStatus s = zunsUppercaseLatin_8u(detail::bytes(src), reinterpret_cast<std::uint8_t*>(out.data()),
                                        static_cast<int>(src.size()));
    return detail::done(s, std::move(out));
}

inline Result<std::string> toLowerLatin(std::string_view src) {
    if (!detail::fits(src.size())) return detail::fail<std::string>(Status::BadLength);
    std::string out(src.size(), '\0');
    ZunStatus s = zunsLowercaseLatin_8u(detail::bytes(src), reinterpret_cast<std::uint8_t*>(out.data()),
                                        static_cast<int>(src.size()));
    return detail::done(s, std::move(out));
}

inline Status upperLatinInPlace(std::string& s) {
    if (!detail::fits(s.size())) return detail::check(Status::BadLength);
    return detail::check(toStatus(zunsUppercaseLatin_8u_I(reinterpret_cast<std::uint8_t*>(s.data()),
                                                          static_cast<int>(s.size()))));
}

inline Status lowerLatinInPlace(std::string& s) {
    if (!detail::fits(s.size())) return detail::check(Status::BadLength);
    return detail::check(toStatus(zunsLowercaseLatin_8u_I(reinterpret_cast<std::uint8_t*>(s.data()),
                                                          static_cast<int>(s.size()))));
}

// src with every byte oldVal replaced by newVal.
inline Result<std::string> replaceByte(std::string_view src, char oldVal, char newVal) {
    if (!detail::fits(src.size())) return detail::fail<std::string>(Status::BadLength);
    std::string out(src.size(), '\0');
    ZunStatus s = zunsReplaceC_8u(detail::bytes(src), reinterpret_cast<std::uint8_t*>(out.data()),
                                  static_cast<int>(src.size()), static_cast<std::uint8_t>(oldVal),
                                  static_cast<std::uint8_t>(newVal));
    return detail::done(s, std::move(out));
}

enum class TrimEnds { Both, Start, End };

// src without leading and/or trailing bytes that belong to set.
inline Result<std::string> trim(std::string_view src, std::string_view set, TrimEnds ends = TrimEnds::Both) {
    if (!detail::fits(src.size()) || !detail::fits(set.size()))
        return detail::fail<std::string>(Status::BadLength);
    std::string out(src.size() ? src.size() : 1, '\0');
    int n = 0;
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    int srcLen = static_cast<int>(src.size()), setLen = static_cast<int>(set.size());
    ZunStatus s =
        ends == TrimEnds::Start ? zunsTrimStartCAny_8u(detail::bytes(src), srcLen, detail::bytes(set), setLen, dst, &n)
        : ends == TrimEnds::End ? zunsTrimEndCAny_8u(detail::bytes(src), srcLen, detail::bytes(set), setLen, dst, &n)
                                : zunsTrimCAny_8u(detail::bytes(src), srcLen, detail::bytes(set), setLen, dst, &n);
    if (s >= 0) out.resize(static_cast<std::size_t>(n));
    return detail::done(s, std::move(out));
}

// src without leading and trailing bytes equal to odd.
inline Result<std::string> trim(std::string_view src, char odd) {
    if (!detail::fits(src.size())) return detail::fail<std::string>(Status::BadLength);
    std::string out(src.size() ? src.size() : 1, '\0');
    int n = 0;
    ZunStatus s = zunsTrimC_8u(detail::bytes(src), static_cast<int>(src.size()), static_cast<std::uint8_t>(odd),
                               reinterpret_cast<std::uint8_t*>(out.data()), &n);
    if (s >= 0) out.resize(static_cast<std::size_t>(n));
    return detail::done(s, std::move(out));
}

// ---- editing -----------------------------------------------------------------

// The pieces joined, with delim between them when one is given.
inline Result<std::string> join(const std::vector<std::string_view>& pieces, const char* delim = nullptr) {
    if (pieces.empty()) return Result<std::string>{};
    if (!detail::fits(pieces.size())) return detail::fail<std::string>(Status::BadSize);
    std::vector<const std::uint8_t*> ptrs;
    std::vector<int> lens;
    std::size_t total = delim ? pieces.size() - 1 : 0;
    for (std::string_view p : pieces) {
        if (!detail::fits(p.size())) return detail::fail<std::string>(Status::BadLength);
        ptrs.push_back(detail::bytes(p));
        lens.push_back(static_cast<int>(p.size()));
        total += p.size();
    }
    if (!detail::fits(total)) return detail::fail<std::string>(Status::BadLength);
    std::string out(total ? total : 1, '\0');
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    int n = static_cast<int>(pieces.size());
    ZunStatus s = delim ? zunsConcatC_8u_D2L(ptrs.data(), lens.data(), n, static_cast<std::uint8_t>(*delim), dst)
                        : zunsConcat_8u_D2L(ptrs.data(), lens.data(), n, dst);
    out.resize(total);
    return detail::done(s, std::move(out));
}

// The pieces of src between the delim bytes (a delimiter at the very end gives
// no empty last piece; an empty src gives no pieces).
inline Result<std::vector<std::string>> split(std::string_view src, char delim) {
    using Pieces = std::vector<std::string>;
    if (!detail::fits(src.size())) return detail::fail<Pieces>(Status::BadLength);
    if (src.empty()) return Result<Pieces>{};
    // Each destination gets exactly its piece's length, so memory stays in
    // proportion to the source whatever the number of pieces.
    std::vector<int> caps(1, 0);
    for (char c : src) {
        if (c == delim)
            caps.push_back(0);
        else
            ++caps.back();
    }
    std::size_t count = caps.size();
    Pieces pieces(count);
    std::vector<std::uint8_t*> ptrs;
    ptrs.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        pieces[k].resize(static_cast<std::size_t>(caps[k]));
        ptrs.push_back(reinterpret_cast<std::uint8_t*>(pieces[k].data()));
    }
    int num = static_cast<int>(count);
    ZunStatus s = zunsSplitC_8u_D2L(detail::bytes(src), static_cast<int>(src.size()),
                                    static_cast<std::uint8_t>(delim), ptrs.data(), caps.data(), &num);
    if (s < 0) return detail::fail<Pieces>(toStatus(s));
    pieces.resize(static_cast<std::size_t>(num));
    for (std::size_t k = 0; k < pieces.size(); ++k) pieces[k].resize(static_cast<std::size_t>(caps[k]));
    return Result<Pieces>{toStatus(s), std::move(pieces)};
}

// Inserts text at index of s.
inline Status insert(std::string& s, std::size_t index, std::string_view text) {
    if (!detail::fits(s.size() + text.size()) || index > s.size()) return detail::check(Status::BadLength);
    // Growing s may move its bytes: text taken from s itself is copied first.
    std::string own;
    const char* begin = s.data();
    if (!text.empty() && std::less_equal<const char*>()(begin, text.data()) &&
        std::less<const char*>()(text.data(), begin + s.size())) {
        own.assign(text.data(), text.size());
        text = own;
    }
    std::size_t old = s.size();
    s.resize(old + text.size());
    int len = static_cast<int>(old);
    ZunStatus st = zunsInsert_8u_I(detail::bytes(text), static_cast<int>(text.size()),
                                   reinterpret_cast<std::uint8_t*>(s.data()), &len, static_cast<int>(index));
    s.resize(st < 0 ? old : static_cast<std::size_t>(len));
    return detail::check(toStatus(st));
}

// Removes count bytes at index of s.
inline Status remove(std::string& s, std::size_t index, std::size_t count) {
    if (!detail::fits(s.size()) || !detail::fits(index) || !detail::fits(count))
        return detail::check(Status::BadLength);
    int len = static_cast<int>(s.size());
    ZunStatus st = zunsRemove_8u_I(reinterpret_cast<std::uint8_t*>(s.data()), &len, static_cast<int>(index),
                                   static_cast<int>(count));
    if (st >= 0) s.resize(static_cast<std::size_t>(len));
    return detail::check(toStatus(st));
}

// ---- UTF-8 and UTF-16 (lenient: malformed input converts by fixed rules) ------

enum class ByteOrder { Little = 0, Big = 1 };

inline Result<std::u16string> utf8ToUtf16(std::string_view src, ByteOrder order = ByteOrder::Little) {
    if (!detail::fits(src.size())) return detail::fail<std::u16string>(Status::BadLength);
    // A byte never yields more than one unit, a four-byte sequence two.
    std::u16string out(src.size() ? src.size() : 1, u'\0');
    int srcLen = static_cast<int>(src.size()), dstLen = static_cast<int>(out.size());
    ZunStatus s = zunsConvertUTF_8u16u(detail::bytes(src), &srcLen, reinterpret_cast<std::uint16_t*>(out.data()),
                                       &dstLen, order == ByteOrder::Big);
    if (s >= 0) out.resize(static_cast<std::size_t>(dstLen));
    return detail::done(s, std::move(out));
}

inline Result<std::string> utf16ToUtf8(std::u16string_view src, ByteOrder order = ByteOrder::Little) {
    // A unit never yields more than three bytes, a pair four.
    if (src.size() > static_cast<std::size_t>(INT_MAX / 3)) return detail::fail<std::string>(Status::BadLength);
    std::string out(src.size() ? 3 * src.size() : 1, '\0');
    int srcLen = static_cast<int>(src.size()), dstLen = static_cast<int>(out.size());
    ZunStatus s = zunsConvertUTF_16u8u(detail::units(src), &srcLen, reinterpret_cast<std::uint8_t*>(out.data()),
                                       &dstLen, order == ByteOrder::Big);
    if (s >= 0) out.resize(static_cast<std::size_t>(dstLen));
    return detail::done(s, std::move(out));
}

#if defined(ZUNCH_HPP_HAS_SPAN)
// ---- std::span forms ------------------------------------------------------------
namespace detail {
inline std::string_view view(std::span<const std::uint8_t> s) noexcept {
    return {reinterpret_cast<const char*>(s.data()), s.size()};
}
}  // namespace detail

inline Result<int> find(std::span<const std::uint8_t> src, std::span<const std::uint8_t> needle) {
    return find(detail::view(src), detail::view(needle));
}
inline Result<int> findRev(std::span<const std::uint8_t> src, std::span<const std::uint8_t> needle) {
    return findRev(detail::view(src), detail::view(needle));
}
inline Result<int> compare(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return compare(detail::view(a), detail::view(b));
}
inline Result<bool> equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return equal(detail::view(a), detail::view(b));
}
inline Result<std::uint32_t> hash(std::span<const std::uint8_t> src, HashKind kind = HashKind::ShiftXor) {
    return hash(detail::view(src), kind);
}
inline Result<std::uint32_t> hash(std::span<const std::uint16_t> src, HashKind kind = HashKind::ShiftXor) {
    return hash(std::u16string_view(reinterpret_cast<const char16_t*>(src.data()), src.size()), kind);
}
inline Status upperLatinInPlace(std::span<std::uint8_t> s) {
    if (!detail::fits(s.size())) return detail::check(Status::BadLength);
    static std::uint8_t empty = 0;
    return detail::check(toStatus(zunsUppercaseLatin_8u_I(s.data() ? s.data() : &empty, static_cast<int>(s.size()))));
}
inline Status lowerLatinInPlace(std::span<std::uint8_t> s) {
    if (!detail::fits(s.size())) return detail::check(Status::BadLength);
    static std::uint8_t empty = 0;
    return detail::check(toStatus(zunsLowercaseLatin_8u_I(s.data() ? s.data() : &empty, static_cast<int>(s.size()))));
}
// Resumable conversion into a fixed destination: returns {consumed, written}.
struct Converted {
    std::size_t consumed = 0;
    std::size_t written = 0;
};
inline Result<Converted> convert(std::span<const std::uint8_t> src, std::span<std::uint16_t> dst,
                                 ByteOrder order = ByteOrder::Little) {
    if (!detail::fits(src.size()) || !detail::fits(dst.size())) return detail::fail<Converted>(Status::BadLength);
    static std::uint8_t noSrc = 0;
    static std::uint16_t noDst = 0;
    int srcLen = static_cast<int>(src.size()), dstLen = static_cast<int>(dst.size());
    ZunStatus s = zunsConvertUTF_8u16u(src.data() ? src.data() : &noSrc, &srcLen, dst.data() ? dst.data() : &noDst,
                                       &dstLen, order == ByteOrder::Big);
    return detail::done(s, Converted{static_cast<std::size_t>(srcLen), static_cast<std::size_t>(dstLen)});
}
inline Result<Converted> convert(std::span<const std::uint16_t> src, std::span<std::uint8_t> dst,
                                 ByteOrder order = ByteOrder::Little) {
    if (!detail::fits(src.size()) || !detail::fits(dst.size())) return detail::fail<Converted>(Status::BadLength);
    static std::uint16_t noSrc = 0;
    static std::uint8_t noDst = 0;
    int srcLen = static_cast<int>(src.size()), dstLen = static_cast<int>(dst.size());
    ZunStatus s = zunsConvertUTF_16u8u(src.data() ? src.data() : &noSrc, &srcLen, dst.data() ? dst.data() : &noDst,
                                       &dstLen, order == ByteOrder::Big);
    return detail::done(s, Converted{static_cast<std::size_t>(srcLen), static_cast<std::size_t>(dstLen)});
}
#endif

// ---- regular expressions -------------------------------------------------------

// One match: group 0 is the whole match, groups 1.. the capturing groups.
class Match {
public:
    Match() = default;
    Match(const char* subject, std::vector<ZunRegExpFind> records)
        : subject_(subject), records_(std::move(records)) {}

    // Number of groups reported, the whole match included (0: no match).
    std::size_t size() const noexcept { return records_.size(); }
    bool empty() const noexcept { return records_.empty(); }
    explicit operator bool() const noexcept { return !records_.empty(); }

    // Whether group k took part in the match.
    bool matched(std::size_t k = 0) const noexcept {
        return k < records_.size() && records_[k].start != nullptr && records_[k].length >= 0;
    }
    // Offset of group k in the subject, or npos when it took no part.
    std::size_t position(std::size_t k = 0) const noexcept {
        return matched(k) ? static_cast<std::size_t>(reinterpret_cast<const char*>(records_[k].start) - subject_)
                          : std::string_view::npos;
    }
    std::size_t length(std::size_t k = 0) const noexcept {
        return matched(k) ? static_cast<std::size_t>(records_[k].length) : 0;
    }
    // The text of group k (empty when it took no part).
    std::string_view str(std::size_t k = 0) const noexcept {
        return matched(k) ? std::string_view(reinterpret_cast<const char*>(records_[k].start),
                                             static_cast<std::size_t>(records_[k].length))
                          : std::string_view();
    }
    std::string_view operator[](std::size_t k) const noexcept { return str(k); }
    const std::vector<ZunRegExpFind>& records() const noexcept { return records_; }

private:
    const char* subject_ = nullptr;
    std::vector<ZunRegExpFind> records_;
};

enum class SubjectFormat { Bytes = 0, Utf8 = 1 };
enum class ReplaceMode { First, All };

// A compiled pattern that owns its state block. Options are the letters i, m,
// s, x ("g" is accepted and ignored here: search() finds the first match,
// matchAll() every match). Searching only reads a compiled Regex: search(),
// matchAll(), replace() and the C searches on native() may run on any number
// of threads at once with one Regex, each getting its single-threaded result;
// compile(), setMatchLimit(), setFormat() and moving it need it to themselves.
class Regex {
public:
    Regex() = default;
    explicit Regex(std::string_view pattern, std::string_view options = {}) { compile(pattern, options); }

    Regex(Regex&&) noexcept = default;
    Regex& operator=(Regex&&) noexcept = default;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Compiles (again); on a pattern error status() and errorOffset() tell why
    // and where.
    Status compile(std::string_view pattern, std::string_view options = {}) {
        pattern_.assign(pattern.data() ? pattern.data() : "", pattern.size());
        options_.clear();
        for (char c : options)
            if (c != 'g') options_ += c;
        status_ = Status::Ok;
        errorOffset_ = -1;
        single_.reset();
        global_.reset();
        if (pattern_.find('\0') != std::string::npos) {
            // The pattern is zero-terminated for the library: an inner zero byte
            // would silently cut it.
            status_ = Status::BadArg;
            errorOffset_ = static_cast<int>(pattern_.find('\0'));
            return detail::check(status_, errorOffset_);
        }
        status_ = build(single_, options_.c_str());
        if (isError(status_)) {
            single_.reset();
            return detail::check(status_, errorOffset_);
        }
        std::string withGlobal = options_ + 'g';
        status_ = build(global_, withGlobal.c_str());
        if (isError(status_)) single_.reset();
        return detail::check(status_, errorOffset_);
    }

    bool ok() const noexcept { return single_ != nullptr && !isError(status_); }
    explicit operator bool() const noexcept { return ok(); }
    Status status() const noexcept { return status_; }
    // Byte offset in the pattern where compilation failed, or -1.
    int errorOffset() const noexcept { return errorOffset_; }
    const std::string& pattern() const noexcept { return pattern_; }

    // The match limit bounds the matcher's recursion (10000 after compiling).
    Status setMatchLimit(int limit) {
        if (!ok()) return detail::check(Status::BadRegExpState);
        ZunStatus s = zunsRegExpSetMatchLimit(limit, state(single_));
        if (s == zunStsOk) s = zunsRegExpSetMatchLimit(limit, state(global_));
        return detail::check(toStatus(s));
    }
    Status setFormat(SubjectFormat f) {
        if (!ok()) return detail::check(Status::BadRegExpState);
        ZunStatus s = zunsRegExpSetFormat(static_cast<int>(f), state(single_));
        if (s == zunStsOk) s = zunsRegExpSetFormat(static_cast<int>(f), state(global_));
        return detail::check(toStatus(s));
    }

    // The leftmost match with all its groups (an empty Match when none).
    Result<Match> search(std::string_view subject) const {
        if (!ok()) return detail::fail<Match>(Status::BadRegExpState);
        if (!detail::fits(subject.size())) return detail::fail<Match>(Status::BadLength);
        // Room for the groups of most patterns on the stack; a pattern with
        // more searches again with room for any.
        ZunRegExpFind few[32];
        int n = 32;
        ZunStatus s = zunsRegExpFind_8u(detail::bytes(subject), static_cast<int>(subject.size()), state(single_),
                                        few, &n);
        if (s == zunStsSubMatchesTruncated) {
            std::vector<ZunRegExpFind> all(maxRecords);
            n = maxRecords;
            s = zunsRegExpFind_8u(detail::bytes(subject), static_cast<int>(subject.size()), state(single_),
                                  all.data(), &n);
            if (s < 0) return detail::fail<Match>(toStatus(s));
            all.resize(static_cast<std::size_t>(n));
            return Result<Match>{toStatus(s), Match(subject.data(), std::move(all))};
        }
        if (s < 0) return detail::fail<Match>(toStatus(s));
        std::vector<ZunRegExpFind> recs(few, few + n);
        return Result<Match>{toStatus(s), Match(subject.data(), std::move(recs))};
    }

    // Every successive non-overlapping match, each with all its groups, found
    // as one search over the whole subject (so "^", "\b", "\G" and look-behind
    // see the real text around every match).
    Result<std::vector<Match>> matchAll(std::string_view subject) const {
        using List = std::vector<Match>;
        Result<Match> first = search(subject);
        if (!first.ok()) return detail::fail<List>(first.status);
        List out;
        if (first.value.empty()) return Result<List>{Status::Ok, std::move(out)};
        std::size_t per = first.value.size();
        if (subject.empty()) {
            // The only possible match of an empty subject is the one just found.
            out.push_back(std::move(first.value));
            return Result<List>{Status::Ok, std::move(out)};
        }
        // The replacement's search reports, for every match, the whole match
        // followed by its groups; with an empty format and a one-byte output
        // buffer it only searches.
        std::vector<ZunRegExpFind> recs;
        int count = 0;
        ZunStatus s = searchAllRecords(subject, per, recs, count);
        if (s < 0) return detail::fail<List>(toStatus(s));
        for (std::size_t i = 0; i + per <= static_cast<std::size_t>(count); i += per)
            out.emplace_back(subject.data(), std::vector<ZunRegExpFind>(recs.begin() + static_cast<std::ptrdiff_t>(i),
                                                                        recs.begin() + static_cast<std::ptrdiff_t>(i + per)));
        return Result<List>{Status::Ok, std::move(out)};
    }

    // subject with the first (or every) match replaced by format ("$&" the
    // whole match, "$n" group n, "\" takes the next byte literally). The output
    // grows until the whole subject is done in one call, so every match is
    // found in the context of the whole subject.
    Result<std::string> replace(std::string_view subject, std::string_view format,
                                ReplaceMode mode = ReplaceMode::All) const {
        if (!ok()) return detail::fail<std::string>(Status::BadRegExpState);
        if (!detail::fits(subject.size()) || !detail::fits(format.size()))
            return detail::fail<std::string>(Status::BadLength);
        std::string fmt(format.data() ? format.data() : "", format.size());
        if (fmt.find('\0') != std::string::npos) return detail::fail<std::string>(Status::BadArg);
        int fmtSize = 0;
        ZunStatus s = zunsRegExpReplaceGetSize(reinterpret_cast<const std::uint8_t*>(fmt.c_str()), &fmtSize);
        if (s < 0) return detail::fail<std::string>(toStatus(s));
        std::unique_ptr<unsigned char[]> fmtState(new unsigned char[static_cast<std::size_t>(fmtSize)]);
        auto* rs = reinterpret_cast<ZunRegExpReplaceState*>(fmtState.get());
        s = zunsRegExpReplaceInit(reinterpret_cast<const std::uint8_t*>(fmt.c_str()), rs);
        if (s < 0) return detail::fail<std::string>(toStatus(s));
        if (subject.empty()) return replaceEmpty(fmt);

        ZunRegExpState* st = state(mode == ReplaceMode::All ? global_ : single_);
        std::size_t recCap = 64;
        std::size_t dstCap = subject.size() + fmt.size() + 64;
        for (;;) {
            std::vector<ZunRegExpFind> recs(recCap);
            std::string out(dstCap, '\0');
            int srcLen = static_cast<int>(subject.size()), dstLen = static_cast<int>(dstCap);
            int numMatch = static_cast<int>(recCap);
            s = zunsRegExpReplace_8u(detail::bytes(subject), &srcLen, reinterpret_cast<std::uint8_t*>(out.data()),
                                     &dstLen, recs.data(), &numMatch, st, rs);
            if (s < 0) return detail::fail<std::string>(toStatus(s));
            if (static_cast<std::size_t>(numMatch) >= recCap || s == zunStsSubMatchesTruncated) {
                // The record array may have cut off matches or groups.
                if (!grow(recCap)) return detail::fail<std::string>(Status::BadSize);
                continue;
            }
            if (static_cast<std::size_t>(srcLen) < subject.size()) {
                if (!grow(dstCap)) return detail::fail<std::string>(Status::BadLength);
                continue;
            }
            out.resize(static_cast<std::size_t>(dstLen));
            return Result<std::string>{Status::Ok, std::move(out)};
        }
    }

    // The state block for direct calls of the C functions (null when not
    // compiled): the one compiled without "g", or with it.
    ZunRegExpState* native(ReplaceMode mode = ReplaceMode::First) noexcept {
        return ok() ? state(mode == ReplaceMode::All ? global_ : single_) : nullptr;
    }

private:
    static constexpr int maxRecords = 1001;  // more than any pattern's groups

    static ZunRegExpState* state(const std::unique_ptr<unsigned char[]>& block) noexcept {
        return reinterpret_cast<ZunRegExpState*>(block.get());
    }
    static bool grow(std::size_t& n) {
        if (n > static_cast<std::size_t>(INT_MAX) / 2) return false;
        n *= 2;
        return true;
    }

    Status build(std::unique_ptr<unsigned char[]>& block, const char* options) {
        int size = 0;
        ZunStatus s = zunsRegExpGetSize(pattern_.c_str(), &size);
        if (s < 0) return toStatus(s);
        block.reset(new unsigned char[static_cast<std::size_t>(size)]);
        int offset = -1;
        s = zunsRegExpInit(pattern_.c_str(), options, state(block), &offset);
        if (s < 0) errorOffset_ = offset;
        return toStatus(s);
    }

    ZunStatus searchAllRecords(std::string_view subject, std::size_t per, std::vector<ZunRegExpFind>& recs,
                               int& count) const {
        static const std::uint8_t noFormat = 0;
        alignas(16) unsigned char fmtBlock[64];
        auto* rs = reinterpret_cast<ZunRegExpReplaceState*>(fmtBlock);
        ZunStatus s = zunsRegExpReplaceInit(&noFormat, rs);
        if (s < 0) return s;
        std::size_t cap = per * 16;
        for (;;) {
            if (!detail::fits(cap)) return zunStsBadSize;
            recs.assign(cap, ZunRegExpFind{nullptr, -1});
            std::uint8_t sink = 0;
            int srcLen = static_cast<int>(subject.size()), dstLen = 1, n = static_cast<int>(cap);
            s = zunsRegExpReplace_8u(detail::bytes(subject), &srcLen, &sink, &dstLen, recs.data(), &n,
                                     state(global_), rs);
            if (s < 0) return s;
            if (static_cast<std::size_t>(n) < cap) {
                count = n;
                return zunStsOk;
            }
            cap *= 2;  // the array was full: there may be more matches
        }
    }

    // Replacement over an empty subject: the only possible match is empty and
    // every group in it is empty or unset, so the output is the format's
    // literal text (the library's replacement takes no empty source).
    Result<std::string> replaceEmpty(const std::string& fmt) const {
        Result<Match> m = search(std::string_view());
        if (!m.ok()) return detail::fail<std::string>(m.status);
        if (m.value.empty()) return Result<std::string>{};
        std::string out;
        for (std::size_t i = 0; i < fmt.size(); ++i) {
            if (fmt[i] == '\\') continue;  // dropped; the next byte is read as usual
            if (fmt[i] == '$') {
                ++i;
                if (i < fmt.size() && fmt[i] == '&') continue;
                while (i + 1 < fmt.size() && fmt[i + 1] >= '0' && fmt[i + 1] <= '9') ++i;
                continue;
            }
            out += fmt[i];
        }
        return Result<std::string>{Status::Ok, std::move(out)};
    }

    std::string pattern_;
    std::string options_;
    Status status_ = Status::BadRegExpState;
    int errorOffset_ = -1;
    std::unique_ptr<unsigned char[]> single_;  // compiled without "g": first match
    std::unique_ptr<unsigned char[]> global_;  // compiled with "g": every match
};

}  // inline namespace
}  // namespace zun

#undef ZUNCH_HPP_MODE

#endif  // the language level

#endif  // ZUNCH_HPP
