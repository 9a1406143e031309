# Creates one database from its SQL scripts with isql-fb (embedded, no
# server) and, when TEMPLATE is given, packs its gbak backup as a template:
# one bzip2 stream with 100k blocks.
#
# With GFIX given, the database is set read-only and readable by everyone:
# the program database, which an installed program opens without write
# access.
#
#   cmake -DDATABASE=<file> -DDIALECT=<1|3> -DSCRIPTS=<a.sql;b.sql> -DWORK=<dir>
#         -DISQL=<isql-fb> [-DGBAK=<gbak> -DBZIP2=<bzip2> -DTEMPLATE=<file.zcb>]
#         [-DGFIX=<gfix>] -P BuildDatabase.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var DATABASE DIALECT SCRIPTS WORK ISQL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildDatabase: ${var} not set")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/EngineLock.cmake)
vx_use_build_engine_lock(${WORK}/firebird-lock)
get_filename_component(name ${DATABASE} NAME_WE)
set(script ${WORK}/${name}-build.sql)
file(REMOVE ${DATABASE})

string(REPLACE "'" "''" quoted ${DATABASE})
file(WRITE ${script}
  "SET SQL DIALECT ${DIALECT};\n"
  "CREATE DATABASE '${quoted}' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\n")
foreach(sql IN LISTS SCRIPTS)
  file(READ ${sql} text)
  file(APPEND ${script} "\n${text}\n")
endforeach()

execute_process(COMMAND ${ISQL} -q -b -ch WIN1252 -i ${script}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE ${DATABASE})
  message(FATAL_ERROR "Creating ${DATABASE} failed:\n${out}${err}")
endif()

if(DEFINED GFIX)
  execute_process(COMMAND ${GFIX} -mode read_only -user SYSDBA ${DATABASE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE ${DATABASE})
    message(FATAL_ERROR "Setting ${DATABASE} read-only failed:\n${out}${err}")
  endif()
  file(CHMOD ${DATABASE} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

if(DEFINED TEMPLATE)
  set(backup ${WORK}/${name}.fbk)
  file(REMOVE ${backup} ${TEMPLATE})
  execute_process(COMMAND ${GBAK} -b -g -user SYSDBA ${DATABASE} ${backup}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Backing up ${DATABASE} failed:\n${out}${err}")
  endif()
  execute_process(COMMAND ${BZIP2} -1 -c ${backup}
    OUTPUT_FILE ${TEMPLATE}.part RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE ${TEMPLATE}.part)
    message(FATAL_ERROR "Compressing ${backup} failed:\n${err}")
  endif()
  file(RENAME ${TEMPLATE}.part ${TEMPLATE})
  file(REMOVE ${backup})
endif()
