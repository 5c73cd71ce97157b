/* zunch: a small front end over the library's exports. */
#include <zunch.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int printVersion(void) {
    const ZunLibVersion* v = zunchGetLibVersion();
    printf("%s %s, built %s (%d.%d.%d, target %s)\n", v->name, v->version, v->buildDate,
           v->major, v->minor, v->majorBuild, v->targetCpu);
    return 0;
}

/* Returns a buffer the caller frees, or NULL. The bytes are not zero-terminated, so they have to
   be used with the length in pLen. */
static unsigned char* readFile(const char* path, int* pLen) {
    FILE* f = fopen(path, "rb");
    if (!f) return NULL;
    size_t cap = 1 << 16, len = 0;
    unsigned char* buf = malloc(cap);
    size_t got;
    while (buf && (got = fread(buf + len, 1, cap - len, f)) > 0) {
        len += got;
        /* Growing as soon as the buffer is full (65536 to 131072 and so on) keeps cap - len above
           zero; a read of zero bytes would look like the end of the file. */
        if (len == cap) {
            unsigned char* bigger = realloc(buf, cap * 2);
            if (!bigger) { free(buf); buf = NULL; break; }
            buf = bigger;
            cap *= 2;
        }
    }
    fclose(f);
    /* The length is handed out as an int, so larger files are refused. */
    if (len > 0x7fffffff) { free(buf); return NULL; }
    *pLen = (int)len;
    return buf;
}

/* Prints the offset and line of every occurrence of a literal needle. */
static int findLiteral(const char* path, const char* needle) {
    int len = 0;
    unsigned char* text = readFile(path, &len);
    if (!text) { fprintf(stderr, "zunch: cannot read %s\n", path); return 2; }
    int needleLen = (int)strlen(needle), pos = 0, found = 0;
    for (;;) {
        int index = -1;
        ZunStatus st = zunsFind_8u(text + pos, len - pos, (const uint8_t*)needle, needleLen, &index);
        if (st != zunStsOk) { fprintf(stderr, "zunch: search failed with status %d\n", st); free(text); return 2; }
        if (index < 0) break;
        /* index counts from text + pos: with pos 10 and index 4 the match is at 14. */
        int at = pos + index, lineStart = at, lineEnd = at;
        while (lineStart > 0 && text[lineStart - 1] != '\n') --lineStart;
        while (lineEnd < len && text[lineEnd] != '\n') ++lineEnd;
        /* The precision limits the print to the line, as no terminator follows it. */
        printf("%s:%d: %.*s\n", path, at, lineEnd - lineStart, (const char*)text + lineStart);
        ++found;
        /* Steps over the whole match, so "aa" in "aaaa" is found at 0 and 2, not at 1. An empty
           needle moves on by one byte, so the loop still ends. */
        pos = at + (needleLen > 0 ? needleLen : 1);
        if (pos > len) break;
    }
    free(text);
    return found ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "version") == 0) return printVersion();
    if (argc == 4 && strcmp(argv[1], "find") == 0) return findLiteral(argv[2], argv[3]);
    fprintf(stderr, "usage: zunch version | zunch find FILE TEXT\n");
    return 2;
}
