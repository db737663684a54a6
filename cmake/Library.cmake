# libpmcount (shared), its install rules and pkg-config file, the example
# programs of examples/, and the Python module pmcount (when pybind11 is
# found). Included by the top CMakeLists.txt.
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

# The examples: programs that count the README's examples through the
# library, as a user builds them.
enable_language(C)
add_executable(example_count_cpp examples/count.cpp)
target_link_libraries(example_count_cpp PRIVATE libpmcount)
add_executable(example_count_c examples/count.c)
target_link_libraries(example_count_c PRIVATE libpmcount)

# The Python module, with the Debian interpreter that scripts/setup.sh
# gives pybind11 and pytest unless another is named.
if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3)
endif()
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 CONFIG QUIET)
if(pybind11_FOUND)
  # NO_EXTRAS: no link-time optimisation of this thin layer (it doubled its build time).
  pybind11_add_module(pmcount_python NO_EXTRAS python/pmcount_module.cpp)
  set_target_properties(pmcount_python PROPERTIES OUTPUT_NAME pmcount
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python INSTALL_RPATH "$ORIGIN/../..")
  target_link_libraries(pmcount_python PRIVATE libpmcount)
  install(TARGETS pmcount_python LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/python3/dist-packages)
endif()

if(PMCOUNT_TESTS)
  enable_testing()
  # The examples count the README's examples as pmcount does.
  set(check ${CMAKE_SOURCE_DIR}/examples/check-example.sh $<TARGET_FILE:pmcount> ${CMAKE_SOURCE_DIR}/examples)
  add_test(NAME example_cpp COMMAND ${check} $<TARGET_FILE:example_count_cpp>)
  add_test(NAME example_c COMMAND ${check} $<TARGET_FILE:example_count_c>)
  if(TARGET pmcount_python)
    add_test(NAME example_python COMMAND ${check} ${Python_EXECUTABLE} ${CMAKE_SOURCE_DIR}/examples/count.py)
    # pytest's status 5 (no test collected) is a skip, not a failure.
    add_test(NAME python COMMAND ${Python_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_SOURCE_DIR}/python/tests)
    set_tests_properties(example_python python PROPERTIES
      ENVIRONMENT "PYTHONPATH=${CMAKE_BINARY_DIR}/python" SKIP_RETURN_CODE 5)
  endif()
endif()
