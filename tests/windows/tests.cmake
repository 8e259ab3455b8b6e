# The tests of the Windows build, run under wine (the toolchain's emulator): the portable tests
# beside this folder, the Windows face's own tests in it, which need the platform alone, and in
# relay/ the relay's tests on top of the Windows face.

# This one makes its stand-in OCR programs the POSIX way (setenv, shell scripts); on Windows the
# OCR exchange runs end to end instead (e2e.sh).
list(REMOVE_ITEM PORTABLE_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/ocr_test.cpp)
foreach(source ${PORTABLE_TESTS})
  relay_test(${source} windows relay_core)
endforeach()

# Those that draw on the screen and read it back take it one at a time.
function(relay_windows_test source)
  get_filename_component(name ${source} NAME_WE)
  if(name MATCHES "screen")
    relay_test(${source} windows SCREEN ${ARGN})
  else()
    relay_test(${source} windows ${ARGN})
  endif()
endfunction()

file(GLOB FACE_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/*_test.cpp)
foreach(source ${FACE_TESTS})
  relay_windows_test(${source} relay_platform)
endforeach()
file(GLOB RELAY_WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/relay/*_test.cpp)
foreach(source ${RELAY_WIN_TESTS})
  relay_windows_test(${source} relay_core)
endforeach()

# The stand-in OCR program of the end-to-end run: a Windows program, since wine does not pipe
# a Linux program's output.
add_executable(fake_tesseract ${CMAKE_CURRENT_SOURCE_DIR}/windows/fake_tesseract.cpp)
target_link_libraries(fake_tesseract PRIVATE shell32)
