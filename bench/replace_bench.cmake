# Peer for the replacement benchmark: Boost.Regex (std::regex needs nothing).
target_link_libraries(${name} PRIVATE boost_regex)
