# Cross build of the box programs for the receiver: 32-bit big-endian PowerPC 405 without
# FPU, Linux 2.4, statically linked against musl (built by scripts/setup.d/50-box-musl.sh).
# The programs bring their own software floating point (box/soft_fp/); the compiler's
# run-time library after the C library supplies only integer helpers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(CMAKE_CXX_COMPILER powerpc-linux-gnu-g++)
set(CMAKE_C_COMPILER powerpc-linux-gnu-gcc)

if(NOT TK_MUSL_PREFIX)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/musl-prefix.sh
    OUTPUT_VARIABLE TK_MUSL_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(TK_MUSL_PREFIX ${TK_MUSL_PREFIX} CACHE PATH "Prefix of the box's cross-built musl")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TK_MUSL_PREFIX)

set(cpu "-mcpu=405 -msoft-float -mlong-double-64")
execute_process(COMMAND powerpc-linux-gnu-gcc -mcpu=405 -msoft-float -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)

set(CMAKE_CXX_FLAGS_INIT
  "${cpu} -nostdinc -isystem ${TK_MUSL_PREFIX}/include -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG")
set(CMAKE_C_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT}")
set(CMAKE_C_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-static -nostdlib -Wl,--gc-sections -Wl,-z,max-page-size=0x1000 -s")
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> ${TK_MUSL_PREFIX}/lib/crt1.o ${TK_MUSL_PREFIX}/lib/crti.o <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${TK_MUSL_PREFIX}/lib/libc.a ${libgcc} ${TK_MUSL_PREFIX}/lib/crtn.o")

set(CMAKE_FIND_ROOT_PATH ${TK_MUSL_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
