# The Windows build: Tcl/Tk 8.6 linked in statically from the mingw build in RELAY_WIN_PREFIX
# (scripts/windows/deps.sh makes it), Tk's resources compiled into every program, and the
# toolkit's script folders laid out beside the programs as the package ships them.
enable_language(RC)

if(NOT RELAY_WIN_PREFIX OR NOT EXISTS ${RELAY_WIN_PREFIX}/lib/libtk86.a)
  message(FATAL_ERROR "RELAY_WIN_PREFIX must name the folder with Tcl/Tk built for Windows")
endif()
set(RELAY_TK_RC ${RELAY_WIN_PREFIX}/share/tk-rc)

target_compile_definitions(relay_platform PUBLIC STATIC_BUILD)
target_include_directories(relay_platform PUBLIC
  ${RELAY_WIN_PREFIX}/include
  $<$<COMPILE_LANGUAGE:RC>:${RELAY_TK_RC}/rc;${RELAY_TK_RC}/generic;${RELAY_TK_RC}/tcl/generic>)
# Without the stub libraries the link misses tclStubsPtr.
target_link_libraries(relay_platform PUBLIC
  ${RELAY_WIN_PREFIX}/lib/libtk86.a ${RELAY_WIN_PREFIX}/lib/libtkstub86.a
  ${RELAY_WIN_PREFIX}/lib/libtcl86.a ${RELAY_WIN_PREFIX}/lib/libtclstub86.a
  netapi32 kernel32 user32 advapi32 userenv ws2_32 gdi32 comdlg32 imm32 comctl32 shell32 uuid
  ole32 oleaut32)
# A resource object in a static library would never be linked: each program compiles its own.
target_sources(relay_platform INTERFACE ${PROJECT_SOURCE_DIR}/platform/win/toolkit.rc)

# relay.exe finds lib/ beside itself; the programs in subfolders find it through Tcl's own
# search of ../lib.
set(RELAY_TOOLKIT_SCRIPTS ${RELAY_WIN_PREFIX}/lib/tcl8.6 ${RELAY_WIN_PREFIX}/lib/tcl8
  ${RELAY_WIN_PREFIX}/lib/tk8.6)
file(COPY ${RELAY_TOOLKIT_SCRIPTS} DESTINATION ${PROJECT_BINARY_DIR}/lib
  PATTERN demos EXCLUDE)
