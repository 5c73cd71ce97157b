// The public header compiles as C++ and gives C linkage to the exports.
#include <zunch.h>

#include <cstdio>
#include <cstring>

int main() {
    const ZunLibVersion* v = zunchGetLibVersion();
    int size = 0;
    if (v == nullptr || std::strcmp(v->version, "2021.2 (r0xf3439343)") != 0) return 1;
    if (zunsRegExpGetSize(nullptr, &size) != zunStsNullPtr || size != 0) return 1;
    std::puts("ok");
    return 0;
}
