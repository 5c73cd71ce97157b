# The library is assembled from one object library per subsystem, so that the
# test suite of a subsystem links only what it needs and can reach internal
# (hidden) functions directly.

set(ZUNCH_LIB_FLAGS -mssse3 -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fvisibility=hidden -fvisibility-inlines-hidden -Wall -Wextra -Wmissing-declarations -Wshadow)

function(zunch_subsystem name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(zunch_${name} OBJECT ${sources})
  target_include_directories(zunch_${name} PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(zunch_${name} PUBLIC ZUNCH_BUILDING
      ZUNCH_CACHE_VENDOR="${ZUNCH_CACHE_VENDOR}")
  target_compile_options(zunch_${name} PRIVATE ${ZUNCH_LIB_FLAGS})
endfunction()

foreach(sub core string hash unicode regexp)
  zunch_subsystem(${sub})
endforeach()
# The program's node kinds are an enum: a switch over them that misses one warns.
target_compile_options(zunch_regexp PRIVATE -Wswitch-enum)
set(ZUNCH_OBJECT_LIBS zunch_core zunch_string zunch_hash zunch_unicode zunch_regexp)

add_library(zunch SHARED
  $<TARGET_OBJECTS:zunch_core> $<TARGET_OBJECTS:zunch_string> $<TARGET_OBJECTS:zunch_hash>
  $<TARGET_OBJECTS:zunch_unicode> $<TARGET_OBJECTS:zunch_regexp>)
target_include_directories(zunch PUBLIC
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>)
set_target_properties(zunch PROPERTIES LINKER_LANGUAGE C)
if(WIN32)
  # Ordinals 1..46 come from the .def file; no import-library decoration.
  target_sources(zunch PRIVATE ${CMAKE_SOURCE_DIR}/src/core/zunch.def)
  set_target_properties(zunch PROPERTIES PREFIX "" OUTPUT_NAME zunch)
  # DllMain is the entry point itself: the library needs no C runtime start-up,
  # which would bring the runtime's allocator with it.
  target_link_options(zunch PRIVATE -static-libgcc -nostartfiles -Wl,--entry,DllMain -Wl,--kill-at)
else()
  # Exactly the 46 exports, and nothing from the C++ runtime at run time.
  target_link_options(zunch PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/src/core/zunch.map
    -Wl,--no-undefined -Wl,--as-needed -static-libgcc)
  set_target_properties(zunch PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/core/zunch.map)
endif()
