# The readiness test bed's list in the program folder: TestList.zcl, a small
# list ready to close made by make-close-fixture from the list template and
# the program folder's postal tables, and TestList.zcb, its backup packed as
# the list backups are (one bzip2 stream of the gbak backup).
#
#   cmake -DFIXTURE=<make-close-fixture> -DGBAK=<gbak> -DBZIP2=<bzip2>
#         -DLIST=<TestList.zcl> -DBACKUP=<TestList.zcb> -DCOUNT=<n> -DWORK=<dir> -P BuildTestList.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var FIXTURE GBAK BZIP2 LIST BACKUP COUNT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildTestList: ${var} not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/EngineLock.cmake)
vx_use_build_engine_lock(${WORK}/firebird-lock)

file(REMOVE ${LIST} ${BACKUP})
execute_process(COMMAND ${FIXTURE} ${LIST} ${COUNT} 1
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE ${LIST})
  message(FATAL_ERROR "Making ${LIST} failed:\n${out}${err}")
endif()

set(fbk ${LIST}.fbk)
execute_process(COMMAND ${GBAK} -b -g -user SYSDBA ${LIST} ${fbk}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE ${LIST} ${fbk})
  message(FATAL_ERROR "Backing up ${LIST} failed:\n${out}${err}")
endif()
execute_process(COMMAND ${BZIP2} -1 -c ${fbk}
  OUTPUT_FILE ${BACKUP}.part RESULT_VARIABLE rc ERROR_VARIABLE err)
file(REMOVE ${fbk})
if(NOT rc EQUAL 0)
  file(REMOVE ${LIST} ${BACKUP}.part)
  message(FATAL_ERROR "Compressing the backup of ${LIST} failed:\n${err}")
endif()
file(RENAME ${BACKUP}.part ${BACKUP})
