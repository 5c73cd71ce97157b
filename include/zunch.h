/*
 * zunch: string primitives over caller memory.
 *
 * Every function works only on the buffers it is given, allocates nothing and
 * returns a ZunStatus (except zunchGetLibVersion). Lengths, counts, indexes and
 * positions are 32-bit signed and count elements. Arguments are checked before
 * anything is read or written, in this order, and the first fault is returned:
 * null pointers (zunStsNullPtr), lengths (zunStsBadLength), counts
 * (zunStsBadSize), other values. A failed call writes nothing, except that the
 * array operations (_D2L, split) have already processed the elements before
 * the bad one.
 *
 * The declarations below are in ordinal order (ascending byte order of the
 * names), which is also the ordinal order of zunch.dll.
 */
#ifndef ZUNCH_H
#define ZUNCH_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(ZUNCH_BUILDING)
#    define ZUNCH_API __declspec(dllexport)
#  elif defined(ZUNCH_STATIC)
#    define ZUNCH_API
#  else
#    define ZUNCH_API __declspec(dllimport)
#  endif
#else
#  if defined(ZUNCH_BUILDING)
#    define ZUNCH_API __attribute__((visibility("default")))
#  else
#    define ZUNCH_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result of every operation: 0 success, negative error, positive warning. */
typedef int32_t ZunStatus;

enum {
    zunStsOk = 0,
    /* Warning: the record array of a regular-expression search was shorter than
       the records of a match; the records written are valid. */
    zunStsSubMatchesTruncated = 12,
    /* Warning: splitting stopped at the last destination while bytes remained. */
    zunStsTooManyPieces = 26,
    /* Warning: a split piece was longer than its destination and was cut. */
    zunStsPieceTooLong = 27,
    /* A count below its minimum (strings, destinations, result records). */
    zunStsBadSize = -6,
    /* A selector outside its allowed values. */
    zunStsBadArg = -7,
    /* A required pointer, or a pointer inside an argument array, is null. */
    zunStsNullPtr = -8,
    /* A negative length, or a position and length that reach beyond the data. */
    zunStsBadLength = -15,
    /* Malformed escape in a pattern. */
    zunStsRegExpEscapeErr = -183,
    /* Malformed bracket class in a pattern. */
    zunStsRegExpClassErr = -184,
    /* Reference to a group that cannot exist (pattern or replacement format). */
    zunStsRegExpBackRefErr = -185,
    /* Unbalanced or malformed group construct, or too many groups. */
    zunStsRegExpGroupingErr = -186,
    /* Malformed or misplaced quantifier. */
    zunStsRegExpQuantErr = -187,
    /* A search stopped on a bound derived from the match limit: its recursion
       allowance, its work budget or its stack (see zunsRegExpFind_8u). */
    zunStsMatchLimitExceeded = -188,
    /* The state passed to a search is not a compiled pattern. */
    zunStsBadRegExpState = -189,
    /* An option letter other than g, i, m, s, x. */
    zunStsRegExpOptionsErr = -190
};

/* The constant version record returned by zunchGetLibVersion. */
typedef struct ZunLibVersion {
    int32_t major;          /* 2021 */
    int32_t minor;          /* 2 */
    int32_t majorBuild;     /* 0 */
    uint32_t build;         /* 0xF3439343 */
    char targetCpu[4];      /* "n8" and two zero bytes */
    const char* name;       /* "zunCH Vesk (n8)" */
    const char* version;    /* "2021.2 (r0xf3439343)" */
    const char* buildDate;  /* "Feb 26 2021" */
} ZunLibVersion;

/* One match or group of a regular-expression search: start is null and length
   -1 for a group that took no part in the match. */
typedef struct ZunRegExpFind {
    const uint8_t* start;
    int32_t length;
} ZunRegExpFind;

/* A compiled pattern in a caller-allocated block of zunsRegExpGetSize bytes.
   It points into itself: it must not be moved or copied after compilation.
   Threads: zunsRegExpInit, zunsRegExpSetMatchLimit and zunsRegExpSetFormat
   write the block and need it to themselves; searches and replacements only
   read it, so once it is set up any number of threads may search and replace
   with one state at once, each getting exactly its single-threaded result. */
typedef struct ZunRegExpState ZunRegExpState;

/* A compiled replacement format in a caller-allocated block of
   zunsRegExpReplaceGetSize bytes. It points into the format string, which must
   stay unchanged while the state is used. */
typedef struct ZunRegExpReplaceState ZunRegExpReplaceState;

/* 1. Address of the constant version record; the same on every call. */
ZUNCH_API const ZunLibVersion* zunchGetLibVersion(void);

/* 2. As zunsCompare_8u after folding A-Z to a-z: *pResult is the difference of the
   first unequal folded bytes, or 0. */
ZUNCH_API ZunStatus zunsCompareIgnoreCaseLatin_8u(const uint8_t* pSrc1, const uint8_t* pSrc2,
                                                  int len, int* pResult);

/* 3. Three-way byte comparison of len bytes: *pResult is the difference of the
   first unequal bytes, or 0. */
ZUNCH_API ZunStatus zunsCompare_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, int len,
                                   int* pResult);

/* 4. Joins numSrc strings into pDst with the byte delim between them. */
ZUNCH_API ZunStatus zunsConcatC_8u_D2L(const uint8_t* const* pSrcArr, const int* srcLenArr,
                                       int numSrc, uint8_t delim, uint8_t* pDst);

/* 5. Writes pSrc1 followed by pSrc2 to pDst. */
ZUNCH_API ZunStatus zunsConcat_8u(const uint8_t* pSrc1, int len1, const uint8_t* pSrc2,
                                  int len2, uint8_t* pDst);

/* 6. Joins numSrc strings into pDst. */
ZUNCH_API ZunStatus zunsConcat_8u_D2L(const uint8_t* const* pSrcArr, const int* srcLenArr,
                                      int numSrc, uint8_t* pDst);

/* 7. UTF-16 (bigEndian 0: little-endian units, else big-endian) to UTF-8,
   resumable: *pSrcLen and *pDstLen come back as units consumed and bytes written. */
ZUNCH_API ZunStatus zunsConvertUTF_16u8u(const uint16_t* pSrc, int* pSrcLen, uint8_t* pDst,
                                         int* pDstLen, int bigEndian);

/* 8. UTF-8 to UTF-16 (byte order as above), lenient and resumable:
   *pSrcLen and *pDstLen come back as bytes consumed and units written. */
ZUNCH_API ZunStatus zunsConvertUTF_8u16u(const uint8_t* pSrc, int* pSrcLen, uint16_t* pDst,
                                         int* pDstLen, int bigEndian);

/* 9. *pResult 1 when the len bytes are equal, else 0. */
ZUNCH_API ZunStatus zunsEqual_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, int len,
                                 int* pResult);

/* 10. Index of the first byte of pSrc that is one of pAnyOf, or -1. */
ZUNCH_API ZunStatus zunsFindCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pAnyOf,
                                    int anyOfLen, int* pIndex);

/* 11. Index of the first byte equal to value, or -1. */
ZUNCH_API ZunStatus zunsFindC_8u(const uint8_t* pSrc, int srcLen, uint8_t value, int* pIndex);

/* 12. Index of the first byte equal to value in a zero-terminated string, or -1; value 0 gives its length. */
ZUNCH_API ZunStatus zunsFindC_Z_8u(const uint8_t* pSrc, uint8_t value, int* pIndex);

/* 13. Index of the last byte of pSrc that is one of pAnyOf, or -1. */
ZUNCH_API ZunStatus zunsFindRevCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pAnyOf,
                                       int anyOfLen, int* pIndex);

/* 14. Index of the last byte equal to value, or -1. */
ZUNCH_API ZunStatus zunsFindRevC_8u(const uint8_t* pSrc, int srcLen, uint8_t value,
                                    int* pIndex);

/* 15. Index of the last occurrence of pFind in pSrc, or -1 (also for an empty pFind). */
ZUNCH_API ZunStatus zunsFindRev_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pFind,
                                   int findLen, int* pIndex);

/* 16. Index of the first occurrence of pFind in pSrc, or -1 (also for an empty pFind). */
ZUNCH_API ZunStatus zunsFind_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pFind,
                                int findLen, int* pIndex);

/* 17. Index of the first occurrence of zero-terminated pFind in zero-terminated pSrc, or -1 (also for an empty pFind). */
ZUNCH_API ZunStatus zunsFind_Z_8u(const uint8_t* pSrc, const uint8_t* pFind, int* pIndex);

/* 18. MSCS hash of 16-bit units: h = h * 33 ^ c from 5381, ending before the first zero unit. */
ZUNCH_API ZunStatus zunsHashMSCS_16u32u(const uint16_t* pSrc, int len, uint32_t* pHash);

/* 19. MSCS hash of bytes: h = h * 33 ^ c from 5381, ending before the first zero byte. */
ZUNCH_API ZunStatus zunsHashMSCS_8u32u(const uint8_t* pSrc, int len, uint32_t* pHash);

/* 20. SJ2 hash of 16-bit units: h = h * 31 + c from 0. */
ZUNCH_API ZunStatus zunsHashSJ2_16u32u(const uint16_t* pSrc, int len, uint32_t* pHash);

/* 21. SJ2 hash of bytes: h = h * 31 + c from 0. */
ZUNCH_API ZunStatus zunsHashSJ2_8u32u(const uint8_t* pSrc, int len, uint32_t* pHash);

/* 22. Shift-XOR hash of 16-bit units: h = (h << 1) ^ c from 0. */
ZUNCH_API ZunStatus zunsHash_16u32u(const uint16_t* pSrc, int len, uint32_t* pHash);

/* 23. Shift-XOR hash of bytes: h = (h << 1) ^ c from 0. */
ZUNCH_API ZunStatus zunsHash_8u32u(const uint8_t* pSrc, int len, uint32_t* pHash);

/* 24. Writes pSrc with pInsert inserted at startIndex to pDst (srcLen + insertLen
   bytes; with insertLen 0 and pDst != pSrc, pSrc is copied). */
ZUNCH_API ZunStatus zunsInsert_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pInsert,
                                  int insertLen, uint8_t* pDst, int startIndex);

/* 25. Inserts pInsert at startIndex of pSrcDst in place; *pSrcDstLen grows
   (zunStsBadLength when the new length would pass INT_MAX). */
ZUNCH_API ZunStatus zunsInsert_8u_I(const uint8_t* pInsert, int insertLen, uint8_t* pSrcDst,
                                    int* pSrcDstLen, int startIndex);

/* 26. ASCII letters to lower case, other bytes copied. */
ZUNCH_API ZunStatus zunsLowercaseLatin_8u(const uint8_t* pSrc, uint8_t* pDst, int len);

/* 27. ASCII letters to lower case in place. */
ZUNCH_API ZunStatus zunsLowercaseLatin_8u_I(uint8_t* pSrcDst, int len);

/* 28. Leftmost match with its groups (or, with option "g", every match) of a
   compiled pattern; *pNumMatch is the capacity of pMatch on entry and the
   number of records written on return.
   The match limit is a safety bound on the work and the stack of a search,
   not part of the answer: a search returns exactly the match and groups that
   the backtracking engine finds with an unlimited allowance, or
   zunStsMatchLimitExceeded. It stops with that status only where the engine
   with the described allowance (matchLimit / 4 pending choices) would stop as
   well, or when its work budget runs out: matchLimit * 1024 + srcLen * 16
   engine steps for the whole call (about 10 million at the default limit; a
   step is one matcher call, or 8 subject bytes a loop scans), or when its
   stack would pass 512 KiB below its own frame or come within 48 KiB of the
   end of the calling thread's stack as the system reports it. A search's own
   frame takes about 1 KiB plus its working records, which are in that frame,
   not in pState: 16 bytes per capture and 32 per group of the pattern, at
   most 48 KiB (a few hundred bytes for most patterns); 36 KiB more when it
   needs the failure memo's table. It asks the system about the thread's
   stack only once it is 32 KiB deep, so a thread with 128 KiB free at the
   call beside those records never overflows, whatever the pattern and the
   limit. The state is only read (see ZunRegExpState). The
   recursion takes up to 110 bytes per allowance unit on Linux x86-64 and
   141 on Windows x64 (272 and 352 KiB at the default limit, for 999 nested
   once-only groups), and never more than the 512 KiB bound. */
ZUNCH_API ZunStatus zunsRegExpFind_8u(const uint8_t* pSrc, int srcLen, ZunRegExpState* pState,
                                      ZunRegExpFind* pMatch, int* pNumMatch);

/* 29. Size in bytes of the state block for a zero-terminated pattern (24 per
   pattern byte plus 48,056); zunStsBadLength when that does not fit an int. */
ZUNCH_API ZunStatus zunsRegExpGetSize(const char* pPattern, int* pSize);

/* 30. Compiles a zero-terminated pattern with options (letters g i m s x, or
   null) into pState of zunsRegExpGetSize bytes; on a pattern error *pErrOffset
   is the byte offset of the fault. The state points into itself: do not move it. */
ZUNCH_API ZunStatus zunsRegExpInit(const char* pPattern, const char* pOptions,
                                   ZunRegExpState* pState, int* pErrOffset);

/* 31. Size in bytes of the replacement state for a zero-terminated format (may be null);
   zunStsBadLength for a format so long that the size would not fit an int. */
ZUNCH_API ZunStatus zunsRegExpReplaceGetSize(const uint8_t* pReplacement, int* pSize);

/* 32. Compiles a replacement format ($&, $n, backslash escapes) into pReplaceState. */
ZUNCH_API ZunStatus zunsRegExpReplaceInit(const uint8_t* pReplacement,
                                          ZunRegExpReplaceState* pReplaceState);

/* 33. Replaces the first (or, with "g", every) match of pState in pSrc by the
   format, resumable: *pSrcLen and *pDstLen come back as consumed and written.
   A pReplaceState not compiled by zunsRegExpReplaceInit gives zunStsBadRegExpState. */
ZUNCH_API ZunStatus zunsRegExpReplace_8u(const uint8_t* pSrc, int* pSrcLen, uint8_t* pDst,
                                         int* pDstLen, ZunRegExpFind* pMatch, int* pNumMatch,
                                         ZunRegExpState* pState,
                                         ZunRegExpReplaceState* pReplaceState);

/* 34. Subject format of a compiled state: 1 UTF-8 text, 0 plain bytes. */
ZUNCH_API ZunStatus zunsRegExpSetFormat(int format, ZunRegExpState* pState);

/* 35. Match limit of a compiled state (10000 after compilation): it sets the
   recursion allowance (value / 4) and the work budget of every search (see
   zunsRegExpFind_8u); a lower limit bounds a search's time and stack sooner. */
ZUNCH_API ZunStatus zunsRegExpSetMatchLimit(int value, ZunRegExpState* pState);

/* 36. Writes pSrc without the removeLen bytes at startIndex to pDst. */
ZUNCH_API ZunStatus zunsRemove_8u(const uint8_t* pSrc, int srcLen, uint8_t* pDst,
                                  int startIndex, int removeLen);

/* 37. Removes removeLen bytes at startIndex in place; *pSrcDstLen shrinks. */
ZUNCH_API ZunStatus zunsRemove_8u_I(uint8_t* pSrcDst, int* pSrcDstLen, int startIndex,
                                    int removeLen);

/* 38. Copies len bytes to pDst with every oldVal replaced by newVal. */
ZUNCH_API ZunStatus zunsReplaceC_8u(const uint8_t* pSrc, uint8_t* pDst, int len,
                                    uint8_t oldVal, uint8_t newVal);

/* 39. Splits pSrc at every delim into the destinations of pDstArr (capacities
   in dstLenArr, lengths written back); *pNumDst is the number of destinations
   on entry and of pieces on return. */
ZUNCH_API ZunStatus zunsSplitC_8u_D2L(const uint8_t* pSrc, int srcLen, uint8_t delim,
                                      uint8_t** pDstArr, int* dstLenArr, int* pNumDst);

/* 40. Copies pSrc without leading and trailing bytes of pTrim. */
ZUNCH_API ZunStatus zunsTrimCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pTrim,
                                    int trimLen, uint8_t* pDst, int* pDstLen);

/* 41. Copies pSrc without leading and trailing bytes equal to odd. */
ZUNCH_API ZunStatus zunsTrimC_8u(const uint8_t* pSrc, int srcLen, uint8_t odd, uint8_t* pDst,
                                 int* pDstLen);

/* 42. Removes leading and trailing bytes equal to odd in place. */
ZUNCH_API ZunStatus zunsTrimC_8u_I(uint8_t* pSrcDst, int* pSrcDstLen, uint8_t odd);

/* 43. Copies pSrc without trailing bytes of pTrim. */
ZUNCH_API ZunStatus zunsTrimEndCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pTrim,
                                       int trimLen, uint8_t* pDst, int* pDstLen);

/* 44. Copies pSrc without leading bytes of pTrim. */
ZUNCH_API ZunStatus zunsTrimStartCAny_8u(const uint8_t* pSrc, int srcLen, const uint8_t* pTrim,
                                         int trimLen, uint8_t* pDst, int* pDstLen);

/* 45. ASCII letters to upper case, other bytes copied. */
ZUNCH_API ZunStatus zunsUppercaseLatin_8u(const uint8_t* pSrc, uint8_t* pDst, int len);

/* 46. ASCII letters to upper case in place. */
ZUNCH_API ZunStatus zunsUppercaseLatin_8u_I(uint8_t* pSrcDst, int len);

#ifdef __cplusplus
}
#endif

#endif /* ZUNCH_H */
