# BLAS and LAPACK for the whole project: OpenBLAS's OpenMP build under
# LAPACKE, as the interface target tavik_blas.
#
# The panel loops and the maths library must share one OpenMP thread pool, so
# every program links the OpenMP build of OpenBLAS (Debian
# libopenblas-openmp-dev, in the openblas-openmp folder of the multiarch
# library directory). LAPACKE itself reaches BLAS and LAPACK through the
# sonames libblas.so.3 and liblapack.so.3, which the system's alternatives may
# point at another build (the pthread one, whose own spinning threads fight
# the OpenMP workers for the cores). So the programs name those sonames
# themselves, from the chosen folder, with a run path to it: the dynamic
# loader maps the executable's own needs first and LAPACKE then finds them
# loaded. tavik_check_blas_build() adds a test that every executable really
# resolves the chosen build.
#
# TAVIK_BLAS=pthread selects the pthread build instead, only to compare
# against it in benchmarks.

set(TAVIK_BLAS "openmp" CACHE STRING "OpenBLAS build to link: openmp (the programs' own) or pthread (for comparison)")
set_property(CACHE TAVIK_BLAS PROPERTY STRINGS openmp pthread)
if(NOT TAVIK_BLAS MATCHES "^(openmp|pthread)$")
  message(FATAL_ERROR "TAVIK_BLAS must be openmp or pthread, not '${TAVIK_BLAS}'.")
endif()

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(_tavik_multiarch ${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(_tavik_multiarch x86_64-linux-gnu)
endif()
set(TAVIK_BLAS_DIR "" CACHE PATH
    "Folder of the OpenBLAS build the programs link (empty: the multiarch folder openblas-<TAVIK_BLAS>)")
# The folder in use, also after TAVIK_BLAS changes in an existing build.
if(TAVIK_BLAS_DIR)
  set(TAVIK_BLAS_LIBDIR ${TAVIK_BLAS_DIR})
else()
  set(TAVIK_BLAS_LIBDIR /usr/lib/${_tavik_multiarch}/openblas-${TAVIK_BLAS})
endif()

set(_tavik_blas_libs)
foreach(soname liblapack.so.3 libblas.so.3 libopenblas.so.0)
  if(NOT EXISTS ${TAVIK_BLAS_LIBDIR}/${soname})
    message(FATAL_ERROR
      "OpenBLAS's ${TAVIK_BLAS} build was not found: ${TAVIK_BLAS_LIBDIR}/${soname} is missing. "
      "Install the Debian package libopenblas-${TAVIK_BLAS}-dev (scripts/install-deps does), "
      "or point TAVIK_BLAS_DIR at the folder that holds that build.")
  endif()
  list(APPEND _tavik_blas_libs ${TAVIK_BLAS_LIBDIR}/${soname})
endforeach()

find_library(TAVIK_LAPACKE_LIB lapacke)
find_path(TAVIK_LAPACKE_INCLUDE lapacke.h)
if(NOT TAVIK_LAPACKE_LIB OR NOT TAVIK_LAPACKE_INCLUDE)
  message(FATAL_ERROR "LAPACKE was not found: install the Debian package liblapacke-dev "
                      "(scripts/install-deps does).")
endif()

# OpenBLAS's own cblas.h and openblas_config.h for the chosen build.
set(_tavik_blas_include /usr/include/${_tavik_multiarch}/openblas-${TAVIK_BLAS})
if(NOT EXISTS ${_tavik_blas_include}/cblas.h)
  message(FATAL_ERROR "OpenBLAS's ${TAVIK_BLAS} headers were not found in ${_tavik_blas_include}: "
                      "install libopenblas-${TAVIK_BLAS}-dev.")
endif()

add_library(tavik_blas INTERFACE)
target_include_directories(tavik_blas SYSTEM INTERFACE ${_tavik_blas_include} ${TAVIK_LAPACKE_INCLUDE})
# --no-as-needed keeps the three sonames in every executable even where it
# calls LAPACKE only; the run path finds them in the chosen folder.
target_link_libraries(tavik_blas INTERFACE
  ${TAVIK_LAPACKE_LIB}
  "-Wl,--push-state,--no-as-needed" ${_tavik_blas_libs} "-Wl,--pop-state"
  OpenMP::OpenMP_CXX)
target_link_options(tavik_blas INTERFACE "-Wl,-rpath,${TAVIK_BLAS_LIBDIR}")
message(STATUS "BLAS/LAPACK: OpenBLAS ${TAVIK_BLAS} build in ${TAVIK_BLAS_LIBDIR}")

# tavik_register_executable(<target> [PROGRAM])
#   Records an executable for the BLAS build check; a PROGRAM must load
#   OpenBLAS, any other executable must not load it from elsewhere.
function(tavik_register_executable target)
  cmake_parse_arguments(ARG "PROGRAM" "" "" ${ARGN})
  if(ARG_PROGRAM)
    set_property(GLOBAL APPEND PROPERTY TAVIK_PROGRAMS ${target})
  else()
    set_property(GLOBAL APPEND PROPERTY TAVIK_EXECUTABLES ${target})
  endif()
endfunction()

# tavik_check_blas_build()
#   One test that runs ldd on every recorded executable and fails when one
#   resolves OpenBLAS, BLAS or LAPACK from anywhere but the chosen folder. Call it
#   after every folder is added.
function(tavik_check_blas_build)
  if(NOT TAVIK_TESTS)
    return()
  endif()
  foreach(kind EXECUTABLES PROGRAMS)
    get_property(targets GLOBAL PROPERTY TAVIK_${kind})
    set(${kind})
    foreach(t ${targets})
      list(APPEND ${kind} $<TARGET_FILE:${t}>)
    endforeach()
    string(REPLACE ";" "|" ${kind} "${${kind}}")
  endforeach()
  add_test(NAME blas_build_check
    COMMAND ${CMAKE_COMMAND} -DBLAS_DIR=${TAVIK_BLAS_LIBDIR} "-DEXECUTABLES=${EXECUTABLES}"
            "-DPROGRAMS=${PROGRAMS}" -P ${PROJECT_SOURCE_DIR}/cmake/check_blas_build.cmake)
endfunction()
