# libpmcount (shared), its install rules and pkg-config file. Included by
# the top CMakeLists.txt.
include(GNUInstallDirs)
set(PMCOUNT_LIB_VERSION 0.1.0)

set(pm_lib_modules mtl options core sat io occurrence cache heuristics partition counting preprocessing api)
set(pm_lib_srcs)
foreach(m ${pm_lib_modules})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${m}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  list(APPEND pm_lib_srcs ${srcs})
endforeach()

add_library(libpmcount SHARED ${pm_lib_srcs})
set_target_properties(libpmcount PROPERTIES
  OUTPUT_NAME pmcount VERSION ${PMCOUNT_LIB_VERSION} SOVERSION 0
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# Only the interface is exported: not the counter's internals, nor those
# of the static libraries linked in (CaDiCaL).
target_link_options(libpmcount PRIVATE -Wl,--exclude-libs,ALL)
target_include_directories(libpmcount
  PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  PRIVATE ${CMAKE_SOURCE_DIR}/src ${CADICAL_INCLUDE_DIR} ${GMP_INCLUDE_DIR})
target_link_libraries(libpmcount PUBLIC ${GMPXX_LIBRARY} ${GMP_LIBRARY}
  PRIVATE Boost::boost ZLIB::ZLIB ${CADICAL_LIBRARY} Threads::Threads)

install(TARGETS libpmcount LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/pmcount/pmcount.hpp include/pmcount/pmcount.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pmcount)
configure_file(${CMAKE_SOURCE_DIR}/cmake/pmcount.pc.in ${CMAKE_BINARY_DIR}/pmcount.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pmcount.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
