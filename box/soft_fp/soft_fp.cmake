# The software floating point of the receiver's programs: glibc's soft-fp (fetched by
# scripts/setup from Debian's source package) with sfp-machine.h beside this file. The
# cross compiler's run-time library is built for a PowerPC with FPU: its helpers for
# -msoft-float code (__adddf3, __fixdfsi, ...) are FPU instructions, which a 405 cannot run.
# These take their place: every helper of single and double precision with 32- and 64-bit
# integers, linked as objects so that they come before that library.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../cmake/source-cache.sh
  OUTPUT_VARIABLE soft_fp_cache OUTPUT_STRIP_TRAILING_WHITESPACE)
set(soft_fp_dir ${soft_fp_cache}/glibc-2.36-soft-fp)
if(NOT EXISTS ${soft_fp_dir}/soft-fp.h OR NOT EXISTS ${soft_fp_dir}/longlong.h)
  message(FATAL_ERROR "The box's software floating point is missing in ${soft_fp_dir}: run scripts/setup")
endif()
set(TK_BOX_SOFT_FP_SOURCES "")
foreach(f add sub mul div)
  list(APPEND TK_BOX_SOFT_FP_SOURCES ${soft_fp_dir}/${f}sf3.c ${soft_fp_dir}/${f}df3.c)
endforeach()
foreach(f neg eq ge le unord)
  list(APPEND TK_BOX_SOFT_FP_SOURCES ${soft_fp_dir}/${f}sf2.c ${soft_fp_dir}/${f}df2.c)
endforeach()
foreach(f fixsfsi fixsfdi fixdfsi fixdfdi fixunssfsi fixunssfdi fixunsdfsi fixunsdfdi
          floatsisf floatdisf floatsidf floatdidf floatunsisf floatundisf floatunsidf floatundidf
          extendsfdf2 truncdfsf2)
  list(APPEND TK_BOX_SOFT_FP_SOURCES ${soft_fp_dir}/${f}.c)
endforeach()
set(TK_BOX_SOFT_FP_INCLUDE ${CMAKE_CURRENT_LIST_DIR})
