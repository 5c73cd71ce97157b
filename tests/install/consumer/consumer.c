/* Calls the installed library from C: version record, search, hash. */
#include <zunch.h>

#include <stdio.h>
#include <string.h>

/* The exit code names the step that failed: 1 for the version record, 2 for the search, 3 for the
   hash. */
int main(void) {
    const ZunLibVersion* v = zunchGetLibVersion();
    const char* text = "installed and found";
    int index = -1;
    uint32_t h = 0;
    if (v->major != 2021 || strcmp(v->version, "2021.2 (r0xf3439343)") != 0) return 1;
    /* "installed and " has 14 characters, so "found" starts at index 14. */
    if (zunsFind_8u((const uint8_t*)text, (int)strlen(text), (const uint8_t*)"found", 5, &index) != zunStsOk ||
        index != 14)
        return 2;
    if (zunsHashSJ2_8u32u((const uint8_t*)"abc", 3, &h) != zunStsOk || h != 0x17862u) return 3;
    printf("C program: %s, found at %d\n", v->name, index);
    return 0;
}
