# Peers for the conversion benchmark: ICU's converters (iconv is in glibc).
find_package(ICU COMPONENTS uc REQUIRED)
target_link_libraries(${name} PRIVATE ICU::uc)
