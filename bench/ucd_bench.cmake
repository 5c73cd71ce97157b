# Peers of the Unicode lookup benchmark: ICU (u_charType, u_tolower, uregex) and RE2.
target_link_libraries(${name} PRIVATE icui18n icuuc re2)
