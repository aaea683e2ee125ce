# FFTW 3 in double precision (tavik_fftw3): the solver's transform wrapper
# (solve/waves) and the independent peer of the harmonic fit (fourier/).
find_library(TAVIK_FFTW3_LIB fftw3)
find_path(TAVIK_FFTW3_INCLUDE fftw3.h)
if(NOT TAVIK_FFTW3_LIB OR NOT TAVIK_FFTW3_INCLUDE)
  message(FATAL_ERROR "FFTW 3 was not found: install the Debian package libfftw3-dev")
endif()
add_library(tavik_fftw3 INTERFACE)
target_include_directories(tavik_fftw3 SYSTEM INTERFACE ${TAVIK_FFTW3_INCLUDE})
target_link_libraries(tavik_fftw3 INTERFACE ${TAVIK_FFTW3_LIB})

# The single-precision library (tavik_fftw3f): the FFT-based sea's inverse
# real transforms (solve/waves).
find_library(TAVIK_FFTW3F_LIB fftw3f)
if(NOT TAVIK_FFTW3F_LIB)
  message(FATAL_ERROR "FFTW 3 in single precision was not found: install the Debian package libfftw3-dev")
endif()
add_library(tavik_fftw3f INTERFACE)
target_include_directories(tavik_fftw3f SYSTEM INTERFACE ${TAVIK_FFTW3_INCLUDE})
target_link_libraries(tavik_fftw3f INTERFACE ${TAVIK_FFTW3F_LIB})
