# Peers for the pattern-compilation benchmark: Boost.Regex, RE2 and Oniguruma
# (std::regex needs nothing).
target_link_libraries(${name} PRIVATE boost_regex re2 onig)
