# Peers of the regular-expression benchmark: Boost.Regex (Perl syntax),
# Oniguruma and RE2; std::regex needs nothing.
target_link_libraries(${name} PRIVATE boost_regex onig re2)
