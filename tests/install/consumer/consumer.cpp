// Uses the installed C++ header: string_view forms and a compiled pattern.
#include <zunch.hpp>

#include <cstdio>

// Prints which step failed and hands the code back, so main can report and return in one
// statement. Each step has its own code.
static int fail(int code, const char* what) {
    std::fprintf(stderr, "C++ program: %s failed\n", what);
    return code;
}

int main() {
    if (zun::find("installed and found", "found").value != 14) return fail(1, "find");
    if (zun::hash("abc", zun::HashKind::MSCS).value != 0x0B873285u) return fail(2, "hash");
    zun::Regex re("(\\w+) and (\\w+)");
    if (!re.ok()) return fail(3, "compiling a pattern");
    auto m = re.search("installed and found");
    if (!m.ok() || m.value[2] != "found") return fail(4, "searching");
    zun::Regex bad("a**");
    // Offset 2 is the second star, which has nothing to repeat.
    if (bad.status() != zun::Status::RegExpQuantErr || bad.errorOffset() != 2) return fail(5, "a pattern error");
    // A string_view need not end in a zero, so its length is passed as the precision, which printf
    // expects as an int.
    std::printf("C++ program: %s, group 2 \"%.*s\"\n", zun::name(zun::Status::Ok), static_cast<int>(m.value[2].size()),
                m.value[2].data());
    return 0;
}
