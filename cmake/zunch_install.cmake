# Install rules: the library, both headers, the tool and its manual page, a
# CMake package (find_package(zunch CONFIG) gives zunch::zunch) and zunch.pc
# for pkg-config. Both package files find the installed tree relative to
# themselves, so an installed tree may be moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZUNCH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zunch)

install(TARGETS zunch EXPORT zunchTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/zunch.h ${CMAKE_SOURCE_DIR}/include/zunch.hpp
              ${CMAKE_SOURCE_DIR}/include/zunch_status.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(TARGET zunch_cli)
  install(TARGETS zunch_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/docs/zunch.1)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/zunch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The page refers to the reference for the whole syntax and every export.
  install(FILES ${CMAKE_SOURCE_DIR}/docs/reference.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

install(EXPORT zunchTargets NAMESPACE zunch:: FILE zunchTargets.cmake DESTINATION ${ZUNCH_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zunchConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/zunchConfig.cmake INSTALL_DESTINATION ${ZUNCH_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/zunchConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/zunchConfig.cmake ${CMAKE_BINARY_DIR}/package/zunchConfigVersion.cmake
  DESTINATION ${ZUNCH_CMAKE_DIR})

# zunch.pc names its prefix relative to its own folder.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZUNCH_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH ZUNCH_PC_UP "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  set(ZUNCH_PC_PREFIX "\${pcfiledir}/${ZUNCH_PC_UP}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/zunch.pc.in ${CMAKE_BINARY_DIR}/package/zunch.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/zunch.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
