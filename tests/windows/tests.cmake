# The tests of the Windows build, run under wine (the toolchain's emulator): the portable unit
# tests beside this folder and the Windows face's own tests in it. Tests are listed when ctest
# runs, so building needs no wine.
file(GLOB RELAY_WIN_TESTS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/windows/*_test.cpp)

# This one makes its stand-in OCR programs the POSIX way (setenv, shell scripts); on Windows the
# OCR exchange runs end to end instead (e2e.sh).
list(REMOVE_ITEM RELAY_WIN_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/ocr_test.cpp)

foreach(source ${RELAY_WIN_TESTS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  # The Windows face's own tests need the platform alone; the portable ones the whole relay.
  if(source MATCHES "/windows/" AND NOT source MATCHES "(recognition|files|screen)_test")
    target_link_libraries(${name} PRIVATE relay_platform GTest::gtest GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE relay_core GTest::gtest GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    "RELAY_TEST_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}\""
    "RELAY_BINARY_DIR=\"${PROJECT_BINARY_DIR}\"")
  # Tests that draw on the screen and read it back share it: one at a time.
  if(name STREQUAL screen_test)
    set(lock RESOURCE_LOCK screen)
  else()
    set(lock)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS windows ${lock})
endforeach()

# The stand-in OCR program of the end-to-end run: a Windows program, since wine does not pipe
# a Linux program's output.
add_executable(fake_tesseract ${CMAKE_CURRENT_SOURCE_DIR}/windows/fake_tesseract.cpp)
target_link_libraries(fake_tesseract PRIVATE shell32)
