# Peers of the call-cost benchmark: Boost.Regex, Oniguruma and RE2.
target_link_libraries(${name} PRIVATE boost_regex onig re2)
