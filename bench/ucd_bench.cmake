# Peer for the Unicode lookup benchmark: ICU (u_charType, u_tolower).
target_link_libraries(${name} PRIVATE icuuc)
