/*
 * zunch_status.h: names and plain-English messages of the ZunStatus codes for
 * C programs (header-only; the C++ layer zunch.hpp has the same texts as
 * zun::name() and zun::message()).
 *
 *     ZunStatus s = zunsRegExpInit(pattern, "g", state, &offset);
 *     if (s < 0) fprintf(stderr, "%s (%d): %s\n", zunStatusName(s), (int)s, zunStatusMessage(s));
 */
#ifndef ZUNCH_STATUS_H
#define ZUNCH_STATUS_H

#include "zunch.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The C name of a status ("zunStsOk", ...), or "unknown status". */
static inline const char* zunStatusName(ZunStatus s) {
    /* Every case returns a string literal, so the result is never null, lives as long as the
       program and must not be freed or written to. The cases need no break because each one
       returns. */
    switch (s) {
    case zunStsOk: return "zunStsOk";
    case zunStsSubMatchesTruncated: return "zunStsSubMatchesTruncated";
    case zunStsTooManyPieces: return "zunStsTooManyPieces";
    case zunStsPieceTooLong: return "zunStsPieceTooLong";
    case zunStsBadSize: return "zunStsBadSize";
    case zunStsBadArg: return "zunStsBadArg";
    case zunStsNullPtr: return "zunStsNullPtr";
    case zunStsBadLength: return "zunStsBadLength";
    case zunStsRegExpEscapeErr: return "zunStsRegExpEscapeErr";
    case zunStsRegExpClassErr: return "zunStsRegExpClassErr";
    case zunStsRegExpBackRefErr: return "zunStsRegExpBackRefErr";
    case zunStsRegExpGroupingErr: return "zunStsRegExpGroupingErr";
    case zunStsRegExpQuantErr: return "zunStsRegExpQuantErr";
    case zunStsMatchLimitExceeded: return "zunStsMatchLimitExceeded";
    case zunStsBadRegExpState: return "zunStsBadRegExpState";
    case zunStsRegExpOptionsErr: return "zunStsRegExpOptionsErr";
    /* Catches a value without a case above, such as a code added to the enum but not here. Having
       a default also keeps the usual compiler switch warning quiet about such a gap, so a new code
       has to be added by hand to both switches. */
    default: return "unknown status";
    }
}

/* A plain-English sentence for a status. */
static inline const char* zunStatusMessage(ZunStatus s) {
    /* Must cover the same codes as zunStatusName, or a status would print with a name but no
       explanation. */
    switch (s) {
    case zunStsOk: return "success";
    case zunStsSubMatchesTruncated:
        return "the match array was too short for all groups of a match; the records written are valid";
    case zunStsTooManyPieces: return "splitting stopped at the last destination while source bytes remained";
    case zunStsPieceTooLong: return "a split piece was longer than its destination and was cut";
    /* For example, copyBytes with valid pointers and len 0 returns this, since its minimum is 1. */
    case zunStsBadSize:
        return "a count is below its minimum (strings, destinations, match records or buffer lengths)";
    case zunStsBadArg: return "a selector is outside its allowed values";
    /* copyBytes, moveBytes and fillBytes test pointers before the length, so a null pointer with
       len 0 gives this status and not zunStsBadSize. */
    case zunStsNullPtr: return "a required pointer is null";
    case zunStsBadLength:
        return "a length is negative or too large, or a position and length reach beyond the data";
    case zunStsRegExpEscapeErr:
        /* The doubled backslashes print as one; a single one before x would start a hex escape in
           the C literal itself. */
        return "malformed escape: \\x{...} is not closed within 8 hex digits, or \\p or \\P names an unknown property";
    case zunStsRegExpClassErr: return "malformed bracket class";
    case zunStsRegExpBackRefErr: return "reference to a group that cannot exist";
    case zunStsRegExpGroupingErr:
        return "unbalanced or malformed parentheses, group or condition, or too many groups";
    case zunStsRegExpQuantErr:
        return "a quantifier has nothing to repeat, follows another quantifier, or has bad counts";
    /* Means undecided, so a caller should not treat it as "no match". */
    case zunStsMatchLimitExceeded:
        return "the match limit ran out before the search could decide (raise it or simplify the pattern)";
    case zunStsBadRegExpState: return "the state is not a compiled pattern";
    case zunStsRegExpOptionsErr: return "an option letter other than g, i, m, s or x";
    /* Same text as the default name, so only the numeric value tells unknown codes apart. */
    default: return "unknown status";
    }
}

#ifdef __cplusplus
}
#endif

#endif /* ZUNCH_STATUS_H */
