# unc, the cramfs extraction tool the unpack script runs: util-linux's fsck.cramfs with the
# inflate part of zlib, both from Debian's source packages (fetched by scripts/setup), plus
# our utimes for Linux 2.4 (config.h renames the tool's calls). Built static for this machine (target tk_box_host_unc) and for
# the receiver with the box's C library (target tk_box_receiver_unc). The tool has no
# device requests, so the receiver's build also serves the tests under qemu (receiver-sim).
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../cmake/source-cache.sh
  OUTPUT_VARIABLE unc_cache OUTPUT_STRIP_TRAILING_WHITESPACE)
set(unc_util ${unc_cache}/util-linux-2.38.1)
set(unc_zlib ${unc_cache}/zlib-1.2.13.dfsg)
if(NOT EXISTS ${unc_util}/disk-utils/fsck.cramfs.c OR NOT EXISTS ${unc_zlib}/inflate.c)
  message(FATAL_ERROR "The sources of the cramfs extraction tool are missing in ${unc_cache}: run scripts/setup")
endif()

set(unc_sources
  ${unc_util}/disk-utils/fsck.cramfs.c ${unc_util}/disk-utils/cramfs_common.c
  ${unc_util}/lib/blkdev.c ${unc_util}/lib/strutils.c ${unc_util}/lib/md5.c
  ${unc_zlib}/inflate.c ${unc_zlib}/inftrees.c ${unc_zlib}/inffast.c ${unc_zlib}/adler32.c
  ${unc_zlib}/crc32.c ${unc_zlib}/zutil.c
  ${CMAKE_CURRENT_LIST_DIR}/utimes_compat.c)
set(unc_flags -include ${CMAKE_CURRENT_LIST_DIR}/config.h -include sys/sysmacros.h -w)
set(unc_includes -I${unc_util}/include -I${unc_zlib})

# This machine.
add_executable(tk_box_host_unc ${unc_sources})
target_compile_options(tk_box_host_unc PRIVATE -Os "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/config.h"
  "SHELL:-include sys/sysmacros.h" -w)
target_include_directories(tk_box_host_unc PRIVATE ${unc_util}/include ${unc_zlib})
set_target_properties(tk_box_host_unc PROPERTIES OUTPUT_NAME unc RUNTIME_OUTPUT_DIRECTORY ${TK_BOX_HOST_DIR}
  AUTOMOC OFF AUTORCC OFF AUTOUIC OFF POSITION_INDEPENDENT_CODE OFF)
target_link_options(tk_box_host_unc PRIVATE -static $<$<C_COMPILER_ID:GNU>:-no-pie>)

# The receiver, compiled in one go by the box C library's compiler wrapper, with the box's
# software floating point (the C library's number formatting uses it).
if(NOT TK_FUZZ)
  include(${CMAKE_CURRENT_LIST_DIR}/../soft_fp/soft_fp.cmake)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../cmake/musl-prefix.sh
    OUTPUT_VARIABLE unc_musl OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(unc_receiver ${TK_BOX_RECEIVER_DIR}/unc)
  set(unc_receiver_sim ${CMAKE_BINARY_DIR}/box/receiver-sim/unc)
  add_custom_command(OUTPUT ${unc_receiver} ${unc_receiver_sim}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TK_BOX_RECEIVER_DIR} ${CMAKE_BINARY_DIR}/box/receiver-sim
    COMMAND ${unc_musl}/bin/musl-gcc -mcpu=405 -msoft-float -mlong-double-64 -Os
      -ffunction-sections -fdata-sections -static -Wl,--gc-sections
      -Wl,-z,max-page-size=0x1000 -s ${unc_flags} ${unc_includes} -I${TK_BOX_SOFT_FP_INCLUDE}
      ${unc_sources} ${TK_BOX_SOFT_FP_SOURCES} -o ${unc_receiver}
    COMMAND ${CMAKE_COMMAND} -E copy ${unc_receiver} ${unc_receiver_sim}
    DEPENDS ${unc_sources} ${TK_BOX_SOFT_FP_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/config.h
      ${TK_BOX_SOFT_FP_INCLUDE}/sfp-machine.h
    COMMENT "Building unc for the receiver"
    VERBATIM)
  add_custom_target(tk_box_receiver_unc ALL DEPENDS ${unc_receiver} ${unc_receiver_sim})
endif()
