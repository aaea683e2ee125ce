# The Python 3 interpreter that has NumPy, for the NumPy peer of the
# harmonic fit (tests) and the NumPy FFT timing (bench). The first python3
# on PATH may be a shim without NumPy (pyenv), so every python3 on PATH and
# in the system folders is asked in turn; FindPython3 then takes the first
# that imports NumPy. TAVIK_NUMPY_PYTHON is that interpreter, or empty.
if(NOT DEFINED CACHE{TAVIK_NUMPY_PYTHON})
  set(_tavik_python_dirs $ENV{PATH})
  if(NOT WIN32)
    string(REPLACE ":" ";" _tavik_python_dirs "${_tavik_python_dirs}")
  endif()
  list(APPEND _tavik_python_dirs /usr/bin /usr/local/bin)
  set(_tavik_numpy_python "")
  foreach(dir IN LISTS _tavik_python_dirs)
    if(EXISTS "${dir}/python3" AND _tavik_numpy_python STREQUAL "")
      execute_process(COMMAND "${dir}/python3" -c "import numpy"
                      RESULT_VARIABLE _tavik_numpy_status OUTPUT_QUIET ERROR_QUIET)
      if(_tavik_numpy_status EQUAL 0)
        set(_tavik_numpy_python "${dir}/python3")
      endif()
    endif()
  endforeach()
  if(_tavik_numpy_python)
    set(Python3_EXECUTABLE "${_tavik_numpy_python}")
    find_package(Python3 COMPONENTS Interpreter NumPy)
  endif()
  if(Python3_NumPy_FOUND)
    set(TAVIK_NUMPY_PYTHON "${Python3_EXECUTABLE}" CACHE FILEPATH
        "Python 3 interpreter with NumPy (NumPy peer tests and bench)")
    message(STATUS "NumPy peer: ${TAVIK_NUMPY_PYTHON} (NumPy ${Python3_NumPy_VERSION})")
  else()
    set(TAVIK_NUMPY_PYTHON "" CACHE FILEPATH
        "Python 3 interpreter with NumPy (NumPy peer tests and bench)")
    message(STATUS "NumPy peer: no Python 3 with NumPy found; its tests skip "
                   "(scripts/install-deps installs python3-numpy)")
  endif()
endif()
