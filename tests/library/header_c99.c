/* The public header compiles as strict C99, and the library answers through it. */
#include <zunch.h>

#include <stdio.h>
#include <string.h>

int main(void) {
    const ZunLibVersion* v = zunchGetLibVersion();
    int index = 7;
    if (v == NULL || v != zunchGetLibVersion() || v->major != 2021 || strcmp(v->name, "zunCH Vesk (n8)") != 0) {
        fprintf(stderr, "bad version record\n");
        return 1;
    }
    /* A null pointer wins over a negative length and nothing is written. */
    if (zunsFindC_8u(NULL, -1, 'a', &index) != zunStsNullPtr || index != 7) {
        fprintf(stderr, "bad argument check\n");
        return 1;
    }
    puts("ok");
    return 0;
}
